// Files as owners: moves, appends and handles that outlive nothing they
// should not (the sanitizer build runs these), write and read back, the
// failures as Error with the library's message, and the messages that go
// to the caller instead of the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api_helpers.h"

namespace {

using apitest::golden;
using plotdata::Binary;
using plotdata::Exact;

// Exercises File objects through reading, writing, moving and appending, and checks what is
// reported when something goes wrong. Round trips go from read() to write() and back through
// read(), and expect_same_data() compares the two Files dataset by dataset. Output is also held
// against the bytes of the qox2qox program, run through the shell. Failures are caught as
// plotdata::Error, while warnings and progress are followed through both the message handler and
// the File's own messages(). The ownership tests keep Dataset and Curve handles across moves and
// read through them afterwards, so the order of statements matters there.
class ApiFile : public apitest::ApiFiles {};

// Two Files' datasets show the same data: curves, grid, levels, vectors.
void expect_same_data(const plotdata::File &a, const plotdata::File &b)
{
    // A failed ASSERT leaves only this function, not the test that called it; here it returns
    // before b could be indexed past its end.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("dataset " + std::to_string(i));
        const plotdata::Dataset &da = a[i];
        const plotdata::Dataset &db = b[i];
        EXPECT_EQ(da.type(), db.type());
        EXPECT_EQ(da.name(), db.name());
        const auto ca = da.curves(), cb = db.curves();
        ASSERT_EQ(ca.size(), cb.size());
        for (std::size_t c = 0; c < ca.size(); ++c)
            apitest::expect_same_points(ca[c], cb[c]);
        apitest::expect_same_contours(da, db);
        // Either both have a grid or neither has, so gb below can be dereferenced whenever ga is
        // set.
        ASSERT_EQ(da.grid().has_value(), db.grid().has_value());
        if (const auto ga = da.grid()) {
            const auto gb = db.grid();
            // std::equal with both end iterators compares the lengths too, so a shorter array
            // counts as a mismatch and is not read past its end.
            EXPECT_TRUE(std::equal(ga->values.begin(), ga->values.end(), gb->values.begin(),
                                   gb->values.end()));
            EXPECT_TRUE(std::equal(ga->x.begin(), ga->x.end(), gb->x.begin(), gb->x.end()));
            EXPECT_TRUE(std::equal(ga->y.begin(), ga->y.end(), gb->y.begin(), gb->y.end()));
        }
        // The same guard as for grid(), since gb is dereferenced here as well.
        ASSERT_EQ(da.grid4d().has_value(), db.grid4d().has_value());
        if (const auto ga = da.grid4d()) {
            const auto gb = db.grid4d();
            EXPECT_TRUE(std::equal(ga->values.begin(), ga->values.end(), gb->values.begin(),
                                   gb->values.end()));
            EXPECT_TRUE(std::equal(ga->z.begin(), ga->z.end(), gb->z.begin(), gb->z.end()));
        }
        const auto va = da.vectors(), vb = db.vectors();
        ASSERT_EQ(va.size(), vb.size());
        for (std::size_t v = 0; v < va.size(); ++v) {
            EXPECT_EQ(va[v].x, vb[v].x);
            EXPECT_EQ(va[v].vy, vb[v].vy);
        }
        EXPECT_EQ(da.options(), db.options());
    }
}

