// Shared pieces of the gridded-dataset tests (grid to mesh, volumetric
// grids): arrays a grid can own, the checks of the dataset, contour defaults
// and grid that a grid becomes, and the calls that refuse a grid and leave
// the arrays to the caller.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/array.h"
#include "model/dataset.h"

namespace gridtest {

// An array a grid can own: it frees its arrays with the typed-array free.
inline double *array_of(std::initializer_list<double> values)
{
    double *a = CNcreate_1D_double_array(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values) a[i++] = v;
    return a;
}

// The dataset's bounds and those of its view are want: xmin, xmax, ymin,
// ymax, zmin, zmax.
inline void expect_bounds(const CNdataset *ds, const double (&want)[6])
{
    const double bounds[6] = {ds->xmin, ds->xmax, ds->ymin, ds->ymax, ds->zmin, ds->zmax};
    const double view[6] = {ds->plot_property.vxmin, ds->plot_property.vxmax,
                            ds->plot_property.vymin, ds->plot_property.vymax,
                            ds->plot_property.vzmin, ds->plot_property.vzmax};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(bounds[k], want[k]) << "bound " << k;
        EXPECT_EQ(view[k], want[k]) << "view bound " << k;
    }
}

// The dataset's contour limits are min and max, its contour step step.
inline void expect_contour_defaults(const CNdataset *ds, double min, double max, double step)
{
    EXPECT_EQ(ds->data_property.cmin, min);
    EXPECT_EQ(ds->data_property.cmax, max);
    EXPECT_DOUBLE_EQ(ds->data_property.cstep, step);
}

// What a grid made from arrays holds: the very arrays (t null for a contour
// grid), their counts, and the ranges min, max of x, y, z and, when t is
// given, of t.
struct GridWant {
    const double *x, *y, *z, *t;
    int nx, ny, nz, nt;
    std::vector<double> ranges;
};

inline void expect_grid(const CNgrid4D &g, const GridWant &want)
{
    EXPECT_EQ(g.ID, 0);
    EXPECT_EQ(g.xarray, want.x);
    EXPECT_EQ(g.yarray, want.y);
    EXPECT_EQ(g.zarray, want.z);
    EXPECT_EQ(g.tarray, want.t);
    EXPECT_EQ(g.nx, want.nx);
    EXPECT_EQ(g.ny, want.ny);
    EXPECT_EQ(g.nz, want.nz);
    EXPECT_EQ(g.nt, want.nt);
    const double ranges[8] = {g.xmin, g.xmax, g.ymin, g.ymax, g.zmin, g.zmax, g.tmin, g.tmax};
    EXPECT_EQ(want.ranges.size(), want.t ? 8u : 6u);
    for (std::size_t k = 0; k < want.ranges.size() && k < 8; ++k)
        EXPECT_EQ(ranges[k], want.ranges[k]) << "grid bound " << k;
}

// The arrays of a call that is to refuse them: a refused call leaves them
// to the caller, so they are freed here when the test is done.
struct CallerArrays {
    double *x = nullptr, *y = nullptr, *z = nullptr, *t = nullptr;

    CallerArrays(double *x_, double *y_, double *z_, double *t_ = nullptr)
        : x(x_), y(y_), z(z_), t(t_) {}
    CallerArrays(const CallerArrays &) = delete;
    CallerArrays &operator=(const CallerArrays &) = delete;
    ~CallerArrays()
    {
        CNfree_1D_double_array(x);
        CNfree_1D_double_array(y);
        CNfree_1D_double_array(z);
        CNfree_1D_double_array(t);
    }
};

// call() gives no dataset and prints message on stderr.
template <class Call>
void expect_refused(Call call, const std::string &message)
{
    testing::internal::CaptureStderr();
    CNdataset *ds = call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    EXPECT_EQ(ds, nullptr);
}

} // namespace gridtest
