/*
 * Fills a plot set record from keyword and value pairs, merges such records and writes them out as
 * '%' option lines. The parser looks a keyword up in plotset_keywords, and the id it finds picks
 * the field to assign and the CN_PS_ bits to raise in flag. Merging copies the items by those
 * bits, so a field assigned without its bit would not reach the destination. Writing goes mostly
 * by comparison with a default record instead. Its line order matters, because reading some
 * options also changes others: tick counts switch automatic ranging off, and equalscale, fitpage
 * and xyratio override one another.
 */
#include "options/plotset_property.h"

#include <cstdio>

#include "input/message.h"
#include "options/format.h"
#include "options/tokenizer.h"

namespace {

constexpr int B = CN_KEY_BOOLEAN;
constexpr int I = CN_KEY_INTEGER;
constexpr int D = CN_KEY_DOUBLE;
constexpr int S = CN_KEY_STRING;

// Searched in order; the id selects the item in CNparse_plotset_property.
constexpr CNkeyword plotset_keywords[] = {
    {"xlabel", 0, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"ylabel", 1, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zlabel", 2, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"toplabel", 3, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"comment", 4, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"subtitle", 5, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xflip", 6, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"yflip", 7, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xabs", 8, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"yabs", 9, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zabs", 10, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xlog", 11, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"ylog", 12, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zlog", 13, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xticks", 14, I, 1, 1, 4, 1, 50, 0.0, 0.0, 0.0},
    {"yticks", 15, I, 1, 1, 4, 1, 50, 0.0, 0.0, 0.0},
    {"zticks", 16, I, 1, 1, 4, 1, 50, 0.0, 0.0, 0.0},
    {"xautorange", 17, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"yautorange", 18, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zautorange", 19, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"autorange", 20, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"grid", 21, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"equalscale", 22, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"fitpage", 23, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xyratio", 24, D, 1, 1, 0, 0, 0, 0.75, 0.01, 4.0},
    {"xscale", 25, D, 1, 0, 0, 0, 0, 1.0, 1e-99, 0.0},
    {"yscale", 26, D, 1, 0, 0, 0, 0, 1.0, 1e-99, 0.0},
    {"zscale", 27, D, 1, 0, 0, 0, 0, 1.0, 1e-99, 0.0},
    {"overlay", 28, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"sidelabel", 29, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vxmin", 30, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vxmax", 31, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vymin", 32, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vymax", 33, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vzmin", 34, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vzmax", 35, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xmin", 30, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"xmax", 31, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"ymin", 32, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"ymax", 33, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zmin", 34, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"zmax", 35, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
};

const char *tf(short b)
{
    // Any nonzero value counts as TRUE, not just 1.
    return b ? "TRUE" : "FALSE";
}

// Stands in for a null label in the dump, since printf's "%s" must not be given a null pointer.
const char *text_or_null(const char *s)
{
    return s ? s : "(null)";
}

// Each of the equalscale, fitpage and xyratio lines sets both equalscale
// and fitpage when it is read (equalscale=v: fitpage = !v; fitpage=v:
// equalscale = !v; xyratio: both FALSE), so the last of them decides what
// a reader ends with. Written by value, they can end elsewhere than the
// record: a ratio written after equalscale=TRUE, or fitpage=FALSE without a
// ratio to turn equalscale off again. One more line then restores the two.
void append_page_fix(std::string &out, const CNplotset_property *pt)
{
    // The replay starts from a default record, which is what a reader is taken to hold before the
    // lines are read.
    const CNplotset_property def{};
    short eq = def.equalscale, fp = def.fitpage;
    // These steps repeat, in the order CNwrite_plotset_options writes its lines, what the parser
    // does on reading each one. The conditions must stay the same as the writer's, or eq and fp no
    // longer tell what a reader ends with.
    if (pt->equalscale != def.equalscale) {
        eq = pt->equalscale;
        fp = !pt->equalscale;
    }
    // The fitpage line follows the equalscale line, so when both are written this one overwrites
    // what the first left in eq and fp.
    if (pt->fitpage != def.fitpage) {
        fp = pt->fitpage;
        eq = !pt->fitpage;
    }
    // The ratio line comes last and clears both. For a record with equalscale 1, fitpage 0 and a
    // ratio other than the default, eq and fp end as 0 and 0. That differs from the record, so a
    // second "equalscale= TRUE" line is added below, which reads back as 1 and 0 and leaves the
    // ratio alone.
    if (!(pt->xyratio == def.xyratio)) eq = fp = 0;
    if (eq == pt->equalscale && fp == pt->fitpage) return;
    // Only a ratio line turns both off. Reaching this branch means the ratio equals its default
    // and has not been written yet, because a written one would have left eq and fp at 0 and
    // returned above. Writing it here therefore changes no value and is not a duplicate.
    if (!pt->equalscale && !pt->fitpage)
        CNappend_fixed_real(out, "% xyratio   = ", pt->xyratio);
    else if (pt->equalscale && !pt->fitpage)
        CNappend_printf(out, "%% equalscale= %s\n", tf(1));
    else if (!pt->equalscale && pt->fitpage)
        CNappend_printf(out, "%% fitpage   = %s\n", tf(1));
    // both TRUE: no line sets that, and none is written for it
}

} // namespace

// Assigns a value-initialised record, so the defaults live in the struct alone.
// CNwrite_plotset_options compares with the same kind of record, so a changed default takes effect
// in both places. A null pt is ignored.
void CNset_default_plotset_property(CNplotset_property *pt)
{
    if (pt) *pt = CNplotset_property{};
}

// Resets the six labels only; the flag and the numeric fields keep their values. CN_PS_LABELS may
// thus stay set with all labels null, which CNset_plotset_titles copes with by testing each
// string.
void CNdelete_plotset_property_fields(CNplotset_property *pt)
{
    if (!pt) return;
    pt->xlabel = nullptr;
    pt->ylabel = nullptr;
    pt->zlabel = nullptr;
    pt->toplabel = nullptr;
    pt->comment = nullptr;
    pt->subtitle = nullptr;
}

// Handles one pair per call and returns 1 when the keyword is in the table and its value was
// accepted, else 0 with the record unchanged. Calls build on each other: where options overlap,
// the later one wins, so the order of the input lines is significant.
int CNparse_plotset_property(CNplotset_property *pt, const char *keyword, const char *value,
                             int verbose)
{
    if (!pt) return 0;
    CNkeyvalue kv;
    // The converted value arrives in the member of kv that goes with the row's type: sval, bval,
    // ival or dval. Each case below has to read the member that matches the type letter in its
    // table row.
    const CNkeyword *row = CNassign_table_keyword(plotset_keywords, keyword, value, verbose, kv);
    if (!row) return 0;

    auto label = [&](CNstring &field) {
        // A null string keeps the old label but still raises the bit. The six labels share
        // CN_PS_LABELS, so the bit tells that some label was given, not which one. kv is local to
        // this call, so its text can be moved out.
        if (kv.sval) field = std::move(kv.sval);
        pt->flag |= CN_PS_LABELS;
    };
    auto boolean = [&](short &field, int bit) {
        field = kv.bval;
        pt->flag |= bit;
    };
    auto real = [&](double &field, int bit) {
        field = kv.dval;
        pt->flag |= bit;
    };
    // giving a tick count fixes that axis' range
    auto ticks = [&](short &field, int bit, short &autorange, int autobit) {
        // The count is narrowed to a short, so the limits in the table rows have to stay within
        // that type's range.
        field = static_cast<short>(kv.ival);
        autorange = 0;
        // Both bits are raised, so that a merge carries the switched-off ranging along with the
        // count. For instance, xticks=8 sets xticks to 8 and xautorange to 0; a later
        // xautorange=TRUE turns ranging on again and keeps the 8.
        pt->flag |= bit | autobit;
    };

    switch (row->id) {
    case 0: label(pt->xlabel); break;
    case 1: label(pt->ylabel); break;
    case 2: label(pt->zlabel); break;
    case 3: label(pt->toplabel); break;
    case 4: label(pt->comment); break;
    case 5: label(pt->subtitle); break;
    case 6: boolean(pt->xflip, CN_PS_XFLIP); break;
    case 7: boolean(pt->yflip, CN_PS_YFLIP); break;
    case 8: boolean(pt->xabs, CN_PS_XABS); break;
    case 9: boolean(pt->yabs, CN_PS_YABS); break;
    case 10: boolean(pt->zabs, CN_PS_ZABS); break;
    case 11: boolean(pt->xlog, CN_PS_XLOG); break;
    case 12: boolean(pt->ylog, CN_PS_YLOG); break;
    case 13: boolean(pt->zlog, CN_PS_ZLOG); break;
    case 14: ticks(pt->xticks, CN_PS_XTICKS, pt->xautorange, CN_PS_XAUTORANGE); break;
    case 15: ticks(pt->yticks, CN_PS_YTICKS, pt->yautorange, CN_PS_YAUTORANGE); break;
    case 16: ticks(pt->zticks, CN_PS_ZTICKS, pt->zautorange, CN_PS_ZAUTORANGE); break;
    case 17: boolean(pt->xautorange, CN_PS_XAUTORANGE); break;
    case 18: boolean(pt->yautorange, CN_PS_YAUTORANGE); break;
    case 19: boolean(pt->zautorange, CN_PS_ZAUTORANGE); break;
    case 20:
        // The keyword autorange has no field of its own and acts as all three axis keywords at
        // once. After autorange=TRUE and then yticks=6, x and z still range automatically while y
        // is fixed.
        pt->xautorange = pt->yautorange = pt->zautorange = kv.bval;
        pt->flag |= CN_PS_XAUTORANGE | CN_PS_YAUTORANGE | CN_PS_ZAUTORANGE;
        break;
    case 21: boolean(pt->grid, CN_PS_GRID); break;
    // equal scaling and fitting the page exclude each other
    case 22:
        // Setting one option always sets the other to its opposite: equalscale=TRUE gives 1 and 0,
        // equalscale=FALSE gives 0 and 1. Both bits are raised so that a merge copies the pair
        // together.
        pt->equalscale = kv.bval;
        pt->fitpage = !kv.bval;
        pt->flag |= CN_PS_EQUALSCALE | CN_PS_FITPAGE;
        break;
    case 23:
        pt->fitpage = kv.bval;
        pt->equalscale = !kv.bval;
        pt->flag |= CN_PS_EQUALSCALE | CN_PS_FITPAGE;
        break;
    // a fixed aspect ratio overrides both
    case 24:
        // After equalscale=TRUE and then xyratio=0.5 both switches are 0. In the reverse order
        // equalscale ends as 1 and fitpage as 0, with the ratio still stored as 0.5.
        // append_page_fix relies on exactly this behaviour.
        pt->xyratio = kv.dval;
        pt->equalscale = 0;
        pt->fitpage = 0;
        pt->flag |= CN_PS_EQUALSCALE | CN_PS_FITPAGE | CN_PS_XYRATIO;
        break;
    case 25: real(pt->xscale, CN_PS_XSCALE); break;
    case 26: real(pt->yscale, CN_PS_YSCALE); break;
    case 27: real(pt->zscale, CN_PS_ZSCALE); break;
    case 28: boolean(pt->overlay, CN_PS_OVERLAY); break;
    case 29: boolean(pt->sidelabel, CN_PS_SIDELABEL); break;
    // Ids 30 to 35 each have two table rows, one with and one without the leading v, so xmin and
    // vxmin set the same field and the later of the two wins.
    case 30: real(pt->vxmin, CN_PS_VXMIN); break;
    case 31: real(pt->vxmax, CN_PS_VXMAX); break;
    case 32: real(pt->vymin, CN_PS_VYMIN); break;
    case 33: real(pt->vymax, CN_PS_VYMAX); break;
    case 34: real(pt->vzmin, CN_PS_VZMIN); break;
    case 35: real(pt->vzmax, CN_PS_VZMAX); break;
    default: break;
    }
    // Reached for every row found, also for an id that has no case above. A new table row needs
    // its own case, or its value is dropped while the caller is told that the keyword was handled.
    return 1;
}

// Copies only the labels that src holds, so a null one leaves the destination's text in place. The
// destination's flag is not touched here; CNset_plotset_property ORs the flags itself, and any
// other caller that needs CN_PS_LABELS in dest has to set it.
void CNset_plotset_titles(CNplotset_property *dest, const CNplotset_property *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_plotset_titles() : Null plotset property!\n");
        return;
    }
    if (!(src->flag & CN_PS_LABELS)) return;
    auto copy = [](CNstring &d, const CNstring &s) {
        if (s) d = s;
    };
    copy(dest->xlabel, src->xlabel);
    copy(dest->ylabel, src->ylabel);
    copy(dest->zlabel, src->zlabel);
    copy(dest->toplabel, src->toplabel);
    copy(dest->comment, src->comment);
    copy(dest->subtitle, src->subtitle);
}

// Lays src over dest: items flagged in src replace those in dest, and the others stay. If src was
// given only xlog, dest takes over xlog and its bit and keeps its own ticks, scales and ranges,
// while the plot limits at the end are copied regardless.
void CNset_plotset_property(CNplotset_property *dest, const CNplotset_property *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_plotset_property() : Null plotset property!\n");
        return;
    }
    // The copies test the bits of src, not the merged ones in dest. With the merged bits, an item
    // that only dest was given would be overwritten by the unset value in src.
    const int f = src->flag;
    dest->flag |= f;
    CNset_plotset_titles(dest, src);

