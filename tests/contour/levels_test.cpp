// Contour level selection: the step methods and their recalculations, log
// levels, the verbose report, limits and steps that are NaN, infinite or too
// fine for the doubles, and the two numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "contour/levels.h"
#include "options/dataset_property.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// Filled at run time, since std::nan is not a constexpr function. NaN compares unequal even to
// itself, so the tests look for it with std::isnan or in printed text, not with EXPECT_EQ.
const double nan = std::nan("");

// Copies the values in list order without sorting, so a list that came out in the wrong order
// shows up as a mismatch. A null head gives an empty vector, which is how a call that made no
// level appears.
std::vector<double> level_values(const CNcontstep *h)
{
    std::vector<double> v;
    for (; h; h = h->next) v.push_back(h->value);
    return v;
}

// Levels made by repeated addition or multiplication carry rounding of a
// few units in the last place.
void expect_levels(const std::vector<double> &got, const std::vector<double> &want)
{
    // ASSERT_EQ leaves only this helper when the sizes differ; the calling test goes on with its
    // other checks. Stopping here also keeps want[i] inside its bounds in the loop below.
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The tolerance is relative, so one rule serves levels from 1e-47 to 1e308: about 1e-10 at
        // 100, but about 1e-46 at 1e-34. The added 1e-300 keeps it above zero for a wanted level
        // of 0, which in practice must be met exactly.
        EXPECT_NEAR(got[i], want[i], 1e-12 * std::fabs(want[i]) + 1e-300)
            << "level " << i << " of " << testing::PrintToString(got);
    }
}

// Here count is the number of values, not of steps: 0 to 100 in 10 steps needs arithmetic(0, 10,
// 11).
std::vector<double> arithmetic(double first, double step, int count)
{
    std::vector<double> v;
    // Multiplying from the first value instead of adding step by step keeps rounding from piling
    // up in the expected levels.
    for (int i = 0; i < count; ++i) v.push_back(first + i * step);
    return v;
}

// The powers of ten 10^from_exp .. 10^to_exp, ascending; negated (and so
// from the largest magnitude) for a negative sign.
std::vector<double> decades(int from_exp, int to_exp, double sign = 1.0)
{
    // The sign chooses the direction of the run so that the result ascends either way: decades(0,
    // 2) gives 1, 10, 100, while decades(0, 2, -1.0) gives -100, -10, -1.
    std::vector<double> v;
    if (sign > 0) {
        for (int e = from_exp; e <= to_exp; ++e) v.push_back(std::pow(10.0, e));
    } else {
        for (int e = to_exp; e >= from_exp; --e) v.push_back(-std::pow(10.0, e));
    }
    return v;
}

// Joins without sorting or dropping duplicates, so the caller must pass the lower run first. For
// limits on both sides of zero that means the negative decades, then the positive ones.
std::vector<double> joined(std::vector<double> a, const std::vector<double> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One call of CNselect_contour_step and everything it changed or printed.
struct Selection {
    // These four start as the arguments and are overwritten through pointers, so after the call
    // they show what was exchanged or recalculated. The initializer in select() fills the members
    // by position; changing the order of the three doubles would still compile and silently mix up
    // the values.
    double cmin, cmax, cstep;
    int nsteps;
    std::vector<double> levels;
    std::string out, err;
};

// Runs one selection on a fresh, empty list and returns its results by value, so a test has no
// list to free. With verbose left at 0, out holds just the warnings and recalculation notes.
Selection select(double cmin, double cmax, short method, double cstep, int nsteps,
                 int logzstep, int verbose = 0)
{
    Selection s{cmin, cmax, cstep, nsteps, {}, {}, {}};
    CNcontstep *h = nullptr, *t = nullptr;
    // Both streams are captured around this one call and must both be collected before the next
    // select(), because googletest allows one capture per stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CNselect_contour_step(&s.cmin, &s.cmax, method, &s.cstep, &s.nsteps, logzstep, h, t,
                          verbose);
    s.out = testing::internal::GetCapturedStdout();
    s.err = testing::internal::GetCapturedStderr();
    // The values have to be copied out before the next line frees the nodes they are read from.
    s.levels = level_values(h);
    CNdelete_contstep_list(h, t);
    return s;
}

