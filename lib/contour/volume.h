// Volumetric grids: a value sampled on a rectilinear x, y, z grid wrapped
// into a 4D-grid dataset with contour defaults taken from its value range.
#pragma once

struct CNdataset;

// A CN_GRID4D dataset whose grid owns the four arrays (x: nx, y: ny, z: nz,
// values: nx*ny*nz with x fastest, then y) and whose contour limits and step
// default to the value range. Null when an array is null, a size is below 1,
// the value count does not fit an int, or memory is exhausted; the caller then
// still owns the arrays.
CNdataset *CNget_volumetric_grid_data(const char *origin, const char *label,
                                      double *xarray, double *yarray,
                                      double *zarray, double *tarray,
                                      int nx, int ny, int nz, int ID);