    auto copy = [f](auto &d, const auto &s, int bit) {
        if (f & bit) d = s;
    };
    copy(dest->grid, src->grid, CN_PS_GRID);
    copy(dest->xflip, src->xflip, CN_PS_XFLIP);
    copy(dest->yflip, src->yflip, CN_PS_YFLIP);
    copy(dest->xabs, src->xabs, CN_PS_XABS);
    copy(dest->yabs, src->yabs, CN_PS_YABS);
    copy(dest->zabs, src->zabs, CN_PS_ZABS);
    copy(dest->xlog, src->xlog, CN_PS_XLOG);
    copy(dest->ylog, src->ylog, CN_PS_YLOG);
    copy(dest->zlog, src->zlog, CN_PS_ZLOG);
    copy(dest->xticks, src->xticks, CN_PS_XTICKS);
    copy(dest->yticks, src->yticks, CN_PS_YTICKS);
    copy(dest->zticks, src->zticks, CN_PS_ZTICKS);
    copy(dest->xautorange, src->xautorange, CN_PS_XAUTORANGE);
    copy(dest->yautorange, src->yautorange, CN_PS_YAUTORANGE);
    copy(dest->zautorange, src->zautorange, CN_PS_ZAUTORANGE);
    // The parser raises these two bits together, and the ratio's bit along with them, so the
    // switches arrive as a consistent set even when src turned them off through xyratio.
    copy(dest->equalscale, src->equalscale, CN_PS_EQUALSCALE);
    copy(dest->fitpage, src->fitpage, CN_PS_FITPAGE);
    copy(dest->xyratio, src->xyratio, CN_PS_XYRATIO);
    copy(dest->xscale, src->xscale, CN_PS_XSCALE);
    copy(dest->yscale, src->yscale, CN_PS_YSCALE);
    copy(dest->zscale, src->zscale, CN_PS_ZSCALE);
    copy(dest->overlay, src->overlay, CN_PS_OVERLAY);
    copy(dest->sidelabel, src->sidelabel, CN_PS_SIDELABEL);
    copy(dest->vxmin, src->vxmin, CN_PS_VXMIN);
    copy(dest->vxmax, src->vxmax, CN_PS_VXMAX);
    copy(dest->vymin, src->vymin, CN_PS_VYMIN);
    copy(dest->vymax, src->vymax, CN_PS_VYMAX);
    copy(dest->vzmin, src->vzmin, CN_PS_VZMIN);
    copy(dest->vzmax, src->vzmax, CN_PS_VZMAX);

