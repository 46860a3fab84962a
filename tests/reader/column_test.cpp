// The table records of COLUMN blocks and the column reader on in-memory
// blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/column.h"

namespace {

// Tests the linked records that hold a COLUMN block, then the datasets the reader makes from such
// blocks. In the first part columns own row sets, and row sets own rows and an optional record of
// curve options; the insert and delete functions keep the head and tail pointers of each list up
// to date. In the second part text goes through read_qox: one column supplies x, each other column
// becomes a dataset, and blank lines between rows split the data into row sets, which become the
// curves. Options in the block reach its datasets through the same path.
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
    // Inserting at the front restores forward order, so the result compares directly with
    // row_values.
    for (const CNrow *r = R->rowtail; r; r = r->prev) v.insert(v.begin(), r->value);
    return v;
}

TEST(ColumnRecords, RowListKeepsOrderAndEndsThroughDeletes)
{
    CNrowset set;
    for (double v : {1.0, 2.0, 3.0, 4.0})
        ASSERT_NE(CNinsert_row(set.rowhead, set.rowtail, v), nullptr);
    EXPECT_EQ(row_values(&set), (std::vector<double>{1, 2, 3, 4}));

    // Removes 2 and then 4, which leaves 1 and 3. Head and tail are passed by reference, since
    // deleting an end row must move them.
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
    // A list emptied by single deletes has to accept rows again.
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
            // The rows hold 0.5 in the first row set and 1.5 in the second, so the value that is
            // left later tells which set was deleted.
            CNinsert_row(R->rowhead, R->rowtail, s + 0.5);
        }
    }
    CNcurve_property cp;
    CNparse_curve_property(&cp, "linecolor", "3", 0);
    // Attaches an option record to the first row set of a, giving the later deletes something
    // beyond rows to free.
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
    // Leaves the column with a row set again, so the list delete has to free a filled column.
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
    // The limit counts characters without the terminator: a name of exactly that length is kept
    // whole, and three more are cut off.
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
    // A null name is stored as an empty string, with the same result as the first case.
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
    // linecolor goes from 2 to 5, linetype is added and linelabel is not touched; the flags end as
    // the union of both applications.
    CNparse_curve_property(&second, "linetype", "4", 0);
    CNparse_curve_property(&second, "linecolor", "5", 0);
    CNapply_curvpr_to_rowset(&R, &second);
    EXPECT_EQ(R.curv_pr->linecolor, 5);
    EXPECT_EQ(R.curv_pr->linetype, 4);
    EXPECT_STREQ(R.curv_pr->linelabel.c_str(), "run");
    EXPECT_EQ(R.curv_pr->flag, CN_CV_LINECOLOR | CN_CV_LINELABEL | CN_CV_LINETYPE);
}

} // namespace

// ---------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------

#include "model/annotation.h"
#include "model/contstep.h"
#include "reader_helpers.h"

