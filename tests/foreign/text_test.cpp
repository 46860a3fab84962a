// The text forms of the zentra and morvik readers: curves, bounds, plot
// range, options and the format errors with their messages in order.

#include "foreign_helpers.h"

#include "options/curve_property.h"

#include <climits>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The fixtures sit in data/ beside this file.
std::string data_path(const char *name)
{
    // Cuts the source path at its last slash. The fixtures are found only if the path the compiler
    // was given resolves from the folder the test runs in.
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/data/" + name;
}

// The length of points_per_curve is also the expected number of curves. The bounds are those of
// the points, while range is what the header, or an option overriding it, gives; both run x, y, z
// with min before max.
struct ExampleCase {
    Format format;
    const char *file;
    std::vector<int> points_per_curve;
    std::vector<double> bounds;
    std::vector<double> range;
};

TEST(ForeignText, ExampleFilesGiveCurvesBoundsAndPlotRange)
{
    const ExampleCase cases[] = {
        {Format::zentra, "example.zentra", {2}, {0, 1, 0, 2, 0, 3}, {0, 10, 0, 5, -1, 1}},
        {Format::morvik, "example.morvik", {3}, {0, 2, 0, 4, -2.5, 2.5}, {0, 10, 0, 5, -2.5, 2.5}},
        // xmin above xmax stays as given; h uses the absolute extent
        {Format::morvik, "reversed.morvik", {3}, {0, 2, 0, 4, -2.5, 2.5}, {10, 0, 0, 5, -2.5, 2.5}},
        {Format::zentra, "options.zentra", {2, 2, 2}, {0, 3, 0, 3, 0, 3}, {0, 10, 0, 5, -4, 1}},
    };
    for (const ExampleCase &c : cases) {
        SCOPED_TRACE(c.file);
        CaptureStderr();
        DatasetPtr ds = read_file(c.format, data_path(c.file), 0);
        EXPECT_EQ(GetCapturedStderr(), "");
        // The checks below dereference ds, so a null result must end the test here; the remaining
        // rows are then not run.
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->datatype, c.format == Format::zentra ? CN_CURVE3D : CN_CURVE2D);
        EXPECT_EQ(ds->ID, 1);
        EXPECT_STREQ(ds->origin.c_str(), data_path(c.file).c_str());
        // The label is the file name alone, while origin keeps the whole path.
        EXPECT_STREQ(ds->label.c_str(), c.file);
        EXPECT_EQ(data_bounds(ds.get()), c.bounds);
        EXPECT_EQ(plot_range(ds.get()), c.range);
        // The header range counts as given, so the writer keeps it.
        EXPECT_EQ(ds->plot_property.flag & PLOT_RANGE_BITS, PLOT_RANGE_BITS);

        std::vector<CNcurve *> cv = curves_of(ds.get());
        // Has to be fatal, as the loop uses one index for both vectors.
        ASSERT_EQ(cv.size(), c.points_per_curve.size());
        for (std::size_t i = 0; i < cv.size(); ++i) {
            EXPECT_EQ(cv[i]->ID, static_cast<int>(i));
            std::vector<const CNpoint_data *> pts = points_of(cv[i]);
            ASSERT_EQ(pts.size(), static_cast<std::size_t>(c.points_per_curve[i]));
            for (std::size_t j = 0; j < pts.size(); ++j) {
                // Point IDs start again at 0 in each curve, as curve IDs do in the dataset.
                EXPECT_EQ(pts[j]->ID, static_cast<int>(j));
                // A 2D file has no z column, so the reader must fill in 0.
                if (c.format == Format::morvik) {
                    EXPECT_EQ(pts[j]->z, 0.0);
                }
            }
        }
    }
}

TEST(ForeignText, PointsKeepFileOrderAndValues)
{
    DatasetPtr ds = read_file(Format::zentra, data_path("example.zentra"), 0);
    ASSERT_TRUE(ds);
    std::vector<const CNpoint_data *> pts = points_of(ds->curvehead);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ((std::vector<double>{pts[0]->x, pts[0]->y, pts[0]->z}), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ((std::vector<double>{pts[1]->x, pts[1]->y, pts[1]->z}), (std::vector<double>{1, 2, 3}));

    // Assigning ds frees the zentra dataset, and the pointers in pts refer to its points. They
    // must not be used again until pts is refilled below.
    ds = read_file(Format::morvik, data_path("example.morvik"), 0);
    ASSERT_TRUE(ds);
    pts = points_of(ds->curvehead);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2]->x, 2.0);
    EXPECT_EQ(pts[2]->y, 4.0);
}

