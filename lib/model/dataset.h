// Datasets: one block of plot data of one type with its label, bounds,
// options, view and the lists that hold its data.
#pragma once

#include <memory>

#include "model/annotation.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/grid.h"
#include "model/node.h"
#include "model/point.h"
#include "model/quant.h"
#include "model/rect.h"
#include "model/region.h"
#include "model/segm.h"
#include "model/tria.h"
#include "model/vector.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/strings.h"
#include "options/view.h"

struct CNdslist;

// Dataset type codes.
constexpr short CN_CONTOUR = 1;
constexpr short CN_CURVE2D = 2;
constexpr short CN_CURVE3D = 3;
constexpr short CN_MESH_PARENT = 4;
constexpr short CN_MESH_CHILD = 5;
constexpr short CN_GRID4D = 6;
constexpr short CN_VECTOR = 7;

// A dataset owns its strings, view, lists, grid, vector box, contour steps
// and annotations, and frees them when it goes. It does not own parent,
// quant, or the datasets it is chained to through next and prev.
struct CNdataset {
    int ID = 0;
    short datatype = 0;
    CNstring origin;
    CNstring label;
    double xmin = 0.0, xmax = 0.0;
    double ymin = 0.0, ymax = 0.0;
    double zmin = 0.0, zmax = 0.0;
    CNdataset_property data_property;
    CNplotset_property plot_property;
    std::unique_ptr<CNview> view;
    CNpoint *pointhead = nullptr;
    CNpoint *pointtail = nullptr;
    CNnode *nodehead = nullptr;
    CNnode *nodetail = nullptr;
    CNsegm *segmhead = nullptr;
    CNsegm *segmtail = nullptr;
    CNptseg *ptseghead = nullptr;
    CNptseg *ptsegtail = nullptr;
    CNtria *triahead = nullptr;
    CNtria *triatail = nullptr;
    CNrect *recthead = nullptr;
    CNrect *recttail = nullptr;
    // A grid whose mesh is not built yet, with the layout (contintrp) and
    // the side of the boundary ring it waits for. The tracing reads the grid
    // itself; CNensure_mesh fills the lists above on first use.
    bool pending_mesh = false;
    int pending_interp = 0;
    int pending_joincurve = 0;
    CNcurve *curvehead = nullptr;
    CNcurve *curvetail = nullptr;
    CNquant *quanthead = nullptr;
    CNquant *quanttail = nullptr;
    CNregion *regionhead = nullptr;
    CNregion *regiontail = nullptr;
    CNdataset *parent = nullptr;    // not owned
    CNquant *quant = nullptr;       // not owned
    std::unique_ptr<CNgrid4D> grid;
    std::unique_ptr<CNvectorbox> vecbox;
    CNcontstep *cstephead = nullptr;
    CNcontstep *csteptail = nullptr;
    CNannotation *annothead = nullptr;
    CNannotation *annottail = nullptr;
    CNdataset *next = nullptr;
    CNdataset *prev = nullptr;

    CNdataset() = default;
    CNdataset(const CNdataset &) = delete;
    CNdataset &operator=(const CNdataset &) = delete;
    ~CNdataset();
};

// A new dataset with copies of origin and label, the given bounds, default
// properties whose plot view bounds are vxmin..vzmax, and a fresh view; null
// when memory is exhausted. It is put into no list.
CNdataset *CNmake_dataset(const char *origin, const char *label, short datatype,
                          double xmin, double xmax, double ymin, double ymax,
                          double zmin, double zmax,
                          double vxmin, double vxmax, double vymin, double vymax,
                          double vzmin, double vzmax, int ID);
// Frees the dataset and everything it owns; null is ignored.
void CNdelete_dataset(CNdataset *ds);

// The point, node and triangle lists of a mesh being made, until a dataset
// takes them; freed with the object otherwise (triangles first: they refer
// to the nodes, the nodes to the points).
struct CNmesh_lists {
    CNpoint *pointhead = nullptr, *pointtail = nullptr;
    CNnode *nodehead = nullptr, *nodetail = nullptr;
    CNtria *triahead = nullptr, *triatail = nullptr;
    CNmesh_lists() = default;
    CNmesh_lists(const CNmesh_lists &) = delete;
    CNmesh_lists &operator=(const CNmesh_lists &) = delete;
    ~CNmesh_lists() { clear(); }
    void clear();
};

// Hands mesh's lists to ds, which was made with mesh's triangles and whose
// point and node lists are empty; the dataset frees them all from now on,
// and mesh is left empty.
void CNtake_mesh_lists(CNdataset *ds, CNmesh_lists &mesh);
// Display name of a type code, "Null Data" for unknown codes; never null.
const char *CNdatatype(int datatype);
// Summary of the dataset on the standard output stream; verbose adds the
// bounds, the curves and (for contours) the dataset property.
void CNprint_dataset(CNdataset *ds, int verbose);
// "Dataset list:" and the ID of every cell's dataset (-1 for none).
void CNprint_dslist_list(CNdslist *dslisthead, CNdslist *dslisttail);