TEST_F(ApiFile, WriteThenReadGivesTheSameDatasets)
{
    const char *inputs[] = {
        EXAMPLES_DIR "/plate.qox",
        EXAMPLES_DIR "/survey.qox",
        EXAMPLES_DIR "/weather.qox",
        EXAMPLES_DIR "/wind.qox",
        EXAMPLES_DIR "/cooling.qox",
        GOLDEN_CASES_DIR "/grid4d_roundtrip/input/grid.qox",
        GOLDEN_CASES_DIR "/qox_roundtrip/input/a.qox",
    };
    // binary arrays and the shortest exact digits both keep every double
    const std::pair<Binary, Exact> forms[] = {{Binary::yes, Exact::no}, {Binary::no, Exact::yes}};
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        const plotdata::File file = plotdata::read(input);
        // Seven inputs in two forms make fourteen round trips through the one name out.qox. Both
        // forms are written from file itself, so a loss in the first cannot carry over into the
        // second.
        for (auto [binary, exact] : forms) {
            SCOPED_TRACE(binary == Binary::yes ? "binary" : "text");
            plotdata::write(path("out.qox"), file, binary, exact);
            const plotdata::File again = plotdata::read(path("out.qox"));
            expect_same_data(file, again);
        }
    }
}

TEST_F(ApiFile, WrittenBytesAreTheConvertersBytes)
{
    // what qox2qox writes for the same input, in both forms
    const std::string input = golden("qox_roundtrip/input/a.qox");
    const plotdata::File file = plotdata::read(input);
    // The trailing space in "-b " separates the flag from the -o that follows it in the command;
    // the empty flag adds nothing.
    for (const char *flag : {"", "-b "}) {
        SCOPED_TRACE(flag);
        const std::string converted = path("converted.qox");
        const std::string cmd = std::string(QOX2QOX) + " " + flag + "-o " + converted + " " +
                                input + " >/dev/null 2>&1";
        // A status of 0 means the converter ran and succeeded; otherwise there would be no
        // converted file worth comparing.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // *flag is the terminating zero for the empty flag, which selects Binary::no, and '-' for
        // the other, which selects Binary::yes.
        plotdata::write(path("api.qox"), file, *flag ? Binary::yes : Binary::no);
        EXPECT_EQ(apitest::qox_body(apitest::read_text(path("api.qox"))),
                  apitest::qox_body(apitest::read_text(converted)));
    }
}

TEST_F(ApiFile, WritingSomeDatasetsOfSeveralFiles)
{
    const plotdata::File plate = plotdata::read(EXAMPLES_DIR "/plate.qox");
    const plotdata::File curves = plotdata::read(EXAMPLES_DIR "/curves.qox");
    // These are handles, not copies of the data: plate and curves own the records and must live
    // until the write is done.
    const plotdata::Dataset pick[] = {curves[0], plate[0]};
    plotdata::write(path("two.qox"), pick);
    const plotdata::File again = plotdata::read(path("two.qox"));
    ASSERT_EQ(again.size(), 2u);
    // The output follows the order of pick, curves before plate, although plate was read first.
    EXPECT_EQ(again[0].name(), "two curves");
    EXPECT_EQ(again[1].name(), "heated plate");
}

TEST_F(ApiFile, FailuresThrowTheLibrarysMessage)
{
    struct Row {
        std::string path;
        plotdata::Format format;
        std::string what;
    };
    // Only the name is formed here and no file is made, while put() below does create its files.
    const std::string missing = path("missing.qox");
    const std::string empty = put("empty.qox", "");
    const std::string words = put("words.qox", "hello world\n");
    // The texts are compared whole, so leading spaces count, and for words.qox the two messages
    // must come joined by a newline.
    const Row rows[] = {
        {missing, plotdata::Format::qox, "cat : couldn't open file " + missing},
        {missing, plotdata::Format::zentra, "cat : couldn't open file " + missing},
        {missing, plotdata::Format::morvik, "cat : couldn't open file " + missing},
        {empty, plotdata::Format::qox, "   ***Error! Kelvaro file-read was unsuccessful."},
        {words, plotdata::Format::qox,
         "   CURVE2D  : Format error - couldn't read data!\n"
         "   ***Error! Kelvaro file-read was unsuccessful."},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Both stay empty if read() does not throw, so a missing exception shows up as a mismatch
        // with r.what.
        std::string what;
        std::vector<plotdata::Message> messages;
        try {
            (void)plotdata::read(r.path, r.format);
        } catch (const plotdata::Error &e) {
            what = e.what();
            messages = e.messages();
        }
        // Fetching the captured text also ends the capture, which the next pass needs: GoogleTest
        // allows one capture per stream at a time.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(what, r.what);
        // back() on an empty vector is undefined, hence the fatal check. The last message must be
        // the error, whatever came before it.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().severity, plotdata::Severity::error);
    }

    // a folder that does not exist cannot take the output
    const plotdata::File plate = plotdata::read(EXAMPLES_DIR "/plate.qox");
    // no/such is never created in the scratch folder, so opening the output has to fail.
    const std::string nowhere = path("no/such/folder.qox");
    try {
        plotdata::write(nowhere, plate);
        ADD_FAILURE() << "no Error";
    } catch (const plotdata::Error &e) {
        EXPECT_EQ(std::string(e.what()), "cat: can't open " + nowhere);
    }
}