// Follows the warnings about an unusable step size or step count. The log fallback prints a
// different text, "Recalculating using constant-step size contours...", and does not use this one.
const char *const recalculating = "   Recalculating the contour step size...\n";

// One row gives the arguments of a select() call and everything expected from it. Rows are filled
// by position, so a new field must be added at the same place in each row.
struct SelectCase {
    const char *name;
    double cmin, cmax;
    short method;
    double cstep;
    // For the log method logzstep is the number of levels per decade, held to 1 through 10: 0 acts
    // as 1 and 15 as 10. Between 2 and 500, one per decade gives 10 and 100, and two give 5, 10,
    // 50, 100 and 500.
    int nsteps, logzstep;
    std::vector<double> levels;
    // The whole text on stdout, compared exactly, so an empty string demands silence. It is a
    // std::string because several rows join a warning with the shared recalculating line.
    std::string out;
    // The step size method writes a recalculated step back, as when 0 becomes 10 for the range 0
    // to 100. The count and log methods leave the field as it was, even though they work with a
    // step of their own.
    double cstep_after;     // the dataset's fields afterwards
    // The count methods write back a count they had to replace: -3 becomes 10 and 60 becomes 50.
    // The step size method leaves it alone, so a row that falls back to 10 steps can still expect
    // 0 here.
    int nsteps_after;
};

// Step size levels are the multiples of the step inside the limits, not the lower limit plus
// steps: -7 to 13 by 5 gives -5, 0, 5, 10. Count levels start at the lower limit and include both
// ends, so 0 to 1 in 4 steps gives 5 levels. With limits 0 and 1000 a step of 1 means 1000 steps,
// above the maximum of 50; the expected step is 40, and 1000 / 40 = 25 steps make 26 levels. The
// log run from zero ends at 10^3 and keeps 51 decades, down to 10^-47.
const SelectCase select_cases[] = {
    {"step size, exact", 0.5, 3.2, CN_STEP_SIZE, 0.5, 10, 1,
     arithmetic(0.5, 0.5, 6), "", 0.5, 10},
    {"step size, limits off the step", -7, 13, CN_STEP_SIZE, 5, 0, 1,
     arithmetic(-5, 5, 4), "", 5, 0},
    {"step size zero: from the step count", 0, 100, CN_STEP_SIZE, 0, 10, 1,
     arithmetic(0, 10, 11),
     std::string("   ***Warning : Contour step size (0) is too small!\n") + recalculating,
     10, 10},
    {"negative step size, no step count: 10 steps", 0, 2, CN_STEP_SIZE, -1, 0, 1,
     arithmetic(0, 0.2, 11),
     std::string("   ***Warning : Contour step size (-1) is too small!\n") + recalculating,
     0.2, 0},
    {"too many: 1000 steps, halved once", 0, 1000, CN_STEP_SIZE, 1, 10, 1,
     arithmetic(0, 40, 26),
     std::string("   ***Warning : Too many contours 1000\n"
                 "      Maximum no of contour steps is 50\n") + recalculating,
     40, 10},
    {"too few: step beyond the range", 0, 1, CN_STEP_SIZE, 5, 7, 1,
     arithmetic(0, 0.1, 11),
     std::string("   ***Warning : Too few contours 0\n") + recalculating, 0.1, 7},
    {"step count", 0, 1, CN_STEP_COUNT, 9, 4, 1, arithmetic(0, 0.25, 5), "", 9, 4},
    {"step count 0: the midpoint", 2, 6, CN_STEP_COUNT, 9, 0, 1, {4}, "", 9, 0},
    {"step count negative", 0, 10, CN_STEP_COUNT, 7, -3, 1, arithmetic(0, 1, 11),
     std::string("   ***Warning : Too few  contours -3\n") + recalculating, 7, 10},
    {"step count above 50", 0, 50, CN_STEP_COUNT, 7, 60, 1, arithmetic(0, 1, 51),
     std::string("   ***Warning : Too many contours 60\n") + recalculating, 7, 50},
    {"unknown method counts steps", 0, 1, 7, 0.3, 2, 1, {0, 0.5, 1}, "", 0.3, 2},
    {"explicit-level method counts steps", 0, 1, CN_STEP_LEVELS, 0.3, 1, 1, {0, 1}, "",
     0.3, 1},
    {"log, one per decade", 2, 500, CN_STEP_LOG, 0, 10, 1, {10, 100}, "", 0, 10},
    {"log, two per decade", 2, 500, CN_STEP_LOG, 0, 10, 2, {5, 10, 50, 100, 500}, "", 0, 10},
    {"log, logzstep 0 counts as 1", 2, 500, CN_STEP_LOG, 0, 10, 0, {10, 100}, "", 0, 10},
    {"log, logzstep 15 counts as 10", 2, 500, CN_STEP_LOG, 0, 10, 15,
     joined(joined(arithmetic(2, 1, 9), arithmetic(20, 10, 9)), arithmetic(200, 100, 4)),
     "", 0, 10},
    {"log, negative limits", -500, -2, CN_STEP_LOG, 0, 10, 1, {-100, -10}, "", 0, 10},
    {"log, from zero: 51 decades at most", 0, 1000, CN_STEP_LOG, 0, 10, 1, decades(-47, 3),
     "", 0, 10},
    // Both signs: ndec = min(25, 12), so both sides reach down to 10^(log10(500) - 12).
    {"log, across zero", -500, 2, CN_STEP_LOG, 0, 10, 1,
     joined(decades(-9, 2, -1.0), decades(-9, 0)), "", 0, 10},
    // The negative side lies below the common lowest decade and gets five of
    // its own; the positive side runs down to 2e-22.
    {"log, across zero, one side tiny", -3e-30, 2000, CN_STEP_LOG, 0, 10, 1,
     joined(decades(-34, -30, -1.0), decades(-21, 3)), "", 0, 10},
    // Ten per decade: ndec = trunc(51 / 20) = 2, down to 10^(log10(2500) - 2) = 25.
    {"log, across zero, ten per decade", -50, 2500, CN_STEP_LOG, 0, 10, 10,
     joined(joined(joined({-50, -40, -30}, arithmetic(30, 10, 8)), arithmetic(200, 100, 9)),
            {2000}),
     "", 0, 10},
    // Between 2 and 5 there is no decade value: the constant-count fallback.
    {"log without a level: fallback to the count", 2, 5, CN_STEP_LOG, 0.5, 3, 1,
     {2, 3, 4, 5},
     "Warning - No contours found using user-defined function!\n"
     "Recalculating using constant-step size contours...\n",
     0.5, 3},
};