namespace {

using readertest::curves_of;
using readertest::Pt;
using readertest::read_qox;
using Curves = std::vector<std::vector<Pt>>;

std::vector<std::string> labels_of(const readertest::ReadResult &r)
{
    std::vector<std::string> v;
    // A std::string cannot be built from a null pointer, so a null label becomes visible text.
    for (const auto &ds : r.datasets) v.push_back(ds->label.c_str() ? ds->label.c_str() : "(null)");
    return v;
}

std::vector<std::string> linelabels_of(const CNdataset *ds)
{
    std::vector<std::string> v;
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        v.push_back(C->property.linelabel.c_str() ? C->property.linelabel.c_str() : "(null)");
    return v;
}

// Three columns with t first. NAME has no effect here: labels are built from the column names.
const char *const tab = "$ DATA=COLUMN NAME=ignored\nt a b\n0 1 2\n1 3 5\n";

TEST(ColumnBlock, OneDatasetPerYColumn)
{
    auto r = read_qox(tab);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "\nReading QOX data from file \"dir/data.qox\" : \n"
              "\n   Reading COLUMN data...(line 1)\n"
              "Found 2 datasets.\n");
    EXPECT_EQ(r.dataID, 2);
    ASSERT_EQ(labels_of(r), (std::vector<std::string>{"a vs t", "b vs t"}));
    // A point reads x, y, z, ID. Column t gives x, and the IDs count from 0 in each dataset.
    const Curves expect[] = {{{{0, 1, 0, 0}, {1, 3, 0, 1}}}, {{{0, 2, 0, 0}, {1, 5, 0, 1}}}};
    const char *ylabel[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CNdataset *ds = r.datasets[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(ds->ID, i);
        EXPECT_EQ(ds->datatype, CN_CURVE2D);
        EXPECT_STREQ(ds->origin.c_str(), "dir/data.qox");
        EXPECT_EQ(curves_of(ds), expect[i]);
        EXPECT_EQ(linelabels_of(ds), std::vector<std::string>{ylabel[i]});
        EXPECT_STREQ(ds->plot_property.toplabel.c_str(), ds->label.c_str());
        EXPECT_EQ(ds->curvehead->ID, 0);
    }
}

TEST(ColumnBlock, XColumnChoice)
{
    struct Row {
        const char *what;
        std::string options;
        std::vector<std::string> labels;
    } rows[] = {
        {"no option: first column", "", {"a vs t", "b vs t"}},
        {"xcolumn names a column", "% xcolumn=b\n", {"t vs b", "a vs b"}},
        {"any keyword starting with xcol", "% XCOL=a\n", {"t vs a", "b vs a"}},
        {"the match is case-sensitive", "% xcol=B\n", {"a vs t", "b vs t"}},
        {"the last xcol option counts", "% xcol=b\n% xcolname=a\n", {"t vs a", "b vs a"}},
        {"quotes are stripped", "% xcolumn=\"b\"\n", {"t vs b", "a vs b"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // An x name that matches no column falls back to the first column without a message, as
        // xcol=B shows. The columns left over keep their order in the file.
        auto r = read_qox("$ DATA=COLUMN\n" + row.options + "t a b\n0 1 2\n1 3 5\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(labels_of(r), row.labels);
    }

    // With b as x column, its values are the x of every point.
    auto r = read_qox("$ DATA=COLUMN\nt a b\n% xcolumn=b\n0 1 2\n1 3 5\n");
    ASSERT_EQ(r.datasets.size(), 2u);
    // The option stood after the name line, so the x column is not settled when the names are
    // read. t = 0, 1 is now y and b = 2, 5 is x.
    EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{2, 0, 0, 0}, {5, 1, 0, 1}}}));
    EXPECT_EQ(curves_of(r.datasets[1].get()), (Curves{{{2, 1, 0, 0}, {5, 3, 0, 1}}}));
}

