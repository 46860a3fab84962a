// Contour steps: ordered insertion, level lists in, "% contours"
// lines out, and the way a pending contours option becomes steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/contstep.h"
#include "options/dataset_property.h"

namespace {

// Collects the values from head to tail and checks the back links on the way: the first step must
// have no predecessor. A null head gives an empty vector. EXPECT is used because ASSERT cannot
// appear in a function that returns a value.
std::vector<double> levels(const CNcontstep *h)
{
    std::vector<double> v;
    const CNcontstep *prev = nullptr;
    for (const CNcontstep *s = h; s; s = s->next) {
        EXPECT_EQ(s->prev, prev);
        prev = s;
        v.push_back(s->value);
    }
    return v;
}

// An insertion finds its place by value and returns the new step, or null when the value is
// refused.
TEST(ContstepInsert, KeepsTheListStrictlyAscending)
{
    CNcontstep *h = nullptr, *t = nullptr;
    // The rows cover a new head, middle and tail, and repeats of the middle, last and first value.
    // NaN has no place in an order, so it is refused too.
    const struct { double v; bool added; } rows[] = {
        {5, true}, {1, true}, {3, true}, {3, false}, {5, false}, {1, false}, {0.5, true},
        {7, true}, {4, true}, {std::nan(""), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.v);
        CNcontstep *s = CNinsert_contstep(h, t, row.v);
        EXPECT_EQ(s != nullptr, row.added);
        if (s) {
            EXPECT_EQ(s->value, row.v);
            EXPECT_EQ(s->property.flag, 0);
            EXPECT_EQ(s->property.linecolor, 1);    // curve defaults
        }
    }
    EXPECT_EQ(levels(h), (std::vector<double>{0.5, 1, 3, 4, 5, 7}));
    EXPECT_EQ(t->value, 7);
    // Ten rows, of which three repeats and the NaN are refused, leave six steps.
    EXPECT_EQ(CNcount_contsteps(h, t), 6);

    // The step removed is the tail itself, so the tail has to move back from 7 to 5.
    CNdelete_contstep(h, t, t);
    EXPECT_EQ(t->value, 5);
    CNdelete_contstep_list(h, t);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(CNcount_contsteps(h), 0);
}

// "v:lt:lc" for every step: the level with the two options most tests set.
std::string summary(const CNcontstep *h)
{
    std::string s;
    for (; h; h = h->next) {
        char buf[64];
        // The fourth number is the flag, where 4 stands for lt and 8 for lc, so "0.5:2:4:12" has
        // both given. It tells an option that was given from a default of equal value. The longest
        // %g text of 13 characters and three ints of 11 fit the buffer.
        std::snprintf(buf, sizeof buf, "%g:%d:%d:%d ", h->value, h->property.linetype,
                      h->property.linecolor, h->property.flag);
        s += buf;
    }
    return s;
}

struct SpecCase {
    const char *levels;
    const char *steps;      // summary() afterwards
    const char *err;
};

// Options apply to all levels of the same text, whether they stand before or after them. Commas,
// colons and brackets separate like blanks. "clear" and a true NEW drop the levels read so far, so
// "1 2 clear 3" leaves 3, while clear=false changes nothing. An unknown word is reported and the
// levels around it stay.
const SpecCase spec_cases[] = {
    {"1,2,5", "1:1:1:0 2:1:1:0 5:1:1:0 ", ""},
    {"(0.5 1.5 lt=2 lc=4)", "0.5:2:4:12 1.5:2:4:12 ", ""},
    {"lt=3 7 (8) [9]:10", "7:3:1:4 8:3:1:4 9:3:1:4 10:3:1:4 ", ""},
    {"1 2 clear 3", "3:1:1:0 ", ""},
    {"1 2 NEW=true 3 4", "3:1:1:0 4:1:1:0 ", ""},
    {"1 2 clear=false 3", "1:1:1:0 2:1:1:0 3:1:1:0 ", ""},
    {"1e3 -2 foo", "-2:1:1:0 1000:1:1:0 ", "Warning : Unrecognized contour-step keyword \"foo\"\n"},
    {"3 1 3 2", "1:1:1:0 2:1:1:0 3:1:1:0 ", ""},
    {"LC=2 .5", "0.5:1:2:8 ", ""},
    {"", "", ""},
};

// Each text starts from an empty list, so the steps come from that text alone; they end up sorted
// and without repeats whatever the order of writing.
TEST(ContstepText, AddsAndClearsLevels)
{
    for (const SpecCase &row : spec_cases) {
        SCOPED_TRACE(row.levels);
        CNcontstep *h = nullptr, *t = nullptr;
        testing::internal::CaptureStderr();
        CNparse_contstep_string(h, t, row.levels);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err);
        EXPECT_EQ(summary(h), row.steps);
        CNdelete_contstep_list(h, t);
    }
}