TEST(LevelsSelect, MethodsAndRecalculations)
{
    for (const SelectCase &row : select_cases) {
        // Adds the row's name to failures reported inside expect_levels() too, whose own messages
        // don't tell which row was running.
        SCOPED_TRACE(row.name);
        Selection s = select(row.cmin, row.cmax, row.method, row.cstep, row.nsteps,
                             row.logzstep);
        expect_levels(s.levels, row.levels);
        EXPECT_EQ(s.out, row.out);
        EXPECT_EQ(s.err, "");
        // A recalculated step such as 0.2 may carry rounding, so a few units in the last place are
        // allowed; the step count is an integer and must match exactly.
        EXPECT_DOUBLE_EQ(s.cstep, row.cstep_after);
        EXPECT_EQ(s.nsteps, row.nsteps_after);
        // The limits must come back untouched even where no level lies on them, as with -7 and 13,
        // whose outermost levels are -5 and 10. The rows all have cmin below cmax, so no exchange
        // is due.
        EXPECT_EQ(s.cmin, row.cmin);
        EXPECT_EQ(s.cmax, row.cmax);
    }
}

TEST(LevelsSelect, LimitsExchangedOrEqual)
{
    Selection s = select(5, 1, CN_STEP_COUNT, 0, 4, 1);
    EXPECT_EQ(s.err, "   ***Error: contour-max < contour-min!\n"
                     "      Interchanging max and min contour limits...\n");
    // The exchange is written back to the caller's limits, not just used inside the call. The 4
    // steps then run over 1 to 5, giving a step of (5 - 1) / 4 = 1 and five levels.
    EXPECT_EQ(s.cmin, 1);
    EXPECT_EQ(s.cmax, 5);
    expect_levels(s.levels, {1, 2, 3, 4, 5});

    // Equal limits end the selection without levels. This call passes verbose 1, so the check of
    // stdout can show where the report breaks off.
    s = select(3, 3, CN_STEP_SIZE, 0.5, 4, 1, 1);
    EXPECT_EQ(s.err, "   ***Error: contour-max = contour-min!\n"
                     "      Cannot take contours of a horizontal plane!\n");
    EXPECT_TRUE(s.levels.empty());
    // The refusal must leave step size and count as given; no recalculation is made for a range of
    // zero width.
    EXPECT_EQ(s.cstep, 0.5);
    EXPECT_EQ(s.nsteps, 4);
    // The verbose header comes first; nothing is reported after the refusal.
    EXPECT_EQ(s.out, "      cmin        = 3\n"
                     "      cmax        = 3\n"
                     "      Step method = 1\n"
                     "        step size = 0.5\n"
                     "        num steps = 4\n"
                     "        logzstep  = 1\n");
}

