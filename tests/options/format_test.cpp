// Quoted option values: what the writers put between quotes reads back
// through the tokenizer as the text it came from.
#include "options/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "options/tokenizer.h"

namespace {

// The string a record gets for "toplabel=<written>" on an option line: the
// value the tokenizer gives, as the string assignment stores it.
std::string read_back(const std::string &written)
{
    std::string line = "datafile toplabel=" + written + "\n";
    CNwordtable keys(CN_MAX_WORDS), vals(CN_MAX_WORDS);
    if (!CNparse_line(line.data(), static_cast<int>(line.size()) + 1, keys, vals) ||
        keys.count() != 1)
        return "<not one pair>";
    CNstring stored;
    CNassign_string_keyword(stored, vals[0], "toplabel", 0);
    return stored.c_str() ? stored.c_str() : "<null>";
}

TEST(CNquote_string, WritesWhatReadsBack)
{
    struct Row {
        const char *text;
        const char *written;
        bool reads_back = true;
    };
    const Row rows[] = {
        {"plain words", "\"plain words\""},
        {"", "\"\""},
        // a first quote or parenthesis would go to the second strip
        {"(x, y) [m]", "\"((x, y) [m])\""},
        {"(m/s)", "\"((m/s))\""},
        {"((a))", "\"(((a)))\""},
        {"(open", "\"((open)\""},
        {"x (y)", "\"x (y)\""},
        {"50# done", "\"50\\# done\""},
        {"#", "\"\\#\""},
        {"C:\\data\\", "\"C:\\\\data\\\\\""},
        {"a\\#b", "\"a\\\\\\#b\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"\"", "'(\")'"},
        {"\"hi\" there", "'(\"hi\" there)'"},
        {"it's", "\"it's\""},
        {"'quoted'", "\"('quoted')\""},
        {"it's \"x\"", "\"it's \"x\"\""},
        // both quote kinds and a blank after the inner quotes: neither
        // quote keeps this whole, parentheses do
        {"a \"b c\" it's", "(a \"b c\" it's)"},
        {"(x) \"y z\" 'w'", "'((x) \"y z\" 'w')'"},
        // single quotes keep it whole only up to the end of a line, and a
        // word may follow it
        {"'\"", "(('\"))"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const std::string written = CNquote_string(r.text);
        EXPECT_EQ(written, r.written);
        if (r.reads_back) {
            EXPECT_EQ(read_back(written), r.text);
        }
    }
    EXPECT_EQ(CNquote_string(nullptr), "\"\"");
}

TEST(CNquote_string, WhatNoQuotingKeepsWholeIsCutWhereOneStillDoes)
{
    struct Row {
        const char *text;
        const char *written;
        const char *err;
    };
    const Row rows[] = {
        // the label of a curve option line that read back as its own pairs
        {"l=\" fillcol) comment=c linelabel='l=\"a1\"Time", "'l=\" fillcol) comment=c linelabel='",
         "   warning : a label that no quoting reads back whole is cut to its first 33 characters\n"},
        {"a) \"b c\" it's", "'a) \"b c\" it'",
         "   warning : a label that no quoting reads back whole is cut to its first 11 characters\n"},
        {"two\nlines", "\"two\"",
         "   warning : a label that no quoting reads back whole is cut to its first 3 characters\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        testing::internal::CaptureStderr();
        const std::string written = CNquote_string(r.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err);
        EXPECT_EQ(written, r.written);
        // and a word after it on the line stays a word of its own
        const std::string line = "datafile toplabel=" + written + " fillcolor=3\n";
        CNwordtable keys(CN_MAX_WORDS), vals(CN_MAX_WORDS);
        std::string buf = line;
        ASSERT_TRUE(CNparse_line(buf.data(), static_cast<int>(buf.size()) + 1, keys, vals));
        ASSERT_EQ(keys.count(), 2);
        EXPECT_STREQ(keys[0], "toplabel");
        CNstring label;
        CNassign_string_keyword(label, vals[0], keys[0], 0);
        EXPECT_EQ(std::string(r.text).rfind(label.c_str(), 0), 0u) << label.c_str();
        EXPECT_STREQ(keys[1], "fillcolor");
    }
}

TEST(CNquote_string, AgreesWithTheSplitterOnShortMixedTexts)
{
    // every text of up to four characters from the ones that quote, nest or
    // part words: the written form reads back to the text, or to the start
    // of it that the warning names, and the word after it stays its own
    const char alphabet[] = {'"', '\'', '(', ')', ' ', 'a', '#', '\\', ',', '\t'};
    const int n = sizeof alphabet;
    long whole = 0, cut = 0;
    for (int len = 0; len <= 4; ++len) {
        long count = 1;
        for (int i = 0; i < len; ++i) count *= n;
        for (long code = 0; code < count; ++code) {
            std::string text;
            for (long c = code, i = 0; i < len; ++i, c /= n) text += alphabet[c % n];
            testing::internal::CaptureStderr();
            const std::string written = CNquote_string(text.c_str());
            const bool warned = !testing::internal::GetCapturedStderr().empty();
            std::string line = "datafile toplabel=" + written + " fillcolor=3\n";
            CNwordtable keys(CN_MAX_WORDS), vals(CN_MAX_WORDS);
            ASSERT_TRUE(CNparse_line(line.data(), static_cast<int>(line.size()) + 1, keys, vals))
                << text;
            ASSERT_EQ(keys.count(), 2) << text << " as " << written;
            EXPECT_STREQ(keys[1], "fillcolor") << text << " as " << written;
            CNstring label;
            CNassign_string_keyword(label, vals[0], keys[0], 0);
            const std::string back = label.c_str();
            if (warned) {
                EXPECT_LT(back.size(), text.size()) << text;
                EXPECT_EQ(text.compare(0, back.size(), back), 0) << text << " as " << written;
                ++cut;
            } else {
                EXPECT_EQ(back, text) << text << " as " << written;
                ++whole;
            }
        }
    }
    // most texts read back whole
    EXPECT_GT(whole, 20 * cut) << whole << " whole, " << cut << " cut";
}

TEST(CNquote_string_fit, CutsToTheLongestStartThatFits)
{
    struct Row {
        const char *name;
        std::string text;
        std::size_t lineroom, wordroom;
        std::string written;
        bool cut;
    };
    const std::string u = "\xc3\xa9";   // two bytes of one character
    const Row rows[] = {
        {"fits", "abcd", 6, 6, "\"abcd\"", false},
        {"fits without room to spare", "abcd", 6, 999, "\"abcd\"", false},
        {"the line", "abcdef", 6, 999, "\"abcd\"", true},
        {"the word", "abcdef", 999, 6, "\"abcd\"", true},
        {"escapes take line room", "a#b#c", 6, 999, "\"a\\#b\"", true},
        {"escapes take no word room", "a#b#c", 999, 7, "\"a\\#b\\#c\"", false},
        {"not inside a character", "ab" + u + "c", 5, 999, "\"ab\"", true},
        {"a whole character", "a" + u + "c", 5, 999, "\"a" + u + "\"", true},
        {"the quote kind of what is kept", "ab\"'", 5, 999, "'ab\"'", true},
        {"nothing left", "abc", 2, 999, "\"\"", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        testing::internal::CaptureStderr();
        const std::string written = CNquote_string_fit(r.text.c_str(), r.lineroom, r.wordroom);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, r.written);
        EXPECT_LE(written.size(), r.lineroom);
        EXPECT_EQ(err.empty(), !r.cut) << err;
    }

    testing::internal::CaptureStderr();
    CNquote_string_fit("abcdef", 6, 999);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   warning : a label of 6 characters is cut to its first 4 to fit its line\n");
}

TEST(CNquote_string_fit, TheCutTextReadsBackWhole)
{
    // a label of some 1000 characters with escapes, cut for a line and for
    // a word of the splitter's length that opens with "toplabel="
    std::string text;
    for (int i = 0; i < 100; ++i) text += "label #" + std::to_string(i) + " ";
    testing::internal::CaptureStderr();
    const std::string line = CNquote_string_fit(text.c_str(), 500, CN_MAX_WORDLEN);
    const std::string word =
        CNquote_string_fit(text.c_str(), std::string::npos, CN_MAX_WORDLEN - 9);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(line.size(), 500u);
    ASSERT_LE(word.size(), static_cast<std::size_t>(2 * CN_MAX_WORDLEN));
    for (const std::string &w : {line, word}) {
        const std::string back = read_back(w);
        EXPECT_EQ(text.compare(0, back.size(), back), 0) << back;
        EXPECT_GT(back.size(), 400u);
    }
    EXPECT_EQ(read_back(word).size(), static_cast<std::size_t>(CN_MAX_WORDLEN - 9 - 2));
}

} // namespace

namespace {

TEST(CNappend_fixed_real, KeepsSixDecimalsUnlessTheyLoseTheValue)
{
    struct Row {
        double v;
        const char *line;
    };
    const Row rows[] = {
        {0.0, "k=0.000000\n"},
        {0.5, "k=0.500000\n"},
        {-2.0, "k=-2.000000\n"},
        {1234.5678, "k=1234.567800\n"},
        {1e20, "k=100000000000000000000.000000\n"},
        {4e-07, "k=4e-07\n"},
        {-4e-07, "k=-4e-07\n"},
        {1.5e-06, "k=1.5e-06\n"},
        {0.00123456789, "k=0.00123457\n"},
        {1e-06, "k=0.000001\n"},
        {0.0312, "k=0.031200\n"},
        {1e-300, "k=1e-300\n"},
    };
    for (const Row &r : rows) {
        std::string out = "k=";
        CNappend_fixed_real(out, "", r.v);
        EXPECT_EQ(out, r.line) << r.v;
    }
}

TEST(CNappend_fixed_real, NonFiniteValuesKeepTheirText)
{
    std::string out;
    CNappend_fixed_real(out, "a=", std::numeric_limits<double>::infinity());
    CNappend_fixed_real(out, "b=", -std::numeric_limits<double>::infinity());
    EXPECT_EQ(out, "a=inf\nb=-inf\n");
}

} // namespace
// The shortest form: its text for a few values, and for every value of a
// set of awkward ones a text that reads back to exactly the same double.
TEST(FormatShortest, WritesTheShortestTextThatReadsBack)
{
    const struct {
        double value;
        const char *text;
    } rows[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {3.14159265358979, "3.14159265358979"},
        {1e22, "1e+22"},
        {123456789.0, "123456789"},
        {1e-300, "1e-300"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        char buf[CN_SHORTEST_ROOM];
        EXPECT_EQ(std::string(buf, CNformat_shortest(buf, row.value)), row.text);
    }
    const double awkward[] = {
        0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 1e23, 9007199254740993.0, 4.35, 0.3,
        123.456e-200, -9.999999999999999e299, 2.2250738585072009e-308,
        std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 6.02214076e23,
    };
    for (double v : awkward) {
        char buf[CN_SHORTEST_ROOM + 1];
        char *end = CNformat_shortest(buf, v);
        *end = '\0';
        SCOPED_TRACE(buf);
        EXPECT_LE(static_cast<std::size_t>(end - buf), CN_SHORTEST_ROOM);
        EXPECT_EQ(std::strtod(buf, nullptr), v);
    }
}

// CNappend_real: printf's "%g" without exact; with it the shortest text in
// place of "%g" only, and a format without "%g" untouched.
TEST(FormatShortest, AppendRealFillsOnlyTheGConversion)
{
    const struct {
        const char *fmt;
        double value;
        bool exact;
        const char *text;
    } rows[] = {
        {"%% xmin      = %g\n", 3.14159265358979, false, "% xmin      = 3.14159\n"},
        {"%% xmin      = %g\n", 3.14159265358979, true, "% xmin      = 3.14159265358979\n"},
        {"x1=%g ", 0.1, true, "x1=0.1 "},
        {"%g", 1e-7, false, "1e-07"},
        {"%g", 1e-7, true, "1e-07"},
        {"%g", 1234567.0, true, "1234567"},
        {"%% xyratio   = %f\n", 1.5, true, "% xyratio   = 1.500000\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fmt);
        std::string out = "<";
        CNappend_real(out, row.fmt, row.value, row.exact);
        EXPECT_EQ(out, std::string("<") + row.text);
    }
}
