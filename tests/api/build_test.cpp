// Datasets built from arrays against the same data read from a file: the
// builders must make what the readers make, traced curves and written
// bytes included, and the options must work by their file keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "api/build.h"
#include "api_helpers.h"
#include "contour/triangulate.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"

namespace {

using apitest::golden;
using apitest::qox_body;
using apitest::read_text;
using plotdata::Options;

// Builds plotdata datasets from plain arrays and checks them against datasets the library reads
// from files, against stored expected output, or against the library's own triangulator. Arrays
// and options go through the add functions of a File; written() then saves that File in the
// scratch folder and hands back its bytes without the dated header, ready to compare. The handles
// the add functions return are also inspected directly for type, curves, levels and mesh. Tests
// that write files use this fixture for path() and put(); those for contour(), triangulate() and
// option values write nothing and need no folder.
class ApiBuild : public apitest::ApiFiles {};

// The bytes a File's datasets are written as, header left out.
std::string written(const std::string &path, const plotdata::File &file,
                    plotdata::Binary binary = plotdata::Binary::no)
{
    // The file is written and read back before returning, so a caller may pass the same path again
    // for another File or another form.
    plotdata::write(path, file, binary);
    return qox_body(read_text(path));
}

// The two grids go into one File and are compared as one text, so their order counts as well as
// their names and options.
TEST_F(ApiBuild, GridsWriteWhatTheConverterWritesForTheSameGrids)
{
    // the grids of contour_interp_levels, given as arrays with the options
    // of their blocks
    const std::vector<double> x = {0, 1, 2};
    // Together with x this gives values[j * 3 + i] = x[i] + y[j]: entry 5 is i = 2, j = 1 and
    // holds 2 + 1 = 3.
    const std::vector<double> y = {0, 1, 2};
    const std::vector<double> values = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    plotdata::File file;
    file.add_grid("triangles", values, 3, 3, x, y, {{"interp", "1"}});
    // The values run from 0 to 4, so the list has levels outside the data (-1 and 7), levels
    // exactly at its ends (0 and 4) and levels inside it.
    file.add_grid("levels", values, 3, 3, x, y, {{"contours", "-1 0 0.5 2 3.5 4 7"}});
    const std::string want =
        qox_body(read_text(golden("contour_interp_levels/expected/files/out.qox")));
    // read_text() returns an empty string for a file it cannot open, so a missing golden file
    // stops the test here and not as a puzzling difference in bytes.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(written(path("out.qox"), file), want);
}

TEST_F(ApiBuild, GridFromArraysTracesAsTheReaderDoes)
{
    // Every CONTOUR dataset of these files, built again from its own grid
    // and options, gives the same levels, curves (point for point) and mesh,
    // and is written as the same bytes in both forms. joincurve is the grid
    // block's own keyword, kept in no option: it is given again by hand.
    const std::map<std::string, std::string> joincurve = {
        {"high", "high"}, {"two", "2"},   {"low", "LOW"},
        {"on", "on"},     {"off", "off"}, {"neither", "sideways"},
    };
    const char *inputs[] = {
        EXAMPLES_DIR "/plate.qox",
        GOLDEN_CASES_DIR "/contour_interp_levels/input/grid.qox",
        GOLDEN_CASES_DIR "/contour_joincurve/input/grid.qox",
    };
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        const plotdata::File read = plotdata::read(input);
        plotdata::File built;
        // Datasets are added in the order they were read, because the byte comparison after the
        // loop takes the two files whole.
        for (const plotdata::Dataset &d : read.datasets()) {
            SCOPED_TRACE(d.label());
            const auto g = d.grid();
            // g is dereferenced below, so a dataset without a grid must end the test here.
            ASSERT_TRUE(g);
            Options options = d.options();
            // Only this input gets the extra option, looked up by dataset label. at() throws for a
            // label the map lacks, so a dataset added to that input needs an entry in joincurve
            // above.
            if (std::string(input).ends_with("contour_joincurve/input/grid.qox"))
                options.emplace_back("joincurve", joincurve.at(d.label()));
            const plotdata::Dataset b =
                built.add_grid(d.label(), g->values, g->nx, g->ny, g->x, g->y, options);
            apitest::expect_same_contours(d, b);
            EXPECT_EQ(b.curves().size(), d.curves().size());
            const plotdata::Mesh mb = b.mesh(), md = d.mesh();
            EXPECT_EQ(mb.nodes.size(), md.nodes.size());
            EXPECT_EQ(mb.triangles.size(), md.triangles.size());
            EXPECT_EQ(mb.rectangles, md.rectangles);
        }
        EXPECT_EQ(written(path("built.qox"), built, plotdata::Binary::yes),
                  written(path("read.qox"), read, plotdata::Binary::yes));
        EXPECT_EQ(written(path("built.qox"), built), written(path("read.qox"), read));
    }
}

