/*
 * Parses, merges, prints and writes the drawing settings of single curves, and parses and prints
 * those shared by the curves of a dataset. A parse call looks the keyword up in one of two tables,
 * receives the converted value in a CNkeyvalue, stores it in the field chosen by the row's id and
 * raises a flag bit. CNset_curve_property relies on those bits to overlay one record on another.
 * Writing ignores them and compares each number with a default record instead. A record must be
 * initialised before parsing, since a parse call changes only what its keyword names.
 */
#include "options/curve_property.h"

#include <cstdio>
#include <new>

#include "input/message.h"
#include "options/format.h"
#include "options/tokenizer.h"

namespace {

// Short names for the value kinds keep each table row on one line, and the unnamed namespace keeps
// them private to this source file.
constexpr int B = CN_KEY_BOOLEAN;
constexpr int I = CN_KEY_INTEGER;
constexpr int S = CN_KEY_STRING;

// Curve keywords, searched in order; id n sets the field of flag bit n.
constexpr CNkeyword curve_keywords[] = {
    {"linelabel", 0, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"linewidth", 1, I, 1, 1, 1, 0, 32, 0.0, 0.0, 0.0},
    {"lw", 1, I, 1, 1, 1, 0, 32, 0.0, 0.0, 0.0},
    {"linetype", 2, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"lt", 2, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"linestyle", 2, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"linecolor", 3, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"lc", 3, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"markersize", 4, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"marksize", 4, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"ms", 4, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"markertype", 5, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"marktype", 5, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"mt", 5, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"markerstyle", 5, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"markercolor", 6, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"markcolor", 6, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"mc", 6, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"filltype", 7, I, 1, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"fillstyle", 7, I, 1, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"fillcolor", 8, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
};

// Global-curve keywords, searched in order.
constexpr CNkeyword gbcurve_keywords[] = {
    {"dlinelabel", 0, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dlinemin", 1, I, 1, 1, 1, 0, 10, 0.0, 0.0, 0.0},
    {"dlinemax", 2, I, 1, 1, 1, 0, 10, 0.0, 0.0, 0.0},
    {"dlinechange", 3, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dlinewidth", 4, I, 1, 1, 1, 0, 50, 0.0, 0.0, 0.0},
    {"dlinetype", 5, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"dlinecolor", 6, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"dmarkermin", 7, I, 1, 1, 1, 0, 13, 0.0, 0.0, 0.0},
    {"dmarkmin", 7, I, 1, 1, 1, 0, 13, 0.0, 0.0, 0.0},
    {"dmarkermax", 8, I, 1, 1, 1, 0, 13, 0.0, 0.0, 0.0},
    {"dmarkmax", 8, I, 1, 1, 1, 0, 13, 0.0, 0.0, 0.0},
    {"dmarkerchange", 9, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dmarkchange", 9, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dmarkersize", 10, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"dmarksize", 10, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"dmarkertype", 11, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"dmarktype", 11, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"dmarkercolor", 12, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"dmarkcolor", 12, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
    {"dfillmin", 13, I, 1, 1, 1, 0, 8, 0.0, 0.0, 0.0},
    {"dfillmax", 14, I, 1, 1, 1, 0, 8, 0.0, 0.0, 0.0},
    {"dfillchange", 15, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dfilltype", 16, I, 1, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"dfillcolor", 17, I, 1, 0, 1, -1, 0, 0.0, 0.0, 0.0},
};

// A null pointer must not reach a %s conversion, so an unset label is shown as a placeholder; an
// empty label still prints as "".
const char *text_or_null(const char *s)
{
    return s ? s : "(null)";
}

} // namespace

// The nothrow form of new yields null instead of throwing, so the caller has to test the result.
// The braces give the record its default member values, with flag at 0.
std::unique_ptr<CNcurve_property> CNmake_curve_property()
{
    return std::unique_ptr<CNcurve_property>(new (std::nothrow) CNcurve_property{});
}

// The owner is taken by reference so that reset destroys the record and also empties the caller's
// pointer; a second call then does nothing.
void CNdelete_curve_property(std::unique_ptr<CNcurve_property> &cp)
{
    cp.reset();
}

// Only the label goes; flag and the numbers stay. If CN_CV_LINELABEL is still raised, a later
// merge from this record clears the label of its destination.
void CNdelete_curve_property_fields(CNcurve_property *cp)
{
    if (cp) cp->linelabel = nullptr;
}

// Assigning a fresh record also sets flag to 0, so no item counts as set and a merge from this
// record changes nothing.
void CNset_default_curve_property(CNcurve_property *cp)
{
    if (cp) *cp = CNcurve_property{};
}

// Keywords that share an id set the same field, so the last one parsed wins. For example "lw" with
// a value converted to 3 finds id 1, writes linewidth = 3 and raises 1 << 1, which is
// CN_CV_LINEWIDTH.
int CNparse_curve_property(CNcurve_property *cp, const char *keyword, const char *value,
                           int verbose)
{
    if (!cp) return 0;
    CNkeyvalue kv;
    const CNkeyword *row = CNassign_table_keyword(curve_keywords, keyword, value, verbose, kv);
    // Leaving here keeps both the fields and flag as they were, so a rejected keyword has no
    // effect on the record.
    if (!row) return 0;

    // Indexed by row id, so the order must follow the ids in curve_keywords. Slot 0 is null
    // because the label is a string and is handled apart; that slot must not be dereferenced.
    short *fields[] = {nullptr,          &cp->linewidth,  &cp->linetype,
                       &cp->linecolor,   &cp->markersize, &cp->markertype,
                       &cp->markercolor, &cp->filltype,   &cp->fillcolor};
    if (row->id == 0) {
        // The string is moved, as kv ends with this call. When there is no string the old label
        // stays, yet its bit is still raised below.
        if (kv.sval) cp->linelabel = std::move(kv.sval);
    } else if (row->id > 0 && row->id <= 8) {
        *fields[row->id] = kv.ival_short();
    }
    // One shift serves all items because id n matches flag bit n: id 8 gives 256, which is
    // CN_CV_FILLCOLOR. A new keyword must keep that match, or the merge would copy the wrong
    // field.
    cp->flag |= 1 << row->id;
    return 1;
}

// Overlays src on dest; items not flagged in src keep their value in dest. With src->flag = 10
// (linewidth 2 and linecolor 8) and dest->flag = 4 (linetype), two fields are copied and
// dest->flag becomes 14.
void CNset_curve_property(CNcurve_property *dest, const CNcurve_property *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_curve_property() : Null curve property!\n");
        return;
    }
    const int f = src->flag;
    // The bits accumulate, so dest can itself be the source of a later merge and pass on both its
    // own items and those taken over here.
    dest->flag |= f;
    // a flagged null label clears the destination's label
    if (f & CN_CV_LINELABEL) dest->linelabel = src->linelabel;
    if (f & CN_CV_LINEWIDTH) dest->linewidth = src->linewidth;
    if (f & CN_CV_LINETYPE) dest->linetype = src->linetype;
    if (f & CN_CV_LINECOLOR) dest->linecolor = src->linecolor;
    if (f & CN_CV_MARKERSIZE) dest->markersize = src->markersize;
    if (f & CN_CV_MARKERTYPE) dest->markertype = src->markertype;
    if (f & CN_CV_MARKERCOLOR) dest->markercolor = src->markercolor;
    if (f & CN_CV_FILLTYPE) dest->filltype = src->filltype;
    if (f & CN_CV_FILLCOLOR) dest->fillcolor = src->fillcolor;
}

// Prints the fields whether flagged or not, so defaults appear beside values that were set; flag
// itself is not shown.
void CNprint_curve_property(const CNcurve_property *cp)
{
    if (!cp) return;
    CNmessage(CNseverity::info, CNchannel::out, "Label      = \"%s\"\n",
              text_or_null(cp->linelabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "Linewidth  = %d\n", cp->linewidth);
    CNmessage(CNseverity::info, CNchannel::out, "Linetype   = %d\n", cp->linetype);
    CNmessage(CNseverity::info, CNchannel::out, "Linecolor  = %d\n", cp->linecolor);
    CNmessage(CNseverity::info, CNchannel::out, "Markersize = %d\n", cp->markersize);
    CNmessage(CNseverity::info, CNchannel::out, "Markertype = %d\n", cp->markertype);
    CNmessage(CNseverity::info, CNchannel::out, "Markercolor= %d\n", cp->markercolor);
    CNmessage(CNseverity::info, CNchannel::out, "Filltype   = %d\n", cp->filltype);
    CNmessage(CNseverity::info, CNchannel::out, "Fillcolor  = %d\n", cp->fillcolor);
}

// The numbers are tested against the defaults, not against flag. A linewidth explicitly set to 1
// is therefore left out, while 3 is written as "% linewidth = 3".
void CNwrite_curve_options(std::string &out, const CNcurve_property *cp)
{
    if (!cp) return;
    const CNcurve_property def{};
    CNappend_label_option(out, "linelabel = ", cp->linelabel.c_str());
    // The strings passed in are printf formats, so the doubled percent sign is needed to produce
    // the single one that starts an option line.
    auto integer = [&](const char *fmt, short v, short d) {
        if (v != d) CNappend_printf(out, fmt, static_cast<int>(v));
    };
    integer("%% linewidth = %d\n", cp->linewidth, def.linewidth);
    integer("%% linetype  = %d\n", cp->linetype, def.linetype);
    integer("%% linecolor = %d\n", cp->linecolor, def.linecolor);
    integer("%% markersize  = %d\n", cp->markersize, def.markersize);
    integer("%% markertype  = %d\n", cp->markertype, def.markertype);
    integer("%% markercolor = %d\n", cp->markercolor, def.markercolor);
    integer("%% filltype  = %d\n", cp->filltype, def.filltype);
    integer("%% fillcolor = %d\n", cp->fillcolor, def.fillcolor);
}

// The flag bits and any label from earlier parsing are dropped along with the numbers.
void CNset_default_gbcurve_property(CNgbcurve_property *gp)
{
    if (gp) *gp = CNgbcurve_property{};
}

// The flag bits stay raised, so CN_GC_DLINELABEL can be set while the label is null.
void CNdelete_gbcurve_property_fields(CNgbcurve_property *gp)
{
    if (gp) gp->dlinelabel = nullptr;
}

// A switch is used instead of a field array because some items touch two fields or choose between
// two flag bits. Order matters: "dlinechange" on followed by "dlinetype" 2 ends with dlinechange =
// 0 and dlinetype = 2, with both bits raised.
int CNparse_gbcurve_property(CNgbcurve_property *gp, const char *keyword, const char *value,
                             int verbose)
{
    if (!gp) return 0;
    CNkeyvalue kv;
    const CNkeyword *row = CNassign_table_keyword(gbcurve_keywords, keyword, value, verbose, kv);
    if (!row) return 0;

    // Reads the one value converted above, narrowed to short, and raises the bit together with the
    // field.
    auto small = [&](short &field, int bit) {
        field = kv.ival_short();
        gp->flag |= bit;
    };
    // switching changing off is recorded as "apply the fixed type"
    auto change = [&](short &field, int onbit, int offbit) {
        // The field takes the new state either way and only the bit differs: "dlinechange" off
        // stores 0 and raises CN_GC_DLINETYPE. A change bit raised earlier is not cleared.
        field = kv.bval;
        gp->flag |= kv.bval ? onbit : offbit;
    };

    switch (row->id) {
    case 0:
        // As with the curve label, a missing string keeps the old text but the bit is raised all
        // the same.
        if (kv.sval) gp->dlinelabel = std::move(kv.sval);
        gp->flag |= CN_GC_DLINELABEL;
        break;
    case 1: small(gp->dlinemin, CN_GC_DLINEMIN); break;
    case 2: small(gp->dlinemax, CN_GC_DLINEMAX); break;
    case 3: change(gp->dlinechange, CN_GC_DLINECHANGE, CN_GC_DLINETYPE); break;
    case 4: small(gp->dlinewidth, CN_GC_DLINEWIDTH); break;
    case 5:
        small(gp->dlinetype, CN_GC_DLINETYPE);
        // A fixed line type and a changing one exclude each other, so naming a type cancels an
        // earlier "dlinechange".
        gp->dlinechange = 0;
        break;
    case 6: small(gp->dlinecolor, CN_GC_DLINECOLOR); break;
    case 7: small(gp->dmarkermin, CN_GC_DMARKERMIN); break;
    case 8: small(gp->dmarkermax, CN_GC_DMARKERMAX); break;
    case 9: change(gp->dmarkerchange, CN_GC_DMARKERCHANGE, CN_GC_DMARKERTYPE); break;
    case 10:
        small(gp->dmarkersize, CN_GC_DMARKERSIZE);
        gp->dmarkerchange = 0;
        break;
    case 11:
        small(gp->dmarkertype, CN_GC_DMARKERTYPE);
        gp->dmarkerchange = 0;
        break;
    case 12: small(gp->dmarkercolor, CN_GC_DMARKERCOLOR); break;
    case 13: small(gp->dfillmin, CN_GC_DFILLMIN); break;
    case 14: small(gp->dfillmax, CN_GC_DFILLMAX); break;
    case 15: change(gp->dfillchange, CN_GC_DFILLCHANGE, CN_GC_DFILLTYPE); break;
    case 16:
        small(gp->dfilltype, CN_GC_DFILLTYPE);
        // Naming a fill type likewise ends the changing of fill types.
        gp->dfillchange = 0;
        break;
    case 17: small(gp->dfillcolor, CN_GC_DFILLCOLOR); break;
    // The table's ids run from 0 to 17 and each has a case above; a new id needs its own case, or
    // the call would return 1 without storing anything.
    default: break;
    }
    return 1;
}

// The three change switches are shown as words and the other numbers as integers, whatever the
// flag bits say.
void CNprint_gbcurve_property(const CNgbcurve_property *gp)
{
    if (!gp) return;
    CNmessage(CNseverity::info, CNchannel::out, "Label        = \"%s\"\n",
              text_or_null(gp->dlinelabel.c_str()));
    CNmessage(CNseverity::info, CNchannel::out, "Linemin      = %d\n", gp->dlinemin);
    CNmessage(CNseverity::info, CNchannel::out, "Linemax      = %d\n", gp->dlinemax);
    CNmessage(CNseverity::info, CNchannel::out, "Linechange   = %s\n",
              gp->dlinechange ? "TRUE" : "FALSE");
    CNmessage(CNseverity::info, CNchannel::out, "Linewidth    = %d\n", gp->dlinewidth);
    CNmessage(CNseverity::info, CNchannel::out, "Linetype     = %d\n", gp->dlinetype);
    CNmessage(CNseverity::info, CNchannel::out, "Linecolor    = %d\n", gp->dlinecolor);
    CNmessage(CNseverity::info, CNchannel::out, "Markermin    = %d\n", gp->dmarkermin);
    CNmessage(CNseverity::info, CNchannel::out, "Markermax    = %d\n", gp->dmarkermax);
    CNmessage(CNseverity::info, CNchannel::out, "Markerchange = %s\n",
              gp->dmarkerchange ? "TRUE" : "FALSE");
    CNmessage(CNseverity::info, CNchannel::out, "Markersize   = %d\n", gp->dmarkersize);
    CNmessage(CNseverity::info, CNchannel::out, "Markertype   = %d\n", gp->dmarkertype);
    CNmessage(CNseverity::info, CNchannel::out, "Markercolor  = %d\n", gp->dmarkercolor);
    CNmessage(CNseverity::info, CNchannel::out, "Fillmin      = %d\n", gp->dfillmin);
    CNmessage(CNseverity::info, CNchannel::out, "Fillmax      = %d\n", gp->dfillmax);
    CNmessage(CNseverity::info, CNchannel::out, "Fillchange   = %s\n",
              gp->dfillchange ? "TRUE" : "FALSE");
    CNmessage(CNseverity::info, CNchannel::out, "Filltype     = %d\n", gp->dfilltype);
    CNmessage(CNseverity::info, CNchannel::out, "Fillcolor    = %d\n", gp->dfillcolor);
}
