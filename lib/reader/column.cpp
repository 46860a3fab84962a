#include "reader/column.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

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

CNrowset::~CNrowset()
{
    release_rows(rowhead, rowtail);
}

CNcolumn::~CNcolumn()
{
    release_rowsets(rowsethead, rowsettail);
}

CNcolumn *CNinsert_column(CNcolumn *&columnhead, CNcolumn *&columntail, const char *name)
{
    CNcolumn *C = new (std::nothrow) CNcolumn;
    if (!C) return nullptr;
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


// placeholder: the reader of this block type comes later. Until then its
// blocks are passed over up to the next header line and make no dataset.
int CNqox_read_column_data(CNdslist *&, CNdslist *&, int *, const char *, const char *,
                           CNstream *fp, int *lineno, char *header, int)
{
    std::string next;
    int status = CNqox_skip_block(fp, lineno, next);
    if (status == 1) {
        std::size_t n = next.size() < std::size_t(CN_QOX_LINE_MAX - 1) ? next.size()
                                                                       : std::size_t(CN_QOX_LINE_MAX - 1);
        std::memcpy(header, next.data(), n);
        header[n] = '\0';
    }
    return status;
}