TEST(ContstepText, ClearAppliesToStepsAlreadyInTheList)
{
    CNcontstep *h = nullptr, *t = nullptr;
    CNparse_contstep_string(h, t, "1 2");
    // lt=2 belongs to this call, so 5 gets it and the steps 1 and 2 keep their defaults.
    CNparse_contstep_string(h, t, "5 lt=2");
    EXPECT_EQ(summary(h), "1:1:1:0 2:1:1:0 5:2:1:4 ");
    // Clearing reaches beyond the text it stands in and removes the steps left by the earlier
    // calls.
    CNparse_contstep_string(h, t, "clear 9");
    EXPECT_EQ(summary(h), "9:1:1:0 ");
    // A null text changes nothing; it does not clear the list.
    CNparse_contstep_string(h, t, nullptr);
    EXPECT_EQ(summary(h), "9:1:1:0 ");
    CNdelete_contstep_list(h, t);
}

// The five are lw, lt, lc, mt and mc. Marker size, fill and label options are recognized as
// options but leave the step at its defaults.
TEST(ContstepText, OnlyTheFiveDrawingOptionsReachTheSteps)
{
    CNcontstep *h = nullptr, *t = nullptr;
    CNparse_contstep_string(h, t, "1 lw=3 mt=4 mc=5 ms=6 ft=2 fc=7 linelabel=x");
    ASSERT_NE(h, nullptr);
    const CNcurve_property &p = h->property;
    EXPECT_EQ(p.linewidth, 3);
    EXPECT_EQ(p.markertype, 4);
    EXPECT_EQ(p.markercolor, 5);
    EXPECT_EQ(p.markersize, 1);
    EXPECT_EQ(p.filltype, 0);
    EXPECT_EQ(p.fillcolor, 1);
    EXPECT_TRUE(p.linelabel.is_null());
    // The dropped options must not leave a bit behind either, as the writer groups by the flags.
    EXPECT_EQ(p.flag, CN_CV_LINEWIDTH | CN_CV_MARKERTYPE | CN_CV_MARKERCOLOR);
    CNdelete_contstep_list(h, t);
}