// The selection adds to a list that already has entries. Its own levels for 0 to 2 by 1 are 0, 1
// and 2; they are merged with 1.5 and 2 in ascending order, and the shared value 2 appears once.
TEST(LevelsSelect, AppendsToTheGivenList)
{
    double cmin = 0, cmax = 2, cstep = 1;
    int nsteps = 10;
    CNcontstep *h = nullptr, *t = nullptr;
    CNinsert_contstep(h, t, 1.5);
    CNinsert_contstep(h, t, 2);
    CNselect_contour_step(&cmin, &cmax, CN_STEP_SIZE, &cstep, &nsteps, 1, h, t, 0);
    expect_levels(level_values(h), {0, 1, 1.5, 2});
    CNdelete_contstep_list(h, t);
}

TEST(LevelsReport, StepSizeWithTheLevelList)
{
    // Verbose 2 adds the numbered list of levels to the header and summary that verbose 1 prints.
    // The summary counts levels, not steps: 100 / 25 = 4 steps make 5 contours, while the header
    // still shows the unused count of 10.
    Selection s = select(0, 100, CN_STEP_SIZE, 25, 10, 1, 2);
    EXPECT_EQ(s.out, "      cmin        = 0\n"
                     "      cmax        = 100\n"
                     "      Step method = 1\n"
                     "        step size = 25\n"
                     "        num steps = 10\n"
                     "        logzstep  = 1\n"
                     "\n"
                     "      Contours will be calculated between the following limits:\n"
                     "         Maximum value             = 100\n"
                     "         Minimum value             = 0\n"
                     "      Using constant-sized contour steps...\n"
                     "         Contour step size         = 25\n"
                     "         Number of contours        = 5\n"
                     "         Smallest-valued contour   = 0\n"
                     "         Largest -valued contour   = 100\n"
                     "\n   Contour steps are:\n"
                     " i=0  value=0\n"
                     " i=1  value=25\n"
                     " i=2  value=50\n"
                     " i=3  value=75\n"
                     " i=4  value=100\n");
}

TEST(LevelsReport, CountShowsTheLocalStep)
{
    // The count methods report the step they worked out; the dataset's own
    // step size is left as it was.
    Selection s = select(0, 1, CN_STEP_COUNT, 3, 3, 1, 1);
    // The header shows the step size passed in, 3, and the summary the one worked out, (1 - 0) /
    // 3, printed to five significant digits as 0.33333.
    EXPECT_EQ(s.out, "      cmin        = 0\n"
                     "      cmax        = 1\n"
                     "      Step method = 2\n"
                     "        step size = 3\n"
                     "        num steps = 3\n"
                     "        logzstep  = 1\n"
                     "\n"
                     "      Contours will be calculated between the following limits:\n"
                     "         Maximum value             = 1\n"
                     "         Minimum value             = 0\n"
                     "      Using constant-sized contour steps...\n"
                     "         Contour step size         = 0.33333\n"
                     "         Number of contours        = 4\n"
                     "         Smallest-valued contour   = 0\n"
                     "         Largest -valued contour   = 1\n");
    // Catches a local step leaking into the dataset's field, which the printed report alone would
    // not show.
    EXPECT_EQ(s.cstep, 3);
}

