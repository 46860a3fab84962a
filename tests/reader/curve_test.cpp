// CURVE2D and CURVE3D blocks: curves, point IDs, options per curve,
// global curve options, bounds, annotations, contour levels and binary arrays.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>

#include <string>
#include <vector>

#include "model/annotation.h"
#include "model/contstep.h"
#include "options/view.h"
#include "reader/curve.h"
#include "reader/qoxutil.h"
#include "reader_helpers.h"

namespace {

using readertest::bytes_of;
using readertest::curves_of;
using readertest::Pt;
using readertest::read_qox;
using Curves = std::vector<std::vector<Pt>>;

// Expected points are written x, y, z, ID, and 2D points carry z 0. The automatic ID restarts at 0
// in a new curve, and an ID given in the text does not use up a number: after "1 2" and "3 4 7"
// the next plain point gets 1, not 2 or 8.
TEST(CurveBlock, CurvesAndPointIds)
{
    struct Row {
        const char *what;
        std::string text;
        Curves curves;
    } rows[] = {
        {"blank line closes a curve", "$ DATA=CURVE2D\n1 2\n3 4\n\n5 6\n",
         {{{1, 2, 0, 0}, {3, 4, 0, 1}}, {{5, 6, 0, 0}}}},
        {"several blank lines separate once; comment-only lines are blank",
         "$ DATA=CURVE2D\n1 2\n\n  \n# c\n5 6\n", {{{1, 2, 0, 0}}, {{5, 6, 0, 0}}}},
        {"counter advances only for points without ID",
         "$ DATA=CURVE2D\n1 2\n3 4 7\n5 6\n", {{{1, 2, 0, 0}, {3, 4, 0, 7}, {5, 6, 0, 1}}}},
        {"third item read as an integer", "$ DATA=CURVE2D\n1 2 3.5\n", {{{1, 2, 0, 3}}}},
        {"3D points with and without ID", "$ DATA=CURVE3D\n1 2 3\n4 5 6 9\n\n7 8 9\n",
         {{{1, 2, 3, 0}, {4, 5, 6, 9}}, {{7, 8, 9, 0}}}},
        {"text after the items is ignored; numbers need not be blank-separated",
         "$ DATA=CURVE2D\n1 2 3 junk\n1-2\n", {{{1, 2, 0, 3}, {1, -2, 0, 0}}}},
        {"comments, continuations and CR endings", "$ DATA=CURVE2D\n 1 2 # c\n3 \\\n4\n5 6\r\n",
         {{{1, 2, 0, 0}, {3, 4, 0, 1}, {5, 6, 0, 2}}}},
        {"a last line without newline is read like any other", "$ DATA=CURVE2D\n1 2\n3 4",
         {{{1, 2, 0, 0}, {3, 4, 0, 1}}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(curves_of(res.datasets[0].get()), r.curves);
        // Curve IDs must run from 0 in list order without gaps, so extra blank or comment-only
        // lines may not use one up.
        int id = 0;
        for (CNcurve *C = res.datasets[0]->curvehead; C; C = C->next)
            EXPECT_EQ(C->ID, id++);
    }
}

// Lines up to 5118 characters are one line. A longer one is read no further
// than its first piece: the rest never comes back as lines of its own.
TEST(CurveBlock, LongLineKeepsItsFirstPieceOnly)
{
    const std::string head = "$ DATA=CURVE2D\n";
    // "1 2" takes three characters, so with this padding the line is exactly 5118 long, its
    // newline not counted. Whatever a row appends next starts at character 5119 and must be
    // dropped.
    const std::string pad(5118 - 3, ' ');
    struct Row {
        const char *what;
        std::string text;
        Curves curves;
        std::string err;
    } rows[] = {
        {"5118 characters fit", head + "1 2" + pad + "\n3 4\n",
         {{{1, 2, 0, 0}, {3, 4, 0, 1}}}, ""},
        {"one more character is dropped with the rest", head + "1 2" + pad + "5 6\n3 4\n",
         {{{1, 2, 0, 0}, {3, 4, 0, 1}}},
         "   warning (line   2): line longer than 5118 characters, its end is ignored\n"},
        {"ten million characters are still one point", head + [] {
             // Five million "9 " pairs make ten million characters. The first piece of 5118 still
             // holds 2559 numbers, of which a 2D line uses three: x, y and the ID, hence the
             // single point 9, 9 with ID 9.
             std::string s;
             for (int i = 0; i < 5000000; ++i)
                 s += "9 ";
             return s;
         }() + "\n",
         {{{9, 9, 0, 9}}},
         "   warning (line   2): line longer than 5118 characters, its end is ignored\n"},
        // the rest is dropped before the piece is read: the messages name
        // the last physical line of the long line
        {"a continued long line", head + "1 2" + pad + "5 \\\n6\n7\n",
         {{{1, 2, 0, 0}}},
         "   warning (line   3): line longer than 5118 characters, its end is ignored\n"
         "   warning (line   4) CURVE2D : need 2 items\n"},
        {"no warning when only a comment was dropped",
         head + "1 2 # " + std::string(6000, 'c') + "\n3 4\n", {{{1, 2, 0, 0}, {3, 4, 0, 1}}},
         ""},
        {"a blank first piece is a blank line", head + "1 2\n" + std::string(6000, ' ') +
             "5 6\n3 4\n", {{{1, 2, 0, 0}}, {{3, 4, 0, 0}}}, ""},
        {"an annotation line takes its first piece without a warning",
         head + "@ point x1=1 y1=2" + std::string(6000, ' ') + "x1=5\n3 4\n",
         {{{3, 4, 0, 0}}}, ""},
        {"the last line of the input without its newline",
         head + "1 2" + pad + "5 6 7 8", {{{1, 2, 0, 0}}},
         "   warning (line   2): line longer than 5118 characters, its end is ignored\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(curves_of(res.datasets[0].get()), r.curves);
        // The whole error text is compared, so an unexpected warning fails the row as well. The
        // rows with a blank first piece and with an annotation expect silence even though text was
        // dropped.
        EXPECT_EQ(res.err, r.err);
    }
    // The table can only show that the annotation adds no point and no message. This second read
    // looks at the stored record: x1 must be 1 from the first piece, not 5 from the part beyond
    // it.
    auto ann = read_qox(head + "@ point x1=1 y1=2" + std::string(6000, ' ') + "x1=5\n3 4\n");
    ASSERT_EQ(ann.datasets.size(), 1u);
    ASSERT_NE(ann.datasets[0]->annothead, nullptr);
    EXPECT_EQ(ann.datasets[0]->annothead->pt1.x, 1.0);
}

// The binary arrays announced by a long option line start after its newline.
TEST(CurveBlock, BinaryArraysFollowTheNewlineOfALongOptionLine)
{
    // The line exceeds both the 5118 characters of a line piece and the 990 of an option line, yet
    // a single warning is expected, for 990. Reading the arrays from the end of a piece instead of
    // after the newline would take blanks for numbers.
    std::string option = "% npts=2 binary" + std::string(6000, ' ') + "lc=3\n";
    auto r = read_qox("$ DATA=CURVE2D\n" + option + bytes_of({1, 2, 3, 4}) + "5 6\n");
    EXPECT_EQ(r.err, "   warning (line   2): line longer than 990 characters, its end is ignored\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    // The two array points are numbered 0 and 1 by their place in the arrays. That leaves the
    // counter for text points alone, so "5 6" in the same curve gets 0 again.
    EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{1, 3, 0, 0}, {2, 4, 0, 1}, {5, 6, 0, 0}}}));
    // "lc=3" lies behind the 6000 blanks and is lost, which leaves the default colour 1.
    EXPECT_EQ(r.datasets[0]->curvehead->property.linecolor, 1);
}

// Many lines cross the stream's buffer boundaries; the same text with a
// comment on every line (so that no line can be taken from the buffer
// directly) must read the same.
TEST(CurveBlock, BufferedAndLineByLineReadingAgree)
{
    std::string plain = "$ DATA=CURVE3D\n";
    std::string commented = plain;
    Curves expect;
    // Starts true so that the first point opens a curve. The expected curve is added when its
    // first point comes, not at the blank line, because a blank line alone makes no curve.
    bool newcurve = true;
    int counter = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string line;
        if (i % 997 == 0) {
            newcurve = true;
            counter = 0;
        } else {
            if (newcurve)
                expect.emplace_back();
            newcurve = false;
            if (i % 13 == 0) {
                // For i = 13 this gives "13.25 -13e-3 6 13": a fraction, an exponent, and an ID of
                // its own. The counter is left alone here, so the next plain point continues from
                // the last automatic ID.
                line = std::to_string(i) + ".25 -" + std::to_string(i) + "e-3 " +
                       std::to_string(i % 7) + " " + std::to_string(i);
                // Both i and 1000 are exact as doubles, so the division rounds once and gives the
                // same value as a correctly rounded conversion of the text, such as -13e-3.
                expect.back().push_back({i + 0.25, -(i / 1000.0), double(i % 7), i});
            } else {
                line = "  " + std::to_string(i) + "\t" + std::to_string(2 * i) + " 1";
                expect.back().push_back({double(i), 2.0 * i, 1, counter++});
            }
        }
        plain += line + "\n";
        commented += line + " # note\n";
    }
    auto a = read_qox(plain);
    auto b = read_qox(commented);
    ASSERT_EQ(a.datasets.size(), 1u);
    ASSERT_EQ(b.datasets.size(), 1u);
    Curves ca = curves_of(a.datasets[0].get());
    EXPECT_EQ(ca, curves_of(b.datasets[0].get()));
    // Comparing the two reads with each other would miss an error they share, so the result is
    // also held against the points computed in the loop.
    EXPECT_EQ(ca, expect);
    EXPECT_EQ(a.err, "");
}

