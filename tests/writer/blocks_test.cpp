// The exact bytes of every block writer, text and binary, on datasets built
// in memory.
#include "writer/blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/array.h"
#include "writer_fixture.h"

namespace {

using wtest::add_curve;
using wtest::capture;
using wtest::le_doubles;
using wtest::make_dataset;

// A CURVE2D/3D dataset with a curve of three points, an empty curve, and a
// curve with its own options.
wtest::Dataset curve_fixture(short type)
{
    // The three curves each test something different: plain values with an ID out of sequence (7),
    // no points at all, and numbers that show the text format. With six significant digits
    // 123456.7 is written as 123457, 1e-5 as 1e-05 and 1e21 as 1e+21.
    auto ds = make_dataset(type);
    add_curve(ds.get(), {{0, 0, 0.5, 0}, {1, 2.5, 1, 1}, {2, -3, 1.5, 7}});
    // The empty curve must leave no trace in the output, not even an extra blank line; the
    // expected texts go straight from the first curve to the options of the third.
    add_curve(ds.get(), {});
    CNcurve *C = add_curve(ds.get(), {{10, 1e-5, -1, 0}, {11, 123456.7, 0, 1}, {12, 0.1, 1e21, 2}});
    // The type is set before the label, but the expected texts have linelabel first: the order of
    // the option lines comes from the writer, not from the order of assignment.
    C->property.linetype = 2;
    C->property.linelabel = CNstring("Run 1");
    C->property.flag = CN_CV_LINETYPE | CN_CV_LINELABEL;
    return ds;
}

// The block name and the twoD argument must agree, so both come from one parameter here. They, not
// the type the dataset was made with, decide the form: the test with large curves writes a
// CN_CURVE3D dataset as CURVE2D this way.
std::string curve_text(CNdataset *ds, int binary, int twoD)
{
    return capture([&](CNoutput &out) {
        write_curve_data(out, ds, CNdataset_name(ds), twoD ? "CURVE2D" : "CURVE3D",
                         binary, 0, twoD);
    });
}

// A text line holds the coordinates and then the point's ID. The 2D form leaves out z, so the
// first point, with z 0.5 and ID 0, is "0 0 0" in 2D and "0 0 0.5 0" in 3D.
TEST(CurveBlock, TextFormsIn2DAnd3D)
{
    auto d2 = curve_fixture(CN_CURVE2D);
    EXPECT_EQ(curve_text(d2.get(), 0, 1),
              "$ DATA=CURVE2D NAME=\"mine\"\n"
              "\n"
              "0 0 0\n"
              "1 2.5 1\n"
              "2 -3 7\n"
              "\n"
              "% linelabel = \"Run 1\"\n"
              "% linetype  = 2\n"
              "10 1e-05 0\n"
              "11 123457 1\n"
              "12 0.1 2\n"
              "\n");
    auto d3 = curve_fixture(CN_CURVE3D);
    EXPECT_EQ(curve_text(d3.get(), 0, 0),
              "$ DATA=CURVE3D NAME=\"mine\"\n"
              "\n"
              "0 0 0.5 0\n"
              "1 2.5 1 1\n"
              "2 -3 1.5 7\n"
              "\n"
              "% linelabel = \"Run 1\"\n"
              "% linetype  = 2\n"
              "10 1e-05 -1 0\n"
              "11 123457 0 1\n"
              "12 0.1 1e+21 2\n"
              "\n");
}

// Binary data goes out by coordinate, first all x values of a curve, then all y, and in 3D all z.
// IDs are not written, so the 7 of the first curve is absent. Values keep full double precision:
// 123456.7 is stored as it is, where the text form rounds it to 123457.
TEST(CurveBlock, BinaryFormsCarryCoordinatesOnly)
{
    auto d2 = curve_fixture(CN_CURVE2D);
    // A curve's options stand before its own BINARY line, so they are text that can be read before
    // the raw bytes begin. The newline after the arrays ends the curve.
    std::string want2 = "$ DATA=CURVE2D NAME=\"mine\"\n"
                        "\n"
                        "% BINARY=True npts=3\n" +
                        le_doubles({0, 1, 2}) + le_doubles({0, 2.5, -3}) +
                        "\n"
                        "% linelabel = \"Run 1\"\n"
                        "% linetype  = 2\n"
                        "% BINARY=True npts=3\n" +
                        le_doubles({10, 11, 12}) + le_doubles({1e-5, 123456.7, 0.1}) + "\n";
    EXPECT_EQ(curve_text(d2.get(), 1, 1), want2);

    auto d3 = curve_fixture(CN_CURVE3D);
    std::string want3 = "$ DATA=CURVE3D NAME=\"mine\"\n"
                        "\n"
                        "% BINARY=True npts=3\n" +
                        le_doubles({0, 1, 2}) + le_doubles({0, 2.5, -3}) +
                        le_doubles({0.5, 1, 1.5}) +
                        "\n"
                        "% linelabel = \"Run 1\"\n"
                        "% linetype  = 2\n"
                        "% BINARY=True npts=3\n" +
                        le_doubles({10, 11, 12}) + le_doubles({1e-5, 123456.7, 0.1}) +
                        le_doubles({-1, 0, 1e21}) + "\n";
    EXPECT_EQ(curve_text(d3.get(), 1, 0), want3);
}

// The annotation belongs to the head of the block: its '@' line follows the DATA line directly,
// and the empty line that opens the curve data comes after it. The label is again written before
// the colour although it is set later, and the line ends with a space.
TEST(CurveBlock, AnnotationsComeBeforeTheCurves)
{
    auto ds = make_dataset(CN_CURVE2D);
    add_curve(ds.get(), {{1, 2, 0, 0}});
    CNannotation *A = CNcreate_arrow_annotation(ds->annothead, ds->annottail, 0, 0, 0, 1, 1, 0, 0);
    A->property.linecolor = 2;
    A->property.linelabel = CNstring("Flow");
    A->property.flag = CN_AN_LINECOLOR | CN_AN_LINELABEL;
    EXPECT_EQ(curve_text(ds.get(), 0, 1),
              "$ DATA=CURVE2D NAME=\"mine\"\n"
              "@ Arrow x1=0 y1=0 z1=0 x2=1 y2=1 z2=0 linelabel=\"Flow\" linecolor=2 \n"
              "\n"
              "1 2 0\n"
              "\n");
}

// The check for curves has to come before the head is written. Otherwise the output would hold a
// DATA line with no data behind it.
TEST(CurveBlock, DatasetWithoutCurvesWritesOnlyAMessage)
{
    auto ds = make_dataset(CN_CURVE2D);
    testing::internal::CaptureStderr();
    std::string text = curve_text(ds.get(), 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error : No curves in the CURVE2D dataset!\n");
    EXPECT_EQ(text, "");
}

// The fixture has three curves, one of them empty, so the message must say 3 + 3 = 6 points in 2
// curves. The block's own bytes are captured and dropped, which keeps them out of the text
// compared here.
TEST(CurveBlock, VerboseCountsOnlyCurvesWithPoints)
{
    auto ds = curve_fixture(CN_CURVE2D);
    testing::internal::CaptureStdout();
    capture([&](CNoutput &out) { write_curve_data(out, ds.get(), "", "CURVE2D", 1, 1, 1); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   Printed CURVE2D data with 6 points in 2 curves\n");
}

TEST(CurveBlock, LargeCurvesAcrossBufferFlushes)
{
    // Enough points that the output buffer is flushed many times inside
    // one curve, and that a curve is longer than what the binary writer
    // gathers in one walk; every line must still be exactly printf's, and
    // every array complete and in order.
    auto ds = make_dataset(CN_CURVE3D);
    // The curve starts empty and the loop appends to its points directly, so the dataset and the
    // expected text grow from the same numbers.
    CNcurve *C = add_curve(ds.get(), {});
    // The fixed seed gives the same points in each run, so a failure can be repeated.
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> val(-1e4, 1e4);
    std::string want = "$ DATA=CURVE3D NAME=\"mine\"\n\n";
    std::string xs, ys, zs;
    char line[128];
    const int n = 150000;
    for (int i = 0; i < n; ++i) {
        // The factors force different forms of %g: y stays within 1e-5 of zero and z reaches 1e16,
        // so both often need an exponent, while x is mostly plain decimal.
        double x = val(gen), y = val(gen) * 1e-9, z = val(gen) * 1e12;
        // The remainder is below 2000000000 and so fits an int before the subtraction. IDs then
        // run from -1000000000 to 999999999, which covers negative numbers and up to ten digits.
        int id = static_cast<int>(gen() % 2000000000) - 1000000000;
        CNinsert_tailpoint(C->points, x, y, z, id);
        std::snprintf(line, sizeof line, "%g %g %g %d\n", x, y, z, id);
        want += line;
        xs += le_doubles({x});
        ys += le_doubles({y});
        zs += le_doubles({z});
    }
    want += "\n";
    std::string got = curve_text(ds.get(), 0, 0);
    // The size is checked first and stops the test on a mismatch. The contents are compared inside
    // EXPECT_TRUE because EXPECT_EQ would print both strings, several megabytes, on failure.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);

    std::string head = "$ DATA=CURVE3D NAME=\"mine\"\n\n% BINARY=True npts=150000\n";
    std::string want3 = head + xs + ys + zs + "\n";
    got = curve_text(ds.get(), 1, 0);
    ASSERT_EQ(got.size(), want3.size());
    EXPECT_TRUE(got == want3);
    // The 2D form of the same dataset is the 3D one without the z array. Characters 12 and 13 of
    // the head are the "3D" of CURVE3D, so replacing two characters there gives CURVE2D.
    std::string want2 = head + xs + ys + "\n";
    want2.replace(12, 2, "2D");
    got = curve_text(ds.get(), 1, 1);
    ASSERT_EQ(got.size(), want2.size());
    EXPECT_TRUE(got == want2);
}

TEST(BlockHead, NameAndOptionsInOrder)
{
    // The label equals the file name in the origin, so CNdataset_name returns an empty string and
    // the first head has no NAME. The second call passes "mine" itself, which shows that the head
    // writes the name it is given and does not look at the label.
    auto ds = make_dataset(CN_CURVE2D, "dir/a.qox", "a.qox");
    add_curve(ds.get(), {{1, 2, 0, 0}});
    // Zero is a value worth writing here: the option must appear as FALSE and not be dropped as if
    // it had not been set.
    ds->view->leftworld = 0;
    ds->view->flag |= 1 << 6;
    ds->plot_property.toplabel = CNstring("T");
    ds->plot_property.flag |= CN_PS_LABELS;
    ds->data_property.contstyle = 2;
    ds->data_property.flag |= CN_DS_CONTSTYLE;
    // The levels go in as 5, 1, 2 and are expected as "(1 2 5 )", so they have to be in ascending
    // order by the time they are written.
    for (double v : {5.0, 1.0, 2.0}) CNinsert_contstep(ds->cstephead, ds->csteptail, v);

    // Levels go out only when they were given explicitly.
    std::string plain = capture([&](CNoutput &out) {
        CNwrite_block_head(out, ds.get(), CNdataset_name(ds.get()), "CURVE2D");
    });
    EXPECT_EQ(plain,
              "$ DATA=CURVE2D\n"
              "% leftworld = FALSE\n"
              "% toplabel  = \"T\"\n"
              "% contstyle = 2\n");

    // This changes the method and its flag and leaves the levels alone. The contours line that now
    // appears after the other options is therefore due to the method, not to the list being
    // filled.
    ds->data_property.stepmethod = CN_STEP_LEVELS;
    ds->data_property.flag |= CN_DS_STEPMETHOD;
    std::string levels = capture([&](CNoutput &out) {
        CNwrite_block_head(out, ds.get(), "mine", "CURVE2D");
    });
    EXPECT_EQ(levels,
              "$ DATA=CURVE2D NAME=\"mine\"\n"
              "% leftworld = FALSE\n"
              "% toplabel  = \"T\"\n"
              "% contstyle = 2\n"
              "% contours  = (1 2 5 )\n");
}

// A name is left out when the label is the last path component of the origin, alone or followed by
// a dot and digits up to the end. So "a.qox.17" from "dir/a.qox" gives an empty name, while
// "a.qox.", "a.qox.1x" and "a.qox.-1" are kept. The comparison respects case, and a label with the
// whole path is kept too. Without an origin there is nothing to compare with, so the label stays.
TEST(DatasetName, LeavesOutOnlyTheDefaultLabels)
{
    // The long label must come back whole; a name built in a buffer of fixed size could cut it
    // short.
    const std::string long_label(2500, 'L');
    struct Row {
        const char *origin;
        const char *label;
        std::string expected;
    } rows[] = {
        {"dir/a.qox", nullptr, ""},
        {"dir/a.qox", "", ""},
        {"dir/a.qox", "a.qox", ""},
        {"a.qox", "a.qox", ""},
        {"dir/a.qox", "a.qox.0", ""},
        {"dir/a.qox", "a.qox.17", ""},
        {"dir/a.qox", "mine", "mine"},
        {"data.qox", "data.qox-run2", "data.qox-run2"},
        {"dir/a.qox", "a.qox.", "a.qox."},
        {"dir/a.qox", "a.qox.1x", "a.qox.1x"},
        {"dir/a.qox", "a.qox.-1", "a.qox.-1"},
        {"dir/a.qox", "a.qox.0.1", "a.qox.0.1"},
        {"dir/a.qox", "a.qo", "a.qo"},
        {"dir/a.qox", "dir/a.qox", "dir/a.qox"},
        {"dir/a.qox", "A.QOX", "A.QOX"},
        {nullptr, "a.qox", "a.qox"},
        {"PIPE", "PIPE.3", ""},
        {"dir/a.qox", long_label.c_str(), long_label},
    };
    for (const Row &r : rows) {
        // Null pointers are replaced for the trace because adding a null char pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string("origin ") + (r.origin ? r.origin : "(null)") + ", label " +
                     (r.label ? r.label : "(null)"));
        auto ds = make_dataset(CN_CURVE2D, r.origin, r.label);
        EXPECT_EQ(CNdataset_name(ds.get()), r.expected);
    }
}

// A grid of the given axes and values, attached to ds.
double *array_of(std::initializer_list<double> v)
{
    // The array carries no length, so each caller must set the matching count (nx, ny, nz or nt)
    // by hand right after attaching it.
    double *a = CNcreate_1D_double_array(static_cast<int>(v.size()));
    int i = 0;
    for (double x : v) a[i++] = x;
    return a;
}

TEST(GridBlocks, ContourGridTextAndBinary)
{
    // In a contour grid the values sit in zarray, one for each x and y pair, so nz is 5 * 2 = 10
    // and tarray is not used.
    auto ds = make_dataset(CN_CONTOUR);
    ds->grid.reset(CNmake_grid4D(0));
    CNgrid4D *g = ds->grid.get();
    g->xarray = array_of({0, 1, 2, 3, 4});
    g->nx = 5;
    g->yarray = array_of({0, 0.5});
    g->ny = 2;
    g->zarray = array_of({0, 1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12, 13.5});
    g->nz = 10;

    // Text rows hold five values. The two y values end with the newline of their short row,
    // whereas the ten z values fill two rows exactly and get an extra empty line, followed by the
    // one that closes the block.
    auto text = [&](int binary) {
        return capture([&](CNoutput &out) {
            write_gdcontour_data(out, ds.get(), "g", "CONTOUR", binary, 0);
        });
    };
    // Five x values fill one row, so the section ends with an empty line.
    EXPECT_EQ(text(0),
              "$ DATA=CONTOUR NAME=\"g\"\n"
              "% NX=5\n% XGRID\n0 1 2 3 4 \n\n"
              "% NY=2\n% YGRID\n0 0.5 \n"
              "# z-array\n0 1.5 3 4.5 6 \n7.5 9 10.5 12 13.5 \n\n\n");
    // Each array has its own BINARY line without npts. Its length follows from the NX and NY lines
    // written before, which is why those must come first. The trailing newlines do not depend on
    // full rows here: one ends each array and one more ends the block.
    EXPECT_EQ(text(1),
              "$ DATA=CONTOUR NAME=\"g\"\n"
              "% NX=5\n% XGRID\n% BINARY=True\n" + le_doubles({0, 1, 2, 3, 4}) + "\n" +
              "% NY=2\n% YGRID\n% BINARY=True\n" + le_doubles({0, 0.5}) + "\n" +
              "# z-array\n% BINARY=True\n" +
              le_doubles({0, 1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12, 13.5}) + "\n\n");

    testing::internal::CaptureStdout();
    capture([&](CNoutput &out) { write_gdcontour_data(out, ds.get(), "", "CONTOUR", 0, 1); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   Printed CONTOUR data with 5 x 2 grid-points \n");
}

TEST(GridBlocks, FourDGridTextAndBinary)
{
    // With three axes the values move to tarray, and zarray becomes an axis like the other two. nt
    // has to be the product of the axis lengths, 2 * 1 * 3 = 6. Six values also show the row
    // break: five on the first line and one on a short second line.
    auto ds = make_dataset(CN_GRID4D);
    ds->grid.reset(CNmake_grid4D(0));
    CNgrid4D *g = ds->grid.get();
    g->xarray = array_of({0, 1});
    g->nx = 2;
    g->yarray = array_of({5});
    g->ny = 1;
    g->zarray = array_of({0, 1, 2});
    g->nz = 3;
    g->tarray = array_of({1, 2, 3, 4, 5, 6});
    g->nt = 6;

    auto text = [&](int binary) {
        return capture([&](CNoutput &out) {
            write_grid4D_data(out, ds.get(), "", "GRID4D", binary, 0);
        });
    };
    // contstyle 1, unfilled: said, since reading would make the grid filled
    EXPECT_EQ(text(0),
              "$ DATA=GRID4D\n"
              "% contstyle = 1\n"
              "% NX=2\n% XGRID\n0 1 \n"
              "% NY=1\n% YGRID\n5 \n"
              "% NZ=3\n% ZGRID\n0 1 2 \n"
              "# t-array\n1 2 3 4 5 \n6 \n\n");
    EXPECT_EQ(text(1),
              "$ DATA=GRID4D\n"
              "% contstyle = 1\n"
              "% NX=2\n% XGRID\n% BINARY=True\n" + le_doubles({0, 1}) + "\n" +
              "% NY=1\n% YGRID\n% BINARY=True\n" + le_doubles({5}) + "\n" +
              "% NZ=3\n% ZGRID\n% BINARY=True\n" + le_doubles({0, 1, 2}) + "\n" +
              "# t-array\n% BINARY=True\n" + le_doubles({1, 2, 3, 4, 5, 6}) + "\n\n");
}

TEST(GridBlocks, FourDGridStyleLineOnlyWhereReadingWouldChangeIt)
{
    struct Row {
        short contstyle;
        const char *lines;
    } rows[] = {
        {1, "% contstyle = 1\n"},   // reading alone would give 2
        {2, "% contstyle = 2\n"},   // the options line, as for any dataset
        {3, "% contstyle = 3\n"},
    };
    // Comparing the whole text catches a style line that is missing as well as one written twice,
    // once with the options and once by the grid writer.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.contstyle);
        auto ds = make_dataset(CN_GRID4D);
        ds->data_property.contstyle = r.contstyle;
        ds->grid.reset(CNmake_grid4D(0));
        CNgrid4D *g = ds->grid.get();
        // One value per axis is the smallest complete grid, so the style line is the one part of
        // the expected text that differs between rows.
        g->xarray = array_of({0});
        g->nx = 1;
        g->yarray = array_of({0});
        g->ny = 1;
        g->zarray = array_of({0});
        g->nz = 1;
        g->tarray = array_of({7});
        g->nt = 1;
        std::string text = capture([&](CNoutput &out) {
            write_grid4D_data(out, ds.get(), "", "GRID4D", 0, 0);
        });
        EXPECT_EQ(text, std::string("$ DATA=GRID4D\n") + r.lines +
                            "% NX=1\n% XGRID\n0 \n% NY=1\n% YGRID\n0 \n% NZ=1\n% ZGRID\n0 \n"
                            "# t-array\n7 \n\n");
    }
}

// Neither dataset gets a grid. Each writer must notice this before its head goes out, report it on
// stderr in its own words and leave the output empty.
TEST(GridBlocks, MissingGridWritesOnlyAMessage)
{
    struct Row {
        short type;
        const char *name;
        std::string message;
    } rows[] = {
        {CN_CONTOUR, "CONTOUR", "Error : Couldn't find rectangular grid for the CONTOUR dataset!\n"},
        {CN_GRID4D, "GRID4D", "Error : No 4D grid in the GRID4D dataset!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto ds = make_dataset(r.type);
        testing::internal::CaptureStderr();
        std::string text = capture([&](CNoutput &out) {
            if (r.type == CN_CONTOUR)
                write_gdcontour_data(out, ds.get(), "", r.name, 0, 0);
            else
                write_grid4D_data(out, ds.get(), "", r.name, 0, 0);
        });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.message);
        EXPECT_EQ(text, "");
    }
}

// Each shape is written as an empty line followed by its corners, one line per corner with x, y
// and the node's value. Corners shared by the two shapes are repeated in full, so each shape can
// be read on its own.
TEST(ContourCurveBlock, TrianglesThenRectanglesAlwaysText)
{
    auto ds = make_dataset(CN_CONTOUR);
    CNpoint *p[4];
    double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CNnode *n[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = CNinsert_tailpoint(ds->pointhead, ds->pointtail, xy[i][0], xy[i][1], 0, i);
        // The node values 1.5 to 4.5 differ from the z of 0 given to the points, so the third
        // column shows that the node's value is written and not the point's z.
        n[i] = CNinsert_tailnode(ds->nodehead, ds->nodetail, p[i], i + 1.5, i);
    }
    // The rectangle goes in first: triangles are still written before it.
    CNinsert_rect(ds->recthead, ds->recttail, n[0], n[1], n[2], n[3], 0);
    CNinsert_tria(ds->triahead, ds->triatail, n[0], n[1], n[3], 0, 0);
    const std::string want = "$ DATA=CONTCURVE NAME=\"mine\"\n"
                             "\n0 0 1.5\n1 0 2.5\n0 1 4.5\n"
                             "\n0 0 1.5\n1 0 2.5\n1 1 3.5\n0 1 4.5\n"
                             "\n";
    // The binary flag has no effect on this block; both runs are compared with the same text.
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        EXPECT_EQ(capture([&](CNoutput &out) {
                      write_cvcontour_data(out, ds.get(), "mine", "CONTCURVE", binary, 0);
                  }),
                  want);
    }

    // A dataset with neither triangles nor rectangles follows the rule of the other writers: a
    // message on stderr and no bytes in the output.
    auto empty = make_dataset(CN_CONTOUR);
    testing::internal::CaptureStderr();
    std::string text = capture([&](CNoutput &out) {
        write_cvcontour_data(out, empty.get(), "", "CONTCURVE", 0, 0);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error : No triangles/rectangles in the CONTCURVE dataset!\n");
    EXPECT_EQ(text, "");
}

TEST(VectorBlock, TextAndBinary)
{
    auto ds = make_dataset(CN_VECTOR);
    CNvector *head = nullptr, *tail = nullptr;
    CNinsert_vector(head, tail, 0, 0, 0, 1, 0, 0, 0);
    // Values that differ in all six places would reveal swapped columns. The last argument, 1,
    // appears in neither form of the output.
    CNinsert_vector(head, tail, 1, 2, 3, -0.5, 0.25, 1e-7, 1);
    ds->vecbox.reset(CNmake_vectorbox(head, tail, 0.25, 1, 0));

    // A text line holds the start of the vector and then its components, with two spaces between
    // the groups. Unlike the curve blocks, no empty line separates the head from the data.
    EXPECT_EQ(capture([&](CNoutput &out) {
                  write_vector_data(out, ds.get(), "v", "VECTOR", 0, 0);
              }),
              "$ DATA=VECTOR NAME=\"v\"\n"
              "0 0 0  1 0 0\n"
              "1 2 3  -0.5 0.25 1e-07\n"
              "\n");
    // The binary form has six arrays of npts values, three for the positions and then three for
    // the components. Each gathers one column over all vectors, so the first is 0, 1 and the
    // fourth is 1, -0.5.
    EXPECT_EQ(capture([&](CNoutput &out) {
                  write_vector_data(out, ds.get(), "v", "VECTOR", 1, 0);
              }),
              "$ DATA=VECTOR NAME=\"v\"\n"
              "% BINARY=True npts=2\n" +
              le_doubles({0, 1}) + le_doubles({0, 2}) + le_doubles({0, 3}) +
              le_doubles({1, -0.5}) + le_doubles({0, 0.25}) + le_doubles({0, 1e-7}) + "\n");
}

// A missing box and a box around an empty list are separate states in memory but must give the
// same message. The calls ask for binary output, so a stray "npts=0" line would show up as text
// that should not be there.
TEST(VectorBlock, NoBoxOrEmptyBoxWritesOnlyAMessage)
{
    auto nobox = make_dataset(CN_VECTOR);
    auto emptybox = make_dataset(CN_VECTOR);
    CNvector *head = nullptr, *tail = nullptr;
    emptybox->vecbox.reset(CNmake_vectorbox(head, tail, 0, 0, 0));
    for (CNdataset *ds : {nobox.get(), emptybox.get()}) {
        testing::internal::CaptureStderr();
        std::string text = capture([&](CNoutput &out) {
            write_vector_data(out, ds, "", "VECTOR", 1, 0);
        });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error : No vectors in the VECTOR dataset!\n");
        EXPECT_EQ(text, "");
    }
}

}  // namespace