TEST(ForeignText, OptionsGoToTheirFamilies)
{
    DatasetPtr ds = read_file(Format::zentra, data_path("options.zentra"), 0);
    ASSERT_TRUE(ds);
    std::vector<CNcurve *> cv = curves_of(ds.get());
    ASSERT_EQ(cv.size(), 3u);

    // Curve options collected since the previous curve was made, and only those.
    EXPECT_EQ(cv[0]->property.linetype, 2);
    // The first curve's linetype 2 must not carry over: a curve that sets none goes back to 1.
    EXPECT_EQ(cv[1]->property.linetype, 1);
    EXPECT_EQ(cv[2]->property.linetype, 1);
    // The flag bit records that this curve set its own colour, which is why it keeps 3 below while
    // its neighbours get the default 5.
    EXPECT_EQ(cv[1]->property.flag & CN_CV_LINECOLOR, CN_CV_LINECOLOR);
    EXPECT_EQ(cv[2]->property.linewidth, 2);
    EXPECT_EQ(cv[0]->property.linewidth, 1);
    // The global default reaches the curves that did not set their own colour.
    EXPECT_EQ(cv[0]->property.linecolor, 5);
    EXPECT_EQ(cv[1]->property.linecolor, 3);
    EXPECT_EQ(cv[2]->property.linecolor, 5);

    // Plot, dataset and view options apply to the dataset wherever they stand.
    EXPECT_STREQ(ds->plot_property.zlabel.c_str(), "Height");
    EXPECT_STREQ(ds->plot_property.toplabel.c_str(), "Three runs");
    EXPECT_EQ(ds->data_property.spline, 2);
    EXPECT_EQ(ds->view->axismove, 1);
    // A plot option overrides the header's bound; the others stay as read.
    EXPECT_EQ(ds->plot_property.vzmin, -4.0);
    // The header gave z from -1 to 1; only the lower bound was replaced by an option.
    EXPECT_EQ(ds->plot_property.vzmax, 1.0);
}

TEST(ForeignText, UnknownOptionIsReportedAndIgnored)
{
    // The bad option and a good one share a line, so this also shows that parsing goes on after
    // the warning: linecolor=4 still takes effect.
    CaptureStderr();
    DatasetPtr ds = read_bytes(Format::morvik,
                               "% colour=red linecolor=4\n0 1 0 1\n1\n1\n0.5 0.5\n", 0);
    EXPECT_EQ(GetCapturedStderr(), "warning : Invalid option \"colour=red\"\n");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->curvehead->property.linecolor, 4);
}

