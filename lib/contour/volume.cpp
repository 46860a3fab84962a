#include "contour/volume.h"

#include "contour/levels.h"
#include "model/dataset.h"
#include "model/grid.h"

#include <climits>
#include <cstdio>

namespace {

bool arrays_given(const double *xarray, const double *yarray, const double *zarray,
                  const double *tarray)
{
    if (!xarray) {
        std::fprintf(stderr, "Error! NULL x-array!\n");
        return false;
    }
    if (!yarray) {
        std::fprintf(stderr, "Error! NULL y-array!\n");
        return false;
    }
    if (!zarray) {
        std::fprintf(stderr, "Error! NULL z-array!\n");
        return false;
    }
    if (!tarray) {
        std::fprintf(stderr, "Error! NULL t-array!\n");
        return false;
    }
    return true;
}

// The number of values, or -1 (with a message) when a size is below 1 or the
// product does not fit the grid's int count. The product is formed in 64 bits
// one factor at a time, stopping as soon as it passes the int range.
int value_count(int nx, int ny, int nz)
{
    if (nx < 1 || ny < 1 || nz < 1) {
        std::fprintf(stderr, "Error! Invalid grid size %d x %d x %d!\n", nx, ny, nz);
        return -1;
    }
    long long n = static_cast<long long>(nx) * ny;
    if (n <= INT_MAX) n *= nz;
    if (n > INT_MAX) {
        std::fprintf(stderr, "Error! Grid of %d x %d x %d points is too large!\n",
                     nx, ny, nz);
        return -1;
    }
    return static_cast<int>(n);
}

void array_bounds(const double *a, int n, double &min, double &max)
{
    min = 1e99;
    max = -1e99;
    for (int i = 0; i < n; ++i) {
        if (a[i] < min) min = a[i];
        if (a[i] > max) max = a[i];
    }
}

} // namespace

CNdataset *CNget_volumetric_grid_data(const char *origin, const char *label,
                                      double *xarray, double *yarray,
                                      double *zarray, double *tarray,
                                      int nx, int ny, int nz, int ID)
{
    if (!arrays_given(xarray, yarray, zarray, tarray)) return nullptr;
    const int nt = value_count(nx, ny, nz);
    if (nt < 0) return nullptr;

    double xmin, xmax, ymin, ymax, zmin, zmax, tmin, tmax;
    array_bounds(xarray, nx, xmin, xmax);
    array_bounds(yarray, ny, ymin, ymax);
    array_bounds(zarray, nz, zmin, zmax);
    array_bounds(tarray, nt, tmin, tmax);

    // The dataset's bounds are those of the coordinates; the value range
    // lives in the grid and in the contour defaults.
    CNdataset *ds = CNmake_dataset(origin, label, CN_GRID4D, xmin, xmax, ymin, ymax,
                                   zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax, ID);
    if (!ds) return nullptr;
    ds->grid.reset(CNmake_grid4D(0));
    CNgrid4D *grid = ds->grid.get();
    if (!grid) {
        CNdelete_dataset(ds);
        return nullptr;
    }
    // From here on nothing can fail, so the arrays change owner only on success.
    grid->xarray = xarray;
    grid->yarray = yarray;
    grid->zarray = zarray;
    grid->tarray = tarray;
    grid->nx = nx;
    grid->ny = ny;
    grid->nz = nz;
    grid->nt = nt;
    grid->xmin = xmin;
    grid->xmax = xmax;
    grid->ymin = ymin;
    grid->ymax = ymax;
    grid->zmin = zmin;
    grid->zmax = zmax;
    grid->tmin = tmin;
    grid->tmax = tmax;

    // Defaults only: the reader applies the block's options over them.
    ds->data_property.cmin = tmin;
    ds->data_property.cmax = tmax;
    ds->data_property.cstep = CNround_to_decimal((tmax - tmin) / 10);
    return ds;
}
