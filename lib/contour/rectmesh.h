// Contour datasets from data: a rectangular grid turned into a mesh of
// rectangles or triangles in one of four cell layouts, and a triangle list
// wrapped into a contour dataset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contour/endindex.h"

struct CNdataset;
struct CNpoint;
struct CNnode;
struct CNtria;
struct CNrect;

// Cell layouts (dataset option interp, field contintrp).
constexpr int CN_INTERP_RECT = 0;    // one rectangle per grid cell
constexpr int CN_INTERP_TRIA2 = 1;   // two triangles per grid cell
constexpr int CN_INTERP_TRIA4 = 2;   // four triangles round a centre node
constexpr int CN_INTERP_RECT2 = 3;   // one flat rectangle per value (cell plot)

// A CN_CONTOUR dataset that owns the three arrays (x: nx, y: ny, values:
// nx*ny, x fastest) in its grid and holds their mesh; null (arrays not
// taken) when an array is null, nx or ny is not positive, a record count of
// the mesh would not fit an int (message on stderr), or memory is exhausted.
CNdataset *CNget_rectilinear_contour_data(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID);

// As CNget_rectilinear_contour_data, but the mesh waits until something asks
// for it through CNensure_mesh; the tracing reads the grid arrays.
CNdataset *CNget_rectilinear_contour_grid(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID);

// Builds the mesh a grid dataset is waiting for (nothing when it has none
// waiting, or is null). Everything that walks a dataset's point, node,
// triangle or rectangle list calls this first. False, the lists as they
// were and the mesh still waiting, when memory ran out.
bool CNensure_mesh(const CNdataset *ds);

// The mesh a grid dataset is waiting for as numbers, without its records:
// corners[k] the x, y and value of node ID k, and four node IDs per cell
// (rectangles then triangles, the unused fourth of a triangle 2^32 - 1), all
// as CNensure_mesh would make them. False (arrays empty) when the dataset
// waits for no mesh; throws std::bad_alloc when memory is short.
bool CNnumber_grid_mesh(const CNdataset *ds, CNhuge_vector<CNpiece_end> &corners,
                        CNhuge_vector<std::uint32_t> &ids, std::size_t &nrects,
                        std::size_t &ntrias);

// Builds the mesh of the grid into the four lists (appended; the IDs of
// each kind count from 0). The lists stay as they were when the grid cannot
// be meshed (null array, bad counts, nz < nx*ny: message on stderr) or
// memory runs out.
void CNpartition_rectilinear_data(CNpoint *&pointhead, CNpoint *&pointtail,
                                  CNnode *&nodehead, CNnode *&nodetail,
                                  CNtria *&triahead, CNtria *&triatail,
                                  CNrect *&recthead, CNrect *&recttail,
                                  double *xarray, int nx, double xmin, double xmax,
                                  double *yarray, int ny, double ymin, double ymax,
                                  double *zarray, int nz, double zmin, double zmax,
                                  int contintrp, int joincurve);

// A CN_CONTOUR dataset that takes over the triangle list (the caller then
// attaches the points and nodes the triangles use); null when memory is
// exhausted.
CNdataset *CNget_triangular_contour_data(const char *origin, const char *label,
                                         double xmin, double xmax,
                                         double ymin, double ymax,
                                         double zmin, double zmax,
                                         CNtria *triahead, CNtria *triatail, int ID);