TEST(ColumnBlock, BlankLinesSplitRowSets)
{
    struct Row {
        const char *what;
        std::string text;
        Curves a;   // curves of the "a vs t" dataset
    } rows[] = {
        {"one blank line", "t a b\n0 1 2\n\n1 3 5\n", {{{0, 1, 0, 0}}, {{1, 3, 0, 1}}}},
        {"several blank and comment lines count once", "t a b\n0 1 2\n\n  \n# x\n\n1 3 5\n",
         {{{0, 1, 0, 0}}, {{1, 3, 0, 1}}}},
        {"blank lines before the first row and at the end", "t a b\n\n\n0 1 2\n1 3 5\n\n\n",
         {{{0, 1, 0, 0}, {1, 3, 0, 1}}}},
        {"point IDs run on through the curves", "t a b\n0 1 2\n1 1 1\n\n2 3 5\n\n3 4 4\n",
         {{{0, 1, 0, 0}, {1, 1, 0, 1}}, {{2, 3, 0, 2}}, {{3, 4, 0, 3}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto r = read_qox("$ DATA=COLUMN\n" + row.text);
        ASSERT_EQ(r.datasets.size(), 2u);
        EXPECT_EQ(curves_of(r.datasets[0].get()), row.a);
        int id = 0;
        for (const CNcurve *C = r.datasets[0]->curvehead; C; C = C->next) EXPECT_EQ(C->ID, id++);
        // The breaks come from the rows, so the second dataset must have as many curves as the
        // first.
        EXPECT_EQ(CNcount_curves(r.datasets[1]->curvehead, r.datasets[1]->curvetail),
                  static_cast<int>(row.a.size()));
    }
}

TEST(ColumnBlock, ShortRejectedAndLongRows)
{
    auto r = read_qox("$ DATA=COLUMN\nt a b\n0 1 2\n4\n4 5\n6 7 8 9 10\n");
    EXPECT_EQ(r.err, "   warning (line   4)   COLUMN: need at least 2 items\n");
    ASSERT_EQ(r.datasets.size(), 2u);
    // The rejected row uses up no point ID. The row 4 5 has no value for b and gets 0 there, and
    // of 6 7 8 9 10 the values beyond the third column are dropped.
    EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{0, 1, 0, 0}, {4, 5, 0, 1}, {6, 7, 0, 2}}}));
    EXPECT_EQ(curves_of(r.datasets[1].get()), (Curves{{{0, 2, 0, 0}, {4, 0, 0, 1}, {6, 8, 0, 2}}}));

    // A name line needs two words too; the next data line is then the names.
    auto n = read_qox("$ DATA=COLUMN\nx\nt a\n1 2\n");
    EXPECT_EQ(n.err, "   warning (line   2)   COLUMN: need at least 2 items\n");
    EXPECT_EQ(labels_of(n), std::vector<std::string>{"a vs t"});
}

// Rows are split as option words are and converted as atof converts; plain
// rows take a quicker way than rows with quotes, parentheses or escapes, and
// both must give the values the word splitter gives.
TEST(ColumnBlock, RowWordsAndValues)
{
    // A word keeps its quotes or parentheses, and conversion stops at them, which is why '2' gives
    // 0. The row with (2, 9) also shows that the group is one word: split up, its 9 would have
    // landed in b.
    struct Row {
        const char *row;
        double a, b;   // values of columns a and b against t = 1
    } rows[] = {
        {"1 2 3", 2, 3},
        {"1,2,3", 2, 3},
        {"1:2=3", 2, 3},
        {"[1] [2] [3]", 2, 3},
        {"1\t-2.5e1\t+.5", -25, 0.5},
        {"1 12abc 1e", 12, 1},
        {"1 0x10 -inf", 16, -1.0 / 0.0},
        {"1 abc 3", 0, 3},
        {"1 '2' 3", 0, 3},
        {"1 \"2 x\" 3", 0, 3},
        {"1 (2, 9) 3", 0, 3},
        {"1 2\\ 3", 2, 3},
        {"1 \\4 3", 4, 3},
        {"1 2 3\r", 2, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.row);
        auto r = read_qox(std::string("$ DATA=COLUMN\nt a b\n") + row.row + "\n");
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.datasets.size(), 2u);
        EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{1, row.a, 0, 0}}}));
        EXPECT_EQ(curves_of(r.datasets[1].get()), (Curves{{{1, row.b, 0, 0}}}));
    }

    // A row of more words than a word table holds keeps the first 99 and
    // says so for every word dropped.
    std::string wide = "1 2";
    for (int i = 0; i < 100; ++i) wide += " 7";
    auto r = read_qox("$ DATA=COLUMN\nt a\n" + wide + "\n");
    std::string full;
    // 1, 2 and a hundred 7s make 102 words, three more than the 99 that fit.
    for (int i = 0; i < 3; ++i) full += "The word-table is full!The word is not being saved!\n";
    EXPECT_EQ(r.err, full);
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(curves_of(r.datasets[0].get()), (Curves{{{1, 2, 0, 0}}}));
}

