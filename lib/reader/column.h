// COLUMN blocks: the table records (columns, row sets, rows) that hold a
// block while it is read, and the reader that turns the table into one
// CURVE2D dataset for every column but the x column.
#pragma once

#include <memory>

#include "options/curve_property.h"
#include "options/strings.h"

class CNstream;
struct CNdslist;
struct CNview;
struct CNplotset_property;
struct CNdataset_property;

// Longest column name, x-column name and dataset label kept; longer texts
// are cut to their first CN_COLUMN_NAME_MAX characters.
constexpr int CN_COLUMN_NAME_MAX = 999;

// One value of a column.
struct CNrow {
    double value = 0.0;
    CNrow *next = nullptr;
    CNrow *prev = nullptr;
};

// The rows of one column between two blank lines, with the curve options
// given for them. Owns its rows and its curve-property record.
struct CNrowset {
    std::unique_ptr<CNcurve_property> curv_pr;    // null until options are applied
    CNrow *rowhead = nullptr;
    CNrow *rowtail = nullptr;
    CNrowset *next = nullptr;
    CNrowset *prev = nullptr;

    CNrowset() = default;
    CNrowset(const CNrowset &) = delete;
    CNrowset &operator=(const CNrowset &) = delete;
    ~CNrowset();
};

// One column of the table. Owns its row sets.
struct CNcolumn {
    CNstring name;
    CNrowset *rowsethead = nullptr;
    CNrowset *rowsettail = nullptr;
    CNcolumn *next = nullptr;
    CNcolumn *prev = nullptr;

    CNcolumn() = default;
    CNcolumn(const CNcolumn &) = delete;
    CNcolumn &operator=(const CNcolumn &) = delete;
    ~CNcolumn();
};

// Appends a column named name (cut to CN_COLUMN_NAME_MAX characters; null
// gives an empty name); the column, or null with the list unchanged.
CNcolumn *CNinsert_column(CNcolumn *&columnhead, CNcolumn *&columntail, const char *name);
// Unlinks the column and frees it with its row sets; null is ignored.
void CNdelete_column(CNcolumn *&columnhead, CNcolumn *&columntail, CNcolumn *C);
// Frees every column, leaving head and tail null.
void CNdelete_column_list(CNcolumn *&columnhead, CNcolumn *&columntail);

// Appends an empty row set; the row set, or null with the list unchanged.
CNrowset *CNinsert_rowset(CNrowset *&rowsethead, CNrowset *&rowsettail);
// Unlinks the row set and frees it with its rows and curve options.
void CNdelete_rowset(CNrowset *&rowsethead, CNrowset *&rowsettail, CNrowset *R);
// Frees every row set, leaving head and tail null.
void CNdelete_rowset_list(CNrowset *&rowsethead, CNrowset *&rowsettail);

// Appends a row holding value; the row, or null with the list unchanged.
CNrow *CNinsert_row(CNrow *&rowhead, CNrow *&rowtail, double value);
// Unlinks the row and frees it; null is ignored.
void CNdelete_row(CNrow *&rowhead, CNrow *&rowtail, CNrow *R);
// Frees every row, leaving head and tail null.
void CNdelete_row_list(CNrow *&rowhead, CNrow *&rowtail);

// Merges the options given in cp into the row set's own curve options,
// making that record first when needed; nothing when either is null or cp
// has no option set.
void CNapply_curvpr_to_rowset(CNrowset *R, const CNcurve_property *cp);

// Handles the text of one option line of a COLUMN block: a keyword that
// begins with "xcol" names the x column (xcolname, cut to
// CN_COLUMN_NAME_MAX characters); the other pairs go to the option records.
void read_cl_options(const char *text, CNview *view, CNplotset_property *pt,
                     CNdataset_property *dp, CNcurve_property *cp, CNgbcurve_property *gp,
                     CNstring &xcolname, int verbose);

// Warns that a data line held fewer than nitems words.
void column_itemno_err(int lineno, int nitems);

// Reads one COLUMN block from fp (the header line is already read) and
// appends one CURVE2D dataset per y column to the list, advancing *dataID
// for each. dataname is not used: the datasets are labelled "y vs x".
// Returns 1 when a header line ended the block (it is then in header, its
// '$' blanked), -1 at the end of the input.
int CNqox_read_column_data(CNdslist *&dslisthead, CNdslist *&dslisttail, int *dataID,
                           const char *dataname, const char *filename, CNstream *fp,
                           int *lineno, char *header, int verbose);
