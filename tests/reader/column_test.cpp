// The table records of COLUMN blocks and the column reader on in-memory
// blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/column.h"

namespace {

std::vector<double> row_values(const CNrowset *R)
{
    std::vector<double> v;
    for (const CNrow *r = R->rowhead; r; r = r->next) v.push_back(r->value);
    return v;
}

// Walks the list backwards too, so a broken prev link or tail shows.
std::vector<double> row_values_backwards(const CNrowset *R)
{
    std::vector<double> v;
    for (const CNrow *r = R->rowtail; r; r = r->prev) v.insert(v.begin(), r->value);
    return v;
}

TEST(ColumnRecords, RowListKeepsOrderAndEndsThroughDeletes)
{
    CNrowset set;
    for (double v : {1.0, 2.0, 3.0, 4.0})
        ASSERT_NE(CNinsert_row(set.rowhead, set.rowtail, v), nullptr);
    EXPECT_EQ(row_values(&set), (std::vector<double>{1, 2, 3, 4}));

    CNdelete_row(set.rowhead, set.rowtail, set.rowhead->next);   // middle
    CNdelete_row(set.rowhead, set.rowtail, set.rowtail);         // tail moves
    EXPECT_EQ(row_values(&set), (std::vector<double>{1, 3}));
    EXPECT_EQ(row_values_backwards(&set), (std::vector<double>{1, 3}));
    CNdelete_row(set.rowhead, set.rowtail, set.rowhead);         // head moves
    EXPECT_EQ(set.rowhead, set.rowtail);
    EXPECT_EQ(set.rowhead->value, 3.0);
    CNdelete_row(set.rowhead, set.rowtail, set.rowhead);
    EXPECT_EQ(set.rowhead, nullptr);
    EXPECT_EQ(set.rowtail, nullptr);

    CNdelete_row(set.rowhead, set.rowtail, nullptr);             // ignored
    CNinsert_row(set.rowhead, set.rowtail, 7.0);
    CNinsert_row(set.rowhead, set.rowtail, 8.0);
    CNdelete_row_list(set.rowhead, set.rowtail);
    EXPECT_EQ(set.rowhead, nullptr);
    EXPECT_EQ(set.rowtail, nullptr);
}

TEST(ColumnRecords, ColumnsOwnRowSetsAndRowSetsOwnRowsAndOptions)
{
    CNcolumn *head = nullptr, *tail = nullptr;
    CNcolumn *t = CNinsert_column(head, tail, "t");
    CNcolumn *a = CNinsert_column(head, tail, "a");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(head->name.c_str(), "t");
    EXPECT_STREQ(tail->name.c_str(), "a");

    for (CNcolumn *C : {t, a}) {
        for (int s = 0; s < 2; ++s) {
            CNrowset *R = CNinsert_rowset(C->rowsethead, C->rowsettail);
            ASSERT_NE(R, nullptr);
            EXPECT_EQ(R->curv_pr, nullptr);
            CNinsert_row(R->rowhead, R->rowtail, s + 0.5);
        }
    }
    CNcurve_property cp;
    CNparse_curve_property(&cp, "linecolor", "3", 0);
    CNapply_curvpr_to_rowset(a->rowsethead, &cp);

    // Deleting a row set in the middle of the list and then the columns
    // must free rows and options (the sanitizer build checks for leaks).
    CNdelete_rowset(t->rowsethead, t->rowsettail, t->rowsethead);
    EXPECT_EQ(t->rowsethead, t->rowsettail);
    EXPECT_EQ(row_values(t->rowsethead), (std::vector<double>{1.5}));
    CNdelete_column(head, tail, head);
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->prev, nullptr);
    CNdelete_rowset_list(a->rowsethead, a->rowsettail);
    EXPECT_EQ(a->rowsethead, nullptr);
    CNinsert_rowset(a->rowsethead, a->rowsettail);
    CNdelete_column_list(head, tail);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
}

TEST(ColumnRecords, ColumnNameIsCutAtItsLimit)
{
    struct Case {
        std::string name;
        std::string kept;
    };
    const std::string longest(CN_COLUMN_NAME_MAX, 'n');
    const std::vector<Case> cases = {
        {"", ""},
        {"temperature", "temperature"},
        {longest, longest},
        {longest + "XYZ", longest},
    };
    CNcolumn *head = nullptr, *tail = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.size());
        CNcolumn *C = CNinsert_column(head, tail, c.name.c_str());
        ASSERT_NE(C, nullptr);
        EXPECT_EQ(std::string(C->name.c_str()), c.kept);
    }
    CNcolumn *C = CNinsert_column(head, tail, nullptr);
    ASSERT_NE(C, nullptr);
    EXPECT_STREQ(C->name.c_str(), "");
    CNdelete_column_list(head, tail);
}

TEST(ColumnRecords, ApplyCurveOptionsToRowSet)
{
    CNrowset R;
    CNcurve_property none;
    CNapply_curvpr_to_rowset(nullptr, &none);
    CNapply_curvpr_to_rowset(&R, nullptr);
    CNapply_curvpr_to_rowset(&R, &none);        // nothing given: no record made
    EXPECT_EQ(R.curv_pr, nullptr);

    CNcurve_property first;
    CNparse_curve_property(&first, "linecolor", "2", 0);
    CNparse_curve_property(&first, "linelabel", "run", 0);
    CNapply_curvpr_to_rowset(&R, &first);
    ASSERT_NE(R.curv_pr, nullptr);
    EXPECT_EQ(R.curv_pr->linecolor, 2);
    EXPECT_STREQ(R.curv_pr->linelabel.c_str(), "run");

    // A second application merges: earlier items stay unless given again.
    CNcurve_property second;
    CNparse_curve_property(&second, "linetype", "4", 0);
    CNparse_curve_property(&second, "linecolor", "5", 0);
    CNapply_curvpr_to_rowset(&R, &second);
    EXPECT_EQ(R.curv_pr->linecolor, 5);
    EXPECT_EQ(R.curv_pr->linetype, 4);
    EXPECT_STREQ(R.curv_pr->linelabel.c_str(), "run");
    EXPECT_EQ(R.curv_pr->flag, CN_CV_LINECOLOR | CN_CV_LINELABEL | CN_CV_LINETYPE);
}

} // namespace