TEST(ColumnBlock, CurveOptionsPerRowSet)
{
    // One color list serves both datasets, because an option belongs to a row set and so reaches
    // the matching curve of each dataset. Without options a curve has color 1 and the name of its
    // y column as label.
    struct Row {
        const char *what;
        std::string text;
        std::vector<short> colors;       // linecolor of the curves of each dataset
        std::vector<std::string> alabels;  // line labels of the "a vs t" curves
    } rows[] = {
        {"an option in a block without blank lines reaches every dataset",
         "% linecolor=2\nt a b\n0 1 2\n1 3 5\n", {2}, {"a"}},
        {"options apply to the row set they stand in",
         "t a b\n0 1 2\n% linecolor=3\n\n1 3 5\n% lc=4 linelabel=late\n", {3, 4}, {"a", "late"}},
        {"options before a blank line that precedes the rows are lost",
         "t a b\n% linecolor=3\n\n0 1 2\n", {1}, {"a"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto r = read_qox("$ DATA=COLUMN\n" + row.text);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.datasets.size(), 2u);
        for (const auto &ds : r.datasets) {
            std::vector<short> colors;
            for (const CNcurve *C = ds->curvehead; C; C = C->next)
                colors.push_back(C->property.linecolor);
            EXPECT_EQ(colors, row.colors);
        }
        EXPECT_EQ(linelabels_of(r.datasets[0].get()), row.alabels);
    }
}

TEST(ColumnBlock, GlobalCurveOptionsPerDataset)
{
    auto r = read_qox("$ DATA=COLUMN\n% dlinechange=on dlinemin=2 dlinemax=3\n"
                      "t a b\n0 1 2\n\n1 3 5\n\n2 0 0\n");
    ASSERT_EQ(r.datasets.size(), 2u);
    for (const auto &ds : r.datasets) {
        std::vector<short> types;
        for (const CNcurve *C = ds->curvehead; C; C = C->next) types.push_back(C->property.linetype);
        // Line types run from dlinemin to dlinemax and start over: 2, 3, 2. The second dataset
        // begins at 2 again, so the count does not run on from one dataset to the next.
        EXPECT_EQ(types, (std::vector<short>{2, 3, 2}));
    }
}

TEST(ColumnBlock, BoundsOfEachDataset)
{
    auto r = read_qox("$ DATA=COLUMN\nt a b\n0 0 0\n10 4 20\n");
    ASSERT_EQ(r.datasets.size(), 2u);
    struct B { double xmin, xmax, ymin, ymax, zmin, zmax; };
    // The z values are all 0, so the z range is made up. Here it is half the smaller of the x and
    // y extents to either side: 4 / 2 = 2 for a, 10 / 2 = 5 for b.
    const B expect[] = {{0, 10, 0, 4, -2, 2}, {0, 10, 0, 20, -5, 5}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CNdataset *ds = r.datasets[static_cast<std::size_t>(i)].get();
        const B &b = expect[i];
        EXPECT_EQ(ds->xmin, b.xmin); EXPECT_EQ(ds->xmax, b.xmax);
        EXPECT_EQ(ds->ymin, b.ymin); EXPECT_EQ(ds->ymax, b.ymax);
        EXPECT_EQ(ds->zmin, b.zmin); EXPECT_EQ(ds->zmax, b.zmax);
        // Without a plot-range option the plotted range is the range of the dataset.
        EXPECT_EQ(ds->plot_property.vzmin, b.zmin);
        EXPECT_EQ(ds->plot_property.vzmax, b.zmax);
    }

    // Plot-range options replace the bounds of every dataset of the block.
    auto o = read_qox("$ DATA=COLUMN\n% xmin=-5 ymax=100\nt a b\n0 0 0\n10 4 20\n");
    ASSERT_EQ(o.datasets.size(), 2u);
    for (const auto &ds : o.datasets) {
        EXPECT_EQ(ds->xmin, -5);
        // No xmax was given, so the bound found in the data stays; a range option replaces its own
        // side only.
        EXPECT_EQ(ds->xmax, 10);
        EXPECT_EQ(ds->ymax, 100);
        EXPECT_EQ(ds->plot_property.vxmin, -5);
    }
}

TEST(ColumnBlock, BlockOptionsReachEveryDataset)
{
    // contours holds two levels and one curve option; the parentheses keep them together as one
    // value. The line starting with @ adds an annotation.
    auto r = read_qox("$ DATA=COLUMN\n% toplabel=Mine xlabel=time contours=(1 2 lc=3)\n"
                      "@ text x1=1 y1=2 label=peak\n"
                      "t a b\n0 1 2\n1 3 5\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.datasets.size(), 2u);
    for (const auto &ds : r.datasets) {
        EXPECT_STREQ(ds->plot_property.toplabel.c_str(), "Mine");
        EXPECT_STREQ(ds->plot_property.xlabel.c_str(), "time");
        EXPECT_EQ(ds->data_property.stepmethod, CN_STEP_LEVELS);
        ASSERT_EQ(CNcount_contsteps(ds->cstephead), 2);
        EXPECT_EQ(ds->cstephead->value, 1);
        EXPECT_EQ(ds->csteptail->value, 2);
        EXPECT_EQ(ds->csteptail->property.linecolor, 3);
        ASSERT_EQ(CNcount_annotations(ds->annothead), 1);
        EXPECT_EQ(ds->annothead->type, CN_AN_TEXT);
        EXPECT_STREQ(ds->annothead->property.linelabel.c_str(), "peak");
        EXPECT_EQ(ds->annothead->pt1.y, 2);
    }
    // Each dataset owns its own copies.
    EXPECT_NE(r.datasets[0]->cstephead, r.datasets[1]->cstephead);
    // Sharing one list would have it freed once for each dataset.
    EXPECT_NE(r.datasets[0]->annothead, r.datasets[1]->annothead);
}

TEST(ColumnBlock, BlocksWithoutRowsMakeNoDataset)
{
    struct Row {
        const char *what;
        std::string block;
    } rows[] = {
        {"only a name line", "$ DATA=COLUMN\nt a b\n"},
        {"names and blank lines", "$ DATA=COLUMN\nt a b\n\n\n"},
        {"only options", "$ DATA=COLUMN\n% linecolor=2\n"},
        {"empty", "$ DATA=COLUMN\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A second block follows, so the test also shows that reading goes on. Its dataset brings
        // dataID to 1: the block without rows took no number.
        auto r = read_qox(row.block + "$ DATA=CURVE2D NAME=next\n1 2\n");
        EXPECT_EQ(r.err, "");
        // Leaves out the first letter to find both Error and error.
        EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
        EXPECT_EQ(labels_of(r), std::vector<std::string>{"next"});
        EXPECT_EQ(r.dataID, 1);
    }
}

TEST(ColumnBlock, UnknownOptionsAreWarnedAbout)
{
    // xc is too short to count as the x-column option, which needs xcol, so t stays the x column
    // and the option is reported and ignored.
    auto r = read_qox("$ DATA=COLUMN\n% xc=b colour=3\nt a b\n0 1 2\n");
    EXPECT_EQ(r.err,
              "   warning : Invalid option \"xc=b\"\n"
              "   warning : Invalid option \"colour=3\"\n");
    EXPECT_EQ(labels_of(r), (std::vector<std::string>{"a vs t", "b vs t"}));
}

// Column names and the x-column name keep at most 999 characters, and so
// does the label built from two names.
TEST(ColumnBlock, NameLimits)
{
    const std::string n999(CN_COLUMN_NAME_MAX, 'n');
    const std::string n1200(1200, 'n');
    const std::string cut_warning =
        "The word is longer than 999 characters! Only its first 999 characters are kept!\n";

    // A long name is cut like any long word; the label made from it is cut
    // to the same limit.
    auto r = read_qox("$ DATA=COLUMN\nt " + n1200 + "\n0 1\n");
    EXPECT_EQ(r.err, cut_warning);
    ASSERT_EQ(r.datasets.size(), 1u);
    // The name was cut to 999 characters first; with " vs t" the label would have 1004, so its cut
    // removes everything behind the name. That second cut gives no message.
    EXPECT_EQ(std::string(r.datasets[0]->label.c_str()), n999);
    EXPECT_EQ(std::string(r.datasets[0]->plot_property.toplabel.c_str()), n999);
    EXPECT_EQ(std::string(r.datasets[0]->curvehead->property.linelabel.c_str()), n999);

    // An x-column name as long as an option line allows still selects its
    // column, which is then the x of the label.
    const std::string n980(980, 'm');
    // "% xcolumn=" has 10 characters, so the option line has 990 in all and passes without a
    // warning.
    auto x = read_qox("$ DATA=COLUMN\n% xcolumn=" + n980 + "\nt " + n980 + "\n0 1\n");
    EXPECT_EQ(x.err, "");
    ASSERT_EQ(x.datasets.size(), 1u);
    // 5 + 980 = 985 characters, so substr cuts nothing here.
    EXPECT_EQ(std::string(x.datasets[0]->label.c_str()), ("t vs " + n980).substr(0, 999));
    EXPECT_EQ(curves_of(x.datasets[0].get()), (Curves{{{1, 0, 0, 0}}}));

    // Two short names: the label is whole. Long y name: the label keeps its
    // first 999 characters.
    struct Row {
        std::string y, x, label;
    } rows[] = {
        {"a", "t", "a vs t"},
        {n999.substr(0, 994), "t", n999.substr(0, 994) + " vs t"},
        {n999.substr(0, 995), "t", n999.substr(0, 995) + " vs "},
        {n999, "t", n999},
    };
    // " vs t" has 5 characters: 994 + 5 = 999 fits, 995 + 5 = 1000 loses its last letter, and with
    // 999 nothing is left of it.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.y.size());
        auto q = read_qox("$ DATA=COLUMN\n" + row.x + " " + row.y + "\n0 1\n");
        EXPECT_EQ(q.err, "");
        ASSERT_EQ(q.datasets.size(), 1u);
        EXPECT_EQ(std::string(q.datasets[0]->label.c_str()), row.label);
    }

    // However long the option text, the x-column name stays within the limit:
    // a word the line's cut would split is dropped whole.
    CNstring xcol;
    CNplotset_property pt;
    CNdataset_property dp;
    CNcurve_property cp;
    CNgbcurve_property gp;
    std::unique_ptr<CNview> view = CNcreate_view();
    // The line has 1106 characters, and its cut falls inside the only word.
    std::string line = " xcol=" + std::string(1100, 'q');
    testing::internal::CaptureStderr();
    read_cl_options(line.c_str(), view.get(), &pt, &dp, &cp, &gp, xcol, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   warning (line   0): line longer than 990 characters, its end is ignored\n");
    // Had the word been shortened and kept, a name the user never wrote would be looked up among
    // the columns.
    EXPECT_TRUE(xcol.is_null());
}

TEST(ColumnBlock, VerboseNotes)
{
    // The third argument turns the notes on. b is the x column, so the datasets are t vs b with ID
    // 0 and then a vs b.
    auto r = read_qox("$ DATA=COLUMN\n% xcol=b\nt a b\n0 1 2\n", "dir/data.qox", 1);
    EXPECT_NE(r.out.find("   Column  : xcol          = b\n"), std::string::npos) << r.out;
    // Each dataset is summarised as it is made.
    EXPECT_NE(r.out.find("   DATA ID   = 0\n   DATA TYPE = 2D Curve\n"
                         "   Origin    = dir/data.qox\n   Label     = t vs b\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   Label     = a vs b\n"), std::string::npos);
}

} // namespace
