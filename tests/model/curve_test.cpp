// Curves: spreading the global curve defaults over a curve list, and the
// curve printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/curve.h"
#include "model/point.h"

namespace {

using Pairs = std::vector<std::pair<const char *, const char *>>;

// The drawing fields of a curve in one comparable line.
std::string describe(const CNcurve *c)
{
    const CNcurve_property &p = c->property;
    char buf[200];
    // A missing label is printed as a dash, so a row can expect "no label" in plain text. snprintf
    // cuts anything beyond the 200 bytes of buf and still ends it with a null, so a very long
    // label would be compared only in part.
    std::snprintf(buf, sizeof buf, "lw%d lt%d lc%d ms%d mt%d mc%d ft%d fc%d label=%s",
                  p.linewidth, p.linetype, p.linecolor, p.markersize, p.markertype,
                  p.markercolor, p.filltype, p.fillcolor,
                  p.linelabel ? p.linelabel.c_str() : "-");
    return buf;
}

// One row of the reset table. The own and expected lists run in parallel: entry i of own
// configures curve i, and entry i of expected is the describe() line for that same curve after the
// reset.
struct ResetCase {
    const char *name;
    // Order matters, because the pairs are parsed one after another and a later option can undo an
    // earlier one: dmarkersize given after dmarkerchange stops the cycling.
    Pairs global;                   // global-curve options
    // An empty entry still creates a curve, one that set nothing itself, so the size of this list
    // is the number of curves.
    std::vector<Pairs> own;         // options each curve set itself
    // With 0, a setting the curve made itself survives the global default; with 1 the default
    // replaces it, though only for options that were really given globally.
    int override;
    std::vector<std::string> expected;
};

// Worked example: dlinemin 3 and dlinemax 1 are taken as the range 1 to 3, so four curves get
// types 1, 2, 3 and then 1 again, with the colour following the type. The cycle also moves on for
// a curve that keeps its own value: with the range 2 to 4, a middle curve with colour 9 still
// takes type 3, and the next curve gets 4. Unset fields show the defaults, such as lw1, mt0 and
// ft0.
const ResetCase reset_cases[] = {
    {"line types cycle through swapped bounds",
     {{"dlinemin", "3"}, {"dlinemax", "1"}, {"dlinechange", "true"}},
     {{}, {}, {}, {}}, 0,
     {"lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt2 lc2 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt3 lc3 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"only the first curve takes the default label; a named curve keeps its own",
     {{"dlinelabel", "Series"}},
     {{{"linelabel", "Mine"}}, {}, {{"linelabel", "Own"}}}, 0,
     {"lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=Mine",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=Own"}},
    {"default label on an unnamed first curve, others lose theirs under override",
     {{"dlinelabel", "Series"}},
     {{}, {{"linelabel", "Own"}}}, 1,
     {"lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=Series",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"a curve's own colour wins over the fixed and the changing colour",
     {{"dlinecolor", "7"}, {"dlinechange", "true"}, {"dlinemin", "2"}, {"dlinemax", "4"}},
     {{}, {{"linecolor", "9"}}, {}}, 0,
     {"lw1 lt2 lc2 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt3 lc9 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt4 lc4 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"under override the defaults replace the curve's own settings",
     {{"dlinecolor", "7"}, {"dlinewidth", "3"}},
     {{{"linecolor", "9"}, {"lw", "5"}}, {}}, 1,
     {"lw3 lt1 lc7 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw3 lt1 lc7 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"switching line changing off fixes every curve to the fixed type",
     {{"dlinechange", "false"}},
     {{}, {{"lt", "4"}}}, 1,
     {"lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"the changing value is applied after the fixed type",
     {{"dlinechange", "true"}, {"dlinetype", "3"}},
     {{}, {}}, 0,
     {"lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-"}},
    {"markers and fills cycle through their own ranges",
     {{"dmarkerchange", "true"}, {"dmarkermin", "12"}, {"dmarkermax", "13"},
      {"dfillchange", "true"}, {"dfillmin", "7"}, {"dfillmax", "8"}, {"dmarkersize", "4"}},
     {{}, {}, {{"mt", "5"}}}, 0,
     // dmarkersize switches marker changing off: markers stay at dmarkermin
     {"lw1 lt1 lc1 ms4 mt12 mc12 ft7 fc7 label=-",
      "lw1 lt1 lc1 ms4 mt12 mc12 ft8 fc8 label=-",
      "lw1 lt1 lc1 ms4 mt5 mc12 ft7 fc7 label=-"}},
    {"marker changing and fixed fill settings",
     {{"dmarkerchange", "true"}, {"dmarkermin", "2"}, {"dmarkermax", "3"},
      {"dmarkercolor", "6"}, {"dfilltype", "2"}, {"dfillcolor", "5"}},
     {{}, {{"markercolor", "8"}, {"fillcolor", "4"}}, {}}, 0,
     {"lw1 lt1 lc1 ms1 mt2 mc2 ft2 fc5 label=-",
      "lw1 lt1 lc1 ms1 mt3 mc8 ft2 fc4 label=-",
      "lw1 lt1 lc1 ms1 mt2 mc2 ft2 fc5 label=-"}},
    {"options that were not given change nothing",
     {},
     {{{"lt", "6"}}, {}}, 1,
     {"lw1 lt6 lc1 ms1 mt0 mc1 ft0 fc1 label=-",
      "lw1 lt1 lc1 ms1 mt0 mc1 ft0 fc1 label=-"}},
};

TEST(CurveReset, AppliesGlobalDefaults)
{
    // Each row starts with a fresh global property and an empty list, so no setting carries over
    // from one row to the next.
    for (const ResetCase &row : reset_cases) {
        SCOPED_TRACE(row.name);
        // Both streams are captured before the parsers run, so a complaint from parsing an option
        // counts as well as one from the reset.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CNgbcurve_property gp;
        // A return of 1 means the option was accepted. Requiring it stops a misspelt key in the
        // table from passing as an option that changes nothing.
        for (const auto &[k, v] : row.global) ASSERT_EQ(CNparse_gbcurve_property(&gp, k, v, 0), 1) << k;
        CNcurve *h = nullptr, *t = nullptr;
        for (std::size_t i = 0; i < row.own.size(); ++i) {
            // The insert updates h and t itself, and the curves stay in insertion order, which is
            // what lets the expected lines be matched by position.
            CNcurve *c = CNinsert_curve(h, t, static_cast<int>(i));
            ASSERT_NE(c, nullptr);
            for (const auto &[k, v] : row.own[i])
                ASSERT_EQ(CNparse_curve_property(&c->property, k, v, 0), 1) << k;
        }
        CNreset_curves(h, t, &gp, row.override);
        std::string err = testing::internal::GetCapturedStderr();
        // The text is dropped, but the call is still needed: it ends the capture, and googletest
        // allows only one stdout capture at a time, so the next row could not start its own.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, "");
        std::vector<std::string> got;
        for (CNcurve *c = h; c; c = c->next) got.push_back(describe(c));
        // Comparing whole vectors also catches a lost, added or reordered curve, not just a wrong
        // field.
        EXPECT_EQ(got, row.expected);
        CNdelete_curve_list(h, t);
    }
}

// Both error paths must write their exact message to stderr, and a null property must leave the
// curves as they were.
TEST(CurveReset, ReportsAMissingListOrProperty)
{
    CNgbcurve_property gp;
    CNcurve *h = nullptr, *t = nullptr;
    testing::internal::CaptureStderr();
    // The property is valid here, so the empty list alone causes the message.
    CNreset_curves(h, t, &gp, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CNreset_curves() : Error - NULL curve-list!\n");

    // One curve is enough to get past the empty-list check and reach the check of the property.
    CNinsert_curve(h, t, 1);
    // The value 5 differs from the default type 1, so a reset to defaults would show. Override is
    // 1 below, the mode in which the curve's own setting would not protect it.
    h->property.linetype = 5;
    testing::internal::CaptureStderr();
    CNreset_curves(h, t, nullptr, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CNreset_curves() : Error - NULL property!\n");
    EXPECT_EQ(h->property.linetype, 5);
    CNdelete_curve_list(h, t);
}

TEST(CurvePrint, ShowsIdAndPointCount)
{
    CNcurve *h = nullptr, *t = nullptr;
    // This curve gets no points, to show that an empty curve is still listed, with a count of 0.
    CNinsert_curve(h, t, 3);
    CNcurve *c = CNinsert_curve(h, t, 4);
    CNinsert_tailpoint(c->points, 1, 2, 0, 0);
    CNinsert_tailpoint(c->points, 3, 4, 0, 1);
    testing::internal::CaptureStdout();
    CNprint_curve_list(h, t, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Curve 3:\nNo of points = 0\nCurve 4:\nNo of points = 2\n");

    testing::internal::CaptureStdout();
    CNprint_curve(c, 1);
    std::string verbose = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test; the label value after it is left open.
    EXPECT_EQ(verbose.rfind("Curve 4:\nNo of points = 2\nLabel      = ", 0), 0u) << verbose;
    // The points must follow the fill colour line directly and in insertion order, because the
    // three lines are searched for as one string.
    EXPECT_NE(verbose.find("Fillcolor  = 1\n"
                           "x=          1 y=          2 z=          0\n"
                           "x=          3 y=          4 z=          0\n"),
              std::string::npos)
        << verbose;
    CNdelete_curve_list(h, t);
}

} // namespace