TEST(ApiArguments, ArraysThatDoNotFitThrow)
{
    const std::vector<double> three = {1, 2, 3}, two = {1, 2};
    plotdata::File file;
    EXPECT_THROW(file.add_curve("c", three, two), plotdata::Error);
    EXPECT_THROW(file.add_curve("c", three, three, two), plotdata::Error);
    EXPECT_THROW(file.add_curve("c", {}, {}), plotdata::Error);
    // The coordinates fit a 2 by 2 grid, but that needs 4 values and only 3 are given.
    EXPECT_THROW(file.add_grid("g", three, 2, 2, two, two), plotdata::Error);
    // Here nx is 0, so the empty values and x do match the stated size; the call must throw all
    // the same.
    EXPECT_THROW(file.add_grid("g", {}, 0, 3, {}, three), plotdata::Error);
    EXPECT_THROW(file.add_scattered("s", three, three, two), plotdata::Error);
    // Leaving out z and vz is allowed, so it is vy, with 2 entries against 3 points, that does not
    // fit.
    EXPECT_THROW(file.add_vectors("v", three, three, {}, three, two, {}), plotdata::Error);
    EXPECT_THROW(file.add_vectors("v", {}, {}, {}, {}, {}, {}), plotdata::Error);
    EXPECT_THROW(plotdata::contour(three, 3, 1, three, {}, 5), plotdata::Error);
    EXPECT_THROW(plotdata::triangulate(three, two), plotdata::Error);
    // nothing half made was kept
    EXPECT_TRUE(file.empty());
    // too few points to triangulate: the library says so
    try {
        (void)plotdata::triangulate(three, three);
        ADD_FAILURE() << "no Error";
    } catch (const plotdata::Error &e) {
        // The two arrays are equally long, so this is not the length mismatch tested above: three
        // points are one short of the four the library asks for.
        EXPECT_EQ(std::string(e.what()), "Error - triangulation requires 4 or more points!");
    }
}

TEST(ApiMessages, OptionWarningsGoToTheFileAndTheHandlerNotTheTerminal)
{
    const std::vector<double> x = {0, 1, 2}, y = {1, 0, 1};
    std::vector<plotdata::Message> seen;
    plotdata::File file;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // One unknown option stands before a known one, so the checks below also show that the warning
    // does not keep toplabel from being set.
    file.add_curve("c", x, y, {}, {{"nosuch", "1"}, {"toplabel", "fine"}},
                   [&seen](const plotdata::Message &m) { seen.push_back(m); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].severity, plotdata::Severity::warning);
    EXPECT_EQ(seen[0].channel, plotdata::Channel::err);
    EXPECT_EQ(seen[0].text, "   warning : Invalid option \"nosuch=1\"");
    // The handler does not use up the message: the File keeps the same text for later.
    ASSERT_EQ(file.messages().size(), 1u);
    EXPECT_EQ(file.messages()[0].text, seen[0].text);
    EXPECT_EQ(file[0].toplabel(), "fine");
}

