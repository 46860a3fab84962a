// CONTOUR (RECTGRID) blocks: the number stream split into coordinates and
// values, binary arrays, the repairs and their warnings, the options, and
// the limits that keep absurd counts from costing memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "contour/rectmesh.h"
#include "model/dataset.h"
#include "model/grid.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/view.h"
#include "reader/contour.h"
#include "reader/qoxutil.h"
#include "reader_helpers.h"

namespace {

using readertest::bytes_of;
using readertest::expect_grid;
using readertest::Grid;
using readertest::grid_of;
using readertest::read_qox;

using Values = std::vector<double>;

const char *const head = "$ DATA=CONTOUR NAME=g\n";
const char *const format_error = "   RECTGRID : Format error - couldn't read data!\n";

std::string out_of(const std::string &closing)
{
    return "\nReading QOX data from file \"dir/data.qox\" : \n"
           "\n   Reading RECTGRID data...(line 1)\n" +
           closing + "Found " + (closing == format_error ? "0" : "1") + " datasets.\n";
}

// A block that makes a grid: its body, the grid and the warnings.
struct GridCase {
    const char *name;
    std::string body;
    Grid grid;
    std::string err;
};

void expect_grids(const std::vector<GridCase> &cases)
{
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto res = read_qox(std::string(head) + c.body);
        ASSERT_EQ(res.datasets.size(), 1u) << res.out << res.err;
        expect_grid(grid_of(res.datasets[0].get()), c.grid);
        EXPECT_EQ(res.err, c.err);
        EXPECT_EQ(res.datasets[0]->datatype, CN_CONTOUR);
        EXPECT_EQ(res.dataID, 1);
    }
}

// A block that makes no dataset: its body and the warnings.
struct FailCase {
    const char *name;
    std::string body;
    std::string err;
};

void expect_no_dataset(const std::vector<FailCase> &cases)
{
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto res = read_qox(std::string(head) + c.body);
        EXPECT_TRUE(res.datasets.empty());
        EXPECT_EQ(res.out, out_of(format_error));
        EXPECT_EQ(res.err, c.err);
        EXPECT_EQ(res.dataID, 0);
    }
}