TEST(ContstepText, RefusesListsLongerThanTheOptionLine)
{
    // 990 characters is the longest that fits «contours » plus the text in
    // 999 characters; one more is refused whole, not cut into a wrong level.
    std::string fits = "1 " + std::string(CN_MAX_CONTSTEP_SPEC - 4, ' ') + "22";
    // Two characters for "1 ", 986 blanks and two for "22" make 990, and with the nine of
    // "contours " that is 999.
    ASSERT_EQ(fits.size(), 990u);
    CNcontstep *h = nullptr, *t = nullptr;
    testing::internal::CaptureStderr();
    CNparse_contstep_string(h, t, fits.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The last level ends on the last character, so losing one would show as 2 instead of 22.
    EXPECT_EQ(levels(h), (std::vector<double>{1, 22}));
    CNdelete_contstep_list(h, t);

    // The extra character would make the last level 223; the text is refused before a level is
    // taken from it.
    std::string too_long = fits + "3";
    testing::internal::CaptureStderr();
    CNparse_contstep_string(h, t, too_long.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning : Contour-step list longer than 990 characters ignored\n");
    // Nothing was inserted, so there is no list to delete.
    EXPECT_EQ(h, nullptr);
}

struct WriteCase {
    const char *name;
    const char *levels;     // read with CNparse_contstep_string, one per call
    // A second text, or null for none. Options hold for a whole text, so steps with different
    // options need separate calls.
    const char *levels2;
    const char *written;
};

// The writer walks the sorted list and starts a new line where the options change. In "options
// between defaults" the list is 1, 5, 9, and the options of 5 part the two default levels. The
// flag counts as well as the value, so lt=1 stays separate from an unset type.
const WriteCase write_cases[] = {
    {"one group", "1 2 5 lt=2", nullptr, "% contours  = (1 2 5 lt=2 )\n"},
    {"defaults then options", "1 2", "5 lt=2", "% contours  = (1 2 )\n% contours  = (5 lt=2 )\n"},
    {"options between defaults", "1 9", "5 lc=3 mc=2",
     "% contours  = (1 )\n% contours  = (5 lc=3 mc=2 )\n% contours  = (9 )\n"},
    {"all five options in order", "0.25 mc=1 mt=2 lc=3 lt=4 lw=5", nullptr,
     "% contours  = (0.25 lw=5 lt=4 lc=3 mt=2 mc=1 )\n"},
    {"same option, different value", "1 lt=2", "2 lt=3",
     "% contours  = (1 lt=2 )\n% contours  = (2 lt=3 )\n"},
    {"an option equal to its default still counts", "1 lt=1", "2",
     "% contours  = (1 lt=1 )\n% contours  = (2 )\n"},
    {"%g form", "1e-7 123456789 -0.5", nullptr, "% contours  = (-0.5 1e-07 1.23457e+08 )\n"},
    // the reader would keep only the first of levels written alike
    {"levels that print alike", "1.0000001 1.0000002 1.0000003", nullptr,
     "% contours  = (1 )\n"},
    {"the first of levels that print alike keeps its options", "1.0000001 lt=2", "1.0000002 2",
     "% contours  = (1 lt=2 )\n% contours  = (2 )\n"},
    {"a level left out does not part a group", "1 25 lc=3", "1.0000001",
     "% contours  = (1 25 lc=3 )\n"},
};

TEST(ContstepWrite, GroupsConsecutiveStepsSharingOptions)
{
    for (const WriteCase &row : write_cases) {
        SCOPED_TRACE(row.name);
        CNcontstep *h = nullptr, *t = nullptr;
        CNparse_contstep_string(h, t, row.levels);
        // A null second text is ignored by the parser, so no test is needed here.
        CNparse_contstep_string(h, t, row.levels2);
        std::string out;
        CNwrite_contsteps(out, h);
        EXPECT_EQ(out, row.written);
        CNdelete_contstep_list(h, t);
    }
    std::string out;
    CNwrite_contsteps(out, nullptr);
    EXPECT_EQ(out, "");
}

// What a reader does with each written line: the text inside the
// parentheses becomes a pending contours option.
void read_back(const std::string &written, CNcontstep *&h, CNcontstep *&t)
{
    std::size_t at = 0;
    while (at < written.size()) {
        std::size_t open = written.find('(', at);
        std::size_t close = written.find(")\n", open);
        // A failed ASSERT leaves this helper alone; the caller goes on with its own comparisons.
        ASSERT_NE(close, std::string::npos);
        // The length runs from the start of the line through the newline, which the 2 accounts
        // for.
        ASSERT_LE(close + 2 - at, 999u) << "line too long to be read back";
        // A new property for each line, so no text or flag carries over from the previous one.
        CNdataset_property dp;
        ASSERT_EQ(CNparse_dataset_property(&dp, "contours",
                                           written.substr(open, close - open + 1).c_str(), 0),
                  1);
        CNset_contstep_levels(h, t, &dp);
        at = close + 2;
    }
}

TEST(ContstepWrite, LongGroupsAreSplitSoThatEveryLevelReadsBack)
{
    CNcontstep *h = nullptr, *t = nullptr;
    // Each value lies below the one before, so the insertions happen at the head. All 130 differ
    // within the six digits of %g; levels that print alike would be left out of the output.
    for (int k = 0; k < 130; ++k) CNinsert_contstep(h, t, -1.234567e-100 * (k + 1));
    for (int k = 0; k < 7; ++k) {
        CNcontstep *s = CNinsert_contstep(h, t, 1000.5 + k);
        s->property.linetype = 3;
        // The type is set by hand, so its bit must be set too; without it the writer would not see
        // an option that was given.
        s->property.flag |= CN_CV_LINETYPE;
    }
    std::string out;
    CNwrite_contsteps(out, h);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);   // 50 + 50 + 30, then 7

    CNcontstep *h2 = nullptr, *t2 = nullptr;
    testing::internal::CaptureStderr();
    read_back(out, h2, t2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(CNcount_contsteps(h2), 137);
    // Both sides print with %g, so the digits lost in writing do not count as a difference.
    EXPECT_EQ(summary(h2), summary(h));
    std::string again;
    CNwrite_contsteps(again, h2);
    // Writing the list that was read back must give the same lines, including where the long group
    // is split.
    EXPECT_EQ(again, out);
    CNdelete_contstep_list(h, t);
    CNdelete_contstep_list(h2, t2);
}

// The option text stays pending in the property until this call turns it into steps. The call
// takes the text away, so it cannot be applied twice.
TEST(ContstepLevels, PendingContoursTextBecomesSteps)
{
    CNcontstep *h = nullptr, *t = nullptr;
    CNdataset_property dp;
    ASSERT_EQ(CNparse_dataset_property(&dp, "contours", "(1,2,5)", 0), 1);
    dp.stepmethod = CN_STEP_SIZE;       // as if a later step keyword had won
    CNset_contstep_levels(h, t, &dp);
    EXPECT_EQ(levels(h), (std::vector<double>{1, 2, 5}));
    EXPECT_TRUE(dp.contours.is_null());
    // Using the levels overrides the step method set just above, and the flag records that the
    // method is now set.
    EXPECT_EQ(dp.stepmethod, CN_STEP_LEVELS);
    EXPECT_TRUE(dp.flag & CN_DS_CONTOURS);
    EXPECT_TRUE(dp.flag & CN_DS_STEPMETHOD);

    // A second option adds its levels to the same list.
    ASSERT_EQ(CNparse_dataset_property(&dp, "contours", "(3 lt=2)", 0), 1);
    CNset_contstep_levels(h, t, &dp);
    // 3 is sorted in between 2 and 5 and carries lt=2 alone; the earlier levels remain because the
    // text has no "clear".
    EXPECT_EQ(summary(h), "1:1:1:0 2:1:1:0 3:2:1:4 5:1:1:0 ");

    // The contours bit without a text does nothing.
    CNset_contstep_levels(h, t, &dp);
    CNdataset_property fresh;
    // A flag without text must leave the default method in place and add no step-method bit.
    fresh.flag = CN_DS_CONTOURS;
    CNset_contstep_levels(h, t, &fresh);
    EXPECT_EQ(fresh.stepmethod, CN_STEP_SIZE);
    EXPECT_EQ(fresh.flag, CN_DS_CONTOURS);
    CNset_contstep_levels(h, t, nullptr);
    // The levels 1, 2, 3 and 5: none of the three calls without a text or property changed the
    // list.
    EXPECT_EQ(CNcount_contsteps(h), 4);
    CNdelete_contstep_list(h, t);
}

// The old steps of the destination go away and the copies are its own, so the two lists can be
// deleted independently.
TEST(ContstepCopy, ReplacesTheDestinationWithACopy)
{
    CNcontstep *src = nullptr, *srct = nullptr, *dst = nullptr, *dstt = nullptr;
    CNparse_contstep_string(src, srct, "1 2 lt=5 lc=6");
    CNparse_contstep_string(dst, dstt, "7 8 9");
    // A label given in a level text does not reach a step, so it is set directly to check that the
    // copy carries it.
    src->property.linelabel = CNcreate_string("owned");
    src->property.flag |= CN_CV_LINELABEL;
    CNcopy_contstep_list(dst, dstt, src);
    EXPECT_EQ(summary(dst), summary(src));
    EXPECT_STREQ(dst->property.linelabel.c_str(), "owned");
    EXPECT_NE(dst, src);
    // The tail must be the last copy, not the old step 9.
    EXPECT_EQ(dstt->value, 2);

    // Emptying the destination first would destroy the source in this case.
    CNcopy_contstep_list(dst, dstt, dst);   // onto itself: unchanged
    EXPECT_EQ(summary(dst), summary(src));
    // A null source stands for an empty list, so the destination ends up empty and needs no delete
    // afterwards.
    CNcopy_contstep_list(dst, dstt, nullptr);
    EXPECT_EQ(dst, nullptr);
    EXPECT_EQ(dstt, nullptr);
    CNdelete_contstep_list(src, srct);
}

} // namespace
