/*
 * Turns a block of whitespace- or comma-separated columns into 2D curve datasets, one for each
 * column that can be plotted against a chosen x column. CNqox_read_block drives a ColumnBlock: the
 * first usable data line names the columns, later ones append one value per column, and a blank
 * line ends the current row set. After the last line, finish() must run before datasets are made,
 * because it gives the last row sets their curve options. Then the x column is looked up, and row
 * set k of x and row set k of y are paired into one curve. The table belongs to the ColumnBlock
 * and is freed with it; the datasets go to the caller's list.
 */
#include "reader/column.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "model/bounds.h"
#include "model/list.h"
#include "model/pool.h"
#include "reader/block.h"

// ---------------------------------------------------------------------------
// Table records
// ---------------------------------------------------------------------------

// A table of a million rows holds millions of row records: they come from a
// pool, not one allocation each.
using RowPool = CNpool<CNrow>;

namespace {

// Clears the caller's head and tail before freeing, so the list reads as empty from then on. The
// loop reads next before the release, since a released record belongs to the pool again. Rows go
// back to RowPool and must not be deleted.
void release_rows(CNrow *&rowhead, CNrow *&rowtail)
{
    CNrow *R = rowhead;
    rowhead = rowtail = nullptr;
    while (R) {
        CNrow *next = R->next;
        RowPool::release(R);
        R = next;
    }
}

void release_rowsets(CNrowset *&rowsethead, CNrowset *&rowsettail)
{
    CNrowset *R = rowsethead;
    rowsethead = rowsettail = nullptr;
    while (R) {
        CNrowset *next = R->next;
        delete R;
        R = next;
    }
}

} // namespace

// Deleting a row set returns its rows to the pool, and deleting a column deletes its row sets, so
// dropping a column frees everything below it. Code that unlinks rows to keep them must do so
// before the row set goes.
CNrowset::~CNrowset()
{
    release_rows(rowhead, rowtail);
}

CNcolumn::~CNcolumn()
{
    release_rowsets(rowsethead, rowsettail);
}

// Appends a column, or returns null when memory runs out, leaving the list as it was. Names are
// not checked for duplicates; choose_x_column takes the first that matches.
CNcolumn *CNinsert_column(CNcolumn *&columnhead, CNcolumn *&columntail, const char *name)
{
    CNcolumn *C = new (std::nothrow) CNcolumn;
    if (!C) return nullptr;
    // A string_view must not be built from a null pointer, so a null name becomes an empty one
    // here.
    std::string_view text = name ? std::string_view(name) : std::string_view();
    if (text.size() > static_cast<std::size_t>(CN_COLUMN_NAME_MAX))
        text = text.substr(0, CN_COLUMN_NAME_MAX);
    C->name = CNstring(text);
    cnlist::link_tail(columnhead, columntail, C);
    return C;
}

void CNdelete_column(CNcolumn *&columnhead, CNcolumn *&columntail, CNcolumn *C)
{
    if (!C) return;
    cnlist::unlink(columnhead, columntail, C);
    delete C;
}

void CNdelete_column_list(CNcolumn *&columnhead, CNcolumn *&columntail)
{
    CNcolumn *C = columnhead;
    columnhead = columntail = nullptr;
    while (C) {
        CNcolumn *next = C->next;
        delete C;
        C = next;
    }
}

CNrowset *CNinsert_rowset(CNrowset *&rowsethead, CNrowset *&rowsettail)
{
    CNrowset *R = new (std::nothrow) CNrowset;
    if (!R) return nullptr;
    cnlist::link_tail(rowsethead, rowsettail, R);
    return R;
}

void CNdelete_rowset(CNrowset *&rowsethead, CNrowset *&rowsettail, CNrowset *R)
{
    if (!R) return;
    cnlist::unlink(rowsethead, rowsettail, R);
    delete R;
}

void CNdelete_rowset_list(CNrowset *&rowsethead, CNrowset *&rowsettail)
{
    release_rowsets(rowsethead, rowsettail);
}

// Rows come from the pool, unlike columns and row sets, which come from new; CNdelete_row and
// release_rows are the matching ways to free one.
CNrow *CNinsert_row(CNrow *&rowhead, CNrow *&rowtail, double value)
{
    CNrow *R = RowPool::make();
    if (!R) return nullptr;
    R->value = value;
    cnlist::link_tail(rowhead, rowtail, R);
    return R;
}

void CNdelete_row(CNrow *&rowhead, CNrow *&rowtail, CNrow *R)
{
    if (!R) return;
    cnlist::unlink(rowhead, rowtail, R);
    RowPool::release(R);
}