TEST(LevelsReport, LogAndItsFallback)
{
    // Builds the header common to both log calls, which differ only in the upper limit. It ends
    // without a newline on purpose: the normal report starts with one, whereas the fallback
    // warning continues on the same line.
    auto with_max = [](const char *max) {
        return std::string("      cmin        = 2\n"
                           "      cmax        = ") + max + "\n"
               "      Step method = User-defined\n"
               "        logzstep  = 1\n"
               "\nUsing user-defined function...";
    };

    Selection s = select(2, 500, CN_STEP_LOG, 0, 10, 1, 1);
    EXPECT_EQ(s.out, with_max("500") +
                     "\n"
                     "      Contours will be calculated between the following limits:\n"
                     "         Maximum value             = 500\n"
                     "         Minimum value             = 2\n"
                     "      Using log10 contour steps...\n"
                     "         Contours per decibel      = 1\n"
                     "         Number of contours        = 2\n"
                     "         Smallest-valued contour   = 10\n"
                     "         Largest -valued contour   = 100\n");

    // After the fallback the report still speaks of log steps.
    s = select(2, 5, CN_STEP_LOG, 0, 3, 1, 1);
    // No power of ten lies between 2 and 5, so the count of 3 takes over: (5 - 2) / 3 = 1 gives
    // the levels 2, 3, 4 and 5, hence 4 contours in the summary.
    EXPECT_EQ(s.out, with_max("5") +
                     "Warning - No contours found using user-defined function!\n"
                     "Recalculating using constant-step size contours...\n"
                     "\n"
                     "      Contours will be calculated between the following limits:\n"
                     "         Maximum value             = 5\n"
                     "         Minimum value             = 2\n"
                     "      Using log10 contour steps...\n"
                     "         Contours per decibel      = 1\n"
                     "         Number of contours        = 4\n"
                     "         Smallest-valued contour   = 2\n"
                     "         Largest -valued contour   = 5\n");
}

// Leaves the list as it is, which makes the selection take its fallback. The parameters are
// unnamed because they serve only to match the function type that CNselect_cstep takes.
void no_levels(double, double, int, CNcontstep *&, CNcontstep *&) {}

void one_level(double lo, double, int, CNcontstep *&h, CNcontstep *&t)
{
    // The level depends on the lower limit, so the expected 0.25 also shows that cmin = 0 arrived
    // as the first argument.
    CNinsert_contstep(h, t, lo + 0.25);
}

TEST(LevelsSelect, ExplicitLevelFunction)
{
    double cmin = 0, cmax = 1, cstep = 0.5;
    int nsteps = 2;
    CNcontstep *h = nullptr, *t = nullptr;

    testing::internal::CaptureStdout();
    // A level made by the function is enough: no constant steps are added, although the method
    // passed is CN_STEP_SIZE and would give 0, 0.5 and 1.
    CNselect_cstep(&cmin, &cmax, CN_STEP_SIZE, &cstep, &nsteps, 1, one_level, h, t, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expect_levels(level_values(h), {0.25});
    // The next call gets the same h and t, so the list has to be emptied first; otherwise 0.25
    // would still be in it and the fallback would not be tested on an empty list.
    CNdelete_contstep_list(h, t);

    // A function that makes nothing falls back to the method's constant
    // steps, here the step size, whatever the verbose setting.
    testing::internal::CaptureStdout();
    CNselect_cstep(&cmin, &cmax, CN_STEP_SIZE, &cstep, &nsteps, 1, no_levels, h, t, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning - No contours found using user-defined function!\n"
              "Recalculating using constant-step size contours...\n");
    expect_levels(level_values(h), {0, 0.5, 1});
    CNdelete_contstep_list(h, t);
}

// Far from zero a step can be smaller than half the spacing of the doubles:
// adding it changes nothing, and level making used to spin there forever.
TEST(LevelsMend, StepBelowTheDoubleSpacingEnds)
{
    // 1e20 is a multiple of 1000; its neighbours are 16384 apart.
    Selection s = select(1e20, 1e20 + 3 * 16384, CN_STEP_SIZE, 1000, 10, 1);
    // The limits are 3 * 16384 = 49152 apart, which is 49 steps of 1000 and within the maximum of
    // 50, so no recalculation steps in. Adding 1000 is less than half the spacing, 8192, and
    // rounds back to 1e20, leaving that single level.
    expect_levels(s.levels, {1e20});
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.cstep, 1000);

    // Here the first multiple of 90 rounds to a double below the lower
    // limit, and no addition gets it up to the limit: no level at all.
    s = select(1.699e18, 1.699e18 + 512, CN_STEP_SIZE, 90, 10, 1);
    // Doubles of this size are 256 apart, so adding 90, less than half of that, rounds back to the
    // same value. The range of 512 holds 5 whole steps, so neither the too few nor the too many
    // warning is expected.
    EXPECT_TRUE(s.levels.empty()) << testing::PrintToString(s.levels);
    EXPECT_EQ(s.out, "");
}

