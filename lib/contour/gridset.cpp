/*
 * Scans the arrays of a grid for their ranges, builds a dataset bounded by them and hands the
 * arrays to its grid. make_grid_dataset reads x, y and z without testing them for null, so
 * arrays_given has to pass first. The contour defaults come last, from the range of t when given,
 * else of z.
 */
#include "contour/gridset.h"

#include "contour/levels.h"
#include "input/message.h"
#include "model/dataset.h"
#include "model/grid.h"

#include <cstdio>

namespace {

struct Range {
    // Starts inverted so that the first ordinary value sets both ends; a count of 0 leaves min
    // above max.
    double min = 1e99, max = -1e99;
};

Range range_of(const double *a, int n)
{
    Range r;
    for (int i = 0; i < n; ++i) {
        // Both comparisons are false for a NaN, so NaN entries do not affect the range.
        if (a[i] < r.min) r.min = a[i];
        if (a[i] > r.max) r.max = a[i];
    }
    return r;
}

} // namespace

namespace cngrid {

bool arrays_given(const double *xarray, const double *yarray, const double *zarray)
{
    if (!xarray) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! NULL x-array!\n");
        return false;
    }
    if (!yarray) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! NULL y-array!\n");
        return false;
    }
    if (!zarray) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! NULL z-array!\n");
        return false;
    }
    return true;
}

CNdataset *make_grid_dataset(const char *origin, const char *label, short datatype,
                             double *xarray, int nx, double *yarray, int ny,
                             double *zarray, int nz, double *tarray, int nt, int ID)
{
    const Range x = range_of(xarray, nx);
    const Range y = range_of(yarray, ny);
    const Range z = range_of(zarray, nz);
    const Range t = tarray ? range_of(tarray, nt) : Range{0.0, 0.0};

    CNdataset *ds = CNmake_dataset(origin, label, datatype, x.min, x.max, y.min, y.max,
                                   z.min, z.max, x.min, x.max, y.min, y.max, z.min, z.max, ID);
    if (!ds) return nullptr;
    ds->grid.reset(CNmake_grid4D(0));
    CNgrid4D *grid = ds->grid.get();
    if (!grid) {
        // The grid holds none of the arrays yet, so they stay with the caller.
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
    grid->xmin = x.min;
    grid->xmax = x.max;
    grid->ymin = y.min;
    grid->ymax = y.max;
    grid->zmin = z.min;
    grid->zmax = z.max;
    grid->tmin = t.min;
    grid->tmax = t.max;

    const Range &values = tarray ? t : z;
    set_contour_defaults(ds, values.min, values.max);
    return ds;
}

void set_contour_defaults(CNdataset *ds, double min, double max)
{
    ds->data_property.cmin = min;
    ds->data_property.cmax = max;
    // Limits of -20 and 60 pass 80 / 10 = 8 to the rounding; equal limits pass 0.
    ds->data_property.cstep = CNround_to_decimal((max - min) / 10);
}

} // namespace cngrid
