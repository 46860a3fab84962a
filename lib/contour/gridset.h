// Gridded datasets of the contour layer: the checks and the dataset with its
// grid that a rectangular contour grid and a volumetric grid have in common,
// and the contour defaults every contour dataset starts from.
#pragma once

struct CNdataset;

namespace cngrid {

// False, with the message of the first null array on stderr, when x, y or
// z is null.
bool arrays_given(const double *xarray, const double *yarray, const double *zarray);

// A dataset of type datatype whose bounds, in the data and in the view, are
// the ranges of the x, y and z arrays, and whose grid (ID 0) holds the arrays
// with their counts and ranges. tarray may be null (nt 0): the values are
// then z. The contour limits and step default to the range of the values.
// Null when memory is exhausted; the arrays change owner only on success.
CNdataset *make_grid_dataset(const char *origin, const char *label, short datatype,
                             double *xarray, int nx, double *yarray, int ny,
                             double *zarray, int nz, double *tarray, int nt, int ID);

// The contour limits of the dataset set to min and max, and the step to a
// tenth of the range rounded to one significant digit. Defaults only: the
// block's own options are applied over them later.
void set_contour_defaults(CNdataset *ds, double min, double max);

} // namespace cngrid