TEST(LevelsMend, NaNLimitsReportWithoutFirstAndLast)
{
    Selection s = select(nan, nan, CN_STEP_SIZE, 1, 10, 1, 2);
    EXPECT_TRUE(s.levels.empty());
    // NaN is neither less than nor equal to anything, so neither the message for exchanged limits
    // nor the one for equal limits may appear.
    EXPECT_EQ(s.err, "");
    // The step recalculated from NaN limits is NaN as well and is printed as such. With no level
    // there is no smallest or largest line, and the list heading stands alone at the end.
    EXPECT_EQ(s.out, "      cmin        = nan\n"
                     "      cmax        = nan\n"
                     "      Step method = 1\n"
                     "        step size = 1\n"
                     "        num steps = 10\n"
                     "        logzstep  = 1\n"
                     "   ***Warning : Too few contours 0\n"
                     "   Recalculating the contour step size...\n"
                     "\n"
                     "      Contours will be calculated between the following limits:\n"
                     "         Maximum value             = nan\n"
                     "         Minimum value             = nan\n"
                     "      Using constant-sized contour steps...\n"
                     "         Contour step size         = nan\n"
                     "         Number of contours        = 0\n"
                     "\n   Contour steps are:\n");
}

// Unlike SelectCase, a row says nothing about the step size and count afterwards and gives just
// the start of the output.
struct OddCase {
    const char *name;
    double cmin, cmax;
    short method;
    double cstep;
    int nsteps, logzstep;
    // An empty list is the right result where no finite step can be found. Where one can, it is
    // listed: for 0 to 1.01e300 the step is 4e298 and the 26 levels end at 25 * 4e298 = 1e300,
    // since one more would pass the limit.
    std::vector<double> levels;
    // Includes its newline, as the comparison keeps that character. An empty string stands for a
    // call that prints nothing.
    const char *out_starts;     // the first line printed
};