TEST(ApiMessages, ReadProgressIsCollectedAndAThrowingHandlerIsRethrown)
{
    std::vector<std::string> lines;
    testing::internal::CaptureStdout();
    // The handler holds lines by reference, so lines must be declared before the call and outlive
    // it.
    const plotdata::File file = plotdata::read(
        EXAMPLES_DIR "/plate.qox", plotdata::Format::qox,
        [&lines](const plotdata::Message &m) { lines.push_back(m.text); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Found 1 datasets.");
    // The handler and the File must have received the same number of messages.
    ASSERT_EQ(file.messages().size(), lines.size());

    // the library finishes its work; the handler's exception comes after
    EXPECT_THROW((void)plotdata::read(EXAMPLES_DIR "/plate.qox", plotdata::Format::qox,
                                      [](const plotdata::Message &) {
                                          throw std::runtime_error("stop");
                                      }),
                 std::runtime_error);
}

TEST(ApiOwnership, AMovedFromFileIsEmptyAndTheHandlesGoWithTheRecords)
{
    plotdata::File a = plotdata::read(EXAMPLES_DIR "/plate.qox");
    const plotdata::Dataset d = a[0];
    // The count is taken before the moves and serves as the yardstick for the same handle d after
    // each change of owner.
    const std::size_t points = d.curves().at(0).points().size();
    ASSERT_GT(points, 0u);

    plotdata::File b = std::move(a);
    // Reading a after the move is intended: a moved-from File must behave as an empty one and not
    // merely be fit for destruction.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.datasets().empty());
    EXPECT_TRUE(a.messages().empty());
    // Indexing is range-checked and reports through std::out_of_range, so index 0 of an empty File
    // throws.
    EXPECT_THROW((void)a[0], std::out_of_range);
    // the handle still shows the records, now b's
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(d.curves().at(0).points().size(), points);

    // a moved-from File can be used again
    const std::vector<double> x = {0, 1}, y = {2, 3};
    a.add_curve("again", x, y);
    ASSERT_EQ(a.size(), 1u);

    // assignment frees what the target held and takes the other's records
    plotdata::File c = plotdata::read(EXAMPLES_DIR "/curves.qox");
    // The records have now gone from a to b to c, while d was taken from a and is never renewed.
    c = std::move(b);
    EXPECT_TRUE(b.empty());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].name(), "heated plate");
    EXPECT_EQ(d.curves().at(0).points().size(), points);

    // append moves the datasets; the handles stay valid
    const plotdata::Dataset again = a[0];
    // Appended datasets go behind those already held, so the curve from a becomes c[1] and the
    // plate stays at c[0].
    c.append(std::move(a));
    EXPECT_TRUE(a.empty());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(again.curves().at(0).points()[1].y, 3.0);
    EXPECT_EQ(c[1].name(), "again");
}

TEST(ApiOwnership, ContoursOwnTheirCurves)
{
    const std::vector<double> x = {0, 1, 2}, y = {0, 1, 2};
    const std::vector<double> v = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    const double level[] = {1.5};
    plotdata::Contours c = plotdata::contour(v, 3, 3, x, y, level);
    ASSERT_EQ(c.levels().size(), 1u);
    ASSERT_EQ(c.levels()[0].curves.size(), 1u);
    // The handle is taken from c before the move and read after it, when moved owns the curve.
    const plotdata::Curve curve = c.levels()[0].curves[0];
    const plotdata::Contours moved = std::move(c);
    EXPECT_TRUE(c.levels().empty());
    // the line x + y = 1.5 across the grid
    const auto p = curve.points();
    ASSERT_GE(p.size(), 2u);
    // The values are x + y, so on the edge from (1, 0) to (2, 0) the level is met at x = 1.5, y =
    // 0. The comparison allows for rounding in the sum.
    for (const plotdata::Point &pt : p)
        EXPECT_DOUBLE_EQ(pt.x + pt.y, 1.5);
}

} // namespace