void CNdelete_row_list(CNrow *&rowhead, CNrow *&rowtail)
{
    release_rows(rowhead, rowtail);
}

// Does nothing when flag is 0, so a row set without curve options keeps a null curv_pr, which
// make_curves tests. The record is made on first use; a later call adds to the same one.
void CNapply_curvpr_to_rowset(CNrowset *R, const CNcurve_property *cp)
{
    if (!R || !cp || cp->flag == 0) return;
    if (!R->curv_pr) {
        R->curv_pr = CNmake_curve_property();
        if (!R->curv_pr) return;
    }
    CNset_curve_property(R->curv_pr.get(), cp);
}


// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

#include <cstdio>
#include <string>
#include <vector>

#include "input/message.h"
#include "input/numbers.h"
#include "model/annotation.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "model/point.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/tokenizer.h"
#include "options/view.h"
#include "reader/block.h"
#include "reader/qoxutil.h"

namespace {

// Column names are cut to the same limit in CNinsert_column. Without the same cut here, an x
// column name longer than the limit could never equal the stored name.
void cut_to_name_limit(CNstring &s)
{
    if (s.c_str() && std::strlen(s.c_str()) > static_cast<std::size_t>(CN_COLUMN_NAME_MAX))
        s = CNstring(std::string_view(s.c_str(), CN_COLUMN_NAME_MAX));
}

// The keywords a COLUMN block takes for itself: any keyword beginning with
// "xcol" names the x column.
bool take_cl_option(const char *keyword, const char *value, CNstring &xcolname, int verbose)
{
    if (std::strncmp(keyword, "xcol", 4) != 0)
        return false;
    CNassign_string_keyword(xcolname, value, "xcol", 0);
    cut_to_name_limit(xcolname);
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   Column  : %-14s= %s\n", "xcol",
                  xcolname.c_str() ? xcolname.c_str() : "");
    return true;
}

// Lets read_cl_options use the same xcol handling as a block when there is only option text and no
// data lines to read.
class ClOptions : public CNblock_reader {
public:
    ClOptions(CNstring &xcolname, int verbose) : xcolname_(xcolname), verbose_(verbose) {}
    void data_line(const char *, const char *) override {}
    bool own_option(const char *keyword, const char *value) override
    {
        return take_cl_option(keyword, value, xcolname_, verbose_);
    }

private:
    CNstring &xcolname_;
    int verbose_;
};

// Characters that make the word splitter do more than split: the rows that
// hold one go through the splitter itself.
bool is_special(char c)
{
    // NUL is in the list because CNgetwords takes a C string and stops there. Sending such a row
    // to the splitter ends it at the same place.
    return c == '\\' || c == '\'' || c == '"' || c == '(' || c == ')' || c == '\0';
}

// Has to agree with the places where CNgetwords splits, or a row would give other values depending
// on which path read it. The newline counts too, so the one ending a data line closes the last
// word. For example, "1,2:3=4" is four words.
bool is_word_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '[' || c == ']' || c == ':' ||
           c == ',' || c == '=';
}

// Takes an end pointer because a word may lie in the stream's buffer with no NUL after it. The
// result stays 0.0 when the scan stores nothing.
double word_value(const char *begin, const char *end)
{
    double v = 0.0;
    CNscan_strtod(begin, end, &v);
    return v;
}

// The table of one COLUMN block while its lines are read.
class ColumnBlock : public CNblock_reader {
public:
    // Keeps lineno, cp and xcolname by pointer or reference, so they must outlive the block. cp
    // has to be the same record that is passed as records.curve, since the block loop fills it and
    // close_rowsets() reads it.
    ColumnBlock(int *lineno, CNcurve_property *cp, CNstring &xcolname, int verbose)
        : lineno_(lineno), cp_(cp), xcolname_(xcolname), verbose_(verbose) {}
    ~ColumnBlock() override { CNdelete_column_list(columnhead, columntail); }

    CNcolumn *columnhead = nullptr;
    CNcolumn *columntail = nullptr;

    // The end of a row set: every column whose open row set has rows takes
    // the curve options collected for it and opens a new, empty one.
    void close_rowsets()
    {
        for (CNcolumn *C = columnhead; C; C = C->next) {
            // An empty open row set is left as it is, so several blank lines in a row act as one,
            // and blank lines before the first row open nothing.
            if (C->rowsettail && C->rowsettail->rowhead) {
                CNapply_curvpr_to_rowset(C->rowsettail, cp_);
                CNinsert_rowset(C->rowsethead, C->rowsettail);
            }
        }
    }