// Every call must end with a finite, ascending, bounded list; where a sound
// result exists it is the one shown.
const OddCase odd_cases[] = {
    {"NaN step: recalculated from 10 steps", 0, 10, CN_STEP_SIZE, nan, 10, 1,
     arithmetic(0, 1, 11), "   ***Warning : Too few contours 0\n"},
    {"infinite step: recalculated from 10 steps", 0, 10, CN_STEP_SIZE, inf, 10, 1,
     arithmetic(0, 1, 11), "   ***Warning : Too few contours 0\n"},
    {"step count beyond int: saturated", 0, 1.01e300, CN_STEP_SIZE, 1, 10, 1,
     arithmetic(0, 4e298, 26), "   ***Warning : Too many contours 2147483647\n"},
    {"NaN limits, count", nan, nan, CN_STEP_COUNT, 1, 10, 1, {}, ""},
    {"NaN limits, log", nan, nan, CN_STEP_LOG, 1, 10, 1, {},
     "Warning - No contours found using user-defined function!\n"},
    {"NaN lower limit", nan, 5, CN_STEP_SIZE, 1, 10, 1, {},
     "   ***Warning : Too few contours 0\n"},
    {"infinite upper limit, size", 0, inf, CN_STEP_SIZE, 1, 10, 1, {},
     "   ***Warning : Too many contours 2147483647\n"},
    {"infinite upper limit, count", 0, inf, CN_STEP_COUNT, 1, 10, 1, {}, ""},
    {"infinite upper limit, log", 2, inf, CN_STEP_LOG, 1, 10, 1, {},
     "Warning - No contours found using user-defined function!\n"},
    {"infinite lower limit, count", -inf, 5, CN_STEP_COUNT, 1, 4, 1, {5}, ""},
    {"both limits infinite, size", -inf, inf, CN_STEP_SIZE, 0, 10, 1, {},
     "   ***Warning : Contour step size (0) is too small!\n"},
    {"both limits infinite, count 0", -inf, inf, CN_STEP_COUNT, 0, 0, 1, {}, ""},
    {"both limits infinite, log", -inf, inf, CN_STEP_LOG, 0, 10, 1, {},
     "Warning - No contours found using user-defined function!\n"},
    {"infinite positive side, log", -5, inf, CN_STEP_LOG, 0, 10, 1, decades(-4, 0, -1.0), ""},
    // The power of ten above 1.5e308 is beyond the doubles: the run starts
    // at 1e308 instead of multiplying infinity by 0.1 forever.
    {"log just below the largest double", 1, 1.5e308, CN_STEP_LOG, 0, 10, 1,
     decades(258, 308), ""},
};

TEST(LevelsMend, NonFiniteLimitsAndSteps)
{
    for (const OddCase &row : odd_cases) {
        SCOPED_TRACE(row.name);
        Selection s = select(row.cmin, row.cmax, row.method, row.cstep, row.nsteps,
                             row.logzstep);
        // Checked before the comparison because expect_levels() returns early on a wrong size; an
        // infinite or NaN level is then still reported.
        for (double v : s.levels) EXPECT_TRUE(std::isfinite(v));
        expect_levels(s.levels, row.levels);
        // Takes the text up to and including the first newline. When there is none, find() returns
        // npos, npos + 1 wraps around to 0 and substr() gives an empty string, which matches the
        // rows with an empty out_starts.
        EXPECT_EQ(s.out.substr(0, s.out.find('\n') + 1), row.out_starts);
        EXPECT_EQ(s.err, "");
    }
}

TEST(LevelsHelpers, RoundToDecimal)
{
    // Rounding keeps one significant digit, and a half goes towards positive infinity: 15 becomes
    // 20 but -15 becomes -10. A carry may reach the next power of ten, as with 950 to 1000. Zero
    // and both infinities come back unchanged.
    const struct { double x, want; } rows[] = {
        {14, 10}, {15, 20}, {0.37, 0.4}, {1, 1}, {-3.7, -4}, {25, 30}, {0.05, 0.05},
        {950, 1000}, {0.95, 1}, {123456, 100000}, {-15, -10}, {1e-8, 1e-8},
        {5e-9, 5e-9}, {-5e-9, -5e-9}, {0, 0}, {2e300, 2e300}, {inf, inf}, {-inf, -inf},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_DOUBLE_EQ(CNround_to_decimal(row.x), row.want);
    }
    // Kept out of the table because EXPECT_DOUBLE_EQ fails when both sides are NaN.
    EXPECT_TRUE(std::isnan(CNround_to_decimal(nan)));
}

TEST(LevelsHelpers, Log10WithFloors)
{
    // Zero and positive values below 1e-99 give -99, and negative values give -30 whatever their
    // size, so the result does not rise steadily with x: -5 gives -30, but 0 gives -99. At 1e-99
    // the true logarithm and the floor meet.
    const struct { double x, want; } rows[] = {
        {0, -99}, {1e-100, -99}, {-5, -30}, {-1e-200, -30}, {1e-99, -99}, {1, 0},
        {1000, 3}, {0.01, -2}, {inf, inf},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_DOUBLE_EQ(CNlog10(row.x), row.want);
    }
    // NaN must pass through instead of being caught by one of the floors, and it needs isnan for
    // the same reason as in the rounding test.
    EXPECT_TRUE(std::isnan(CNlog10(nan)));
}

} // namespace