TEST_F(ApiBuild, CurvesWriteWhatTheConverterWrites)
{
    // examples/curves.qox: the dataset's options first, each curve's own
    // options before its points
    const std::vector<double> x = {0, 1, 2, 3};
    const std::vector<double> rising = {0, 1, 4, 9};
    const std::vector<double> falling = {9, 6, 3, 0};
    // The empty braces are the z arrays, which leaves both curves two-dimensional. The keyword is
    // spelled in different case for the two curves, and both labels are checked after reading
    // back.
    const plotdata::CurveArrays curves[] = {
        {x, rising, {}, {{"linelabel", "rising"}}},
        {x, falling, {}, {{"LineLabel", "falling"}}},
    };
    plotdata::File file;
    const plotdata::Dataset d = file.add_curves(
        "two curves", curves,
        {{"toplabel", "Example curves"}, {"xlabel", "x"}, {"ylabel", "y"}});
    EXPECT_EQ(d.type(), plotdata::DatasetType::curve2d);
    // This also leaves out.qox in the scratch folder for the read below, so it has to run first.
    EXPECT_EQ(written(path("out.qox"), file),
              qox_body(read_text(golden("example_curves/expected/files/out.qox"))));

    // and reads back as the example file reads
    const plotdata::File example = plotdata::read(EXAMPLES_DIR "/curves.qox");
    const plotdata::File again = plotdata::read(path("out.qox"));
    ASSERT_EQ(again[0].curves().size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        apitest::expect_same_points(again[0].curves()[c], example[0].curves()[c]);
        EXPECT_EQ(again[0].curves()[c].label(), example[0].curves()[c].label());
    }
    // d is the handle on the built dataset, not on the one read back; its arrays have 0 as
    // smallest x and 9 as largest y.
    EXPECT_EQ(d.bounds().xmin, example[0].bounds().xmin);
    EXPECT_EQ(d.bounds().ymax, example[0].bounds().ymax);
}

// An empty z gives curve2d, a z as long as x gives curve3d. add_curve() takes its options in one
// list, and linetype has to end up on the curve itself.
TEST_F(ApiBuild, OneCurveTakesTheCurveOptionsAndZMakesItThreeD)
{
    const std::vector<double> x = {1, 2, 3}, y = {4, 5, 6}, z = {7, 8, 9};
    plotdata::File file;
    const plotdata::Dataset two = file.add_curve("flat", x, y, {}, {{"linetype", "2"}});
    const plotdata::Dataset three = file.add_curve("space", x, y, z);
    EXPECT_EQ(two.type(), plotdata::DatasetType::curve2d);
    EXPECT_EQ(three.type(), plotdata::DatasetType::curve3d);
    ASSERT_EQ(two.curves().size(), 1u);
    Options curve_options = two.curves()[0].options();
    bool linetype = false;
    // The pair may stand anywhere among the options the curve reports, so the list is searched and
    // not compared whole.
    for (auto &[k, v] : curve_options)
        linetype = linetype || (k == "linetype" && v == "2");
    EXPECT_TRUE(linetype);
    const auto p = three.curves()[0].points();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].z, 9.0);
    // IDs count from 0 in array order, so the third point has ID 2.
    EXPECT_EQ(p[2].ID, 2);
}

TEST_F(ApiBuild, VectorsWriteWhatTheConverterWrites)
{
    // One expected output, relative to the golden cases folder, with the dataset name and options
    // that must reproduce it.
    struct Row {
        const char *golden;
        const char *name;
        Options options;
    };
    const Row rows[] = {
        {"vector_two/expected/files/out.qox", "flow", {}},
        {"vector_vscale/expected/files/out.qox", "", {{"vscale", "0.5"}}},
    };
    // Two arrows: the vector (1, 0, 0) at the point (0, 0, 0) and the vector (0, 2, 0) at (1, 1,
    // 0).
    const std::vector<double> x = {0, 1}, y = {0, 1}, z = {0, 0};
    const std::vector<double> vx = {1, 0}, vy = {0, 2}, vz = {0, 0};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.golden);
        plotdata::File file;
        const plotdata::Dataset d = file.add_vectors(r.name, x, y, z, vx, vy, vz, r.options);
        EXPECT_EQ(written(path("out.qox"), file), qox_body(read_text(golden(r.golden))));
        ASSERT_EQ(d.vectors().size(), 2u);
        // This holds for the vscale row too: the handle reports the component as it was given, 2,
        // and not 2 * 0.5 = 1.
        EXPECT_EQ(d.vectors()[1].vy, 2.0);
        // z and vz left out are 0
        plotdata::File flat;
        flat.add_vectors(r.name, x, y, {}, vx, vy, {}, r.options);
        EXPECT_EQ(written(path("flat.qox"), flat), written(path("out.qox"), file));
    }
}