    // The end of the block: the last row sets take the options collected.
    void finish()
    {
        // Like close_rowsets(), but opens no further row set. When the block ended with a blank
        // line the open sets are empty and are passed over.
        for (CNcolumn *C = columnhead; C; C = C->next)
            if (C->rowsettail && C->rowsettail->rowhead)
                CNapply_curvpr_to_rowset(C->rowsettail, cp_);
    }

    void blank_line() override
    {
        // The order matters: the row sets must take the curve options before cp_ is cleared. After
        // the reset, options apply only to the rows up to the next blank line. Curve options
        // followed by a blank line before any row are dropped.
        close_rowsets();
        CNdelete_curve_property_fields(cp_);
        CNset_default_curve_property(cp_);
    }

    void data_line(const char *begin, const char *end) override
    {
        // An empty columns_ means no names have been read yet. Once they are set, every later data
        // line is read as numbers, so a second line of names would become a row.
        if (columns_.empty())
            name_line(begin, end);
        else
            row_line(begin, end);
    }

    bool own_option(const char *keyword, const char *value) override
    {
        return take_cl_option(keyword, value, xcolname_, verbose_);
    }

private:
    void name_line(const char *begin, const char *end)
    {
        // CNgetwords needs a NUL-terminated string, which the data line is not.
        std::string text(begin, end);
        CNwordtable words(CN_MAX_WORDS);
        int n = CNgetwords(text.c_str(), words);
        // A table needs an x and a y column. When the line is refused columns_ stays empty, so the
        // next data line is tried as the name line.
        if (n < 2) {
            column_itemno_err(*lineno_, 2);
            return;
        }
        for (int i = 0; i < n; ++i) {
            std::string name = CNstrip_keyword(words[i]);
            CNcolumn *C = CNinsert_column(columnhead, columntail, name.c_str());
            if (C)
                columns_.push_back(C);
        }
        // Sized once to one slot per column; both row splitters use this size to decide which
        // words to store.
        values_.assign(columns_.size(), 0.0);
    }

    // Splits a row as the option-word splitter would when the row holds only
    // plain words (no quotes, parentheses or escapes), few enough for a word
    // table and none longer than a word may be. Returns the number of words,
    // or -1 when the row needs the splitter itself.
    int split_plain_row(const char *begin, const char *end)
    {
        // Stores values as it goes, so a return of -1 may leave some already written; split_row
        // then starts again from the first word, and row_line clears the slots past its count. For
        // example, "1.5, 2 3" and a newline stores 1.5, 2 and 3 and returns 3.
        int n = 0;
        const char *p = begin;
        for (;;) {
            while (p < end && is_word_separator(*p))
                ++p;
            if (p == end)
                return n;
            const char *w = p;
            while (p < end && !is_word_separator(*p)) {
                if (is_special(*p))
                    return -1;
                ++p;
            }
            // n counts the words before this one, so the fast path accepts at most CN_MAX_WORDS -
            // 1 words. Longer rows and overlong words are left to the splitter and its own limits.
            if (p - w > CN_MAX_WORDLEN || n + 1 >= CN_MAX_WORDS)
                return -1;
            // Words beyond the last column are counted but not stored.
            if (static_cast<std::size_t>(n) < values_.size())
                values_[static_cast<std::size_t>(n)] = word_value(w, p);
            ++n;
        }
    }

    int split_row(const char *begin, const char *end)
    {
        std::string text(begin, end);
        CNwordtable words(CN_MAX_WORDS);
        int n = CNgetwords(text.c_str(), words);
        for (int i = 0; i < n && static_cast<std::size_t>(i) < values_.size(); ++i) {
            const char *w = words[i];
            values_[static_cast<std::size_t>(i)] = word_value(w, w + std::strlen(w));
        }
        return n;
    }

    void row_line(const char *begin, const char *end)
    {
        int n = split_plain_row(begin, end);
        if (n < 0)
            n = split_row(begin, end);
        // A row with fewer than two words is dropped for all columns, with a warning, so the
        // columns stay the same length.
        if (n < 2) {
            column_itemno_err(*lineno_, 2);
            return;
        }
        // Missing values become 0, and nothing from the previous row remains. With four columns,
        // the row "7 8" stores 7, 8, 0, 0.
        for (std::size_t i = static_cast<std::size_t>(n); i < values_.size(); ++i)
            values_[i] = 0.0;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            CNcolumn *C = columns_[i];
            // A column's first row set is made here, with its first row; later ones are opened by
            // close_rowsets().
            if (!C->rowsettail && !CNinsert_rowset(C->rowsethead, C->rowsettail))
                continue;
            CNinsert_row(C->rowsettail->rowhead, C->rowsettail->rowtail, values_[i]);
        }
    }

    int *lineno_;
    CNcurve_property *cp_;
    CNstring &xcolname_;
    int verbose_;
    std::vector<CNcolumn *> columns_;
    std::vector<double> values_;
};

