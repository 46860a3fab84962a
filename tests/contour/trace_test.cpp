// Contour tracing through CNslice_contours: the curves it leaves on small
// hand-built meshes, their IDs, labels and line types, and its messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "contour/trace.h"
#include "model/contstep.h"
#include "model/line.h"
#include "trace_helpers.h"

namespace {

using ctest::Grid;

// One row of the table. The expected text has one line for each curve, in list order: its ID, its
// label, lt and lc with line type and colour, then its points. Comparing it as a string also fixes
// where a curve starts and which way it runs, so a change that only reverses a curve fails too.
struct TraceCase {
    const char *name;
    Grid grid;
    int layout;
    // Levels are given in the order they are sliced. A curve's ID is the index of its level, and
    // several curves of one level share it, as in the saddle case.
    std::vector<double> levels;
    short logx, logy, logz;
    const char *expected;
};

// 2 x 2 grid on the unit square with the values 0 at (0,0), 1 at (1,0) and
// (0,1), 2 at (1,1).
const Grid ramp{{0, 1}, {0, 1}, {0, 1, 1, 2}};

// Grid values run along x first, then y, so {1, 0, 0, 1} puts 1 at (0,0) and (1,1). The numbers
// can be checked by hand: level 5 between 0 and 10 cuts halfway, at 0.5. With logx, halfway
// between x 1 and 100 is 10, and level 0.3 gives 10^(0.3 * 2) = 3.98107. With logy from -1 to 3,
// the signs differ, so level 0.25 gives -1 + 0.25 * 4 = 0.
const TraceCase trace_cases[] = {
    {"a level across a corner of the cell gives one piece", ramp, ctest::RECTS, {0.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0.5) (0.5,0)\n"},
    {"a level through two corners gives their piece twice: there and back", ramp, ctest::RECTS,
     {1}, 0, 0, 0, "0 1 lt1 lc1: (0,1) (1,0) (0,1)\n"},
    {"a peak in a 3 x 3 grid gives one closed curve of four pieces",
     {{0, 1, 2}, {0, 1, 2}, {0, 0, 0, 0, 10, 0, 0, 0, 0}}, ctest::RECTS, {5}, 0, 0, 0,
     "0 5 lt1 lc1: (0.5,1) (1,0.5) (1.5,1) (1,1.5) (0.5,1)\n"},
    {"a saddle 1, 0, 1, 0 cuts off the two corners with value 0",
     {{0, 1}, {0, 1}, {1, 0, 0, 1}}, ctest::RECTS, {0.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0.5) (0.5,1)\n"
     "0 0.5 lt1 lc1: (1,0.5) (0.5,0)\n"},
    {"a flat cell on the level gives no piece, its neighbours one each",
     {{0, 1, 2, 3}, {0, 1}, {0, 1, 1, 2, 0, 1, 1, 2}}, ctest::RECTS, {1}, 0, 0, 0,
     "0 1 lt1 lc1: (1,1) (1,0)\n"
     "0 1 lt1 lc1: (2,1) (2,0)\n"},
    {"levels at the data extremes are passed over and take no index", ramp, ctest::RECTS,
     {0, 0.5, 1.5, 2}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0.5) (0.5,0)\n"
     "1 1.5 lt3 lc3: (0.5,1) (1,0.5)\n"},
    {"with the level on node1 and the low corner across, the piece cuts off that corner",
     {{0, 1}, {0, 1}, {0.5, 1, 1, 0}}, ctest::RECTS, {0.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0.5,1) (1,0.5)\n"},
    {"below node1 with the last corner on the level, the piece cuts off the low corner",
     {{0, 1}, {0, 1}, {1, 0.5, 0, 1}}, ctest::RECTS, {0.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0.5) (0.5,1)\n"},
    {"two opposite corners on the level give the diagonal",
     {{0, 1}, {0, 1}, {0.5, 0, 1, 0.5}}, ctest::RECTS, {0.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0) (1,1)\n"},
    {"triangles split each cell along the diagonal from b to c", ramp, ctest::TRIAS,
     {0.5, 1.5}, 0, 0, 0,
     "0 0.5 lt1 lc1: (0,0.5) (0.5,0)\n"
     "1 1.5 lt3 lc3: (0.5,1) (1,0.5)\n"},
    {"a peak on triangles gives one closed curve",
     {{0, 1, 2}, {0, 1, 2}, {0, 0, 0, 0, 10, 0, 0, 0, 0}}, ctest::TRIAS, {5}, 0, 0, 0,
     "0 5 lt1 lc1: (0.5,1) (1,0.5) (1.5,0.5) (1.5,1) (1,1.5) (0.5,1.5) (0.5,1)\n"},
    {"with logx the cut lies at the geometric mean of the x of its edge",
     {{1, 100}, {0, 1}, {0, 1, 0, 1}}, ctest::RECTS, {0.5}, 1, 0, 0,
     "0 0.5 lt1 lc1: (10,1) (10,0)\n"},
    {"with logz the level is placed by the logarithms of the values",
     {{0, 1}, {0, 1}, {1, 100, 1, 100}}, ctest::RECTS, {10}, 0, 0, 1,
     "0 10 lt1 lc1: (0.5,1) (0.5,0)\n"},
    {"with logx an edge shared by two cells is cut alike from both, so the curve joins",
     {{1, 100}, {0, 1, 2}, {0, 1, 0, 1, 0, 1}}, ctest::RECTS, {0.3}, 1, 0, 0,
     "0 0.3 lt1 lc1: (3.98107,2) (3.98107,1) (3.98107,0)\n"},
    {"with logz, values whose logarithms coincide are placed linearly instead of at NaN",
     {{0, 1}, {0, 1}, {1e300, 1.0000000000000006e300, 1e300, 1.0000000000000006e300}},
     ctest::RECTS, {1.0000000000000003e300}, 0, 0, 1,
     "0 1e+300 lt1 lc1: (0.5,1) (0.5,0)\n"},
    {"with logy an edge whose ends differ in sign is cut linearly",
     {{0, 1}, {-1, 3}, {0, 0, 1, 1}}, ctest::RECTS, {0.25}, 0, 1, 0,
     "0 0.25 lt1 lc1: (0,0) (1,0)\n"},
};

// The mesh, levels and log scales of a case, ready to be traced.
ctest::Dataset case_dataset(const TraceCase &tc)
{
    ctest::Dataset ds = ctest::grid_dataset(tc.grid, tc.layout);
    ctest::set_levels(ds.get(), tc.levels);
    // The log scales must be in place before slicing, because the cuts depend on them. They change
    // only where a point falls on its edge, and the expected text stays in plain coordinates.
    ds->data_property.logx = tc.logx;
    ds->data_property.logy = tc.logy;
    ds->data_property.logz = tc.logz;
    return ds;
}

TEST(TraceTest, CurvesOfSmallMeshes)
{
    for (const TraceCase &tc : trace_cases) {
        // Names the row in any failure message, since all rows share the one expectation below.
        SCOPED_TRACE(tc.name);
        ctest::Dataset ds = case_dataset(tc);
        CNslice_contours(ds.get(), 0);
        EXPECT_EQ(ctest::curves_text(ds.get()), tc.expected);
    }
}

// The curves of the same mesh with the joining search of the library and
// with the reference walk agree for every case of the table.
TEST(TraceTest, ReferenceJoinGivesTheSameCurvesOnTheTable)
{
    for (const TraceCase &tc : trace_cases) {
        SCOPED_TRACE(tc.name);
        ctest::Dataset ds = case_dataset(tc);
        // Both searches are held to the same expected strings instead of to each other, so an
        // error common to both still shows up.
        CNslice_contours(ds.get(), 0, CN_JOIN_LINEAR);
        EXPECT_EQ(ctest::curves_text(ds.get()), tc.expected);
    }
}

// "ID ltN lcN" of every curve, one per traced level here.
std::string line_types(const CNdataset *ds)
{
    // Writes each curve as "ID:linetype/linecolor" with a space after it, the last one included.
    // Level index 1 with type 3 and colour 3 becomes "1:3/3 ".
    std::string s;
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        s += std::to_string(C->ID) + ":" + std::to_string(C->property.linetype) + "/" +
             std::to_string(C->property.linecolor) + " ";
    return s;
}

TEST(TraceTest, LineTypesByLevelIndex)
{
    // The setting linetypes is the number of types to cycle through. One gives 1 throughout, two
    // gives 1, 3 in turn, and three gives 1, 3, 2, 3 and then 1 again. The colour follows the
    // type.
    struct Row {
        short linetypes;
        const char *expected;
        // The setting after slicing: 0, 7 and -3 are out of range, so they are traced as 2 and 2
        // is written back into the dataset.
        short after;
    };
    const Row rows[] = {
        {1, "0:1/1 1:1/1 2:1/1 3:1/1 4:1/1 ", 1},
        {2, "0:1/1 1:3/3 2:1/1 3:3/3 4:1/1 ", 2},
        {3, "0:1/1 1:3/3 2:2/2 3:3/3 4:1/1 ", 3},
        {0, "0:1/1 1:3/3 2:1/1 3:3/3 4:1/1 ", 2},
        {7, "0:1/1 1:3/3 2:1/1 3:3/3 4:1/1 ", 2},
        {-3, "0:1/1 1:3/3 2:1/1 3:3/3 4:1/1 ", 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("linetypes " + std::to_string(r.linetypes));
        ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::RECTS);
        // 0 and 2 are the data extremes: passed over, no index taken
        ctest::set_levels(ds.get(), {0, 0.25, 0.5, 0.75, 1.25, 1.5, 2});
        // Set on a fresh dataset for each row, since slicing may overwrite the value.
        ds->data_property.linetypes = r.linetypes;
        CNslice_contours(ds.get(), 0);
        EXPECT_EQ(line_types(ds.get()), r.expected);
        EXPECT_EQ(ds->data_property.linetypes, r.after);
    }
}

TEST(TraceTest, LabelsHoldTheLevelInThreeDigits)
{
    struct Row {
        // Scaling moves the ramp's range so that the level lies strictly inside it and is not
        // passed over as an extreme. With 0.001 the values run from 0 to 0.002, around the level
        // 0.000123456; with -1 they run from 0 down to -2.
        double scale;   // of the ramp's values
        double level;
        const char *label;
    };
    const Row rows[] = {
        {0.001, 0.000123456, "0.000123"},
        {2e6, 1234567, "1.23e+06"},
        {1, 0.5, "0.5"},
        {-1, -1.0 / 3.0, "-0.333"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        // Work on a copy, because the shared ramp is const and the other tests need its original
        // values.
        Grid g = ramp;
        for (double &v : g.v) v *= r.scale;
        ctest::Dataset ds = ctest::grid_dataset(g, ctest::RECTS);
        ctest::set_levels(ds.get(), {r.level});
        CNslice_contours(ds.get(), 0);
        // Stops the test here if there is no curve, since the next lines dereference the head.
        ASSERT_NE(ds->curvehead, nullptr);
        EXPECT_STREQ(ds->curvehead->property.linelabel.c_str(), r.label);
        // Only the label is rounded. The points carry the level itself as z, compared exactly, so
        // -1.0 / 3.0 must come back unchanged although its label reads -0.333.
        for (const CNpoint_data &P : ds->curvehead->points)
            EXPECT_EQ(P.z, r.level);
    }
}

TEST(TraceTest, TheLevelsOwnCurveOptionsAreAppliedOverTheDefaults)
{
    ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::RECTS);
    ctest::set_levels(ds.get(), {0.5, 1.5});
    CNcurve_property &p = ds->cstephead->next->property;   // level 1.5
    p.linelabel = CNcreate_string("upper");
    p.linecolor = 6;
    p.linewidth = 4;
    // The flag says which fields of the level's property count. The line type is left out of it,
    // so the upper curve keeps type 3, the default for index 1, while its colour goes from the
    // default 3 to 6.
    p.flag = CN_CV_LINELABEL | CN_CV_LINECOLOR | CN_CV_LINEWIDTH;
    CNslice_contours(ds.get(), 0);
    ASSERT_EQ(CNcount_curves(ds->curvehead, ds->curvetail), 2);
    // Taking the second curve relies on the count asserted just above.
    const CNcurve *lower = ds->curvehead, *upper = lower->next;
    EXPECT_STREQ(lower->property.linelabel.c_str(), "0.5");
    EXPECT_EQ(lower->property.linewidth, 1);
    // A level without options of its own gives a curve with no flags set, which keeps the defaults
    // distinguishable from choices made by the caller.
    EXPECT_EQ(lower->property.flag, 0);
    EXPECT_STREQ(upper->property.linelabel.c_str(), "upper");
    EXPECT_EQ(upper->property.linetype, 3);
    EXPECT_EQ(upper->property.linecolor, 6);
    EXPECT_EQ(upper->property.linewidth, 4);
    EXPECT_EQ(upper->property.flag, CN_CV_LINELABEL | CN_CV_LINECOLOR | CN_CV_LINEWIDTH);
}

TEST(TraceTest, SlicingAgainReplacesTheCurves)
{
    ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::RECTS);
    ctest::set_levels(ds.get(), {0.5, 1.5});
    // A leftover curve with ID 99, so that the first slicing also has something to replace.
    CNinsert_curve(ds->curvehead, ds->curvetail, 99);
    CNslice_contours(ds.get(), 0);
    const std::string first = ctest::curves_text(ds.get());
    // Nothing is reset between the two calls. If slicing appended instead of replacing, the second
    // text would be twice as long as the first.
    CNslice_contours(ds.get(), 0);
    EXPECT_EQ(ctest::curves_text(ds.get()), first);
    EXPECT_EQ(first, "0 0.5 lt1 lc1: (0,0.5) (0.5,0)\n1 1.5 lt3 lc3: (0.5,1) (1,0.5)\n");
    // explicit levels stay with the dataset
    EXPECT_EQ(CNcount_contsteps(ds->cstephead), 2);
}

TEST(TraceTest, NoLevelAtAllIsReportedOnTheErrorStream)
{
    ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::RECTS);
    ctest::set_levels(ds.get(), {});
    // An old curve is planted to show that the list is emptied even when there is no level to
    // trace.
    CNinsert_curve(ds->curvehead, ds->curvetail, 3);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    CNslice_contours(ds.get(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning! No contour curves found!\n");
    EXPECT_EQ(ds->curvehead, nullptr);
}

TEST(TraceTest, ACellWithOneCutIsReportedAndGivesNoPiece)
{
    // triangle (a, b, c) has values 0, 1e-60, 1 at the level 0: the edge a-b
    // changes too little to be cut and b-c lies above, so only c-a is cut
    const Grid g{{0, 1}, {0, 1}, {0, 1, 1e-60, -1}};
    ctest::Dataset ds = ctest::grid_dataset(g, ctest::TRIAS);
    ctest::set_levels(ds.get(), {0});
    testing::internal::CaptureStderr();
    CNslice_contours(ds.get(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Nonstandard No of intersections =     1\n");
    // triangle (d, b, c) gives its piece as usual
    EXPECT_EQ(ctest::curves_text(ds.get()), "0 0 lt1 lc1: (1e-60,1) (1,0.5)\n");
}

TEST(TraceTest, TrianglesMarkedNoContourArePassedOver)
{
    ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::TRIAS);
    ctest::set_levels(ds.get(), {0.5, 1.5});
    // The first triangle holds the corners with values 0, 1 and 1, the only ones level 0.5 passes
    // between. That level therefore gives no curve but still uses up index 0, so 1.5 stays at
    // index 1 with line type 3. Levels at the data extremes, in contrast, take no index.
    ds->triahead->nocont = 1;
    CNslice_contours(ds.get(), 0);
    EXPECT_EQ(ctest::curves_text(ds.get()), "1 1.5 lt3 lc3: (0.5,1) (1,0.5)\n");
}

TEST(TraceTest, VerboseReportsTheDataset)
{
    ctest::Dataset ds = ctest::grid_dataset(ramp, ctest::RECTS);
    ctest::set_levels(ds.get(), {0.5});
    ds->ID = 7;
    // The report names the z scale, so logz is switched on to bring out its line.
    ds->data_property.logz = 1;
    testing::internal::CaptureStdout();
    // The second argument turns the report on; it goes to standard output, unlike the warnings.
    CNslice_contours(ds.get(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n   Taking multiple slices of the dataset\n"
              "      Dataset Information:\n"
              "      DATA ID     = 7\n"
              "      Origin      = grid.qox\n"
              "      Step Method = 4\n"
              "      LogZ Interp = TRUE\n");
}

TEST(TraceTest, CoincidenceFollowsTheToleranceOfDelta)
{
    // squared distance against max(1e-15 * delta^2, 1e-50)
    struct Row {
        double ax, ay, bx, by, delta;
        // 0 means the two points coincide, 1 that they are apart.
        int expected;
    };
    const double nan = std::nan("");
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0.9e-25, 0, 0},          // under the floor of 1e-50
        {0, 0, 0, 1.1e-25, 0, 1},
        {0, 0, 3e-8, 4e-8, 1, 1},          // 2.5e-15 against 1e-15
        {0, 0, 3e-8, 4e-8, 2, 0},          // against 4e-15
        {5, 5, 5, 6, 1e9, 0},              // against 1000
        {0, 0, 1e150, 0, 1e200, 0},        // the tolerance overflows to infinity
        {nan, 0, nan, 0, 1, 1},            // NaN never coincides
        {0, 0, 0, 0.9e-25, nan, 0},        // a NaN delta keeps the floor
        {0, 0, 0, 1e-20, nan, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.ax << "," << r.ay << " " << r.bx << "," << r.by
                                        << " delta " << r.delta);
        // Only x and y matter here, as the distance is taken in the plane.
        CNpoint a, b;
        a.x = r.ax;
        a.y = r.ay;
        b.x = r.bx;
        b.y = r.by;
        // Checked in both orders, since joining may meet a pair of ends either way round.
        EXPECT_EQ(CNlongline(&a, &b, r.delta), r.expected);
        EXPECT_EQ(CNlongline(&b, &a, r.delta), r.expected);
    }
}

// The join of a piece list written out by hand, for both searches. With
// delta 1e6 two points coincide up to a distance of about 0.0316, so the
// ends below that differ by 0.01 coincide while %g still tells them apart.
TEST(TraceTest, PiecesJoinInListOrderThroughEndsWithTheSameX)
{
    // One traced piece from pt1 (x1, y1) to pt2 (x2, y2). Which end is which matters, because pt1
    // is tried first when a piece is joined.
    struct Piece {
        double x1, y1, x2, y2;
    };
    struct Row {
        const char *name;
        std::vector<Piece> pieces;
        const char *expected;
    };
    // Two ends join only if their x differ by less than 1e-30 and they coincide within the
    // tolerance. In the row on growing, the curve starts as (1,0) (2,0). Its tail takes the third
    // piece and gains (3,0), and only then does its head take the second and gain (0,0) in front.
    const Row rows[] = {
        {"a piece met at its pt2 adds its pt1", {{0, 0, 1, 0}, {2, 0, 1, 0}},
         "4 L lt2 lc2: (0,0) (1,0) (2,0)\n"},
        {"ends that coincide but whose x differ by 1e-30 or more do not join",
         {{0, 0, 1, 0}, {1.01, 0, 2, 0}},
         "4 L lt2 lc2: (0,0) (1,0)\n4 L lt2 lc2: (1.01,0) (2,0)\n"},
        {"ends whose x differ by less than 1e-30 and that coincide join",
         {{1, 0, 0, 0}, {1e-31, 0.01, 0, 1}}, "4 L lt2 lc2: (1,0) (0,0) (0,1)\n"},
        {"of two pieces at one end the first in the list is taken",
         {{0, 0, 1, 0}, {1, 0, 5, 5}, {7, 7, 1, 0}},
         "4 L lt2 lc2: (0,0) (1,0) (5,5)\n4 L lt2 lc2: (7,7) (1,0)\n"},
        {"a piece whose pt1 lies on the end adds its pt2, even when both do",
         {{0, 0, 1, 0}, {1, 0.01, 1, 0.02}}, "4 L lt2 lc2: (0,0) (1,0) (1,0.02)\n"},
        {"the tail grows first, then the head by prepending",
         {{1, 0, 2, 0}, {0, 0, 1, 0}, {3, 0, 2, 0}},
         "4 L lt2 lc2: (0,0) (1,0) (2,0) (3,0)\n"},
        {"a piece the tail takes is gone for the head",
         {{1, 0, 2, 0}, {2, 0, 1, 0}, {0, 0, 1, 0}},
         "4 L lt2 lc2: (1,0) (2,0) (1,0) (0,0)\n"},
    };
    for (const Row &row : rows) {
        for (int join : {CN_JOIN_INDEXED, CN_JOIN_LINEAR}) {
            SCOPED_TRACE(testing::Message() << row.name << ", join " << join);
            // The pieces are built anew for each search, because joining uses up the list.
            CNline *lh = nullptr, *lt = nullptr;
            for (const Piece &pc : row.pieces) {
                CNpoint a, b;
                a.x = pc.x1;
                a.y = pc.y1;
                a.z = 0;
                b.x = pc.x2;
                b.y = pc.y2;
                b.z = 0;
                CNinsert_line(lh, lt, &a, &b);
            }
            CNcurve *ch = nullptr, *ct = nullptr;
            // The label L, line type 2 and ID 4 passed here reappear as "4 L lt2 lc2" in every
            // expected line.
            CNsort_lines(lh, lt, ch, ct, 1e6, "L", 2, 4, nullptr, join);
            // Every piece must have gone into some curve, even one that joins nothing.
            EXPECT_EQ(lh, nullptr);
            EXPECT_EQ(ctest::curves_text(ch), row.expected);
            // These curves belong to no dataset, so the test frees them itself.
            CNdelete_curve_list(ch, ct);
        }
    }
}

// The cut on an edge from a to b with the values ta, tb, interpolated from
// the end nearer the level.
CNpoint expected_cut(double z, double ax, double ay, double ta, double bx, double by, double tb)
{
    CNpoint p;
    // The fraction of the way from a to b; ta and tb must differ. A fraction of exactly 0.5 is
    // taken from b.
    const double s = (z - ta) / (tb - ta);
    if (s < 0.5) {
        p.x = ax + s * (bx - ax);
        p.y = ay + s * (by - ay);
    } else {
        // The same point measured from b. For z = 0.75 between 0 and 1, s is 0.75 and s2 is 0.25,
        // so x is bx + 0.25 * (ax - bx). Both formulas agree on paper but round differently, which
        // is why the choice of end shows in the last bit.
        const double s2 = (z - tb) / (ta - tb);
        p.x = bx + s2 * (ax - bx);
        p.y = by + s2 * (ay - by);
    }
    return p;
}

TEST(TraceTest, CutPointsAreTakenFromTheNearerEndToTheLastBit)
{
    // The fixed seed makes runs repeatable. The generator's numbers are set by the C++ standard,
    // but how the distribution maps them is left to the library, so the test asks for a minimum
    // number of checks, not an exact one.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    int checked = 0;
    for (int round = 0; round < 4000; ++round) {
        // The product of two draws lies between -1 and 1, so each side of the cell is about 0.1 to
        // 2.1 long and x1 and y1 stay above x0 and y0.
        const double x0 = u(rng), y0 = u(rng), x1 = x0 + 0.1 + u(rng) * u(rng) + 1,
                     y1 = y0 + 0.1 + u(rng) * u(rng) + 1;
        // values near the level on purpose, so that quotients near 0.5 come up
        const double z = u(rng);
        double t[4];
        // Every third round keeps the corners within 1e-9 of the level, where rounding weighs most
        // on the quotient.
        for (double &v : t) v = z + u(rng) * (round % 3 == 0 ? 1e-9 : 1.0);
        if (round >= 3000) {
            // the level within a few units in the last place of halfway
            // along the first edge
            const double d = std::fabs(u(rng)) + 1e-3;
            t[0] = z - d;
            t[1] = z + d;
            // One of the two loops runs at most, moving t[1] by up to three representable steps.
            // Round 3000 has 3000 % 7 - 3 = 1 and goes one step up. This puts the quotient on
            // either side of 0.5 or right on it.
            for (int k = round % 7 - 3; k < 0; ++k) t[1] = std::nextafter(t[1], -1e300);
            for (int k = round % 7 - 3; k > 0; --k) t[1] = std::nextafter(t[1], 1e300);
            // The other two corners lie well above the level, so only the edges next to corner 0
            // are cut and none of these rounds is skipped below.
            t[2] = t[3] = z + 5;
        }
        // rectangle order a (x0,y0), b (x0,y1), d (x1,y1), c (x1,y0)
        const ctest::Grid g{{x0, x1}, {y0, y1}, {t[0], t[3], t[1], t[2]}};
        const double cx[4] = {x0, x0, x1, x1}, cy[4] = {y0, y1, y1, y0};
        std::vector<CNpoint> cuts;
        for (int e = 0; e < 4; ++e) {
            const int f = (e + 1) % 4;
            // Skips an edge only if both ends lie strictly on the same side; an end on the level
            // counts as a cut.
            if ((t[e] > z && t[f] > z) || (t[e] < z && t[f] < z)) continue;
            cuts.push_back(expected_cut(z, cx[e], cy[e], t[e], cx[f], cy[f], t[f]));
        }
        if (cuts.size() != 2) continue;     // saddles are resolved elsewhere
        SCOPED_TRACE(testing::Message() << "round " << round);
        ctest::Dataset ds = ctest::grid_dataset(g, ctest::RECTS);
        ctest::set_levels(ds.get(), {z});
        CNslice_contours(ds.get(), 0);
        ASSERT_NE(ds->curvehead, nullptr);
        // The comparisons below read two points, so their number is asserted first.
        ASSERT_EQ(CNcount_points(ds->curvehead->points), 2);
        const CNpoint_data *P = ds->curvehead->points.data();
        // Compares the bytes, because == would let 0.0 pass for -0.0. The curve's first point must
        // be the cut on the edge met first in the walk round the cell, so its direction is checked
        // as well.
        EXPECT_EQ(std::memcmp(&P->x, &cuts[0].x, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&P->y, &cuts[0].y, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&P[1].x, &cuts[1].x, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&P[1].y, &cuts[1].y, sizeof(double)), 0);
        ++checked;
    }
    // Guards against a loop that skips nearly everything and passes without testing. The last 1000
    // rounds each count, and of the first 3000 about three in four have two cuts, so some 3250 are
    // expected.
    EXPECT_GT(checked, 2000);
}

TEST(TraceTest, LogHelpers)
{
    // The log scale is used only if both values are nonzero and have the same sign. Otherwise the
    // mode is 0 and the edge is cut linearly, as in the logy case of the table.
    EXPECT_EQ(CNlogmode2(2, 3), 1);
    EXPECT_EQ(CNlogmode2(-2, -3), 1);
    EXPECT_EQ(CNlogmode2(-2, 3), 0);
    EXPECT_EQ(CNlogmode2(0, 3), 0);
    EXPECT_EQ(CNsign(-0.5), -1.0);
    EXPECT_EQ(CNsign(0.0), 1.0);
    EXPECT_EQ(CNlog_abs(100), 2.0);
    // The sign is carried over to the logarithm, so -1000 becomes -3.
    EXPECT_EQ(CNlog_abs(-1000), -3.0);
    EXPECT_EQ(CNlogabs(-1000, 0), -1000.0);
    EXPECT_EQ(CNinvlog_abs(2, 1), 100.0);
    // The sign has to be passed in again, since -3 alone could also be the logarithm of 0.001.
    // With sign -1 it leads back to -1000.
    EXPECT_EQ(CNinvlog_abs(-3, -1), -1000.0);
    // With mode 0 the value passes through unchanged, as it does in CNlogabs above, so callers can
    // use one path for both scales.
    EXPECT_EQ(CNinvlogabs(-3, -1, 0), -3.0);
}

} // namespace
