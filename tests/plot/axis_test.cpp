// Axes of pictures: the shown range and the ticks chosen for linear and
// logarithmic axes, and the mapping of values onto pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plot/axis.h"

namespace {

// Runs tables of inputs with known results through the scale chooser, the value-to-pixel mapping,
// the step rounding and the tick labels. Each test stands alone and shares only the two constants
// here and the show helper. The scale a chooser call returns is checked directly, while the label
// test fills in a scale by hand, so a fault in choosing ticks does not disturb the label results.
// Most rows carry a name that is printed when a check on them fails.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Writes with the stream's default six significant digits and a space after every value, so a
// string compared with the result must end in a space too.
std::string show(const std::vector<double> &v)
{
    std::ostringstream s;
    for (double x : v) s << x << ' ';
    return s.str();
}

// The fields up to fixed_hi are the arguments of one call, in call order; the rest is the expected
// scale. Minor ticks are not part of a row.
struct ScaleCase {
    const char *name;
    double lo, hi;
    int ticks;
    bool log, autorange, fixed_lo, fixed_hi;
    double want_lo, want_hi;
    std::vector<double> major;
};

TEST(PlotAxis, ChoosesRangeAndTicks)
{
    // Linear rows keep the data ends and put ticks on multiples of a round step inside them: 0..41
    // keeps 41 as its end and its last tick is 40. Equal ends open to both sides, 5 to 4.75..5.25
    // and 0 to -0.5..0.5. Log rows with autorange go out to whole decades, so 3..700 becomes
    // 1..1000.
    const ScaleCase cases[] = {
        {"round range kept", 0, 3, 4, false, true, false, false, 0, 3, {0, 1, 2, 3}},
        {"tight: 2.5 steps inside 0..9", 0, 9, 4, false, true, false, false, 0, 9, {0, 2.5, 5, 7.5}},
        {"tight: 5 steps inside 0..24", 0, 24, 4, false, true, false, false, 0, 24, {0, 5, 10, 15, 20}},
        {"tight: data 0..41", 0, 41, 4, false, true, false, false, 0, 41, {0, 10, 20, 30, 40}},
        {"symmetric", -2, 2, 4, false, true, false, false, -2, 2, {-2, -1, 0, 1, 2}},
        // a round step that fits the widened range may leave one tick
        // inside the tight one
        {"tight symmetric", -2.45, 2.45, 4, false, true, false, false, -2.45, 2.45,
         {-2, -1, 0, 1, 2}},
        {"reversed ends", 3, 0, 4, false, true, false, false, 0, 3, {0, 1, 2, 3}},
        {"fixed ends stay", 0.3, 9.2, 4, false, true, true, true, 0.3, 9.2, {2.5, 5, 7.5}},
        {"no autorange: equal parts", 0, 9, 3, false, false, false, false, 0, 9, {0, 3, 6, 9}},
        {"equal ends widened", 5, 5, 4, false, true, false, false, 4.75, 5.25, {4.75, 5, 5.25}},
        {"zero width at 0", 0, 0, 2, false, true, false, false, -0.5, 0.5, {-0.5, 0, 0.5}},
        {"NaN ends", nan, nan, 4, false, true, false, false, 0, 1, {0, 0.25, 0.5, 0.75, 1}},
        {"decades", 3, 700, 4, true, true, false, false, 1, 1000, {1, 10, 100, 1000}},
        {"many decades, every third labelled", 1, 1e9, 4, true, true, false, false, 1, 1e9,
         {1, 1e3, 1e6, 1e9}},
        {"log inside one decade", 2, 5, 4, true, false, false, false, 2, 5, {2, 5}},
        {"log with no positive end", -5, 0, 4, true, true, false, false, 1, 10, {1, 10}},
        {"log with lower end at 0", 0, 100, 4, true, true, false, false, 0.1, 100,
         {0.1, 1, 10, 100}},
    };
    for (const ScaleCase &c : cases) {
        const CNplot_scale s =
            CNchoose_plot_scale(c.lo, c.hi, c.ticks, c.log, c.autorange, c.fixed_lo, c.fixed_hi);
        EXPECT_DOUBLE_EQ(s.lo, c.want_lo) << c.name;
        EXPECT_DOUBLE_EQ(s.hi, c.want_hi) << c.name;
        // Must stop the test here, because the loop below indexes s.major up to the expected
        // count.
        ASSERT_EQ(s.major.size(), c.major.size()) << c.name << ": " << show(s.major);
        // The relative part of the tolerance vanishes for an expected tick of 0, where the fixed
        // 1e-12 takes over.
        for (std::size_t i = 0; i < c.major.size(); ++i)
            EXPECT_NEAR(s.major[i], c.major[i], 1e-9 * std::fabs(c.major[i]) + 1e-12)
                << c.name << " tick " << i;
    }
}

TEST(PlotAxis, LogMinorTicksFillTheDecades)
{
    // Expects the multiples 2 to 9 of each decade, 16 values; 1, 10 and 100 are major ticks and
    // must not appear again.
    const CNplot_scale s = CNchoose_plot_scale(1, 100, 4, true, true, false, false);
    EXPECT_EQ(show(s.minor), "2 3 4 5 6 7 8 9 20 30 40 50 60 70 80 90 ");
}

TEST(PlotAxis, HostileRangesGiveFewFiniteTicks)
{
    // Besides the infinities and NaN, the rows reach the limits of double: 1e308 - -1e308
    // overflows, 1e-320 is subnormal, and near 1e15 neighbouring doubles are 0.125 apart, so a
    // very small step would not move a tick.
    const double ends[][2] = {
        {-inf, inf}, {-1e308, 1e308}, {1e300, 1e300}, {0, 1e-320}, {1e15, 1e15 + 1},
        {-inf, -inf}, {nan, 1}, {1e-300, 1e300},
    };
    // Eight ranges, two axis kinds and four tick counts make 64 calls; -3 and 1000 are counts no
    // sensible caller would ask for.
    for (const auto &e : ends)
        for (bool log : {false, true})
            for (int n : {-3, 1, 4, 1000}) {
                const CNplot_scale s = CNchoose_plot_scale(e[0], e[1], n, log, true, false, false);
                // The range must have a width even when both input ends are equal or infinite.
                EXPECT_TRUE(std::isfinite(s.lo) && std::isfinite(s.hi) && s.lo < s.hi)
                    << e[0] << ".." << e[1] << " log " << log << " n " << n;
                // The caps also hold for the request of 1000 ticks, so the wanted count is a hint
                // and not a promise.
                EXPECT_LE(s.major.size(), 200u);
                EXPECT_LE(s.minor.size(), 5000u);
                for (double v : s.major) EXPECT_TRUE(std::isfinite(v));
                // A logarithm needs a positive lower end, even where the input range was negative
                // or infinite.
                if (log) {
                    EXPECT_GT(s.lo, 0.0);
                }
            }
}

TEST(PlotAxis, MapsValuesOntoPixels)
{
    // Ten values over 100 pixels give 10 pixels per unit, so 2.5 lands on 125. Values outside the
    // range continue the line, -10 going to pixel 0, until the result is held at 1e6; NaN stays
    // NaN.
    const CNplot_axis lin{0, 10, 100, 200, false, false};
    EXPECT_DOUBLE_EQ(lin.map(0), 100);
    EXPECT_DOUBLE_EQ(lin.map(2.5), 125);
    EXPECT_DOUBLE_EQ(lin.map(-10), 0);
    EXPECT_TRUE(std::isnan(lin.map(nan)));
    EXPECT_DOUBLE_EQ(lin.map(inf), 1e6);
    EXPECT_DOUBLE_EQ(lin.map(1e300), 1e6);

    // a flipped axis is the same mapping with the pixel ends exchanged
    const CNplot_axis flip{0, 10, 200, 100, false, false};
    EXPECT_DOUBLE_EQ(flip.map(2.5), 175);

    // Three decades over 300 pixels give 100 pixels each, so 10 lies at 100. Zero and negative
    // values have no place on the axis and come back as NaN.
    const CNplot_axis log{1, 1000, 0, 300, true, false};
    EXPECT_DOUBLE_EQ(log.map(10), 100);
    EXPECT_TRUE(std::isnan(log.map(0)));
    EXPECT_TRUE(std::isnan(log.map(-10)));

    // With the last flag set the sign is dropped before the logarithm, so -10 maps like 10.
    const CNplot_axis absval{1, 10, 0, 100, true, true};
    EXPECT_DOUBLE_EQ(absval.map(-10), 100);
    EXPECT_DOUBLE_EQ(absval.map(-1), absval.map(1));
}

TEST(PlotAxis, RoundSteps)
{
    // Steps go up to the next of 1, 2, 2.5 or 5 times a power of ten: 2.25 gives 2.5, 6 gives 10,
    // and 1 stays.
    const double cases[][2] = {
        {0.75, 1}, {1, 1}, {1.2, 2}, {2.25, 2.5}, {3, 5}, {6, 10}, {0.013, 0.02}, {4e7, 5e7},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(CNround_plot_step(c[0]), c[1], 1e-12 * c[1]) << c[0];
}

TEST(PlotAxis, TickLabelsShareOffsetAndPowerOfTen)
{
    // A tick equals its label times the power of ten plus the offset in the note: 1.00002 is
    // 2×10⁻⁵ + 1, and -123410 is 90 - 123500. The note is compared exactly, including its
    // superscripts and its typographic minus sign.
    const struct {
        const char *name;
        std::vector<double> ticks;
        bool log;
        std::vector<std::string> text;
        std::string note;
    } cases[] = {
        {"plain", {0, 2.5, 5}, false, {"0", "2.5", "5"}, ""},
        {"repeated leading digits", {1.00001, 1.00002, 1.00003}, false, {"1", "2", "3"},
         "×10⁻⁵ +1"},
        {"large values", {0, 2e6, 4e6}, false, {"0", "2", "4"}, "×10⁶"},
        {"small values", {0, 2e-6, 4e-6}, false, {"0", "2", "4"}, "×10⁻⁶"},
        {"six digits kept", {12340, 12345, 12350}, false, {"12340", "12345", "12350"}, ""},
        {"offset below the first tick", {123400, 123405, 123410}, false, {"0", "5", "10"}, "+123400"},
        {"negative offset", {-123410, -123405, -123400}, false, {"90", "95", "100"}, "−123500"},
        {"log axes keep their values", {1, 10, 100}, true, {"1", "10", "100"}, ""},
        {"one tick", {7}, false, {"7"}, ""},
        // colour bar ticks are the file's levels, not multiples of a step
        {"levels off the step", {20, 22.25, 24.5, 26.75, 29}, false,
         {"20", "22.25", "24.5", "26.75", "29"}, ""},
        {"uneven levels", {0.2, 0.4, 0.7, 1.5}, false, {"0.2", "0.4", "0.7", "1.5"}, ""},
    };
    for (const auto &c : cases) {
        // Only the ends and the major ticks are filled in. Taking front and back means every row
        // needs at least one tick.
        CNplot_scale s;
        s.lo = c.ticks.front();
        s.hi = c.ticks.back();
        s.major = c.ticks;
        const CNplot_ticklabels t = CNplot_tick_labels(s, c.log);
        EXPECT_EQ(t.text, c.text) << c.name;
        EXPECT_EQ(t.note, c.note) << c.name;
    }
}

} // namespace