TEST_F(ApiBuild, ScatteredPointsAreTriangulatedAndTracedAsAPolygon)
{
    // the pentagon of contcurve_square as a file of its own and as arrays
    const std::string input = put("pentagon.qox",
                                  "$ DATA=CONTCURVE NAME=pentagon\n"
                                  "% contours=(0.5 1.5 2.5 3.5)\n"
                                  "3 0 0\n5 0 1\n6 2 2\n4 3 3\n2 1 4\n");
    // The file has one point per row and the arrays below hold the same points by column: the row
    // 6 2 2 becomes x[2] = 6, y[2] = 2, z[2] = 2.
    const plotdata::File read = plotdata::read(input);
    ASSERT_EQ(read.size(), 1u);
    const std::vector<double> x = {3, 5, 6, 4, 2}, y = {0, 0, 2, 3, 1}, z = {0, 1, 2, 3, 4};
    plotdata::File built;
    const plotdata::Dataset d =
        built.add_scattered("pentagon", x, y, z, {{"contours", "0.5 1.5 2.5 3.5"}});
    EXPECT_EQ(d.type(), plotdata::DatasetType::contour);
    EXPECT_FALSE(d.grid());
    apitest::expect_same_contours(d, read[0]);
    const plotdata::Mesh a = d.mesh(), b = read[0].mesh();
    // Triangle t is compared with triangle t, so order and node numbering must agree as well.
    // Equal counts are asserted first to keep the index into b in range.
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (std::size_t t = 0; t < a.triangles.size(); ++t)
        EXPECT_EQ(a.triangles[t].nodes, b.triangles[t].nodes) << "triangle " << t;
    EXPECT_EQ(written(path("built.qox"), built), written(path("read.qox"), read));
}

// contour() returns a Contours object without any File or Dataset, and its tracing has to match
// what the dataset read from the file gives for the same grid.
TEST(ApiContour, SameCurvesAsTheGridDatasetOfTheFile)
{
    const plotdata::File plate = plotdata::read(EXAMPLES_DIR "/plate.qox");
    const plotdata::Dataset d = plate[0];
    const auto g = d.grid();
    ASSERT_TRUE(g);
    std::vector<double> levels;
    for (const plotdata::Level &l : d.levels())
        levels.push_back(l.value);
    // given out of order and once twice: the library keeps them ascending, once
    std::vector<double> shuffled(levels.rbegin(), levels.rend());
    // Levels 1, 2, 3 would be passed in as 3, 2, 1, 1, and three levels are expected back.
    shuffled.push_back(levels.front());
    const plotdata::Contours c = plotdata::contour(g->values, g->nx, g->ny, g->x, g->y, shuffled);
    ASSERT_EQ(c.levels().size(), levels.size());
    const std::vector<plotdata::Level> want = d.levels();
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(want[k].value));
        EXPECT_EQ(c.levels()[k].value, want[k].value);
        ASSERT_EQ(c.levels()[k].curves.size(), want[k].curves.size());
        for (std::size_t i = 0; i < want[k].curves.size(); ++i)
            apitest::expect_same_points(c.levels()[k].curves[i], want[k].curves[i]);
    }
}

// Ties each Layout value to the interp text that selects the same tracing (rect to 0, tria2 to 1,
// tria4 to 2, rect2 to 3) and the level count to nsteps. A change on one side needs the same
// change on the other.
TEST(ApiContour, LayoutAndLevelCountAsTheOptions)
{
    const std::vector<double> x = {0, 1, 2, 3};
    const std::vector<double> y = {0, 1, 2};
    std::vector<double> values;
    // x runs fastest: values[j * 4 + i] belongs to x[i] and y[j]. The last entry, i = 3 and j = 2,
    // is 9 + 4 + 0.25 * 3 * 2 = 14.5.
    for (double yj : y)
        for (double xi : x)
            values.push_back(xi * xi + 2 * yj + 0.25 * xi * yj);
    struct Row {
        plotdata::Layout layout;
        int nlevels;
        const char *interp;
    };
    const Row rows[] = {
        {plotdata::Layout::rect, 5, "0"},
        {plotdata::Layout::tria2, 7, "1"},
        {plotdata::Layout::tria4, 3, "2"},
        {plotdata::Layout::rect2, 4, "3"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.interp);
        const plotdata::Contours c = plotdata::contour(values, 4, 3, x, y, r.nlevels, r.layout);
        plotdata::File file;
        const plotdata::Dataset d =
            file.add_grid("", values, 4, 3, x, y,
                          {{"interp", r.interp}, {"nsteps", std::to_string(r.nlevels)}});
        const std::vector<plotdata::Level> want = d.levels();
        ASSERT_EQ(c.levels().size(), want.size());
        // With an empty list the loop below would pass without comparing anything, so more than
        // one level is required.
        ASSERT_GT(want.size(), 1u);
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(c.levels()[k].value, want[k].value);
            ASSERT_EQ(c.levels()[k].curves.size(), want[k].curves.size());
            for (std::size_t i = 0; i < want[k].curves.size(); ++i)
                apitest::expect_same_points(c.levels()[k].curves[i], want[k].curves[i]);
        }
    }
}