    // the plot limits carry no flag and always follow the source
    dest->pxmin = src->pxmin;
    dest->pxmax = src->pxmax;
    dest->pymin = src->pymin;
    dest->pymax = src->pymax;
    dest->pzmin = src->pzmin;
    dest->pzmax = src->pzmax;
}

// Writes what differs from a default record, so the lines restore pt only when read into a record
// that holds the defaults. A field changed without raising its bit is still written, except for
// the axis ranges, which go by the flag. Null labels give no line.
void CNwrite_plotset_options(std::string &out, const CNplotset_property *pt, int grid_axes,
                             bool exact)
{
    if (!pt) return;
    const CNplotset_property def{};

    // labels are written whenever present, quoted so that they read back
    CNappend_label_option(out, "xlabel    = ", pt->xlabel.c_str());
    CNappend_label_option(out, "ylabel    = ", pt->ylabel.c_str());
    CNappend_label_option(out, "zlabel    = ", pt->zlabel.c_str());
    CNappend_label_option(out, "toplabel  = ", pt->toplabel.c_str());
    CNappend_label_option(out, "comment   = ", pt->comment.c_str());
    CNappend_label_option(out, "subtitle  = ", pt->subtitle.c_str());

    auto boolean = [&](const char *fmt, short v, short d) {
        if (v != d) CNappend_printf(out, fmt, tf(v));
    };
    // The ticks lines have to precede the autorange lines below, since reading a tick count clears
    // its axis' automatic ranging.
    auto integer = [&](const char *fmt, short v, short d) {
        if (v != d) CNappend_printf(out, fmt, static_cast<int>(v));
    };
    // exact comparison, so a NaN is always written
    auto real = [&](const char *fmt, double v, double d) {
        // With "%g" a value keeps six significant digits, so one third is written as 0.333333;
        // with exact set it becomes 0.3333333333333333, which reads back to the same double.
        if (!(v == d)) CNappend_real(out, fmt, v, exact);
    };
    // Ranges are selected by their bit, not by value, because a limit that was given may well
    // equal the default and must still be written.
    auto bound = [&](const char *fmt, double v, int bit) {
        if (pt->flag & bit) CNappend_real(out, fmt, v, exact);
    };

    boolean("%% grid      = %s\n", pt->grid, def.grid);
    boolean("%% xflip     = %s\n", pt->xflip, def.xflip);
    boolean("%% yflip     = %s\n", pt->yflip, def.yflip);
    boolean("%% xabs      = %s\n", pt->xabs, def.xabs);
    boolean("%% yabs      = %s\n", pt->yabs, def.yabs);
    boolean("%% zabs      = %s\n", pt->zabs, def.zabs);
    boolean("%% xlog      = %s\n", pt->xlog, def.xlog);
    boolean("%% ylog      = %s\n", pt->ylog, def.ylog);
    boolean("%% zlog      = %s\n", pt->zlog, def.zlog);
    integer("%% xticks    = %d\n", pt->xticks, def.xticks);
    integer("%% yticks    = %d\n", pt->yticks, def.yticks);
    integer("%% zticks    = %d\n", pt->zticks, def.zticks);
    // Reading a ticks line turns automatic ranging of its axis off, so
    // after one an axis that still ranges automatically says so.
    auto autorange = [&](const char *fmt, short v, short d, short ticks, short dticks) {
        if (v != d || ticks != dticks) CNappend_printf(out, fmt, tf(v));
    };
    // Suppose xticks differs from its default and xautorange is 1. Reading the ticks line sets
    // xautorange to 0, and the TRUE written here sets it back to 1, even if 1 is the default and
    // would otherwise be left out.
    autorange("%% xautorange= %s\n", pt->xautorange, def.xautorange, pt->xticks, def.xticks);
    autorange("%% yautorange= %s\n", pt->yautorange, def.yautorange, pt->yticks, def.yticks);
    autorange("%% zautorange= %s\n", pt->zautorange, def.zautorange, pt->zticks, def.zticks);
    // The next three kinds of line keep this order, equalscale, fitpage, xyratio, because
    // append_page_fix replays them in it.
    boolean("%% equalscale= %s\n", pt->equalscale, def.equalscale);
    boolean("%% fitpage   = %s\n", pt->fitpage, def.fitpage);
    // The prefix is plain text rather than a printf format, so its percent sign is single here and
    // doubled in the formats around it. The exact setting does not apply to this line;
    // CNappend_fixed_real picks the closer of the "%f" and "%g" texts itself.
    if (!(pt->xyratio == def.xyratio)) CNappend_fixed_real(out, "% xyratio   = ", pt->xyratio);
    // Has to come after the three options it corrects, since its line must be the last one to set
    // equalscale and fitpage.
    append_page_fix(out, pt);
    real("%% xscale    = %g\n", pt->xscale, def.xscale);
    real("%% yscale    = %g\n", pt->yscale, def.yscale);
    real("%% zscale    = %g\n", pt->zscale, def.zscale);
    boolean("%% overlay   = %s\n", pt->overlay, def.overlay);
    boolean("%% sidelabel = %s\n", pt->sidelabel, def.sidelabel);
    // In a grid block xmin ... are the grid's own limits: the plot range of
    // its axes goes under the names with the v, which every block reads as
    // the plot range.
    const bool gx = grid_axes >= 1, gy = grid_axes >= 2, gz = grid_axes >= 3;
    // With grid_axes 2, for example, the x and y ranges are written as vxmin and vymin while z,
    // which is no axis of the grid, keeps zmin. With 0 all three use the plain names. The parser
    // stores either spelling in the same field.
    bound(gx ? "%% vxmin     = %g\n" : "%% xmin      = %g\n", pt->vxmin, CN_PS_VXMIN);
    bound(gy ? "%% vymin     = %g\n" : "%% ymin      = %g\n", pt->vymin, CN_PS_VYMIN);
    bound(gz ? "%% vzmin     = %g\n" : "%% zmin      = %g\n", pt->vzmin, CN_PS_VZMIN);
    bound(gx ? "%% vxmax     = %g\n" : "%% xmax      = %g\n", pt->vxmax, CN_PS_VXMAX);
    bound(gy ? "%% vymax     = %g\n" : "%% ymax      = %g\n", pt->vymax, CN_PS_VYMAX);
    bound(gz ? "%% vzmax     = %g\n" : "%% zmax      = %g\n", pt->vzmax, CN_PS_VZMAX);
}