TEST(ForeignText, LongOptionLineIsRefusedWholeAndReadingGoesOn)
{
    // The long line ends in digits: no part of it may be read as a number.
    std::string longline = "% linelabel=\"" + std::string(1200, 'a') + "\" lw=3 1 2 3 4\n";
    CaptureStderr();
    DatasetPtr ds = read_bytes(Format::morvik, longline + "0 1 0 1\n1\n1\n7 8\n", 0);
    // Equality also shows that the line is reported once and that nothing in it is parsed into
    // further warnings.
    EXPECT_EQ(GetCapturedStderr(),
              "warning : Option line 1 is longer than 990 characters and is ignored\n");
    ASSERT_TRUE(ds);
    // The refused line also held lw=3. Width 1 shows that no option of it was applied, not even a
    // short one after the long label.
    EXPECT_EQ(ds->curvehead->property.linewidth, 1);
    EXPECT_TRUE(ds->curvehead->property.linelabel.is_null());
    // Had the digits at the end of the long line been read, the range would start 1, 2, 3, 4.
    EXPECT_EQ(plot_range(ds.get()), (std::vector<double>{0, 1, 0, 1, -0.5, 0.5}));
    EXPECT_EQ(ds->curvehead->points.front().x, 7.0);

    // The warning names the line the option starts on, not the comment and
    // blank lines before it.
    CaptureStderr();
    ds = read_bytes(Format::morvik, "0 1 0 1\n1\n% lw=2\n# note\n\n" + longline + "1\n7 8\n", 0);
    EXPECT_EQ(GetCapturedStderr(),
              "warning : Option line 6 is longer than 990 characters and is ignored\n");
    ASSERT_TRUE(ds);
    // Refusing the long line leaves options collected from earlier lines in force.
    EXPECT_EQ(ds->curvehead->property.linewidth, 2);

    // The limit holds for the joined text: 990 characters pass even when a
    // continuation backslash stands right after them, 991 do not.
    for (std::size_t n : {990u, 991u}) {
        SCOPED_TRACE(n);
        std::string text = "lw=3 linelabel=";
        // The prefix has 15 characters, so 975 or 976 letters bring the text to exactly n.
        text += std::string(n - text.size(), 'b');
        CaptureStderr();
        // The backslash joins an empty line, which adds no characters to the text; the limit is
        // thus tested with a continuation but without a change of length.
        ds = read_bytes(Format::morvik, "% " + text + "\\\n\n0 1 0 1\n1\n1\n7 8\n", 0);
        std::string warning = GetCapturedStderr();
        ASSERT_TRUE(ds);
        if (n == 990) {
            EXPECT_EQ(warning, "");
            EXPECT_EQ(ds->curvehead->property.linewidth, 3);
        } else {
            // One character over the limit drops lw=3 as well, and the width falls back to 1.
            EXPECT_EQ(warning,
                      "warning : Option line 1 is longer than 990 characters and is ignored\n");
            EXPECT_EQ(ds->curvehead->property.linewidth, 1);
        }
    }

    // A long comment does not make the option text long.
    std::string commented = "% lw=3 # " + std::string(2000, '9') + "\n";
    // The comment is made of digits, so besides the length this checks that none of it is taken
    // for a bound or a coordinate.
    CaptureStderr();
    ds = read_bytes(Format::morvik, commented + "0 1 0 1\n1\n1\n7 8\n", 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->curvehead->property.linewidth, 3);
    EXPECT_EQ(ds->curvehead->points.front().x, 7.0);
}

TEST(ForeignText, OptionLinesFollowLineRules)
{
    // A continued option line, a comment line and blank lines between the
    // option lines; CRLF line ends.
    CaptureStderr();
    // The backslash joins lw=2 and lc=6 into one option line, and %ms=4 shows that no blank is
    // needed after the percent sign. The short names set linewidth, linecolor and markersize.
    DatasetPtr ds = read_bytes(Format::zentra,
                               "% lw=2 \\\n  lc=6\r\n\r\n# note\n%ms=4\r\n"
                               "0 1 0 1 0 1\r\n1\r\n1\r\n1 2 3\r\n",
                               0);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->curvehead->property.linewidth, 2);
    EXPECT_EQ(ds->curvehead->property.linecolor, 6);
    EXPECT_EQ(ds->curvehead->property.markersize, 4);
    EXPECT_EQ(ds->curvehead->points.front().z, 3.0);
}

TEST(ForeignText, LastOptionLineWithoutNewlineIsRead)
{
    // The option line is read and counted as if it ended with a newline;
    // the points it stands before are then missing.
    CaptureStderr();
    DatasetPtr ds = read_bytes(Format::morvik, "0 1 0 1\n1\n1\n% bogus=1", 0);
    EXPECT_FALSE(ds);
    EXPECT_EQ(GetCapturedStderr(),
              "warning : Invalid option \"bogus=1\"\n"
              "Incorrect data at data-point #1 (of 1) in curve #1 (of 1)\n"
              "Expecting more curves...\n"
              "Expecting more data points...\n"
              "Error: Incorrect Format! Stopped at line #5\n"
              "   ***Error! Ruzo2R pipe-read was unsuccessful.\n");
}

