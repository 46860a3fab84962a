// CNrd_dbl: number syntax, the retry after a non-numeric token, line
// counting, and the messages of CNerr_message.
#include "input/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string rest_of(CNstream *fp)
{
    std::string s;
    for (int c = fp->getc(); c != CNstream::END; c = fp->getc())
        s.push_back(static_cast<char>(c));
    return s;
}

// Every table also runs with the bytes handed out a few at a time, so that
// numbers are cut by the buffer boundaries at every position.
const std::size_t CHUNKS[] = {SIZE_MAX, 1, 2, 3, 5};

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(CNrd_dbl, ReadsOneNumberAndLeavesItsTerminator)
{
    struct Row {
        const char *input;
        double value;
        const char *rest;
    };
    const Row rows[] = {
        {"42", 42, ""},
        {"  -17 x", -17, " x"},
        {"+3\n", 3, "\n"},
        {"-.5e-1", -0.05, ""},
        {"1.", 1, ""},
        {"1.e3,", 1000, ","},
        {"2E+2", 200, ""},
        {"1.5.3", 1.5, ".3"},
        {"1e5e3", 1e5, "e3"},
        {"00x1", 0, "x1"},
        {"0x1.8p1z", 3, "z"},
        {"0X1P-2Q", 0.25, "Q"},
        {"0xep1", 28, ""},
        {"0x.8", 0.5, ""},
        {"0x1e5", 485, ""},
        {"inf", INF, ""},
        {"infx", INF, "x"},
        {"-Infinity ", -INF, " "},
        {"INFINITYs", INF, "s"},
        {"1e999", INF, ""},
        {"-1e999", -INF, ""},
        {"1e-400", 0, ""},
        {"4.9406564584124654e-324", 4.9406564584124654e-324, ""},
        {"0.1234567890123456789012345678901234567890123456789012345678901234567890"
         "12345678901234567890123456789012345678901234567890 9",
         0.12345678901234568, " 9"},
        {"\v\f\r 5", 5, ""},
    };
    for (std::size_t chunk : CHUNKS)
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(row.input, chunk);
        double v = -777;
        int lineno = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CNrd_dbl(fp.get(), &v, &lineno), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(v, row.value);
        EXPECT_EQ(rest_of(fp.get()), row.rest);
    }
}

TEST(CNrd_dbl, ReadsNotANumber)
{
    for (const char *input : {"nan", "-NaN x", "nan(abc_9)", "nan()"}) {
        SCOPED_TRACE(input);
        auto fp = CNstream::from_string(input);
        double v = 0;
        int lineno = 0;
        EXPECT_EQ(CNrd_dbl(fp.get(), &v, &lineno), 1);
        EXPECT_TRUE(std::isnan(v));
    }
}

TEST(CNrd_dbl, DropsTheLineOfAnIncompleteNumber)
{
    // Texts in which no number converts: the line is dropped and the 7 of the
    // next line is read. The newline ending the bad text must not be lost with
    // it, or the 7 would go too.
    const char *rows[] = {
        "nax", "infin", "infinx", "0x",  "0xg", ".",     ".e5",
        "- 5", "+-1",   "-x",     "e5",  "abc 2", "#comment 3",
    };
    for (std::size_t chunk : CHUNKS)
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(std::string(row) + "\n7\n", chunk);
        double v = -777;
        int lineno = 1;
        EXPECT_EQ(CNrd_dbl(fp.get(), &v, &lineno), 1);
        EXPECT_EQ(v, 7);
        EXPECT_EQ(lineno, 2);
        EXPECT_EQ(rest_of(fp.get()), "\n");
    }
}

TEST(CNrd_dbl, PartialNumbersGiveTheirValidPrefix)
{
    // What the formatted input functions of this system (fscanf "%lf") give
    // for texts that only begin like a number: the consumed text converts as
    // far as it is valid, and reading goes on after it.
    struct Row {
        const char *input;
        double value; // NaN rows compare with isnan
        const char *rest;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"1e+x\n7\n", 1, "x\n7\n"},       {"1e\n7\n", 1, "\n7\n"},
        {"1e-\n7\n", 1, "\n7\n"},         {"1ex 5\n7\n", 1, "x 5\n7\n"},
        {"nan(a-b)\n7\n", NaN, "(a-b)\n7\n"}, {"nan(ab\n7\n", NaN, "(ab\n7\n"},
        {"0x.p1\n7\n", 0, "p1\n7\n"},     {"0x1p\n7\n", 1, "\n7\n"},
        {"0x1p+\n7\n", 1, "\n7\n"},       {"1e", 1, ""},
    };
    for (std::size_t chunk : CHUNKS)
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(row.input, chunk);
        double v = -777;
        int lineno = 1;
        EXPECT_EQ(CNrd_dbl(fp.get(), &v, &lineno), 1);
        if (std::isnan(row.value))
            EXPECT_TRUE(std::isnan(v));
        else
            EXPECT_EQ(v, row.value);
        EXPECT_EQ(lineno, 1);
        EXPECT_EQ(rest_of(fp.get()), row.rest);
    }
}