// Unlike the option writer, this dumps values whether or not they are defaults or flagged. The
// plot limits pxmin to pzmax are not part of the dump.
void CNprint_plotset_property(const CNplotset_property *pt)
{
    if (!pt) return;
    // The flag appears as one decimal number, the OR of the CN_PS_ bits raised so far.
    CNmessage(CNseverity::info, CNchannel::out, "flag      = %d\n", pt->flag);
    CNmessage(CNseverity::info, CNchannel::out, "xlabel    = \"%s\"\n",
              text_or_null(pt->xlabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "ylabel    = \"%s\"\n",
              text_or_null(pt->ylabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "zlabel    = \"%s\"\n",
              text_or_null(pt->zlabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "toplabel  = \"%s\"\n",
              text_or_null(pt->toplabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "comment   = \"%s\"\n",
              text_or_null(pt->comment.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "subtitle  = \"%s\"\n",
              text_or_null(pt->subtitle.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "grid      = %s\n", tf(pt->grid));
    CNmessage(CNseverity::info, CNchannel::out, "xflip     = %s\n", tf(pt->xflip));
    CNmessage(CNseverity::info, CNchannel::out, "yflip     = %s\n", tf(pt->yflip));
    CNmessage(CNseverity::info, CNchannel::out, "xabs      = %s\n", tf(pt->xabs));
    CNmessage(CNseverity::info, CNchannel::out, "yabs      = %s\n", tf(pt->yabs));
    CNmessage(CNseverity::info, CNchannel::out, "zabs      = %s\n", tf(pt->zabs));
    CNmessage(CNseverity::info, CNchannel::out, "xlog      = %s\n", tf(pt->xlog));
    CNmessage(CNseverity::info, CNchannel::out, "ylog      = %s\n", tf(pt->ylog));
    CNmessage(CNseverity::info, CNchannel::out, "zlog      = %s\n", tf(pt->zlog));
    CNmessage(CNseverity::info, CNchannel::out, "xticks    = %d\n", pt->xticks);
    CNmessage(CNseverity::info, CNchannel::out, "yticks    = %d\n", pt->yticks);
    CNmessage(CNseverity::info, CNchannel::out, "zticks    = %d\n", pt->zticks);
    CNmessage(CNseverity::info, CNchannel::out, "xautorange= %s\n", tf(pt->xautorange));
    CNmessage(CNseverity::info, CNchannel::out, "yautorange= %s\n", tf(pt->yautorange));
    CNmessage(CNseverity::info, CNchannel::out, "zautorange= %s\n", tf(pt->zautorange));
    CNmessage(CNseverity::info, CNchannel::out, "equalscale= %s\n", tf(pt->equalscale));
    CNmessage(CNseverity::info, CNchannel::out, "fitpage   = %s\n", tf(pt->fitpage));
    CNmessage(CNseverity::info, CNchannel::out, "xyratio   = %f\n", pt->xyratio);
    CNmessage(CNseverity::info, CNchannel::out, "xscale    = %g\n", pt->xscale);
    CNmessage(CNseverity::info, CNchannel::out, "yscale    = %g\n", pt->yscale);
    CNmessage(CNseverity::info, CNchannel::out, "zscale    = %g\n", pt->zscale);
    CNmessage(CNseverity::info, CNchannel::out, "overlay   = %s\n", tf(pt->overlay));
    CNmessage(CNseverity::info, CNchannel::out, "sidelabel = %s\n", tf(pt->sidelabel));
    CNmessage(CNseverity::info, CNchannel::out, "vxmin     = %g\n", pt->vxmin);
    CNmessage(CNseverity::info, CNchannel::out, "vxmax     = %g\n", pt->vxmax);
    CNmessage(CNseverity::info, CNchannel::out, "vymin     = %g\n", pt->vymin);
    CNmessage(CNseverity::info, CNchannel::out, "vymax     = %g\n", pt->vymax);
    CNmessage(CNseverity::info, CNchannel::out, "vzmin     = %g\n", pt->vzmin);
    CNmessage(CNseverity::info, CNchannel::out, "vzmax     = %g\n", pt->vzmax);
}