// The library keeps triangles as a linked list of nodes, the API returns triples of indices into
// the caller's arrays. Both are walked in step, so the order of triangles and of corners counts.
TEST(ApiTriangulate, TheLibrarysTrianglesAsIndexTriples)
{
    // a square with its centre, and five scattered points
    struct Row {
        std::vector<double> x, y;
        double area;   // of the convex hull
    };
    // The second area follows from the cross products of neighbouring corners: (0 + 10 + 10 - 2 -
    // 3) / 2 = 7.5.
    const Row rows[] = {
        {{0, 1, 1, 0, 0.5}, {0, 0, 1, 1, 0.5}, 1.0},
        {{3, 5, 6, 4, 2}, {0, 0, 2, 3, 1}, 7.5},
    };
    for (const Row &r : rows) {
        const auto triangles = plotdata::triangulate(r.x, r.y);
        // the library's own triangles over the same points
        CNpoint_array points;
        for (std::size_t i = 0; i < r.x.size(); ++i)
            CNinsert_tailpoint(points, r.x[i], r.y[i], 0.0, static_cast<int>(i));
        CNmesh_lists lists;
        int triaID = 0;
        CNtriangulate_polygon(points, lists.pointhead, lists.pointtail, lists.nodehead,
                              lists.nodetail, lists.triahead, lists.triatail, &triaID);
        // T moves one step for each entry of triangles, so equal counts keep it from running off
        // the end of the list.
        ASSERT_EQ(static_cast<int>(triangles.size()), CNcount_trias(lists.triahead, lists.triatail));
        const CNtria *T = lists.triahead;
        double area = 0.0;
        for (const auto &t : triangles) {
            const CNnode *corners[3] = {T->node1, T->node2, T->node3};
            for (int k = 0; k < 3; ++k) {
                // An index beyond the arrays must stop the test before the next lines use it.
                ASSERT_LT(t[static_cast<std::size_t>(k)], r.x.size());
                EXPECT_EQ(r.x[t[static_cast<std::size_t>(k)]], corners[k]->coord->x);
                EXPECT_EQ(r.y[t[static_cast<std::size_t>(k)]], corners[k]->coord->y);
            }
            // counter-clockwise: a positive signed area
            const double a = 0.5 * ((r.x[t[1]] - r.x[t[0]]) * (r.y[t[2]] - r.y[t[0]]) -
                                    (r.x[t[2]] - r.x[t[0]]) * (r.y[t[1]] - r.y[t[0]]));
            // Corners (0, 0), (1, 0), (0.5, 0.5) give 0.5 * (1 * 0.5 - 0.5 * 0) = 0.25, and the
            // reverse order gives -0.25. With no negative areas to cancel others, the sum can be
            // held against the hull area.
            EXPECT_GT(a, 0.0);
            area += a;
            T = T->next;
        }
        // the triangles cover the hull once
        EXPECT_NEAR(area, r.area, 1e-12);
    }
}

} // namespace

// A value is the option's text itself: quotes or parentheses at its ends are
// kept, as they are inside the quotes of key="value" in a file.
TEST(ApiOptions, ValuesKeepTheirQuotesAndParentheses)
{
    // The single characters have no partner to pair with. In "(a) and (b)" the outer two
    // parentheses do not belong together, so stripping the ends would leave "a) and (b".
    const std::vector<std::string> labels = {
        "\"", "'", "(", "\"quoted\" title", "'single'", "(a) and (b)", "(x)", "plain", "",
    };
    const std::vector<double> x = {1, 2}, y = {3, 4};
    for (const std::string &label : labels) {
        plotdata::File file;
        const plotdata::Dataset d = file.add_curve("c", x, y, {}, {{"toplabel", label}});
        EXPECT_EQ(d.toplabel(), label) << "label [" << label << "]";
    }
}
