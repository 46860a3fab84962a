// Text in pictures: labels repaired into valid UTF-8, and the fixed number
// formats of coordinates and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plot/text.h"

namespace {

struct EscapeCase {
    const char *name;
    // A std::string carries its length, so a case can hold a zero byte, where a plain C string
    // would end.
    std::string in;
    std::string out;
};

TEST(PlotText, KeepsMarkupAsTextAndRepairsBytes)
{
    // A byte that starts no valid sequence is handled alone: from 0xA0 up it is read as Latin-1
    // and becomes two bytes, from 0x80 to 0x9F it becomes "?". The cut-off "\xe2\x82" thus gives
    // "\xc3\xa2" and then "?". U+FFFE is well formed but is replaced as a whole by U+FFFD. The
    // control case has six bytes plus a zero byte, hence seven characters out.
    const EscapeCase cases[] = {
        {"plain", "Peak value", "Peak value"},
        {"markup is text", "a<b & c>d", "a<b & c>d"},
        {"quotes", "\"x\" 'y'", "\"x\" 'y'"},
        {"tab and newline become blanks", "a\tb\nc\rd", "a b c d"},
        {"other controls become ?", std::string("a\x01" "b\x1f" "c\x7f", 6) + std::string(1, '\0'), "a?b?c??"},
        {"valid UTF-8 kept", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88"},
        {"Latin-1 byte", "caf\xe9", "caf\xc3\xa9"},
        {"C1 byte", "a\x85z", "a?z"},
        {"lone continuation byte", "a\x80z", "a?z"},
        {"truncated sequence at the end", "ab\xe2\x82", "ab\xc3\xa2?"},
        {"overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0?"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4?" "??"},
        {"non-character U+FFFE", "\xef\xbf\xbe", "\xef\xbf\xbd"},
        {"empty", "", ""},
    };
    for (const EscapeCase &c : cases) {
        // The function appends, so every case starts from an empty string.
        std::string out;
        CNappend_plot_text(out, c.in);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(PlotText, CoordinatesHaveAtMostTwoDecimals)
{
    // Values are rounded to two decimals, lose trailing zeros and are held within plus or minus
    // 10000000, infinity included. -0.001 rounds to zero and must not keep its sign; NaN is
    // written as 0.
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {0.0, "0"},        {-0.0, "0"},      {12.5, "12.5"},   {12.504, "12.5"},
        {12.506, "12.51"}, {-3.0, "-3"},     {-0.001, "0"},    {1e9, "10000000"},
        {-1e9, "-10000000"}, {std::numeric_limits<double>::infinity(), "10000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},       {470.0, "470"},
        {208.666666, "208.67"},
    };
    for (const auto &c : cases) {
        std::string out;
        CNappend_plot_coord(out, c.v);
        EXPECT_EQ(out, c.text) << c.v;
    }
}

TEST(PlotText, LabelsAreWrittenLikePercentG)
{
    // Six significant digits remain, so 123456789 gives "1.23457e+08". The scale decides when a
    // value is negligible: 5.55e-17 is "0" beside a scale of 1 but is written out with scale 0.
    // Unlike coordinates, NaN and infinity stay visible as words.
    const struct {
        double v, scale;
        const char *text;
    } cases[] = {
        {0.0, 1.0, "0"},
        {0.30000000000000004, 1.0, "0.3"},
        {1e6, 1.0, "1e+06"},
        {123456789.0, 1.0, "1.23457e+08"},
        {0.000123456, 0.0, "0.000123456"},
        {1e-5, 0.0, "1e-05"},
        {-2.5, 10.0, "-2.5"},
        // a tick made by adding steps lands next to 0
        {5.551115123125783e-17, 1.0, "0"},
        {-5.551115123125783e-17, 1.0, "0"},
        // without a scale small values are kept
        {5.551115123125783e-17, 0.0, "5.55112e-17"},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, "nan"},
        {-std::numeric_limits<double>::infinity(), 1.0, "-inf"},
    };
    for (const auto &c : cases) {
        std::string out;
        CNappend_plot_label(out, c.v, c.scale);
        EXPECT_EQ(out, c.text) << c.v;
    }
}

} // namespace
