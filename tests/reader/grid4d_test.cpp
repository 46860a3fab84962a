// GRID4D blocks: three axes and the values from one number stream or binary
// arrays, the repairs per axis, filled contours by default and the level
// selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/contstep.h"
#include "model/dataset.h"
#include "model/grid.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/view.h"
#include "reader/grid4d.h"
#include "reader/qoxutil.h"
#include "reader_helpers.h"

namespace {

using readertest::bytes_of;
using readertest::expect_grid;
using readertest::Grid;
using readertest::grid_of;
using readertest::read_qox;

using Values = std::vector<double>;

// Copies the linked list of levels into a vector, in list order, so that a test can compare all
// levels at once. A dataset without levels gives an empty vector.
Values levels_of(const CNdataset *ds)
{
    Values v;
    for (const CNcontstep *s = ds->cstephead; s; s = s->next)
        v.push_back(s->value);
    return v;
}

const char *const head = "$ DATA=GRID4D NAME=g\n";
const char *const limits = "% nx=2 ny=2 nz=2 xmin=0 xmax=1 ymin=0 ymax=1 zmin=0 zmax=1\n";

// When one limit of an axis is missing, both are replaced by 0 and the number of points: in the
// second row zmax=5 is dropped and z runs from 0 to 2. An axis read in part goes on with its last
// interval: 0 and 0.5 with nz=4 become 0, 0.5, 1, 1.5. With no coordinate read at all the interval
// is 1.
TEST(Grid4DBlock, GridsAndRepairs)
{
    // The grid lists the x, y and z coordinates and then the values. The numbers of a block form
    // one stream that fills the arrays in turn, regardless of line ends: with nx=3 the 4 on the
    // second line is the last x, and the 9 behind it is already the first value.
    struct Row {
        const char *name;
        std::string body;
        Grid grid;
        std::string err;
    } rows[] = {
        {"limits", std::string(limits) + "1 2 3 4 5 6 7 8\n",
         {{0, 1}, {0, 1}, {0, 1}, {1, 2, 3, 4, 5, 6, 7, 8}}, ""},
        {"no z limits", "% nx=2 ny=2 nz=2 xmin=0 xmax=1 ymin=0 ymax=1 zmax=5\n1 2 3 4 5 6 7 8\n",
         {{0, 1}, {0, 1}, {0, 2}, {1, 2, 3, 4, 5, 6, 7, 8}},
         "   warning (line   3) GRID4D  : zmin and/or zmax has not been specified.\n"
         "   ******* Setting zmin=0 zmax=2\n"},
        {"seven of eight", std::string(limits) + "1 2 3 4\n5 6 7\n",
         {{0, 1}, {0, 1}, {0, 1}, {1, 2, 3, 4, 5, 6, 7, 0}},
         "   warning (line   4) GRID4D  : Too few points! Need 2 x 2 x 2 points (Found 7)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        // x over two lines, the values following on the second
        {"x over two lines",
         "% nx=3 ny=1 nz=2 xgrid ymin=0 ymax=1 zmin=0 zmax=1\n0 1\n4 9 8 7\n6 5 4\n",
         {{0, 1, 4}, {0}, {0, 1}, {9, 8, 7, 6, 5, 4}}, ""},
        {"every axis given",
         "% nx=2 ny=1 nz=3 xgrid ygrid zgrid\n0 1\n7\n-1 0 1 1 2 3 4\n5 6\n",
         {{0, 1}, {7}, {-1, 0, 1}, {1, 2, 3, 4, 5, 6}}, ""},
        {"no limits at all", "% nx=2 ny=1 nz=1\n1 2\n",
         {{0, 2}, {0}, {0}, {1, 2}},
         "   warning (line   3) GRID4D  : xmin and/or xmax has not been specified.\n"
         "   ******* Setting xmin=0 xmax=2\n"
         "   warning (line   3) GRID4D  : ymin and/or ymax has not been specified.\n"
         "   ******* Setting ymin=0 ymax=1\n"
         "   warning (line   3) GRID4D  : zmin and/or zmax has not been specified.\n"
         "   ******* Setting zmin=0 zmax=1\n"},
        // z coordinates switched on after the values began, none read
        {"zgrid after the values",
         "% nx=1 ny=1 nz=3 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3\n% zgrid\n",
         {{0}, {0}, {0, 1, 2}, {1, 2, 3}},
         "   warning (line   4) GRID4D  : Too few z-points read in - need 3 values.\n"
         "   ******* Assuming uniform intervals of 1 for the remaining grid points\n"},
        {"nz grows after z", "% nx=1 ny=1 nz=2 zgrid xmin=0 xmax=1 ymin=0 ymax=1\n0 0.5\n"
                             "% nz=4\n1 2 3 4\n",
         {{0}, {0}, {0, 0.5, 1, 1.5}, {1, 2, 3, 4}},
         "   warning (line   5) GRID4D  : Too few z-points read in - need 4 values.\n"
         "   ******* Assuming uniform intervals of 0.5 for the remaining grid points\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto res = read_qox(std::string(head) + r.body);
        // The text printed on failure is what the reader wrote to stderr, which usually names the
        // reason why no dataset was made.
        ASSERT_EQ(res.datasets.size(), 1u) << res.err;
        const CNdataset *ds = res.datasets[0].get();
        EXPECT_EQ(ds->datatype, CN_GRID4D);
        expect_grid(grid_of(ds), r.grid);
        EXPECT_EQ(res.err, r.err);
    }
}

TEST(Grid4DBlock, ReadLineFilledContoursAndNoMesh)
{
    auto r = read_qox(std::string(head) + limits + "1 2 3 4 5 6 7 8\n");
    EXPECT_EQ(r.out, "\nReading QOX data from file \"dir/data.qox\" : \n"
                     "\n   Reading GRID4D data...(line 1)\n"
                     "   GRID4D   : Read 2 x 2 x 2 points\n"
                     "Found 1 datasets.\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    // No option asks for it: 2 is the contour style that this block type gets by default.
    EXPECT_EQ(ds->data_property.contstyle, 2);
    // The data is held in the grid alone, so neither nodes nor curves may be attached to the
    // dataset.
    EXPECT_EQ(ds->nodehead, nullptr);
    EXPECT_EQ(ds->curvehead, nullptr);
    EXPECT_EQ(r.dataID, 1);
}

// The default style 2 must give way to the options of the block. If it were set after them,
// contfill=false and contstyle=3 would both end up as 2. The bare word contfill counts as true,
// and the empty option gives the default itself.
TEST(Grid4DBlock, BlockOptionsWinOverTheDefaults)
{
    struct Row {
        const char *option;
        short contstyle;
    } rows[] = {
        {"% contfill=false\n", 1},
        {"% contfill\n", 2},
        {"% contstyle=3\n", 3},
        {"", 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.option);
        auto res = read_qox(std::string(head) + limits + r.option + "1 2 3 4 5 6 7 8\n");
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(res.datasets[0]->data_property.contstyle, r.contstyle);
    }
}

// Without options the levels follow from the smallest and largest value, 0 and 100: eleven levels
// in steps of 10, both ends included. Given levels are not fitted to the data, so 500 stays
// although no value exceeds 100.
TEST(Grid4DBlock, LevelSelection)
{
    struct Row {
        const char *name;
        std::string options;
        Values levels;
    } rows[] = {
        // values 0..100: a step of 10 from the range
        {"default step", "", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"explicit levels are kept as given", "% contours=(5 50 500)\n", {5, 50, 500}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The values are not sorted, and the maximum is the second of them, so the range has to
        // come from a search through all eight.
        auto res = read_qox(std::string(head) + limits + r.options + "0 100 20 30 40 50 60 70\n");
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(levels_of(res.datasets[0].get()), r.levels);
    }
}

// Each array needs its own announcement: 2 values for x, 1 for y, 2 for z and 2 x 1 x 2 = 4 for
// the grid. As with curves, the word counts and not its value, so binary=no announces an array as
// well; format=binary and upper case do the same. A comment line may stand in between, and the 9 9
// 9 after the last array is ignored without a message.
TEST(Grid4DBlock, BinaryArrays)
{
    std::string body = "% nx=2 ny=1 nz=2 xgrid ygrid zgrid\n% binary\n" + bytes_of({0, 4}) +
                       "% binary=no\n" + bytes_of({3}) + "% format=binary\n" +
                       bytes_of({-1, 1}) + "# t-array\n% BINARY=True\n" +
                       bytes_of({1, 2, 3, 4}) + "9 9 9\n";
    auto r = read_qox(std::string(head) + body);
    ASSERT_EQ(r.datasets.size(), 1u) << r.err;
    expect_grid(grid_of(r.datasets[0].get()), {{0, 4}, {3}, {-1, 1}, {1, 2, 3, 4}});
    EXPECT_EQ(r.err, "");
}

TEST(Grid4DBlock, ZeroFillUpToTwoToTheTwentyFourPoints)
{
    // 256^3 = 2^24 points are completed from a single value; one point more
    // (97 x 257 x 673) and the single value is far too few
    struct Row {
        int nx, ny, nz;
        bool made;
        std::string err;
    } rows[] = {
        {256, 256, 256, true,
         "   warning (line   3) GRID4D  : Too few points! Need 256 x 256 x 256 points (Found 1)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        {97, 257, 673, false,
         "   warning (line   3) GRID4D  : Too few points! Need 97 x 257 x 673 points (Found 1)\n"
         "   ******* Too many points are missing to assume 0-values: no grid is made\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.nx) + " x " + std::to_string(r.ny) + " x " +
                     std::to_string(r.nz));
        auto res = read_qox(std::string(head) + "% nx=" + std::to_string(r.nx) +
                            " ny=" + std::to_string(r.ny) + " nz=" + std::to_string(r.nz) +
                            " xmin=0 xmax=1 ymin=0 ymax=1 zmin=0 zmax=1\n5\n");
        EXPECT_EQ(res.err, r.err);
        // The expected count is 1 or 0 depending on the row, and the grid below is looked at only
        // when there is one.
        ASSERT_EQ(res.datasets.size(), r.made ? 1u : 0u);
        if (!r.made)
            continue;
        // the grid's own arrays: a copy of 2^24 values would only cost time
        const CNgrid4D *g = res.datasets[0]->grid.get();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->nt, 1 << 24);
        // Three samples stand for the whole array: the first holds the value that was read, the
        // second and the last show that the zeros begin right behind it and reach the end.
        EXPECT_EQ(g->tarray[0], 5);
        EXPECT_EQ(g->tarray[1], 0);
        EXPECT_EQ(g->tarray[g->nt - 1], 0);
    }
}

// The limits are tried at their edges: 1024 x 1024 x 2048 is 2147483648, one more than an int can
// hold, while 1000 x 1000 x 1000 fits an int but has far too many missing values to fill with 0.
// In the "no values" row xgrid takes both numbers as coordinates, so nothing is left for the grid,
// and stderr stays empty.
TEST(Grid4DBlock, NoDataset)
{
    struct Row {
        const char *name;
        std::string body;
        std::string err;
    } rows[] = {
        {"nz missing", "% nx=2 ny=2\n1 2 3 4\n",
         "   warning (line   3) GRID4D  : \"nz\" has not been defined!\n"},
        {"z count missing", "% nx=1 ny=1 zgrid\n1\n",
         "   warning (line   3) GRID4D  : \"nz\" has not been defined!\n"},
        {"no values", "% nx=2 ny=1 nz=1 xgrid\n1 2\n", ""},
        {"product over the array range", "% nx=2e6 ny=2e6 nz=2e6\n1\n",
         "   warning (line   3) GRID4D  : No of grid points is greater than 2147483647\n"},
        {"product just over the int range", "% nx=1024 ny=1024 nz=2048\n1\n",
         "   warning (line   3) GRID4D  : No of grid points is greater than 2147483647\n"},
        {"few values of a huge grid",
         "% nx=1000 ny=1000 nz=1000 xmin=0 xmax=1 ymin=0 ymax=1 zmin=0 zmax=1\n1 2\n",
         "   warning (line   3) GRID4D  : Too few points! Need 1000 x 1000 x 1000 points "
         "(Found 2)\n"
         "   ******* Too many points are missing to assume 0-values: no grid is made\n"},
        {"binary short", "% nx=2 ny=1 nz=1\n% binary\n" + bytes_of({1}),
         "   ***Binary read error of data array!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto res = read_qox(std::string(head) + r.body);
        EXPECT_TRUE(res.datasets.empty());
        // stdout is the same for all rows: the block reports a format error there, while the
        // particular reason, if one is given, goes to stderr.
        EXPECT_EQ(res.out, "\nReading QOX data from file \"dir/data.qox\" : \n"
                           "\n   Reading GRID4D data...(line 1)\n"
                           "   GRID4D   : Format error - couldn't read data!\n"
                           "Found 0 datasets.\n");
        EXPECT_EQ(res.err, r.err);
    }
}

// Calls the option handler directly, with verbose on. The twelve option slots are passed in the
// order of the array, so the index used in a check is the position in the argument list.
TEST(ReadGrid4DOptions, TakesItsKeywordsWithTheirEcho)
{
    std::unique_ptr<CNview> view = CNcreate_view();
    CNplotset_property pt;
    CNdataset_property dp;
    CNoptval o[12];
    int binary = 5;
    // Both captures end before the first check, because googletest prints its own failure messages
    // to stdout and they would be swallowed otherwise.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    read_4dgd_options(" zmin=-2 nz=4.5 zgrid=off toplabel=t joincurve=high format=binary",
                      view.get(), &pt, &dp, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6],
                      &o[7], &o[8], &o[9], &o[10], &o[11], &binary, 1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // the block's own keywords come first, then the echo of the option records
    const std::string own = "   GRID4D  : zmin          = -2\n"
                            "   GRID4D  : nz            = 4\n"
                            "   GRID4D  : zgrid         = 0\n"
                            "   GRID4D  : Binary        = ON\n";
    // Comparing only the beginning fixes the order without repeating the echo of the other
    // records. The next check makes sure that something does follow.
    EXPECT_EQ(out.substr(0, own.size()), own);
    EXPECT_GT(out.size(), own.size());
    EXPECT_EQ(o[4].value, -2);   // zmin
    // The value is stored as given; only the echo shows nz as the integer 4.
    EXPECT_EQ(o[8].value, 4.5);  // nz
    // zgrid=off is different from no zgrid at all: the slot counts as defined, with the value 0.
    EXPECT_TRUE(o[11].defined);  // zgrid
    EXPECT_EQ(o[11].value, 0);
    EXPECT_EQ(binary, 1);
    EXPECT_STREQ(pt.toplabel.c_str(), "t");
    // no boundary option in a 4D grid
    EXPECT_EQ(err, "   warning : Invalid option \"joincurve=high\"\n");
    CNdelete_plotset_property_fields(&pt);
    CNdelete_dataset_property_fields(&dp);
}

TEST(Grid4DBlock, VerboseNamesEachArrayAsItStarts)
{
    auto r = read_qox(std::string(head) + "% nx=2 ny=1 nz=2 zgrid xmin=0 xmax=1 ymin=0 ymax=1\n" +
                          "0 1\n1 2 3 4\n",
                      "dir/data.qox", 1);
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_NE(r.out.find("\n   Reading 2 z-values...line=3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n   Reading 2 x 1 x 2 t-values...line=4\n"), std::string::npos)
        << r.out;
}

} // namespace