TEST(CurveBlock, MessagesOfARead)
{
    auto r = read_qox("$ DATA=CURVE2D\n1 2\n3 4\n\n5 6\n");
    // The full standard output is compared, including blank lines and the two spaces before
    // "data". The line number in it is that of the block's header.
    EXPECT_EQ(r.out,
              "\nReading QOX data from file \"dir/data.qox\" : \n"
              "\n   Reading CURVE2D  data...(line 1)\n"
              "   CURVE2D  : Read 2 curves\n"
              "Found 1 datasets.\n");
    EXPECT_EQ(r.err, "");
}

TEST(CurveBlock, TooFewNumbersWarnWithTheLineNumber)
{
    auto r = read_qox("$ DATA=CURVE3D\n1 2 3\n1 2\n\nx\n4 5 6\n");
    EXPECT_EQ(r.err,
              "   warning (line   3) CURVE3D : need 3 items\n"
              "   warning (line   5) CURVE3D : need 3 items\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{1, 2, 3, 0}}, {{4, 5, 6, 0}}}));

    auto q = read_qox("$ DATA=CURVE2D\n1\n");
    EXPECT_EQ(q.err, "   warning (line   2) CURVE2D : need 2 items\n");
}

TEST(CurveBlock, BlockWithoutCurvesMakesNoDataset)
{
    // The first block has a name and an option but no points. It must leave nothing behind, not
    // even a used dataset ID, so block "b" becomes the one dataset and gets ID 0.
    auto r = read_qox("$ DATA=CURVE2D NAME=a\n% linecolor=2\n\n$ DATA=CURVE2D NAME=b\n1 2\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_STREQ(r.datasets[0]->label.c_str(), "b");
    EXPECT_EQ(r.datasets[0]->ID, 0);
    EXPECT_NE(r.out.find("   CURVE2D  : Format error - couldn't read data!\n"), std::string::npos);
}

TEST(CurveBlock, CurveOptionsBelongToOneCurve)
{
    auto r = read_qox("$ DATA=CURVE2D\n"
                      "% linecolor=2\n"          // lost: the blank line resets it
                      "\n"
                      "1 2\n"
                      "\n"
                      "3 4\n"
                      "% linecolor=3 lt=4\n"     // second curve only
                      "5 6\n"
                      "\n"
                      "7 8\n"
                      "% lc=5\n");               // the open curve takes it at the end
    ASSERT_EQ(r.datasets.size(), 1u);
    std::vector<int> colors, types;
    for (CNcurve *C = r.datasets[0]->curvehead; C; C = C->next) {
        colors.push_back(C->property.linecolor);
        types.push_back(C->property.linetype);
    }
    // Colour 3 was given between the two points of the second curve but holds for the whole curve.
    // The first and third line types are the default 1, which shows that "lt=4" does not leak into
    // a neighbour.
    EXPECT_EQ(colors, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(types, (std::vector<int>{1, 4, 1}));
}

TEST(CurveBlock, GlobalCurveOptionsApplyAtTheEnd)
{
    // Unlike a curve's own options, "dlinetype" survives the blank lines. It is given before the
    // first point and still has to reach the last curve.
    auto r = read_qox("$ DATA=CURVE2D\n% dlinetype=6\n1 2\n\n% linetype=2\n3 4\n\n5 6\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    std::vector<int> types;
    for (CNcurve *C = r.datasets[0]->curvehead; C; C = C->next)
        types.push_back(C->property.linetype);
    // the curve that set its own line type keeps it
    EXPECT_EQ(types, (std::vector<int>{6, 2, 6}));
}

TEST(CurveBlock, OptionsReachTheirRecords)
{
    // One option line feeds several records: the label goes to the plot properties, the contour
    // list to the data properties and the list of steps. The unknown "colour=3" is reported
    // without harming its neighbours, and the later "=x", which has no name, prints the usage text
    // instead.
    auto r = read_qox("$ DATA=CURVE2D\n"
                      "% toplabel=\"A title\" contours=(1,2,5) colour=3\n"
                      "@ arrow x1=0 y1=0 x2=1 y2=1\n"
                      "1 2\n"
                      "% =x\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    EXPECT_STREQ(ds->plot_property.toplabel.c_str(), "A title");
    EXPECT_EQ(ds->data_property.stepmethod, CN_STEP_LEVELS);
    std::vector<double> levels;
    for (CNcontstep *s = ds->cstephead; s; s = s->next)
        levels.push_back(s->value);
    // An explicit list selects the stepping method CN_STEP_LEVELS and must keep its values in the
    // order given.
    EXPECT_EQ(levels, (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(CNcount_annotations(ds->annothead), 1);
    EXPECT_EQ(r.err,
              "   warning : Invalid option \"colour=3\"\n"
              "bad # arg: datafile [arg=value] [arg=value]...\n");
}

// An option line is cut to the 990 characters the tokenizer takes, never
// inside a word, with one warning before the messages of its pairs.
TEST(CurveBlock, LongOptionLineIsCutBetweenWords)
{
    const std::string warn2 =
        "   warning (line   2): line longer than 990 characters, its end is ignored\n";
    // the "%" is blanked, so the text is the line; its newline does not count
    auto padded = [](const std::string &tail, std::size_t size) {
        // One character for the "%", then blanks, then the tail, adding up to size. With
        // "xmax=1000" and size 990 the last digit is character 990. With size 994 the limit falls
        // right after "xmax=", so the word has to go as a whole rather than be read without its
        // value.
        return "%" + std::string(size - 1 - tail.size(), ' ') + tail;
    };
    struct Row {
        const char *what;
        std::string option;  // the second line of the block, without newline
        double xmax;         // the plot range option, 0 when not given
        int linecolor;
        bool toplabel;
        std::string err;
    } rows[] = {
        {"990 characters fit", padded("xmax=1000", 990), 1000, 1, false, ""},
        {"a value cut by the limit is dropped with its word", padded("xmax=1000", 994), 0, 1,
         false, warn2},
        {"a word ending at the limit is kept", padded("lc=4", 990) + " xmax=7", 0, 4, false,
         warn2},
        {"options after a long label are lost, with the label",
         "% toplabel=" + std::string(1500, 'a') + " linecolor=4", 0, 1, false, warn2},
        {"the warning comes before the messages of the pairs",
         "% bogus=1" + std::string(1000, ' ') + "lc=2", 0, 1, false,
         warn2 + "   warning : Invalid option \"bogus=1\"\n"},
        {"a long comment does not make the line long",
         "% lc=5 toplabel=t # " + std::string(2000, 'c'), 0, 5, true, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The newline is added here, after the row's text, so the lengths built above are those of
        // the option line alone. The point that follows gives the block a curve whose properties
        // can be checked.
        auto res = read_qox("$ DATA=CURVE2D\n" + r.option + "\n1 2\n");
        ASSERT_EQ(res.datasets.size(), 1u);
        const CNdataset *ds = res.datasets[0].get();
        EXPECT_EQ(res.err, r.err);
        // The flag has to be tested first, because vxmax is also filled from the data when no
        // option set it, as the Bounds test shows. Without the test, a dropped "xmax" would look
        // like a given one.
        EXPECT_EQ((ds->plot_property.flag & CN_PS_VXMAX) ? ds->plot_property.vxmax : 0.0, r.xmax);
        EXPECT_EQ(ds->curvehead->property.linecolor, r.linecolor);
        // A null label means that the option never arrived. The over-long label must be absent
        // altogether, not stored in a shortened form.
        EXPECT_EQ(!ds->plot_property.toplabel.is_null(), r.toplabel);
    }
}

// An option replaces just the bound it names: with "xmin=-5 ymax=9" the data still supplies xmax
// 10 and ymin 0. The z range of the flat data stays -2 to 2 in both 2D rows, so it does not follow
// the changed x and y ranges.
TEST(CurveBlock, Bounds)
{
    struct Row {
        const char *what;
        std::string text;
        double b[6];
    } rows[] = {
        {"flat 2D data gets a z range", "$ DATA=CURVE2D\n0 0\n10 4\n", {0, 10, 0, 4, -2, 2}},
        {"plot range options replace bounds", "$ DATA=CURVE2D\n% xmin=-5 ymax=9\n0 0\n10 4\n",
         {-5, 10, 0, 9, -2, 2}},
        {"3D data", "$ DATA=CURVE3D\n1 2 3\n-1 5 7\n", {-1, 1, 2, 5, 3, 7}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        ASSERT_EQ(res.datasets.size(), 1u);
        const CNdataset *ds = res.datasets[0].get();
        double got[6] = {ds->xmin, ds->xmax, ds->ymin, ds->ymax, ds->zmin, ds->zmax};
        // The dataset's own bounds and those in its plot properties are separate copies, and both
        // must end up with the same six values.
        double plot[6] = {ds->plot_property.vxmin, ds->plot_property.vxmax,
                          ds->plot_property.vymin, ds->plot_property.vymax,
                          ds->plot_property.vzmin, ds->plot_property.vzmax};
        for (int i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(got[i], r.b[i]) << "bound " << i;
            EXPECT_DOUBLE_EQ(plot[i], r.b[i]) << "plot bound " << i;
        }
    }
}

// The arrays lie one after the other, not point by point: 1 to 6 with npts=3 means x = 1, 2, 3 and
// y = 4, 5, 6. The points join the curve that is open, and their IDs are their array positions, so
// in the fourth row the text point and the array point of one curve both have ID 0.
TEST(CurveBinary, ArraysBecomePoints)
{
    struct Row {
        const char *what;
        std::string text;
        Curves curves;
    } rows[] = {
        {"2D: x then y", "$ DATA=CURVE2D\n% binary npts=3\n" + bytes_of({1, 2, 3, 4, 5, 6}),
         {{{1, 4, 0, 0}, {2, 5, 0, 1}, {3, 6, 0, 2}}}},
        {"3D: x, y, z", "$ DATA=CURVE3D\n% BINARY=True npts=2\n" + bytes_of({1, 2, 3, 4, 5, 6}),
         {{{1, 3, 5, 0}, {2, 4, 6, 1}}}},
        {"npts from an earlier line, any binary value; text follows",
         "$ DATA=CURVE2D\n% npts=2\n% binary=false\n" + bytes_of({1, 2, 3, 4}) + "7 8\n",
         {{{1, 3, 0, 0}, {2, 4, 0, 1}, {7, 8, 0, 0}}}},
        {"blank line after the arrays starts a new curve",
         "$ DATA=CURVE2D\n1 1\n% binary npts=1\n" + bytes_of({2, 3}) + "\n% binary npts=1\n" +
             bytes_of({4, 5}),
         {{{1, 1, 0, 0}, {2, 3, 0, 0}}, {{4, 5, 0, 0}}}},
        {"the count is used once", "$ DATA=CURVE2D\n% binary npts=1\n" + bytes_of({2, 3}) +
             "% binary\n1 2\n",
         {{{2, 3, 0, 0}}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        // In the last row the second "% binary" has no count left to use, so the text "1 2" behind
        // it is ignored and no third coordinate pair appears.
        ASSERT_EQ(res.datasets.size(), 1u) << res.err;
        EXPECT_EQ(curves_of(res.datasets[0].get()), r.curves);
    }
}

TEST(CurveBinary, UnusableCountIgnoresTextUntilAnotherAnnouncement)
{
    // After an announcement without a count, "3 4" and "5 6" are skipped, but the blank line
    // between them still closes the curve. The arrays of the next announcement therefore open a
    // second curve, which "9 10" joins as text with ID 0.
    auto r = read_qox("$ DATA=CURVE2D\n1 2\n% binary\n3 4\n\n5 6\n% binary npts=1\n" +
                      bytes_of({7, 8}) + "9 10\n");
    EXPECT_EQ(r.err, "   warning (line   3) CURVE2D : \"npts\" has not been defined!\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(curves_of(r.datasets[0].get()),
              (Curves{{{1, 2, 0, 0}}, {{7, 8, 0, 0}, {9, 10, 0, 0}}}));

    // The skipping must not swallow a header. The first block ends up without points and makes no
    // dataset, so the one that remains comes from the second block.
    auto z = read_qox("$ DATA=CURVE2D\n% binary npts=0\n1 2\n$ DATA=CURVE2D\n3 4\n");
    EXPECT_EQ(z.err, "   warning (line   2) CURVE2D : No of array points is less than or "
                     "equal to 0 : npts=0\n");
    ASSERT_EQ(z.datasets.size(), 1u);   // the next header line is still honoured
    EXPECT_EQ(curves_of(z.datasets[0].get()), (Curves{{{3, 4, 0, 0}}}));
}

TEST(CurveBinary, ShortArraysAddNothing)
{
    // Arrays count as a whole or not at all. In the first row three points need 48 bytes and 32
    // are there: x is complete, y is not, and no point may be made from x alone. A short x array
    // leaves nothing for y, hence two messages.
    struct Row {
        const char *what;
        std::string text;
        std::string err;
    } rows[] = {
        {"2D, y array short", "$ DATA=CURVE2D\n1 2\n% binary npts=3\n" + bytes_of({1, 2, 3, 4}),
         "   ***Binary read error of data array!\n"},
        {"2D, x array short: y fails too",
         "$ DATA=CURVE2D\n1 2\n% binary npts=3\n" + bytes_of({1, 2}),
         "   ***Binary read error of data array!\n   ***Binary read error of data array!\n"},
        {"3D, 48 of 72 bytes", "$ DATA=CURVE3D\n1 2 3\n% binary npts=3\n" +
             bytes_of({1, 2, 3, 4, 5, 6}),
         "   ***Binary read error of data array!\n"},
        {"a huge count on a short file",
         "$ DATA=CURVE2D\n1 2\n% binary npts=1e15\n" + bytes_of({1, 2, 3}),
         "   ***Binary read error of data array!\n   ***Binary read error of data array!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        EXPECT_EQ(res.err, r.err);
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(res.datasets[0]->curvehead->points.size(), 1u)
            << "only the text point stays";
    }

    // With no text point before the arrays the block has no curve at all, so it is treated like
    // any block without data.
    auto none = read_qox("$ DATA=CURVE2D\n% binary npts=1e15\n" + bytes_of({1, 2, 3}));
    EXPECT_TRUE(none.datasets.empty());
    EXPECT_NE(none.out.find("Format error"), std::string::npos);
}

// From a plain file the reader knows how many bytes are left, so the point
// array is sized once: exactly the points announced when they are all
// there, and never more than the file can hold when the count is larger.
TEST(CurveBinary, PlainFileSizesThePointArrayOnce)
{
    struct Row {
        const char *what;
        std::string text;
        std::size_t points;   // 0: nothing kept
        std::string err;
    } rows[] = {
        {"three points, exactly there", "$ DATA=CURVE2D\n% binary npts=3\n" +
             bytes_of({1, 2, 3, 4, 5, 6}), 3, ""},
        {"3D with text after", "$ DATA=CURVE3D\n% binary npts=2\n" +
             bytes_of({1, 2, 3, 4, 5, 6}) + "\n", 2, ""},
        {"a count of a billion on a file of three values",
         "$ DATA=CURVE2D\n% binary npts=1000000000\n" + bytes_of({1, 2, 3}), 0,
         "   ***Binary read error of data array!\n   ***Binary read error of data array!\n"},
    };
    const std::string path = testing::TempDir() + "curve_binary_file.qox";
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share one path, and "wb" empties the file first, so nothing of the previous row
        // stays behind to change the number of bytes left.
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The length is passed explicitly because the binary doubles contain zero bytes, which
        // would end a C string.
        ASSERT_EQ(std::fwrite(r.text.data(), 1, r.text.size(), f), r.text.size());
        // Closing writes out the buffered bytes. It must come before the file is opened for
        // reading, since the reader relies on the file's size.
        std::fclose(f);
        std::unique_ptr<CNstream> fp = CNstream::from_fd(open(path.c_str(), O_RDONLY), 0, path.c_str());
        ASSERT_NE(fp, nullptr);
        CNdataset *dh = nullptr, *dt = nullptr;
        CNdslist *lh = nullptr, *lt = nullptr;
        int dataID = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CNread_kelvaro_data(fp.get(), path.c_str(), dh, dt, lh, lt, &dataID, 0);
        std::fflush(stdout);
        // The text is not checked, but the capture has to be ended, as the test library allows one
        // capture of a stream at a time and the next row starts another.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err);
        // The dataset pointers are collected before the list that leads to them is deleted,
        // because the checks below still use them.
        std::vector<readertest::DatasetPtr> kept;
        for (CNdslist *c = lh; c; c = c->next) kept.emplace_back(c->dataset);
        CNdelete_dslist_list(lh, lt);
        // Either no dataset or one without a curve is accepted here. The row ends at this point
        // because there is no array whose size could be checked.
        if (r.points == 0) {
            EXPECT_TRUE(kept.empty() || !kept[0]->curvehead);
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        ASSERT_NE(kept[0]->curvehead, nullptr);
        EXPECT_EQ(kept[0]->curvehead->points.size(), r.points);
        // An array grown step by step usually ends with spare room, for instance 4 places for 3
        // points when it doubles. Equal size and capacity show that it was sized once from the
        // count.
        EXPECT_EQ(kept[0]->curvehead->points.capacity(), r.points);
        // The 2D row splits 1 to 6 into two arrays of three, so the last y is 6. The 3D row splits
        // it into three arrays of two, with y = 3, 4, so the last y is 4.
        EXPECT_EQ(kept[0]->curvehead->points.back().y, r.points == 3 ? 6.0 : 4.0);
    }
    std::remove(path.c_str());
}

// Big binary blocks arrive in many chunks; the points must still pair up.
TEST(CurveBinary, LargeBlock)
{
    // Three arrays of 50000 doubles are 1200000 bytes. The formulas below differ per axis, so a
    // value from the wrong array or position shows up in the comparison.
    const int n = 50000;
    std::vector<double> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = -i;
        z[i] = 0.5 * i;
    }
    std::vector<double> all(x);
    all.insert(all.end(), y.begin(), y.end());
    all.insert(all.end(), z.begin(), z.end());
    auto r = read_qox("$ DATA=CURVE3D\n% binary npts=50000\n" + bytes_of(all) + "1 1 1\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    Curves c = curves_of(r.datasets[0].get());
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].size(), std::size_t(n + 1));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c[0][std::size_t(i)], (Pt{double(i), double(-i), 0.5 * i, i}));
    // Reading this text point correctly shows that the arrays took exactly their own bytes. Its
    // coordinates lie inside the range of the array values, so the bounds checked next come from
    // the arrays.
    EXPECT_EQ(c[0][std::size_t(n)], (Pt{1, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(r.datasets[0]->xmax, n - 1);
    EXPECT_DOUBLE_EQ(r.datasets[0]->ymin, -(n - 1));
}

TEST(CurveBlock, VerboseListsTheCurves)
{
    // The newline after the array bytes is a blank line and closes the first curve, so the listing
    // must show two curves, with 2 points and 1 point. The last argument turns the listing on.
    auto r = read_qox("$ DATA=CURVE2D\n% npts=2 binary\n" + bytes_of({1, 2, 3, 4}) + "\n5 6\n",
                      "d.qox", 1);
    EXPECT_NE(r.out.find("   CURVE2D : npts          = 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("   CURVE2D : Binary        = ON\n"), std::string::npos);
    EXPECT_NE(r.out.find("   Read 2 curve(s)\n      Curve # 0 :    2 points\n"
                         "      Curve # 1 :    1 points\n"),
              std::string::npos);
}

} // namespace

namespace {

// The option handler the contour-polygon reader shares with the curve reader.
TEST(CurveOptions, OwnKeywordsFirstThenTheRecordsInOrder)
{
    auto view = CNcreate_view();
    CNplotset_property pt;
    CNdataset_property dp;
    CNcurve_property cp;
    CNgbcurve_property gp;
    CNoptval npts;
    // Starts at a value that is neither 0 nor 1, so the check for 1 below proves that the call
    // wrote the flag.
    int binary = 7;
    testing::internal::CaptureStderr();
    read_cv_options("CURVE3D ", " npts=5.9 binary=off lc=2 dlinetype=3 toplabel=T bogus=1\n",
                    view.get(), &pt, &dp, &cp, &gp, &npts, &binary, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   warning : Invalid option \"bogus=1\"\n");
    // The presence of the keyword sets the flag, whatever its value, so "binary=off" gives 1 as
    // well.
    EXPECT_EQ(binary, 1);
    EXPECT_EQ(npts.defined, 1);
    // The count is stored as it was written, fraction included. This handler does not turn it into
    // a whole number.
    EXPECT_EQ(npts.value, 5.9);
    EXPECT_EQ(cp.linecolor, 2);
    EXPECT_EQ(gp.dlinetype, 3);
    EXPECT_STREQ(pt.toplabel.c_str(), "T");

    // a line without binary clears the flag
    read_cv_options("CURVE3D ", " lt=4\n", view.get(), &pt, &dp, &cp, &gp, &npts, &binary, 0);
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(cp.linetype, 4);
}

} // namespace
