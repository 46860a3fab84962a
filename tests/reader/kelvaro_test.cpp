// The structure of a QOX file as the reader walks it: header lines, names,
// the data-type table, skipped blocks and the end of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_helpers.h"

namespace {

using readertest::read_qox;

// Labels come back in the order the reader listed the datasets. A null label becomes the text
// "<null>", because building a std::string from a null pointer is undefined, and a missing label
// then shows up as an ordinary mismatch.
std::vector<std::string> labels_of(const readertest::ReadResult &r)
{
    std::vector<std::string> v;
    for (const auto &ds : r.datasets)
        v.push_back(ds->label.c_str() ? ds->label.c_str() : "<null>");
    return v;
}

// Each row sends a whole text through read_qox and judges the result by its labels, so the number,
// the order and the naming of the datasets are checked together. A default label is the file name
// without its directory plus the ID counter. A named dataset uses up a number too: after "Run 1"
// the next default name is data.qox.1.
TEST(QoxFile, StructureAndNames)
{
    struct Row {
        const char *what;
        std::string text;
        std::vector<std::string> labels;
    } rows[] = {
        {"empty file", "", {}},
        {"only comments", "# one\n\n   # two\n", {}},
        {"no header line: one CURVE2D named after the file", "1 2\n3 4\n", {"data.qox.0"}},
        {"quoted name, then a default name with the counter",
         "$ DATA=CURVE2D NAME=\"Run 1\"\n1 2\n$ DATA=CURVE2D\n3 4\n", {"Run 1", "data.qox.1"}},
        {"end mid-file", "$ DATA=CURVE2D\n1 2\n$ END\n$ DATA=CURVE2D\n3 4\n", {"data.qox.0"}},
        {"quit mid-file", "$ DATA=CURVE2D\n1 2\n$ quit\n$ DATA=CURVE2D\n3 4\n", {"data.qox.0"}},
        {"type and end on one line", "$ DATA=CURVE2D END\n1 2\n", {}},
        {"two header lines at the start: the second counts",
         "$ DATA=CURVE3D NAME=first\n# note\n$ DATA=CURVE2D NAME=second\n1 2\n", {"second"}},
        {"two header lines later: the first block is empty",
         "$ DATA=CURVE2D NAME=a\n1 2\n$ DATA=CURVE2D NAME=b\n$ DATA=CURVE2D NAME=c\n3 4\n",
         {"a", "c"}},
        {"unknown type skipped up to the next header",
         "$ DATA=curve NAME=x\n1 2\n% linecolor=2\n@ point x1=1\n$ DATA=2d NAME=y\n3 4\n", {"y"}},
        {"the last data keyword counts", "$ DATA=column datatype=3D\n1 2 3\n", {"data.qox.0"}},
        {"type names compared in lower case", "$ DATA=TwoD\n1 2\n", {"data.qox.0"}},
        {"a header argument that is no option of the header is ignored",
         "$ DATA=CURVE3D toplabel=Test\n1 2 3\n", {"data.qox.0"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        EXPECT_EQ(labels_of(res), r.labels);
        // The counter starts at 0 in read_qox and must end at the number of datasets. Blocks that
        // are empty, skipped or placed after an end line therefore take no ID.
        EXPECT_EQ(res.dataID, static_cast<int>(r.labels.size()));
        for (const auto &ds : res.datasets)
            EXPECT_STREQ(ds->origin.c_str(), "dir/data.qox");
        std::string found = "Found " + std::to_string(r.labels.size()) + " datasets.\n";
        // Needed before the substr below: with output shorter than the expected tail the unsigned
        // subtraction would wrap round, and substr would throw instead of reporting a failed
        // check.
        ASSERT_GE(res.out.size(), found.size());
        EXPECT_EQ(res.out.substr(res.out.size() - found.size()), found);
    }
}

// Only the data type of the header takes effect here. The toplabel on the same line leaves the
// plot property null, while the type CURVE3D does arrive.
TEST(QoxFile, HeaderOptionsAreNotApplied)
{
    auto r = read_qox("$ DATA=CURVE3D toplabel=Test\n1 2 3\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_TRUE(r.datasets[0]->plot_property.toplabel.is_null());
    EXPECT_EQ(r.datasets[0]->datatype, CN_CURVE3D);
}

// Input without data is no error at this level, so stderr stays empty. The message about an
// unsuccessful read appears when the same text goes through CNread_kelvaro, as the QoxRead tests
// show.
TEST(QoxFile, EmptyInputMessages)
{
    auto r = read_qox("# nothing\n");
    EXPECT_EQ(r.out, "\nReading QOX data from file \"dir/data.qox\" : \nFound 0 datasets.\n");
    EXPECT_EQ(r.err, "");
}

TEST(QoxFile, UnknownTypeMessages)
{
    auto r = read_qox("$ DATA=curve\n1 2\n$ DATA=CURVE2D\n3 4\n");
    EXPECT_EQ(r.out,
              "\nReading QOX data from file \"dir/data.qox\" : \n"
              "\n   ***Warning : unrecognized data-type \"curve\""
              "\n   Skipping UNKNOWN data...(line 1)\n"
              "\n   Reading CURVE2D  data...(line 3)\n"
              "   CURVE2D  : Read 1 curves\n"
              "Found 1 datasets.\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    // the skipped block made no dataset, so the counter names this one .0
    EXPECT_STREQ(r.datasets[0]->label.c_str(), "data.qox.0");
}

// Blocks of the types read elsewhere reach their own reader, not the
// unknown-type path.
TEST(QoxFile, OtherTypesAreDispatched)
{
    for (const char *type : {"Vect", "vector", "contour", "rectgrid", "grid4d", "4d", "contcurve",
                             "contour-curve", "column"}) {
        SCOPED_TRACE(type);
        auto r = read_qox(std::string("$ DATA=") + type + "\n1 2 3\n$ DATA=CURVE2D\n3 4\n");
        EXPECT_EQ(r.out.find("unrecognized"), std::string::npos);
        EXPECT_EQ(r.out.find("Skipping UNKNOWN"), std::string::npos);
        EXPECT_NE(r.out.find("Reading CURVE2D  data...(line 3)"), std::string::npos);
    }
}

// The same text is read with verbose 1 and 0. The type is assumed in both runs, but only the first
// one says so and echoes the name.
TEST(QoxFile, VerboseNotesAMissingType)
{
    auto r = read_qox("$ NAME=a\n1 2\n", "data.qox", 1);
    EXPECT_NE(r.out.find("   Warning : No data-type specified! : Assuming CURVE2D format...\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("   Options : name          = \"a\"\n"), std::string::npos);
    auto q = read_qox("$ NAME=a\n1 2\n", "data.qox", 0);
    EXPECT_EQ(q.out.find("No data-type"), std::string::npos);
}

// The header's arguments go through the tokenizer with the command word
// "datafile"; a header line longer than the tokenizer takes is cut between
// words, with a warning naming the header line.
TEST(QoxFile, HeaderLinesThroughTheTokenizer)
{
    // An argument with nothing before the "=" spoils the whole line: the valid DATA pair in front
    // of it is lost as well.
    auto bad = read_qox("$ DATA=CURVE2D =x\n1 2\n");
    EXPECT_EQ(bad.err, "bad # arg: datafile [arg=value] [arg=value]...\n");
    ASSERT_EQ(bad.datasets.size(), 1u);   // no pairs at all: the default type
    EXPECT_STREQ(bad.datasets[0]->label.c_str(), "data.qox.0");

    const std::string warning =
        "   warning (line %3d): line longer than 990 characters, its end is ignored\n";
    auto warn = [&](int line) {
        // The finished warning has 75 characters for line numbers of up to three digits, so 100
        // bytes hold it uncut.
        char buf[100];
        std::snprintf(buf, sizeof buf, warning.c_str(), line);
        return std::string(buf);
    };
    // The rows sit on both sides of the limit. With 969 blanks the header has 991 characters and
    // the cut falls inside the last word, leaving NAME=abcde. That remainder must not become the
    // label, so the default name is expected, while the type at the front of the line survives.
    struct Row {
        const char *what;
        std::string text;
        const char *label;
        int datatype;
        std::string err;
    } rows[] = {
        {"a name cut by the limit is dropped",
         "$ DATA=CURVE2D NAME=" + std::string(2000, 'n') + "\n1 2\n", "data.qox.0", CN_CURVE2D,
         warn(1)},
        // the text after "$" is what counts: 11 + 968 + 11 characters
        {"a header of exactly 990 characters keeps its name",
         "$DATA=VECTOR" + std::string(968, ' ') + "NAME=abcdef\n0 0 0 1 1 1\n", "abcdef",
         CN_VECTOR, ""},
        {"one more character and the cut name is dropped",
         "$DATA=VECTOR" + std::string(969, ' ') + "NAME=abcdef\n0 0 0 1 1 1\n", "data.qox.0",
         CN_VECTOR, warn(1)},
        // the first header line is longer than the line buffer as well: its
        // end is dropped, never read as a data line
        {"a header line beyond the line buffer", "# c\n$ DATA=VECTOR" +
             std::string(6000, ' ') + "NAME=abcdef\n0 0 0 1 1 1\n", "data.qox.0", CN_VECTOR,
         warn(2)},
        {"a later header line names its own line",
         "$ DATA=CURVE2D NAME=a\n1 2\n$ DATA=VECTOR" + std::string(6000, ' ') +
             "NAME=abcdef\n0 0 0 1 1 1\n", "data.qox.1", CN_VECTOR, warn(3)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(r.text);
        ASSERT_FALSE(res.datasets.empty());
        // The last row makes two datasets and its long header belongs to the second, hence back().
        // The check above keeps back() from being called on an empty vector, which is undefined.
        const CNdataset *ds = res.datasets.back().get();
        EXPECT_STREQ(ds->label.c_str(), r.label);
        EXPECT_EQ(ds->datatype, r.datatype);
        EXPECT_EQ(res.err, r.err);
    }
}

// The third argument selects the source: 1 opens the path, 0 reads the stream passed in. All four
// calls share one list and one ID counter, so what a failed call left behind would show in the
// last one.
TEST(QoxRead, FileAndPipeEntryPoints)
{
    CNdataset *dh = nullptr, *dt = nullptr;
    CNdslist *lh = nullptr, *lt = nullptr;
    int id = 0;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A file that cannot be opened ends the call before the "Reading QOX data" heading, so stdout
    // is empty and the list stays null.
    CNread_kelvaro("no/such/file.qox", nullptr, 1, dh, dt, lh, lt, &id, 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "cat : couldn't open file no/such/file.qox\n");
    EXPECT_EQ(lh, nullptr);

    testing::internal::CaptureStderr();
    CNread_kelvaro("x", nullptr, 0, dh, dt, lh, lt, &id, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Cannot read from NULL pipe!\n");

    auto empty = CNstream::from_string("# nothing\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With a stream the name "x" is not used: the heading, and the default label further down, say
    // PIPE.
    CNread_kelvaro("x", empty.get(), 0, dh, dt, lh, lt, &id, 0);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "\nReading QOX data from file \"PIPE\" : \nFound 0 datasets.\n");
    EXPECT_EQ(err, "   ***Error! Kelvaro pipe-read was unsuccessful.\n");

    auto data = CNstream::from_string("1 2\n");
    testing::internal::CaptureStdout();
    CNread_kelvaro("x", data.get(), 0, dh, dt, lh, lt, &id, 0);
    // The text is dropped, but the call is needed to end the capture, as gtest allows one stdout
    // capture at a time.
    testing::internal::GetCapturedStdout();
    ASSERT_NE(lh, nullptr);
    EXPECT_STREQ(lh->dataset->label.c_str(), "PIPE.0");
    EXPECT_EQ(id, 1);
    // List nodes and datasets are released separately, as in read_qox. The dataset goes first
    // because it is reached through the node.
    CNdelete_dataset(lh->dataset);
    CNdelete_dslist_list(lh, lt);
}

TEST(QoxRead, EmptyFileReportsAnUnsuccessfulRead)
{
    std::string path = testing::TempDir() + "qox_reader_empty.qox";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("# only a comment\n", f);
    // Closing comes before the read, since until then the text may still be in the stdio buffer
    // and the reader would find an empty file.
    std::fclose(f);
    CNdataset *dh = nullptr, *dt = nullptr;
    CNdslist *lh = nullptr, *lt = nullptr;
    int id = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CNread_kelvaro(path.c_str(), nullptr, 1, dh, dt, lh, lt, &id, 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // The heading shows the path as it was passed, directory included, unlike the default labels.
    EXPECT_EQ(out, "\nReading QOX data from file \"" + path + "\" : \nFound 0 datasets.\n");
    EXPECT_EQ(err, "   ***Error! Kelvaro file-read was unsuccessful.\n");
    EXPECT_EQ(lh, nullptr);
    std::remove(path.c_str());
}

} // namespace
