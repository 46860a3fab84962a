#include "contour/volume.h"

#include "contour/gridset.h"
#include "input/message.h"
#include "model/dataset.h"

#include <climits>
#include <cstdio>

namespace {

// The number of values, or -1 (with a message) when a size is below 1 or the
// product does not fit the grid's int count. The product is formed in 64 bits
// one factor at a time, stopping as soon as it passes the int range.
int value_count(int nx, int ny, int nz)
{
    if (nx < 1 || ny < 1 || nz < 1) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Invalid grid size %d x %d x %d!\n", nx,
                  ny, nz);
        return -1;
    }
    long long n = static_cast<long long>(nx) * ny;
    if (n <= INT_MAX) n *= nz;
    if (n > INT_MAX) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error! Grid of %d x %d x %d points is too large!\n", nx, ny, nz);
        return -1;
    }
    return static_cast<int>(n);
}

} // namespace

CNdataset *CNget_volumetric_grid_data(const char *origin, const char *label,
                                      double *xarray, double *yarray,
                                      double *zarray, double *tarray,
                                      int nx, int ny, int nz, int ID)
{
    if (!cngrid::arrays_given(xarray, yarray, zarray)) return nullptr;
    if (!tarray) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! NULL t-array!\n");
        return nullptr;
    }
    const int nt = value_count(nx, ny, nz);
    if (nt < 0) return nullptr;

    // The dataset's bounds are those of the coordinates; the value range
    // lives in the grid and in the contour defaults.
    return cngrid::make_grid_dataset(origin, label, CN_GRID4D, xarray, nx, yarray, ny,
                                     zarray, nz, tarray, nt, ID);
}