TEST(ContourBlock, GridsFromTextLines)
{
    expect_grids({
        {"no limits", "% nx=3 ny=2\n1 2 3 4 5 6\n",
         {{0, 1.5, 3}, {0, 2}, {1, 2, 3, 4, 5, 6}},
         "   warning (line   3) RECTGRID: xmin and/or xmax has not been specified.\n"
         "   ******* Setting xmin=0 xmax=3\n"
         "   warning (line   3) RECTGRID: ymin and/or ymax has not been specified.\n"
         "   ******* Setting ymin=0 ymax=2\n"},
        {"limits", "% nx=3 ny=2 xmin=0 xmax=1\n% ymin=0 ymax=1\n1 2 3\n4 5 6\n",
         {{0, 0.5, 1}, {0, 1}, {1, 2, 3, 4, 5, 6}}, ""},
        // the numbers after the x coordinates wait for the next data line
        {"coordinates split", "% nx=3 ny=2 xgrid ymin=0 ymax=1\n0 10 20 1 2 3\n4 5 6\n",
         {{0, 10, 20}, {0, 1}, {1, 2, 3, 4, 5, 6}}, ""},
        {"both axes given", "% nx=2 ny=2 xgrid=on ygrid=TRUE\n0 1\n5 7 10 20\n30 40\n",
         {{0, 1}, {5, 7}, {10, 20, 30, 40}}, ""},
        {"numbers after the grid ignored",
         "% nx=2 ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3\n4 5\n",
         {{0, 1}, {0}, {1, 2}}, ""},
        {"values short", "% nx=3 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3 4\n",
         {{0, 0.5, 1}, {0, 1}, {1, 2, 3, 4, 0, 0}},
         "   warning (line   3) RECTGRID: Too few points! Need 3 x 2 points (Found 4)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        // coordinates end short only when nx grew after they were read
        {"coordinates short", "% nx=2 ny=1 xgrid ymin=0 ymax=1\n1 3\n% nx=4\n1 2 3 4\n",
         {{1, 3, 5, 7}, {0}, {1, 2, 3, 4}},
         "   warning (line   5) RECTGRID: Too few x-points read in - need 4 values.\n"
         "   ******* Assuming uniform intervals of 2 for the remaining grid points\n"},
        // one point on an axis: the minimum, with or without limits
        {"single point", "% nx=1 ny=2 xmin=5 xmax=9 ymin=0 ymax=1\n1 2\n",
         {{5}, {0, 1}, {1, 2}}, ""},
        {"single point without limits", "% nx=1 ny=2\n4 5\n", {{0}, {0, 2}, {4, 5}},
         "   warning (line   3) RECTGRID: xmin and/or xmax has not been specified.\n"
         "   ******* Setting xmin=0 xmax=1\n"
         "   warning (line   3) RECTGRID: ymin and/or ymax has not been specified.\n"
         "   ******* Setting ymin=0 ymax=2\n"},
        {"counts truncated", "% nx=2.9 ny=1.2 xmin=0 xmax=1 ymin=0 ymax=1\n1 2\n",
         {{0, 1}, {0}, {1, 2}}, ""},
        // a word that is no number keeps its place with atof's value
        {"words that are no numbers",
         "% nx=3 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n1 NA 3\n4 ****** 1.5e\n",
         {{0, 0.5, 1}, {0, 1}, {1, 0, 3, 4, 0, 1.5}}, ""},
    });
}

// A grid written one row per line: every number of a line is taken, so
// each value lands on its own grid point; a line longer than the line
// buffer is read piece by piece, up to its end.
TEST(ContourBlock, EveryNumberOfALineCounts)
{
    auto row = [](int first, int n, const char *sep) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::to_string(first + i) + sep;
        return s + "\n";
    };
    auto grid = [](int nx, int ny) {
        Grid g;
        for (int i = 0; i < nx; ++i)
            g.x.push_back(i);
        for (int j = 0; j < ny; ++j)
            g.y.push_back(j);
        for (int k = 0; k < nx * ny; ++k)
            g.z.push_back(k + 1);
        return g;
    };
    // 2559 one-digit numbers, i % 10: 5117 characters, the most numbers a
    // line of the line buffer holds
    const int most = 2559;
    std::string digits;
    Values digit_values;
    for (int i = 0; i < most; ++i) {
        digits += std::to_string(i % 10) + (i + 1 < most ? " " : "\n");
        digit_values.push_back(i % 10);
    }
    Grid full;
    for (int i = 0; i < most; ++i)
        full.x.push_back(i);
    full.y = {0, 1};
    full.z = digit_values;
    full.z.insert(full.z.end(), digit_values.begin(), digit_values.end());
    // x takes one number of the first line and y the rest; the numbers of
    // the second line wait behind them and are the first values
    Grid waiting;
    waiting.x = {0};
    waiting.y.assign(digit_values.begin() + 1, digit_values.end());
    waiting.z.assign(digit_values.begin(), digit_values.end() - 1);
    // fields of 7 characters: the line buffer's first piece ends inside the
    // 732nd number, which the next piece completes; the numbers left once
    // the values are complete, and the next line, are not taken
    Grid wide;
    for (int i = 0; i < 733; ++i)
        wide.x.push_back(i);
    wide.y = {0};
    for (int i = 0; i < 733; ++i)
        wide.z.push_back(100000 + i);
    // one line of 6002 numbers fills x, y and then the values
    Grid all_in_one;
    for (int i = 0; i < 2000; ++i)
        all_in_one.x.push_back(100000 + i);
    for (int i = 0; i < 2; ++i)
        all_in_one.y.push_back(102000 + i);
    for (int i = 0; i < 4000; ++i)
        all_in_one.z.push_back(102002 + i);
    Grid joined;
    joined.x = {0, 1, 2, 3};
    joined.y = {0};
    joined.z = {1, 23, 4, 5};
    Grid nul_cut;
    nul_cut.x = {0, 1, 2, 3};
    nul_cut.y = {0};
    nul_cut.z = {1, 2, 3, 0};
    // a comment ends a long line in its third piece
    Grid commented;
    for (int i = 0; i < 1500; ++i)
        commented.x.push_back(i);
    commented.y = {0, 1};
    for (int i = 0; i < 1500; ++i)
        commented.z.push_back(100000 + i);
    for (int i = 0; i < 1500; ++i)
        commented.z.push_back(0);
    const std::string limits300 = "% nx=300 ny=2 xmin=0 xmax=299 ymin=0 ymax=1\n";
    expect_grids({
        {"rows of 300", limits300 + row(1, 300, " ") + row(301, 300, " "), grid(300, 2), ""},
        // an escape sends a line through the word splitter: no limit there
        {"rows of 300 with an escaped digit",
         limits300 + row(1, 299, " ") + "\\300\n" + row(301, 300, " "), grid(300, 2), ""},
        {"rows as long as a line holds",
         "% nx=2559 ny=2 xmin=0 xmax=2558 ymin=0 ymax=1\n" + digits + digits, full, ""},
        {"two lines wait for the values",
         "% nx=1 ny=2558 xgrid ygrid\n" + digits + digits + digits, waiting, ""},
        {"a row longer than the line buffer",
         "% nx=733 ny=1 xmin=0 xmax=732 ymin=0 ymax=1\n" + row(100000, 2000, " ") + "5\n", wide,
         ""},
        // the line buffer's first piece ends with the backslash, the next
        // line continues it as in a short line
        {"a continued line at the end of a piece",
         "% nx=4 ny=1 xmin=0 xmax=3 ymin=0 ymax=1\n1" + std::string(5118 - 3, ' ') + "2\\\n3 4 5\n",
         joined, ""},
        {"a NUL byte in a later piece",
         "% nx=4 ny=1 xmin=0 xmax=3 ymin=0 ymax=1\n1 2" + std::string(6000, ' ') + "3" +
             std::string(1, '\0') + " 4 5\n",
         nul_cut,
         "   warning (line   3): line holds a NUL byte, its text from there on is ignored\n"
         "   warning (line   3) RECTGRID: Too few points! Need 4 x 1 points (Found 3)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        {"every array from one long line",
         "% nx=2000 ny=2 xgrid ygrid\n" + row(100000, 6002, " "), all_in_one, ""},
        {"a comment in a later piece",
         "% nx=1500 ny=2 xmin=0 xmax=1499 ymin=0 ymax=1\n" +
             row(100000, 1500, " ").substr(0, 1500 * 7 - 1) + " # 1 2 3 4\n",
         commented,
         "   warning (line   3) RECTGRID: Too few points! Need 1500 x 2 points (Found 1500)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
    });
}

TEST(ContourBlock, ReadLineAndDatasetMade)
{
    auto r = read_qox(std::string(head) + "% nx=3 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3 4 5 6\n");
    EXPECT_EQ(r.out, out_of("   RECTGRID : Read 3 x 2 points\n"));
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    EXPECT_STREQ(ds->label.c_str(), "g");
    EXPECT_STREQ(ds->origin.c_str(), "dir/data.qox");
    // bounds from the arrays, the contour range from the values
    EXPECT_EQ(ds->xmin, 0);
    EXPECT_EQ(ds->xmax, 1);
    EXPECT_EQ(ds->data_property.cmin, 1);
    EXPECT_EQ(ds->data_property.cmax, 6);
    // the mesh waits until asked for
    EXPECT_EQ(ds->recthead, nullptr);
    ASSERT_TRUE(CNensure_mesh(ds));
    EXPECT_NE(ds->recthead, nullptr);
}

TEST(ContourBlock, NoDataset)
{
    expect_no_dataset({
        // the values start only with a data line of their own
        {"nine numbers on one line", "% nx=3 ny=2 xgrid ymin=0 ymax=1\n0 10 20 1 2 3 4 5 6\n", ""},
        {"nx missing", "% ny=2\n1 2 3 4\n",
         "   warning (line   3) RECTGRID: \"nx\" has not been defined!\n"},
        {"ny not positive", "% nx=2 ny=0\n1 2 3 4\n",
         "   warning (line   3) RECTGRID: No of array points is less than or equal to 0 : ny=0\n"},
        {"x count missing", "% ny=2 xgrid\n1 2\n",
         "   warning (line   3) RECTGRID: \"nx\" has not been defined!\n"},
        {"no data line", "% nx=2 ny=2\n", ""},
        // a count made unusable after the values were read
        {"count spoilt later", "% nx=2 ny=1\n1 2\n% nx=-1\n",
         "   warning (line   4) RECTGRID: No of array points is less than or equal to 0 : nx=-1\n"},
        {"binary short", "% nx=2 ny=2\n% binary\n" + bytes_of({1, 2, 3}).substr(0, 20),
         "   ***Binary read error of data array!\n"},
        // the values of line 3 start in its last piece, the x coordinates
        // having filled the first
        {"count checked in the last piece of a long line",
         "% nx=100 ny=-1 xgrid\n" + [] {
             std::string s;
             for (int i = 0; i < 3100; ++i) s += "1 ";
             return s + "\n";
         }(),
         "   warning (line   3) RECTGRID: No of array points is less than or equal to 0 : ny=-1\n"},
    });
}

TEST(ContourBlock, ErrorStopsTheBlockButNotTheFile)
{
    auto r = read_qox(std::string(head) + "% ny=2\n1 2\n% nx=2\n3 4\n" + head +
                      "% nx=1 ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n7\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(grid_of(r.datasets[0].get()).z, Values{7});
    EXPECT_EQ(r.datasets[0]->ID, 0);
}

TEST(ContourBlock, BinaryArrays)
{
    // each array after its own announcing line, in the order x, y, values;
    // binary=False announces all the same
    std::string body = "% nx=3 ny=2\n% xgrid ygrid\n% binary\n" + bytes_of({0, 1, 5}) +
                       "% binary=False\n" + bytes_of({-1, 1}) + "% format=binary\n" +
                       bytes_of({1, 2, 3, 4, 5, 6}) + "1 2 3\n";
    auto r = read_qox(std::string(head) + body);
    ASSERT_EQ(r.datasets.size(), 1u) << r.err;
    expect_grid(grid_of(r.datasets[0].get()), {{0, 1, 5}, {-1, 1}, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(r.err, "");
}

TEST(ContourBlock, TextAndBinaryMixed)
{
    // x as text, the values in binary; the numbers left in the buffer after
    // x are not used by a binary array
    std::string body = "% nx=2 ny=2 xgrid ymin=0 ymax=1\n0 3 99\n% binary\n" +
                       bytes_of({1, 2, 3, 4}) + "% nx=2\n";
    auto r = read_qox(std::string(head) + body);
    ASSERT_EQ(r.datasets.size(), 1u) << r.err;
    Grid g = grid_of(r.datasets[0].get());
    EXPECT_EQ(g.x, (Values{0, 3}));
    EXPECT_EQ(g.z, (Values{1, 2, 3, 4}));
}

TEST(ContourBlock, CountsChangedAfterTheArraysWereMade)
{
    expect_grids({
        // the x array keeps its two places; the values take nx 4 x ny 2
        {"nx grows after x", "% nx=2 ny=2 xgrid ymin=0 ymax=1\n0 1\n% nx=4\n1 2 3 4 5 6 7 8\n",
         {{0, 1, 2, 3}, {0, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
         "   warning (line   5) RECTGRID: Too few x-points read in - need 4 values.\n"
         "   ******* Assuming uniform intervals of 1 for the remaining grid points\n"},
        {"nx grows after the values", "% nx=2 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3 4\n% nx=3\n",
         {{0, 0.5, 1}, {0, 1}, {1, 2, 3, 4, 0, 0}},
         "   warning (line   4) RECTGRID: Too few points! Need 3 x 2 points (Found 4)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        {"nx shrinks after the values", "% nx=4 ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3 4\n% nx=2\n",
         {{0, 1}, {0}, {1, 2}}, ""},
        {"ny shrinks after y", "% nx=1 ny=3 ygrid xmin=0 xmax=1\n5 6 7\n% ny=2\n1 2\n",
         {{0}, {5, 6}, {1, 2}}, ""},
        // the values were started with 2 x 1 places and take no more
        {"ny grows while the values are read",
         "% nx=2 ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n1\n% ny=2\n2 3 4\n",
         {{0, 1}, {0, 1}, {1, 2, 0, 0}},
         "   warning (line   5) RECTGRID: Too few points! Need 2 x 2 points (Found 2)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
    });
}

TEST(ContourBlock, GridOptionsSwitchedInTheMiddle)
{
    expect_grids({
        // coordinates switched on after the values began, none read: the
        // axis starts at 0 with interval 1
        {"xgrid on after the values, none read",
         "% nx=3 ny=1 ymin=0 ymax=1\n1 2\n% xgrid\n",
         {{0, 1, 2}, {0}, {1, 2, 0}},
         "   warning (line   4) RECTGRID: Too few x-points read in - need 3 values.\n"
         "   ******* Assuming uniform intervals of 1 for the remaining grid points\n"
         "   warning (line   4) RECTGRID: Too few points! Need 3 x 1 points (Found 2)\n"
         "   ******* Assuming 0-values for the remaining grid points\n"},
        // the numbers then go to the coordinates, and the values resume
        {"xgrid on after the values, then read",
         "% nx=3 ny=1 ymin=0 ymax=1\n1 2\n% xgrid\n5 6 7\n3\n",
         {{5, 6, 7}, {0}, {1, 2, 3}}, ""},
        // coordinates read and then switched off: evenly spaced after all
        {"xgrid off after x was read",
         "% nx=2 ny=1 xgrid ymin=0 ymax=1\n0 9\n% xgrid=off xmin=0 xmax=10\n5 6\n",
         {{0, 10}, {0}, {5, 6}}, ""},
        {"xgrid off while x is read",
         "% nx=3 ny=1 xgrid ymin=0 ymax=1\n0 9\n% xgrid=false xmin=1 xmax=2\n5 6 7\n",
         {{1, 1.5, 2}, {0}, {5, 6, 7}}, ""},
        {"xgrid off and on again",
         "% nx=3 ny=1 xgrid ymin=0 ymax=1\n0 9\n% xgrid=off\n5 6 7\n% xgrid=on\n12\n",
         {{0, 9, 12}, {0}, {5, 6, 7}}, ""},
        // a word that is no boolean leaves the option as it was
        {"bad boolean", "% nx=2 ny=1 xgrid ymin=0 ymax=1\n% xgrid=maybe\n3 4\n1 2\n",
         {{3, 4}, {0}, {1, 2}}, ""},
    });
}

TEST(ContourBlock, AbsurdCountsCostNothing)
{
    expect_no_dataset({
        {"product over the array range", "% nx=1e9 ny=1e9\n1 2 3\n",
         "   warning (line   3) RECTGRID: No of grid points is greater than 2147483647\n"},
        {"product just over the int range", "% nx=65536 ny=32768\n1 2 3\n",
         "   warning (line   3) RECTGRID: No of grid points is greater than 2147483647\n"},
        {"one count over the array range", "% nx=3e9 ny=1 xgrid\n1 2 3\n",
         "   warning (line   3) RECTGRID: No of array points is greater than 2147483647 : "
         "nx=3000000000\n"},
        {"count beyond 64 bits", "% nx=1e300 ny=1\n1\n",
         "   warning (line   3) RECTGRID: No of array points is greater than 2147483647 : "
         "nx=9223372036854775807\n"},
        // within an int, but only three of 1.6e9 values: not filled with 0
        {"few values of a huge grid", "% nx=40000 ny=40000 xmin=0 xmax=1 ymin=0 ymax=1\n1 2 3\n",
         "   warning (line   3) RECTGRID: Too few points! Need 40000 x 40000 points (Found 3)\n"
         "   ******* Too many points are missing to assume 0-values: no grid is made\n"},
        {"few values after a count grew",
         "% nx=2 ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n1 2\n% nx=20000000\n",
         "   warning (line   4) RECTGRID: Too few points! Need 20000000 x 1 points (Found 2)\n"
         "   ******* Too many points are missing to assume 0-values: no grid is made\n"},
        {"huge binary array announced", "% nx=40000 ny=40000\n% binary\n" + bytes_of({1, 2}),
         "   ***Binary read error of data array!\n"},
        {"huge x coordinates", "% nx=2000000000 ny=1 xgrid\n1 2\n% binary\n" + bytes_of({1}),
         "   ***Binary read error of data array!\n"},
    });
}

TEST(ContourBlock, ZeroFillWithinTheBound)
{
    // up to 2^20 points a grid, meshed as it is read, is filled from
    // however few values; above that, at least half of the values must have
    // been read (a 4D grid, which costs no mesh, up to 2^24)
    struct Row {
        int nx, ny, given;
        bool made;
    } rows[] = {
        {256, 256, 1, true},
        {257, 256, 1, true},
        {300, 300, 45000, true},
        {300, 300, 44999, true},
        {1000, 1000, 3, true},
        {1024, 1024, 1, true},
        {1025, 1024, 1, false},
        {4096, 4096, 1, false},
        {4097, 4096, 1, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.nx) + " x " + std::to_string(r.ny) + " with " +
                     std::to_string(r.given));
        std::string body = "% nx=" + std::to_string(r.nx) + " ny=" + std::to_string(r.ny) +
                           " xmin=0 xmax=1 ymin=0 ymax=1\n";
        for (int i = 0; i < r.given; ++i)
            body += (i % 10 == 9) ? "1\n" : "1 ";
        body += "\n";
        auto res = read_qox(std::string(head) + body);
        ASSERT_EQ(res.datasets.size(), r.made ? 1u : 0u);
        EXPECT_EQ(res.err.find("Too many points are missing") == std::string::npos, r.made)
            << res.err;
        if (r.made) {
            Grid g = grid_of(res.datasets[0].get());
            ASSERT_EQ(g.z.size(), static_cast<std::size_t>(r.nx * r.ny));
            EXPECT_EQ(g.z[static_cast<std::size_t>(r.given - 1)], 1);
            EXPECT_EQ(g.z.back(), 0);
        }
    }
}

TEST(ContourBlock, OptionsAnnotationsAndLevels)
{
    auto r = read_qox(std::string(head) +
                      "% nx=2 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n"
                      "% toplabel=\"T\" interp=1 contours=(2.5 3.5 9)\n"
                      "% bogus=3\n"
                      "@ arrow x1=0 y1=0 x2=1 y2=1\n"
                      "1 2 3 4\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    EXPECT_EQ(r.err, "   warning : Invalid option \"bogus=3\"\n");
    EXPECT_STREQ(ds->plot_property.toplabel.c_str(), "T");
    EXPECT_EQ(ds->data_property.contintrp, 1);
    // two triangles per cell, no rectangles
    ASSERT_TRUE(CNensure_mesh(ds));
    EXPECT_NE(ds->triahead, nullptr);
    EXPECT_EQ(ds->recthead, nullptr);
    EXPECT_NE(ds->annothead, nullptr);
    EXPECT_EQ(ds->data_property.stepmethod, CN_STEP_LEVELS);
    // only the listed levels strictly inside the value range are traced
    std::set<double> traced;
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        for (const CNpoint_data &P : C->points)
            traced.insert(P.z);
    EXPECT_EQ(traced, (std::set<double>{2.5, 3.5}));
}

TEST(ContourBlock, JoincurvePutsARingAroundTheMesh)
{
    struct Row {
        const char *word;
        int ring;   // 0 none, else the value of the ring nodes
    } rows[] = {
        {"", 0}, {"joincurve=high", 4}, {"joincurve=2", 4}, {"joincurve=low", 1},
        {"joincurve=on", 1}, {"joincurve=off", 0}, {"joincurve=HIGH", 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.word);
        auto res = read_qox(std::string(head) + "% nx=2 ny=2 xmin=0 xmax=1 ymin=0 ymax=1 " +
                            r.word + "\n1 2 3 4\n");
        ASSERT_EQ(res.datasets.size(), 1u);
        ASSERT_TRUE(CNensure_mesh(res.datasets[0].get()));
        std::set<double> ring;
        int nodes = 0;
        for (const CNnode *N = res.datasets[0]->nodehead; N; N = N->next)
            if (++nodes > 4)   // the grid's own nodes come first
                ring.insert(N->t);
        if (r.ring == 0)
            EXPECT_EQ(nodes, 4);
        else
            EXPECT_EQ(ring, (std::set<double>{static_cast<double>(r.ring)}));
    }
}

TEST(ContourBlock, LayoutsTraceTheSameLevels)
{
    std::string body = "% nx=3 ny=3 xmin=0 xmax=2 ymin=0 ymax=2\n0 1 2 1 2 3 2 3 4\n";
    // the selected levels and the levels the traced curves lie on
    auto levels = [&](const char *interp, std::set<double> &traced) {
        auto r = read_qox(std::string(head) + "% interp=" + interp + "\n" + body);
        std::vector<double> v;
        EXPECT_EQ(r.datasets.size(), 1u);
        if (r.datasets.empty())
            return v;
        for (const CNcontstep *s = r.datasets[0]->cstephead; s; s = s->next)
            v.push_back(s->value);
        for (const CNcurve *C = r.datasets[0]->curvehead; C; C = C->next)
            for (const CNpoint_data &P : C->points)
                traced.insert(P.z);
        return v;
    };
    std::set<double> rect_traced, tria_traced;
    std::vector<double> rect = levels("0", rect_traced);
    EXPECT_FALSE(rect.empty());
    EXPECT_FALSE(rect_traced.empty());
    EXPECT_EQ(levels("1", tria_traced), rect);
    EXPECT_EQ(tria_traced, rect_traced);
}

TEST(ReadGdOptions, TakesItsKeywordsAndPassesTheRest)
{
    std::unique_ptr<CNview> view = CNcreate_view();
    CNplotset_property pt;
    CNdataset_property dp;
    CNoptval xmin, xmax, ymin, ymax, nx, ny, xgrid, ygrid, joincurve;
    int binary = 7;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    read_gd_options(" xmin=-1 xmax=2.5 ymin=3 nx=4.7 ny=5 ygrid toplabel=\"t\" nope=1", view.get(),
                    &pt, &dp, &xmin, &xmax, &ymin, &ymax, &nx, &ny, &xgrid, &ygrid, &joincurve,
                    &binary, 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(binary, 0);   // cleared: this line said nothing about binary
    EXPECT_EQ(xmin.value, -1);
    EXPECT_EQ(xmax.value, 2.5);
    EXPECT_EQ(ymin.value, 3);
    EXPECT_FALSE(ymax.defined);
    EXPECT_EQ(nx.value, 4.7);
    EXPECT_TRUE(nx.defined);
    EXPECT_EQ(ny.value, 5);
    EXPECT_FALSE(xgrid.defined);
    EXPECT_TRUE(ygrid.defined);
    EXPECT_EQ(ygrid.value, 1);
    EXPECT_STREQ(pt.toplabel.c_str(), "t");
    EXPECT_EQ(err, "   warning : Invalid option \"nope=1\"\n");
    EXPECT_EQ(out, "");
    CNdelete_plotset_property_fields(&pt);
    CNdelete_dataset_property_fields(&dp);
}

// One call of read_gd_options on fresh records; out is what it printed.
struct GdOptionLine {
    std::unique_ptr<CNview> view = CNcreate_view();
    CNplotset_property pt;
    CNdataset_property dp;
    CNoptval o[8];   // xmin, xmax, ymin, ymax, nx, ny, xgrid, ygrid
    CNoptval joincurve;
    int binary = 0;
    std::string out;

    GdOptionLine(const char *line, int verbose)
    {
        testing::internal::CaptureStdout();
        read_gd_options(line, view.get(), &pt, &dp, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5],
                        &o[6], &o[7], &joincurve, &binary, verbose);
        out = testing::internal::GetCapturedStdout();
    }
};

TEST(ReadGdOptions, JoincurveAndBinaryWords)
{
    struct Row {
        const char *line;
        double joincurve;   // -1: left as it was (not defined)
        int binary;
        const char *out;
    } rows[] = {
        {" joincurve=high", 2, 0, ""},
        {" joincurve=HIGH", 2, 0, ""},
        {" joincurve=2", 2, 0, ""},
        {" joincurve=low", 1, 0, ""},
        {" joincurve=1", 1, 0, ""},
        {" joincurve=on", 1, 0, ""},
        {" joincurve", 1, 0, ""},
        {" joincurve=off", 0, 0, ""},
        {" joincurve=3", -1, 0,
         "   Options : *** joincurve - Unknown keyvalue = \"3\"\n"
         "             *** Allowed values are :\"TRUE\" \"FALSE\" \"ON\" \"OFF\"\n"},
        {" binary", -1, 1, ""},
        {" binary=False", -1, 1, ""},
        {" format=binary", -1, 1, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        GdOptionLine g(r.line, 0);
        EXPECT_EQ(g.out, r.out);
        EXPECT_EQ(g.binary, r.binary);
        if (r.joincurve < 0) {
            EXPECT_FALSE(g.joincurve.defined);
        } else {
            EXPECT_TRUE(g.joincurve.defined);
            EXPECT_EQ(g.joincurve.value, r.joincurve);
        }
    }
}

TEST(ReadGdOptions, VerboseEcho)
{
    EXPECT_EQ(GdOptionLine(" xmin=0.5 nx=3.9 xgrid joincurve=high binary", 1).out,
              "   Rectgrid: xmin          = 0.5\n"
              "   Rectgrid: nx            = 3\n"
              "   Rectgrid: xgrid         = 1\n"
              "   Rectgrid: joincurve     = 2\n"
              "   Rectgrid: Binary        = ON\n");
}

TEST(ContourBlock, VerboseNamesEachArrayAsItStarts)
{
    auto r = read_qox(std::string(head) + "% nx=3 ny=2 xgrid ymin=0 ymax=1\n0 1 2\n% binary\n" +
                          bytes_of({1, 2, 3, 4, 5, 6}),
                      "dir/data.qox", 1);
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_NE(r.out.find("\n   Reading 3 x-values...line=3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n   Reading 3 x 2 z-values...line=4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   Rectgrid: Binary        = ON\n"), std::string::npos) << r.out;
}

} // namespace

namespace {

TEST(ContourBlock, LimitsThatAreNotUsableAsGiven)
{
    const double inf = std::numeric_limits<double>::infinity();
    auto values = [] { return Values{1, 2, 3, 4, 5, 6}; };
    Grid overflow;
    overflow.x = {-1e308, 0, 1e308};
    overflow.y = {0, 1};
    overflow.z = values();
    Grid huge_far;
    huge_far.x = {-1.7e308, 0, 1.7e308};
    huge_far.y = {0, 1};
    huge_far.z = values();
    // the difference is finite, twice it is not
    Grid product_overflows;
    product_overflows.x = {0, 1e308 * 0.5, 1e308};
    product_overflows.y = {0, 1};
    product_overflows.z = values();
    Grid repaired;
    repaired.x = {0, 1.5, 3};
    repaired.y = {0, 1};
    repaired.z = values();
    Grid coord;
    coord.x = {0, inf, 2};
    coord.y = {0, 1};
    coord.z = values();
    expect_grids({
        {"difference overflows", "% nx=3 ny=2 xmin=-1e308 xmax=1e308 ymin=0 ymax=1\n1 2 3 4 5 6\n",
         overflow, ""},
        {"near the largest double", "% nx=3 ny=2 xmin=-1.7e308 xmax=1.7e308 ymin=0 ymax=1\n1 2 3 4 5 6\n",
         huge_far, ""},
        {"a multiple of the difference overflows",
         "% nx=3 ny=2 xmin=0 xmax=1e308 ymin=0 ymax=1\n1 2 3 4 5 6\n", product_overflows, ""},
        {"xmin not a number", "% nx=3 ny=2 xmin=nan xmax=1 ymin=0 ymax=1\n1 2 3 4 5 6\n", repaired,
         "   warning (line   3) RECTGRID: xmin is not finite\n"
         "   warning (line   3) RECTGRID: xmin and/or xmax has not been specified.\n"
         "   ******* Setting xmin=0 xmax=3\n"},
        {"xmax infinite", "% nx=3 ny=2 xmin=0 xmax=-inf ymin=0 ymax=1\n1 2 3 4 5 6\n", repaired,
         "   warning (line   3) RECTGRID: xmax is not finite\n"
         "   warning (line   3) RECTGRID: xmin and/or xmax has not been specified.\n"
         "   ******* Setting xmin=0 xmax=3\n"},
        {"a given coordinate infinite", "% nx=3 ny=2 xgrid ymin=0 ymax=1\n0 inf 2\n1 2 3 4 5 6\n",
         coord, "   warning (line   4) RECTGRID: x-coordinate 2 is not finite\n"},
    });
}

TEST(ContourBlock, ValuesThatGiveNoLevelsAreNamed)
{
    struct Row {
        const char *name;
        const char *values;
        const char *warning;
    };
    const Row rows[] = {
        {"all not a number", "nan nan nan nan\n",
         "   warning (line   3) RECTGRID: no value of the grid is finite\n"},
        {"all infinite", "inf -inf inf inf\n",
         "   warning (line   3) RECTGRID: no value of the grid is finite\n"},
        {"a range beyond a double", "1e308 -1e308 nan 0\n",
         "   warning (line   3) RECTGRID: the range of the grid's values (-1e+308 to 1e+308) is not finite\n"},
        {"one finite value", "nan 5 nan nan\n", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto res = read_qox(std::string(head) + "% nx=2 ny=2 xmin=0 xmax=1 ymin=0 ymax=1\n" + r.values);
        ASSERT_EQ(res.datasets.size(), 1u);
        // the warning comes first, before what the levels say
        EXPECT_EQ(res.err.substr(0, std::strlen(r.warning)), r.warning) << res.err;
        if (!*r.warning)
            EXPECT_EQ(res.err.find("finite"), std::string::npos) << res.err;
    }
}

} // namespace

namespace {

// The numbers of a line longer than the line buffer read as the same
// numbers written on short lines: the edge between two pieces is moved
// across every character of a stretch of words of every form (signs,
// exponents, separators, an escaped comment sign, a CRLF end, a word longer
// than a word may be), by blanks in front of the line.
TEST(ContourBlock, PieceEdgesReadAsShortLines)
{
    struct Row {
        const char *name;
        std::vector<std::string> words;  // one space between them
        std::string line_end;
    };
    const std::vector<std::string> forms = {"-1.5e+07", "+3", "2E-3", ".5", "-0", "7,8",
                                            "9:10", "-.25e1", "123456789", "1e", "12\\#3",
                                            "\t4", "[5]", "x=6"};
    const std::string long_word = "2." + std::string(1500, '0') + "1";
    const Row rows[] = {
        {"numbers of every form", forms, "\n"},
        {"a CRLF end", forms, "\r\n"},
        {"a comment at the end", [&] {
             auto w = forms;
             w.push_back("5#6");
             w.push_back("7");
             return w;
         }(),
         "\n"},
        {"a word longer than a word may be", {"1", long_word, "3", long_word, "-4"}, "\n"},
    };
    auto read_grid = [](const std::string &text, int n) {
        return read_qox(std::string(head) + "% nx=" + std::to_string(n) +
                        " ny=1 xmin=0 xmax=1 ymin=0 ymax=1\n" + text);
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::string words;
        std::string short_lines;  // the words ten a line
        for (std::size_t i = 0; i < r.words.size(); ++i) {
            words += (i ? " " : "") + r.words[i];
            short_lines += r.words[i] + (i % 10 == 9 ? "\n" : " ");
        }
        short_lines += r.line_end;
        // the numbers the words give, from the count a short grid reports
        auto counted = read_grid(short_lines, 100000);
        const std::string found = "(Found ";
        const std::size_t at = counted.err.find(found);
        ASSERT_NE(at, std::string::npos) << counted.err;
        const int nwords = std::stoi(counted.err.substr(at + found.size()));
        // ones in front, so that the words reach the first edge
        const int nfill = static_cast<int>(5118 - words.size() - 10) / 2;
        std::string filler;
        std::string filler_lines;
        for (int i = 0; i < nfill; ++i) {
            filler += "1 ";
            filler_lines += i % 10 == 9 ? "1\n" : "1 ";
        }
        const int n = nfill + nwords;
        auto want = read_grid(filler_lines + "\n" + short_lines, n);
        ASSERT_EQ(want.datasets.size(), 1u);
        const Grid want_grid = grid_of(want.datasets[0].get());
        ASSERT_EQ(want_grid.z.size(), std::size_t(n));
        for (std::size_t pad = 0; pad < words.size() + 12; ++pad) {
            SCOPED_TRACE("blanks in front: " + std::to_string(pad));
            auto got = read_grid(std::string(pad, ' ') + filler + words + r.line_end, n);
            ASSERT_EQ(got.datasets.size(), 1u);
            expect_grid(grid_of(got.datasets[0].get()), want_grid);
            EXPECT_EQ(got.err, want.err);
            if (HasFailure()) break;
        }
    }
}

} // namespace