TEST(ForeignText, CountsAreTruncatedTowardZero)
{
    // After the bounds, 2.9 gives two curves, 1.5 gives one point (0,0) and 1.99 gives one point
    // (2,2). The final 3 3 is left unread; rounding instead would ask for a third curve. Line
    // breaks do not matter to the numbers, so everything can stand on one line.
    DatasetPtr ds = read_bytes(Format::morvik, "0 1 0 1 2.9 1.5 0 0 1.99 2 2 3 3\n", 0);
    ASSERT_TRUE(ds);
    std::vector<CNcurve *> cv = curves_of(ds.get());
    ASSERT_EQ(cv.size(), 2u);
    EXPECT_EQ(points_of(cv[0]).size(), 1u);
    EXPECT_EQ(points_of(cv[1]).size(), 1u);
    EXPECT_EQ(cv[1]->points.front().x, 2.0);
}

// The closing message depends only on the format, so the test appends it and the rows leave it
// out.
struct ErrorCase {
    const char *what;
    Format format;
    const char *input;
    const char *messages; // before the reader's closing pipe-read message
};

// The whole of stderr is compared, so the order of the messages counts as well as their text. A
// new message in the reader, or a changed line count, must be matched in each row it touches.
TEST(ForeignText, FormatErrorsAreReportedInOrder)
{
    const ErrorCase cases[] = {
        {"bounds missing", Format::zentra, "0 10 0 5 -1\n",
         "Error: Expecting xmin, xmax, etc. Stopped at line #2\n"},
        {"bound not numeric", Format::morvik, "0 10 x 5\n",
         "Error: End-of-File encountered at line #2\n"
         "Error: Expecting xmin, xmax, etc. Stopped at line #2\n"},
        {"curve count missing", Format::zentra, "0 10 0 5 -1 1\n",
         "Incorrect data at data-point #1 (of 0) in curve #1 (of 0)\n"
         "Expecting No. of curves...\n"
         "Expecting No. of points in curve 1...\n"
         "Error: Incorrect Format! Stopped at line #2\n"},
        {"curve count 0", Format::zentra, "0 10 0 5 -1 1\n0\n",
         "Incorrect data at data-point #1 (of 0) in curve #1 (of 0)\n"
         "Error: Plot Curves <= 0 at line #2\n"},
        {"curve count negative", Format::morvik, "0 10 0 5\n-3\n",
         "Incorrect data at data-point #1 (of 0) in curve #1 (of -3)\n"
         "Error: Plot Curves <= 0 at line #2\n"},
        {"point count missing", Format::morvik, "0 10 0 5\n1\n",
         "Incorrect data at data-point #1 (of 0) in curve #1 (of 1)\n"
         "Expecting No. of points in curve 1...\n"
         "Expecting more curves...\n"
         "Error: Incorrect Format! Stopped at line #3\n"},
        {"point count 0", Format::morvik, "0 10 0 5\n1\n0\n",
         "Incorrect data at data-point #1 (of 0) in curve #1 (of 1)\n"
         "Error: Plot Points <= 0 at line #3\n"},
        {"more curves announced than present", Format::zentra, "0 10 0 5 -1 1\n2\n1\n0 0 0\n",
         "Incorrect data at data-point #1 (of 0) in curve #2 (of 2)\n"
         "Expecting No. of points in curve 2...\n"
         "Expecting more curves...\n"
         "Error: Incorrect Format! Stopped at line #5\n"},
        {"coordinate missing at the end", Format::zentra, "0 10 0 5 -1 1\n1\n2\n0 0 0\n1 2\n",
         "Incorrect data at data-point #2 (of 2) in curve #1 (of 1)\n"
         "Expecting more curves...\n"
         "Expecting more data points...\n"
         "Error: Incorrect Format! Stopped at line #6\n"},
        {"y missing in a 2D point", Format::morvik, "0 10 0 5\n1\n1\n4\n",
         "Incorrect data at data-point #1 (of 1) in curve #1 (of 1)\n"
         "Expecting more curves...\n"
         "Expecting more data points...\n"
         "Error: Incorrect Format! Stopped at line #5\n"},
        {"huge curve count saturates", Format::morvik, "0 10 0 5\n1e300\n1\n1 1\n",
         "Incorrect data at data-point #1 (of 0) in curve #2 (of 2147483647)\n"
         "Expecting No. of points in curve 2...\n"
         "Expecting more curves...\n"
         "Error: Incorrect Format! Stopped at line #5\n"},
        {"empty input", Format::zentra, "",
         "Error: Expecting xmin, xmax, etc. Stopped at line #1\n"},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(std::string(format_name(c.format)) + ": " + c.what);
        CaptureStderr();
        DatasetPtr ds = read_bytes(c.format, c.input, 0);
        std::string closing = c.format == Format::zentra
                                  ? "   ***Error! Ziru3D pipe-read was unsuccessful.\n"
                                  : "   ***Error! Ruzo2R pipe-read was unsuccessful.\n";
        // Compared before the dataset check; neither is fatal, so a wrong message does not hide a
        // wrongly accepted input.
        EXPECT_EQ(GetCapturedStderr(), std::string(c.messages) + closing);
        EXPECT_FALSE(ds);
    }
}

