// Volumetric grids: the 4D-grid dataset made from four arrays, its bounds and
// contour defaults, and the grids refused with the caller keeping the arrays.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "contour/levels.h"
#include "contour/volume.h"
#include "grid_helpers.h"
#include "model/array.h"
#include "model/dataset.h"

namespace {

using gridtest::array_of;
using gridtest::CallerArrays;
using gridtest::expect_refused;

double *ramp(int n, double first, double step)
{
    double *a = CNcreate_1D_double_array(n);
    for (int i = 0; i < n; ++i) a[i] = first + i * step;
    return a;
}

TEST(VolumeGrid, DatasetOwnsTheArraysAndHasCoordinateBounds)
{
    double *x = array_of({3, -1});
    double *y = array_of({0.5, 2, -4});
    double *z = array_of({10, 40, 20, 30});
    // 24 values from -5 to 15, the largest in the middle, the smallest last.
    double *t = ramp(24, -4, 0.5);
    t[11] = 15;
    t[23] = -5;

    CNdataset *ds = CNget_volumetric_grid_data("dir/grid.qox", "Density", x, y, z, t,
                                               2, 3, 4, 17);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->datatype, CN_GRID4D);
    EXPECT_EQ(ds->ID, 17);
    EXPECT_STREQ(ds->origin.c_str(), "dir/grid.qox");
    EXPECT_STREQ(ds->label.c_str(), "Density");

    // The dataset's z range is that of the z coordinates, not of the values.
    gridtest::expect_bounds(ds, {-1, 3, -4, 2, 10, 40});
    ASSERT_NE(ds->grid, nullptr);
    gridtest::expect_grid(*ds->grid, {x, y, z, t, 2, 3, 4, 24, {-1, 3, -4, 2, 10, 40, -5, 15}});

    // Contour defaults from the value range: 20 / 10 = 2.
    gridtest::expect_contour_defaults(ds, -5, 15, 2);

    // No mesh and no levels yet.
    EXPECT_EQ(ds->pointhead, nullptr);
    EXPECT_EQ(ds->nodehead, nullptr);
    EXPECT_EQ(ds->cstephead, nullptr);
    CNdelete_dataset(ds);   // frees the four arrays with the grid
}

TEST(VolumeGrid, ContourStepFromTheValueRange)
{
    const struct { double lo, hi, cstep; } rows[] = {
        {0, 100, 10}, {-5, 15, 2}, {0, 0.37, 0.04}, {-0.001, 0.004, 0.0005}, {7, 7, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.lo << " .. " << row.hi);
        CNdataset *ds = CNget_volumetric_grid_data("f", "l", array_of({0}),
                                                   array_of({0}), array_of({0, 1}),
                                                   array_of({row.hi, row.lo}), 1, 1, 2, 1);
        ASSERT_NE(ds, nullptr);
        gridtest::expect_contour_defaults(ds, row.lo, row.hi, row.cstep);
        CNdelete_dataset(ds);
    }
}

TEST(VolumeGrid, EqualValuesGiveAHorizontalPlane)
{
    CNdataset *ds = CNget_volumetric_grid_data("f", "l", array_of({0, 1}),
                                               array_of({0}), array_of({0}),
                                               array_of({4, 4}), 2, 1, 1, 1);
    ASSERT_NE(ds, nullptr);
    CNdataset_property &dp = ds->data_property;
    testing::internal::CaptureStderr();
    CNselect_contour_step(&dp.cmin, &dp.cmax, dp.stepmethod, &dp.cstep, &dp.nsteps,
                          dp.logzstep, ds->cstephead, ds->csteptail, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   ***Error: contour-max = contour-min!\n"
              "      Cannot take contours of a horizontal plane!\n");
    EXPECT_EQ(ds->cstephead, nullptr);
    CNdelete_dataset(ds);
}

TEST(VolumeGrid, NullArraysRefusedInOrder)
{
    const struct { bool x, y, z, t; const char *err; } rows[] = {
        {false, true, true, true, "Error! NULL x-array!\n"},
        {true, false, true, true, "Error! NULL y-array!\n"},
        {true, true, false, true, "Error! NULL z-array!\n"},
        {true, true, true, false, "Error! NULL t-array!\n"},
        {false, false, false, false, "Error! NULL x-array!\n"},
        {true, false, false, true, "Error! NULL y-array!\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.err);
        auto one = [](bool given) { return given ? array_of({1}) : nullptr; };
        CallerArrays a(one(row.x), one(row.y), one(row.z), one(row.t));
        expect_refused(
            [&] { return CNget_volumetric_grid_data("f", "l", a.x, a.y, a.z, a.t, 1, 1, 1, 1); },
            row.err);
    }
}

// Sizes whose value count is not a positive int are refused before any
// array is read, so one-element arrays stand in for the huge ones.
TEST(VolumeGrid, SizesThatDoNotFitRefused)
{
    const struct { int nx, ny, nz; const char *err; } rows[] = {
        {65536, 65536, 1, "Error! Grid of 65536 x 65536 x 1 points is too large!\n"},
        {2, 1 << 30, 1, "Error! Grid of 2 x 1073741824 x 1 points is too large!\n"},
        {1 << 15, 1 << 15, 2, "Error! Grid of 32768 x 32768 x 2 points is too large!\n"},
        {1, 46341, 46341, "Error! Grid of 1 x 46341 x 46341 points is too large!\n"},
        {INT_MAX, INT_MAX, INT_MAX,
         "Error! Grid of 2147483647 x 2147483647 x 2147483647 points is too large!\n"},
        {0, 1, 1, "Error! Invalid grid size 0 x 1 x 1!\n"},
        {1, 1, 0, "Error! Invalid grid size 1 x 1 x 0!\n"},
        // Two negative sizes multiply to a positive count of 24.
        {-2, -3, 4, "Error! Invalid grid size -2 x -3 x 4!\n"},
        {INT_MIN, 1, -1, "Error! Invalid grid size -2147483648 x 1 x -1!\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.err);
        CallerArrays a(array_of({1}), array_of({1}), array_of({1}), array_of({1}));
        expect_refused(
            [&] {
                return CNget_volumetric_grid_data("f", "l", a.x, a.y, a.z, a.t, row.nx, row.ny,
                                                  row.nz, 1);
            },
            row.err);
    }
}

} // namespace