// Appends copies of the annotations from srchead to the list.
void copy_annotation_list(CNannotation *&annothead, CNannotation *&annottail,
                          const CNannotation *srchead)
{
    for (const CNannotation *A = srchead; A; A = A->next) {
        CNannotation *B = CNinsert_annotation(annothead, annottail, A->ID);
        if (!B)
            return;
        B->type = A->type;
        B->pt1 = A->pt1;
        B->pt2 = A->pt2;
        B->property = A->property;
    }
}

CNcolumn *choose_x_column(CNcolumn *columnhead, const CNstring &xcolname)
{
    // Looked up after the whole block is read, so the xcol option may come before or after the
    // data. Without a match, or with no name given, the first column is x.
    if (xcolname.c_str())
        for (CNcolumn *C = columnhead; C; C = C->next)
            if (std::strcmp(C->name.c_str(), xcolname.c_str()) == 0)
                return C;
    return columnhead;
}

// Everything collected from the block that the datasets share.
struct BlockOptions {
    CNview *view;
    CNplotset_property *pt;
    CNdataset_property *dp;
    CNgbcurve_property *gp;
    CNcontstep *cstephead;
    CNannotation *annothead;
};

// The curves of column Y plotted against column X; null when X has no rows.
// Point IDs run on through all curves.
struct Curves {
    CNcurve *head = nullptr;
    CNcurve *tail = nullptr;
    CNbounds bounds; // z stays out: the curves are flat
    // Frees the curves on every early return. make_column_dataset nulls head and tail once a
    // dataset owns them, otherwise they would be freed twice.
    ~Curves() { CNdelete_curve_list(head, tail); }
};

// Walks the row sets of X and Y in step, then the rows within each pair. X decides how many points
// there are; where Y has no row left, y is 0. If an insertion fails, the curves made so far are
// kept. For example, x row sets of 3 and 2 rows give curve 0 with points 0 to 2 and curve 1 with
// points 3 and 4.
void make_curves(const CNcolumn *X, const CNcolumn *Y, Curves &cv)
{
    int curveID = 0;
    int pointID = 0;
    const CNrowset *RY = Y->rowsethead;
    for (const CNrowset *RX = X->rowsethead; RX; RX = RX->next, RY = RY ? RY->next : nullptr) {
        // An empty set, such as the one a closing blank line leaves, uses up no curve ID. RY still
        // moves on in the loop header, so the pairing holds.
        if (!RX->rowhead)
            continue;
        CNcurve *C = CNinsert_curve(cv.head, cv.tail, curveID);
        if (!C)
            return;
        ++curveID;
        // The options are taken from the x column's row set; close_rowsets() and finish() give the
        // same ones to every column with rows.
        if (RX->curv_pr)
            CNset_curve_property(&C->property, RX->curv_pr.get());
        // The y column's name serves as line label only when the options set none, so this test
        // must come after they are applied.
        if (C->property.linelabel.is_null())
            CNparse_curve_property(&C->property, "linelabel", Y->name.c_str(), 0);
        const CNrow *ry = RY ? RY->rowhead : nullptr;
        for (const CNrow *rx = RX->rowhead; rx; rx = rx->next) {
            double x = rx->value;
            double y = ry ? ry->value : 0.0;
            if (ry)
                ry = ry->next;
            if (!CNinsert_tailpoint(C->points, x, y, 0.0, pointID))
                return;
            ++pointID;
            cv.bounds.add(x, y, 0.0);
        }
    }
}