TEST(ForeignText, FileEntryPointMessages)
{
    // The missing file must give no file-read message after the opening failure; that one belongs
    // to files that open and then fail to parse.
    for (Format f : {Format::zentra, Format::morvik}) {
        SCOPED_TRACE(format_name(f));
        // A missing file: only the opening failure.
        std::string missing = data_path("no-such-file");
        CaptureStderr();
        EXPECT_FALSE(read_file(f, missing, 0));
        EXPECT_EQ(GetCapturedStderr(), "cat : couldn't open file " + missing + "\n");

    }

    // A file that opens but does not parse: the file-read message follows.
    struct {
        Format format;
        const char *messages;
    } const bad[] = {
        {Format::zentra, "Incorrect data at data-point #1 (of 0) in curve #1 (of 0)\n"
                         "Error: Plot Curves <= 0 at line #2\n"
                         "   ***Error! Ziru3D file-read was unsuccessful.\n"},
        // read as 2D, the bounds are 0 10 0 5 and the curve count is -1
        {Format::morvik, "Incorrect data at data-point #1 (of 0) in curve #1 (of -1)\n"
                         "Error: Plot Curves <= 0 at line #1\n"
                         "   ***Error! Ruzo2R file-read was unsuccessful.\n"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(format_name(b.format));
        CaptureStderr();
        EXPECT_FALSE(read_file(b.format, data_path("nocurves.txt"), 0));
        EXPECT_EQ(GetCapturedStderr(), b.messages);
    }

    // Neither entry point reads without a name or a stream.
    EXPECT_EQ(CNread_ziru3D(nullptr, nullptr, 1, 0, 1, 0), nullptr);
    // In file mode a null name yields no dataset, here with the binary flag set. Capturing starts
    // only after these two calls, so what they print is not checked.
    EXPECT_EQ(CNread_ruzo2R(nullptr, nullptr, 1, 1, 1, 0), nullptr);
    CaptureStderr();
    EXPECT_EQ(CNread_ziru3D(nullptr, nullptr, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(CNread_ruzo2R(nullptr, nullptr, 0, 0, 1, 0), nullptr);
    // In stream mode each reader reports the null stream once, and no closing pipe-read message
    // follows.
    EXPECT_EQ(GetCapturedStderr(), "Error! Cannot read from NULL pipe!\n"
                                   "Error! Cannot read from NULL pipe!\n");
}

TEST(ForeignText, VerboseReportsProgress)
{
    testing::internal::CaptureStdout();
    auto fp = CNstream::from_string("0 10 0 5 -1 1\n1\n2\n0 0 0 1 2 3\n");
    // The reader gets the line counter through a pointer, and the caller must start it at 1 for
    // the "line=1" of the first progress message.
    int lineno = 1;
    // Calls the text reader directly, below the entry points. The bytes come from the stream, so
    // the path need not exist; it only supplies the label. The 4 becomes the dataset's ID, and the
    // last argument turns the progress messages on.
    DatasetPtr ds(CNread_as_ziru3D(fp.get(), &lineno, "dir/a.zentra", 4, 1));
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->ID, 4);
    EXPECT_STREQ(ds->label.c_str(), "a.zentra");
    // rfind with position 0 can match only at the start, so a result of 0 means that the output
    // begins with this text. What follows is left open, apart from the curve total checked below.
    EXPECT_EQ(out.rfind("xmin = 0.000000  xmax = 10.000000  ymin = 0.000000  ymax = 5.000000  "
                        "zmin = -1.000000  zmax = 1.000000...line=1\n"
                        "Reading 1 curves...line=2\n"
                        "Reading 2 points...line=3\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("   No of curves = 1\n"), std::string::npos) << out;
}

} // namespace