TEST(CNrd_dbl, BufferBoundariesDoNotChangeWhatIsRead)
{
    // Random texts of number pieces, blanks, comments and garbage, read whole
    // and read with the bytes handed out a few at a time: the same values,
    // results and line counts.
    const char *pieces[] = {"1",  "2.5", "e",  "E+", "-",   ".",    "0x", "1p",  "nan", "inf",
                            "(", ")",   "a",  " ",  "\t", "\n",  "#c", "\r\n", "9e9", "7"};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    struct Step {
        int rc;
        std::uint64_t bits;
        int lineno;
    };
    auto read_all = [](const std::string &text, std::size_t chunk) {
        std::vector<Step> steps;
        auto fp = CNstream::from_string(text, chunk);
        int lineno = 1;
        for (;;) {
            double v = 0;
            int rc = CNrd_dbl(fp.get(), &v, &lineno);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            steps.push_back({rc, rc == 1 ? bits : 0, lineno});
            if (rc != 1)
                break;
        }
        return steps;
    };
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int n = static_cast<int>(next() % 40);
        for (int k = 0; k < n; ++k)
            text += pieces[next() % (sizeof pieces / sizeof *pieces)];
        std::vector<Step> whole = read_all(text, SIZE_MAX);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
            std::vector<Step> cut = read_all(text, chunk);
            ASSERT_EQ(cut.size(), whole.size()) << text;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                ASSERT_EQ(cut[i].rc, whole[i].rc) << text;
                ASSERT_EQ(cut[i].bits, whole[i].bits) << text;
                ASSERT_EQ(cut[i].lineno, whole[i].lineno) << text;
            }
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST(CNrd_dbl, NumbersAcrossTheFileBufferAndVeryLongNumbers)
{
    // A file read through its descriptor: numbers cut by the end of the
    // first buffer fill at every offset around it, and a number text longer
    // than the scan window.
    std::string text;
    std::vector<double> expected;
    for (int k = 0; k < 40; ++k) {
        text += "1.25e+2 ";
        expected.push_back(125);
    }
    text = std::string((1 << 17) - 150, ' ') + text;
    text += std::string(5000, '0') + "3.5\n-0x1p-3\n";
    expected.push_back(3.5);
    expected.push_back(-0.125);

    char path[] = "/tmp/stream_numbers_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    ASSERT_EQ(CNopen_file(path, fp, &ispipe), 1);
    std::vector<double> got;
    double v = 0;
    int lineno = 1;
    while (CNrd_dbl(fp.get(), &v, &lineno) == 1)
        got.push_back(v);
    CNclose_file(fp, ispipe);
    std::remove(path);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(lineno, 3);
}

TEST(CNrd_dbl, SequenceWithGarbageAndComments)
{
    for (std::size_t chunk : CHUNKS) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto fp = CNstream::from_string("# head\n1.5 abc 2\n3\n\n  # c\n4 5\r\n6 x\n", chunk);
    int lineno = 1;
    std::vector<double> got;
    double v = 0;
    testing::internal::CaptureStderr();
    while (CNrd_dbl(fp.get(), &v, &lineno) == 1)
        got.push_back(v);
    // the 2 goes with the rest of the line after "abc"; dropping the x line
    // runs into the end of the input, which is reported
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: End-of-File encountered at line #8\n");
    EXPECT_EQ(got, (std::vector<double>{1.5, 3, 4, 5, 6}));
    EXPECT_EQ(lineno, 8);
    }
}

TEST(CNrd_dbl, EndOfInput)
{
    struct Row {
        const char *name;
        const char *input;
        int startline;
        const char *message;
    };
    const Row rows[] = {
        {"only blanks", "  \n \t\n", 1, ""},
        {"only comments", "# a\n# b", 1, ""},
        {"empty", "", 1, ""},
        {"garbage at the end", "abc", 1, "Error: End-of-File encountered at line #1\n"},
        {"garbage then blanks", "\nabc\n \n", 1, "Error: End-of-File encountered at line #3\n"},
    };
    for (std::size_t chunk : CHUNKS)
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(row.input, chunk);
        double v = -777;
        int lineno = row.startline;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CNrd_dbl(fp.get(), &v, &lineno), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message);
        EXPECT_EQ(v, -777);
    }
}

TEST(CNerr_message, OneLinePerCode)
{
    struct Row {
        int code;
        const char *text;
    };
    const Row rows[] = {
        {0, "Error: End-of-File encountered at line #12\n"},
        {1, "Error: Plot Curves <= 0 at line #12\n"},
        {2, "Error: Plot Points <= 0 at line #12\n"},
        {3, "Error: Incorrect Format! Stopped at line #12\n"},
        {4, "Error: Expecting xmin, xmax, etc. Stopped at line #12\n"},
        {5, "Error: Expecting nx, ny. Stopped at line #12\n"},
        {9, "Error: Incorrect Format! Stopped at line #12\n"},
        {-1, "Error: Incorrect Format! Stopped at line #12\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        testing::internal::CaptureStderr();
        CNerr_message(row.code, 12);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.text);
    }
}

} // namespace