// One dataset for column Y against column X, or null when nothing was made.
CNdataset *make_column_dataset(const CNcolumn *X, const CNcolumn *Y, const BlockOptions &o,
                               const char *filename, int *dataID)
{
    // Columns "time" and "speed", with "time" as x, give the label "speed vs time". It names the
    // dataset and is also its default top label.
    std::string label = std::string(Y->name.c_str()) + " vs " + X->name.c_str();
    if (label.size() > static_cast<std::size_t>(CN_COLUMN_NAME_MAX))
        label.resize(CN_COLUMN_NAME_MAX);

    Curves cv;
    make_curves(X, Y, cv);
    if (!cv.head)
        return nullptr;
    // Global curve options are applied once all curves exist, as they address the whole list.
    if (o.gp->flag)
        CNreset_curves(cv.head, cv.tail, o.gp, 0);

    double xmin = cv.bounds.xmin, xmax = cv.bounds.xmax;
    double ymin = cv.bounds.ymin, ymax = cv.bounds.ymax;
    double zmin = 0.0, zmax = 0.0;
    // Adjusting comes before the plot range, so a range given in the block is applied to the
    // adjusted limits and has the last word.
    CNqox_adjust_boundaries(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    CNqox_apply_plot_range(o.pt, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);

    CNdataset *ds = CNmake_dataset(filename, label.c_str(), CN_CURVE2D, xmin, xmax, ymin, ymax,
                                   zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax, *dataID);
    if (!ds)
        return nullptr;
    // The ID advances only when a dataset was made, so a column that yields nothing leaves no gap.
    ++*dataID;
    ds->curvehead = cv.head;
    ds->curvetail = cv.tail;
    cv.head = cv.tail = nullptr;
    // Set before the block's plot options are merged, so that a toplabel given there can replace
    // it.
    CNparse_plotset_property(&ds->plot_property, "toplabel", label.c_str(), 0);
    CNset_view_property(ds->view.get(), o.view);
    CNset_plotset_property(&ds->plot_property, o.pt);
    CNset_dataset_property(&ds->data_property, o.dp);
    // Every dataset of the block gets its own copy of the contour steps and
    // of the annotations, so each one is complete when written on its own.
    if (o.cstephead)
        CNcopy_contstep_list(ds->cstephead, ds->csteptail, o.cstephead);
    copy_annotation_list(ds->annothead, ds->annottail, o.annothead);
    return ds;
}

} // namespace

void column_itemno_err(int lineno, int nitems)
{
    CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, "COLUMN");
    CNmessage(CNseverity::warning, CNchannel::err, "need at least %d items\n", nitems);
}

void read_cl_options(const char *text, CNview *view, CNplotset_property *pt,
                     CNdataset_property *dp, CNcurve_property *cp, CNgbcurve_property *gp,
                     CNstring &xcolname, int verbose)
{
    ClOptions own(xcolname, verbose);
    CNqox_parse_options(text, own,
                        {.view = view, .plot = pt, .data = dp, .gbcurve = gp, .curve = cp},
                        verbose);
}

// Returns 1 when another header line follows, copied into header, or -1 at the end of the input,
// with header left alone. The header buffer must hold CN_QOX_LINE_MAX characters.
int CNqox_read_column_data(CNdslist *&dslisthead, CNdslist *&dslisttail, int *dataID,
                           const char *, const char *filename, CNstream *fp, int *lineno,
                           char *header, int verbose)
{
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading COLUMN data...(line %d)\n", *lineno);

    CNblock_locals local;
    CNcurve_property cp;
    CNgbcurve_property gp;
    CNstring xcolname;

    // Declared after cp and xcolname, which it refers to, so it is destroyed before them.
    ColumnBlock block(lineno, &cp, xcolname, verbose);
    CNblock_records records = local.records();
    records.gbcurve = &gp;
    records.curve = &cp;

    std::string next;
    int status = CNqox_read_block(fp, lineno, next, block, records, verbose);
    block.finish();

    if (block.columnhead) {
        CNcolumn *X = choose_x_column(block.columnhead, xcolname);
        // Copies the current list heads, so it can be filled only after the block has been read.
        // The records stay owned by local.
        BlockOptions o{local.view.get(), &local.pt, &local.dp, &gp, local.cstephead,
                       local.annothead};
        for (CNcolumn *Y = block.columnhead; Y; Y = Y->next) {
            // X is not plotted against itself, and a column that never got a row has no row sets.
            if (Y == X || !Y->rowsethead)
                continue;
            CNdataset *ds = make_column_dataset(X, Y, o, filename, dataID);
            if (!ds)
                continue;
            if (verbose)
                CNprint_dataset(ds, 0);
            // The list takes the dataset only on success; otherwise it is still owned here and
            // must be deleted.
            if (!CNinsert_dslist(dslisthead, dslisttail, ds))
                CNdelete_dataset(ds);
        }
    }

    CNdelete_curve_property_fields(&cp);
    CNdelete_gbcurve_property_fields(&gp);

    if (status == 1) {
        // Keeps at most CN_QOX_LINE_MAX - 1 characters, 5119, which leaves room for the closing
        // NUL.
        std::size_t n = next.size() < std::size_t(CN_QOX_LINE_MAX - 1)
                            ? next.size() : std::size_t(CN_QOX_LINE_MAX - 1);
        std::memcpy(header, next.data(), n);
        header[n] = '\0';
        return 1;
    }
    return -1;
}
