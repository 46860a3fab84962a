// CNrd_dbl: number syntax, the retry after a non-numeric token, line
// counting, and the messages of CNerr_message.
#include "input/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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
    // Each text is consumed up to the character that cannot continue it; the
    // line is then dropped and the 7 of the next line is read. A terminator
    // that is the newline itself must be given back, or the 7 would be lost.
    const char *rows[] = {
        "1e+x",  "1e",     "1e-",   "1ex 5", "nax",     "nan(a-b)", "nan(ab",
        "infin", "infinx", "0x",    "0xg",   "0x.p1",   ".",        ".e5",
        "- 5",   "+-1",    "-x",    "e5",    "abc 2",   "#comment 3",
        "0x1p",  "0x1p+",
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
        {"incomplete exponent at the end", "1e", 5, "Error: End-of-File encountered at line #5\n"},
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
