/*
 * Parses, merges, writes and prints the settings that control how a dataset is drawn, such as
 * contour steps and limits, log axes, mesh display, vector scales, splines and ID labels. A
 * keyword is matched to a table row, whose id selects the switch case that stores the converted
 * value and raises its flag bits. The merge copies only flagged items, so every store must raise
 * the matching bit. Writing mixes two tests: most items are compared with a default record, while
 * step settings, limits and vector scales depend on their flags. Four kinds of step setting share
 * the selector stepmethod, which the latest step keyword sets.
 */
#include "options/dataset_property.h"

#include <cstdio>

#include "input/message.h"
#include "options/format.h"
#include "options/tokenizer.h"

namespace {

// The kind of a row decides which member of kv the parser reads: bval for B, ival for I, dval for
// D and sval for S. A row's kind and its switch case must agree.
constexpr int B = CN_KEY_BOOLEAN;
constexpr int I = CN_KEY_INTEGER;
constexpr int D = CN_KEY_DOUBLE;
constexpr int S = CN_KEY_STRING;

// Searched in order; the id selects the item in CNparse_dataset_property.
constexpr CNkeyword dataset_keywords[] = {
    {"stepsize", 0, D, 1, 0, 0, 0, 0, 0.1, 0.0, 0.0},
    {"cstep", 0, D, 1, 0, 0, 0, 0, 0.1, 0.0, 0.0},
    {"nsteps", 1, I, 1, 1, 10, 0, 50, 0.0, 0.0, 0.0},
    {"logzsteps", 2, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"logzstep", 2, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"logsteps", 2, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"logstep", 2, I, 1, 1, 1, 1, 10, 0.0, 0.0, 0.0},
    {"contours", 3, S, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"contmax", 4, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"cmax", 4, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"contmin", 5, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"cmin", 5, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"logx", 6, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"logy", 7, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"logz", 8, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"linetypes", 9, I, 1, 1, 2, 1, 3, 0.0, 0.0, 0.0},
    {"contstyle", 10, I, 1, 1, 1, 1, 3, 0.0, 0.0, 0.0},
    {"contfill", 11, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"contlabel", 12, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"interpolate", 13, I, 1, 1, 0, 0, 3, 0.0, 0.0, 0.0},
    {"interp", 13, I, 1, 1, 0, 0, 3, 0.0, 0.0, 0.0},
    {"contclip", 14, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"meshplot", 15, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"boundary", 16, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"fillbound", 17, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"fillbnd", 17, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vlog", 18, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vlogscale", 19, D, 1, 0, 0, 0, 0, 1.0, 0.0, 0.0},
    {"vscale", 20, D, 1, 0, 0, 0, 0, 1.0, 0.0, 0.0},
    {"vhead", 21, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"vtail", 22, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"spline", 23, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"splinetype", 23, I, 1, 0, 1, 0, 0, 0.0, 0.0, 0.0},
    {"applyfill", 24, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"printid", 25, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"pointid", 26, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"nodeid", 27, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"triaid", 28, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"rectid", 29, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"regionid", 30, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"annot", 31, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"annotate", 31, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
};

// Any non-zero value counts as true.
const char *tf(short b)
{
    return b ? "TRUE" : "FALSE";
}

} // namespace

// Returns string literals, so the caller must not free the result. It is never null: a number
// outside 0 to 6, such as 9 or -1, gets the same text as type 5.
const char *CNsplinetype(int type)
{
    switch (type) {
    case 0: return "Linear (Spline Interpolation is NOT used)";
    case 1: return "Cubic B-Spline (Approximates control points)";
    case 2: return "Doubled Cubic B-Spline (Closer Approximation of control points)";
    case 3: return "Quadratic B-Spline (Approximates control points)";
    case 4: return "Catmull-Rom Spline (Interpolates through control points)";
    case 6: return "Quadratic Bezier Spline (Hits midpoints of control points)";
    case 5:
    default: return "Cubic Bezier Spline (Hits midpoints of control points)";
    }
}

// The whole record is replaced, flag included, by the same kind of value-initialised record that
// CNwrite_dataset_options compares with, so its comparisons write nothing straight after this
// call.
void CNset_default_dataset_property(CNdataset_property *dp)
{
    if (dp) *dp = CNdataset_property{};
}

// Releases only the contour text. The flag bits and stepmethod stay, so CN_DS_CONTOURS may be
// raised while contours is null, a state that CNset_dataset_property allows for.
void CNdelete_dataset_property_fields(CNdataset_property *dp)
{
    if (dp) dp->contours = nullptr;
}

// Returns 0 and leaves the record alone when dp is null or no row was assigned. For example
// "cstep" with a value converted to 0.5 finds id 0, sets cstep = 0.5 and stepmethod =
// CN_STEP_SIZE, and raises the bits of both.
int CNparse_dataset_property(CNdataset_property *dp, const char *keyword, const char *value,
                             int verbose)
{
    if (!dp) return 0;
    CNkeyvalue kv;
    const CNkeyword *row = CNassign_table_keyword(dataset_keywords, keyword, value, verbose, kv);
    if (!row) return 0;

    // This helper and the two after it store a field and raise its bit in one step; a field
    // changed without its bit would be skipped by a later merge.
    auto boolean = [&](short &field, int bit) {
        field = kv.bval;
        dp->flag |= bit;
    };
    // Serves the integer items held as short; the step counts are stored from ival without this
    // narrowing.
    auto small = [&](short &field, int bit) {
        field = kv.ival_short();
        dp->flag |= bit;
    };
    // Serves the contour limits and the vector scales, whose bits also decide whether they are
    // written out.
    auto real = [&](double &field, int bit) {
        field = kv.dval;
        dp->flag |= bit;
    };

    // The case numbers are the ids in dataset_keywords, so a row and its case must be changed
    // together.
    switch (row->id) {
    // each step keyword selects its method; the last one on a line wins and
    // the values of the others stay stored
    case 0:
        // The method has a bit of its own because a merge copies it separately. Without
        // CN_DS_STEPMETHOD the destination would take the new step size but keep its old method.
        dp->cstep = kv.dval;
        dp->stepmethod = CN_STEP_SIZE;
        dp->flag |= CN_DS_CSTEP | CN_DS_STEPMETHOD;
        break;
    case 1:
        // For example "cstep" 0.5 followed by "nsteps" 20 leaves both numbers stored with
        // CN_STEP_COUNT in force, and only nsteps is then written out.
        dp->nsteps = kv.ival;
        dp->stepmethod = CN_STEP_COUNT;
        dp->flag |= CN_DS_NSTEPS | CN_DS_STEPMETHOD;
        break;
    case 2:
        dp->logzstep = kv.ival;
        dp->stepmethod = CN_STEP_LOG;
        dp->flag |= CN_DS_LOGZSTEP | CN_DS_STEPMETHOD;
        break;
    case 3:
        // The text is moved, as kv ends with this call. If there is no string the earlier contours
        // stay, but the method still changes to CN_STEP_LEVELS.
        if (kv.sval) dp->contours = std::move(kv.sval);
        dp->stepmethod = CN_STEP_LEVELS;
        dp->flag |= CN_DS_CONTOURS | CN_DS_STEPMETHOD;
        break;
    case 4: real(dp->cmax, CN_DS_CMAX); break;
    case 5: real(dp->cmin, CN_DS_CMIN); break;
    case 6: boolean(dp->logx, CN_DS_LOGX); break;
    case 7: boolean(dp->logy, CN_DS_LOGY); break;
    case 8: boolean(dp->logz, CN_DS_LOGZ); break;
    case 9: small(dp->linetypes, CN_DS_LINETYPES); break;
    case 10: small(dp->contstyle, CN_DS_CONTSTYLE); break;
    case 11:
        // This keyword has no field or bit of its own; it is another way to set contstyle, with
        // true giving 2 and false giving 1. Whichever of the two keywords comes last wins.
        dp->contstyle = kv.bval ? 2 : 1;
        dp->flag |= CN_DS_CONTSTYLE;
        break;
    case 12: boolean(dp->contlabel, CN_DS_CONTLABEL); break;
    case 13: small(dp->contintrp, CN_DS_CONTINTRP); break;
    case 14: boolean(dp->contclip, CN_DS_CONTCLIP); break;
    case 15: boolean(dp->meshplot, CN_DS_MESHPLOT); break;
    case 16: boolean(dp->boundary, CN_DS_BOUNDARY); break;
    case 17: boolean(dp->fillbnd, CN_DS_FILLBND); break;
    case 18: boolean(dp->vlog, CN_DS_VLOG); break;
    case 19: real(dp->vlogscale, CN_DS_VLOGSCALE); break;
    case 20: real(dp->vscale, CN_DS_VSCALE); break;
    case 21: boolean(dp->vhead, CN_DS_VHEAD); break;
    case 22: boolean(dp->vtail, CN_DS_VTAIL); break;
    case 23:
        // The value is stored first because the message below describes dp->spline, not the raw
        // keyword value.
        small(dp->spline, CN_DS_SPLINE);
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out,
                      "             Interpolation Method    = %s\n", CNsplinetype(dp->spline));
        break;
    case 24: boolean(dp->applyfill, CN_DS_APPLYFILL); break;
    case 25:
        // One keyword sets all five ID switches, and all five bits are raised so that a merge
        // carries each of them. A later keyword can still single one out: "printid" on and then
        // "nodeid" off leaves pr_ndID at 0 and the other four on.
        dp->pr_ptID = dp->pr_ndID = dp->pr_trID = dp->pr_rtID = dp->pr_rgID = kv.bval;
        dp->flag |= CN_DS_PR_PTID | CN_DS_PR_NDID | CN_DS_PR_TRID | CN_DS_PR_RTID | CN_DS_PR_RGID;
        break;
    case 26: boolean(dp->pr_ptID, CN_DS_PR_PTID); break;
    case 27: boolean(dp->pr_ndID, CN_DS_PR_NDID); break;
    case 28: boolean(dp->pr_trID, CN_DS_PR_TRID); break;
    case 29: boolean(dp->pr_rtID, CN_DS_PR_RTID); break;
    case 30: boolean(dp->pr_rgID, CN_DS_PR_RGID); break;
    case 31: boolean(dp->annotate, CN_DS_ANNOTATE); break;
    // Each id from 0 to 31 in the table has a case above; a new id without one would return 1 with
    // nothing stored.
    default: break;
    }
    return 1;
}

// Overlays src on dest, leaving items not flagged in src as they were. Merging several records in
// turn lets the later ones win item by item. A null on either side is reported and nothing is
// copied.
void CNset_dataset_property(CNdataset_property *dest, const CNdataset_property *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_dataset_property() : Null dataset property!\n");
        return;
    }
    // One snapshot of the source bits decides every copy below, so the later change to dest->flag
    // cannot affect the choice.
    const int f = src->flag;
    // The bit for contours is raised even if the source text is null, but the destination then
    // keeps its own text. This differs from the label in CNset_curve_property, which a flagged
    // null clears.
    dest->flag |= f;
    if ((f & CN_DS_CONTOURS) && src->contours) dest->contours = src->contours;

    // The generic parameters let one helper serve fields of different types, such as short and
    // double. The target is a reference, so the assignment reaches dest.
    auto copy = [f](auto &d, const auto &s, int bit) {
        if (f & bit) d = s;
    };
    copy(dest->contstyle, src->contstyle, CN_DS_CONTSTYLE);
    // The method and its settings travel under separate bits. If src flags only cstep and
    // stepmethod, dest takes both but keeps its own nsteps and logzstep for a later change of
    // method.
    copy(dest->stepmethod, src->stepmethod, CN_DS_STEPMETHOD);
    copy(dest->cstep, src->cstep, CN_DS_CSTEP);
    copy(dest->nsteps, src->nsteps, CN_DS_NSTEPS);
    copy(dest->logzstep, src->logzstep, CN_DS_LOGZSTEP);
    copy(dest->cmax, src->cmax, CN_DS_CMAX);
    copy(dest->cmin, src->cmin, CN_DS_CMIN);
    copy(dest->logx, src->logx, CN_DS_LOGX);
    copy(dest->logy, src->logy, CN_DS_LOGY);
    copy(dest->logz, src->logz, CN_DS_LOGZ);
    copy(dest->linetypes, src->linetypes, CN_DS_LINETYPES);
    copy(dest->contlabel, src->contlabel, CN_DS_CONTLABEL);
    copy(dest->contintrp, src->contintrp, CN_DS_CONTINTRP);
    copy(dest->contclip, src->contclip, CN_DS_CONTCLIP);
    copy(dest->meshplot, src->meshplot, CN_DS_MESHPLOT);
    copy(dest->boundary, src->boundary, CN_DS_BOUNDARY);
    copy(dest->fillbnd, src->fillbnd, CN_DS_FILLBND);
    copy(dest->applyfill, src->applyfill, CN_DS_APPLYFILL);
    copy(dest->spline, src->spline, CN_DS_SPLINE);
    copy(dest->vlog, src->vlog, CN_DS_VLOG);
    copy(dest->vlogscale, src->vlogscale, CN_DS_VLOGSCALE);
    copy(dest->vscale, src->vscale, CN_DS_VSCALE);
    copy(dest->vhead, src->vhead, CN_DS_VHEAD);
    copy(dest->vtail, src->vtail, CN_DS_VTAIL);
    copy(dest->pr_ptID, src->pr_ptID, CN_DS_PR_PTID);
    copy(dest->pr_ndID, src->pr_ndID, CN_DS_PR_NDID);
    copy(dest->pr_trID, src->pr_trID, CN_DS_PR_TRID);
    copy(dest->pr_rtID, src->pr_rtID, CN_DS_PR_RTID);
    copy(dest->pr_rgID, src->pr_rgID, CN_DS_PR_RGID);
    copy(dest->annotate, src->annotate, CN_DS_ANNOTATE);
}

// Appends to out and keeps what it already holds; a null record adds nothing. The step setting
// needs both the matching method and its bit, so a step size that was never set is not written
// even when CN_STEP_SIZE is in force.
void CNwrite_dataset_options(std::string &out, const CNdataset_property *dp, bool exact)
{
    if (!dp) return;
    // An item explicitly set to its default value is left out, since the comparisons below do not
    // look at its flag.
    const CNdataset_property def{};

    // only the setting of the method in use; explicit levels are written
    // with the contour steps
    if (dp->stepmethod == CN_STEP_SIZE && (dp->flag & CN_DS_CSTEP))
        CNappend_real(out, "%% cstep     = %g\n", dp->cstep, exact);
    else if (dp->stepmethod == CN_STEP_COUNT && (dp->flag & CN_DS_NSTEPS))
        CNappend_printf(out, "%% nsteps    = %d\n", dp->nsteps);
    else if (dp->stepmethod == CN_STEP_LOG && (dp->flag & CN_DS_LOGZSTEP))
        CNappend_printf(out, "%% logzstep  = %d\n", dp->logzstep);

    // Compares the stored numbers before turning the value into a word. The doubled percent sign
    // in the formats comes out as a single one.
    auto boolean = [&](const char *fmt, short v, short d) {
        if (v != d) CNappend_printf(out, fmt, tf(v));
    };
    auto integer = [&](const char *fmt, short v, short d) {
        if (v != d) CNappend_printf(out, fmt, static_cast<int>(v));
    };

    // A style chosen through "contfill" also appears here, as contstyle, because no separate
    // record of that keyword is kept.
    integer("%% contstyle = %d\n", dp->contstyle, def.contstyle);
    boolean("%% logx      = %s\n", dp->logx, def.logx);
    boolean("%% logy      = %s\n", dp->logy, def.logy);
    boolean("%% logz      = %s\n", dp->logz, def.logz);
    integer("%% linetypes = %d\n", dp->linetypes, def.linetypes);
    boolean("%% contlabel = %s\n", dp->contlabel, def.contlabel);
    integer("%% interp    = %d\n", dp->contintrp, def.contintrp);
    boolean("%% contclip  = %s\n", dp->contclip, def.contclip);
    boolean("%% meshplot  = %s\n", dp->meshplot, def.meshplot);
    boolean("%% boundary  = %s\n", dp->boundary, def.boundary);
    boolean("%% fillbnd   = %s\n", dp->fillbnd, def.fillbnd);
    boolean("%% vlog      = %s\n", dp->vlog, def.vlog);
    boolean("%% vhead     = %s\n", dp->vhead, def.vhead);
    boolean("%% vtail     = %s\n", dp->vtail, def.vtail);
    integer("%% spline    = %d\n", dp->spline, def.spline);
    boolean("%% applyfill    = %s\n", dp->applyfill, def.applyfill);
    // There is no line for "printid"; the five switches it sets are written one by one, so a mixed
    // state is kept.
    boolean("%% pointID   = %s\n", dp->pr_ptID, def.pr_ptID);
    boolean("%% nodeID    = %s\n", dp->pr_ndID, def.pr_ndID);
    boolean("%% triaID    = %s\n", dp->pr_trID, def.pr_trID);
    boolean("%% rectID    = %s\n", dp->pr_rtID, def.pr_rtID);
    boolean("%% regionID  = %s\n", dp->pr_rgID, def.pr_rgID);
    boolean("%% annotate  = %s\n", dp->annotate, def.annotate);

    // The limits and scales go by their flag and not by value, so a cmax explicitly set to 0 is
    // written while one that was never set is left out.
    if (dp->flag & CN_DS_CMAX) CNappend_fixed_real(out, "% cmax      = ", dp->cmax);
    if (dp->flag & CN_DS_CMIN) CNappend_fixed_real(out, "% cmin      = ", dp->cmin);
    if (dp->flag & CN_DS_VLOGSCALE) CNappend_real(out, "%% vlogscale = %g\n", dp->vlogscale, exact);
    if (dp->flag & CN_DS_VSCALE) CNappend_real(out, "%% vscale = %g\n", dp->vscale, exact);
}

// Shows the values regardless of flag, including the settings of step methods that are not in use.
// The flag bits themselves are not printed.
void CNprint_dataset_property(const CNdataset_property *dp)
{
    if (!dp) return;
    CNmessage(CNseverity::info, CNchannel::out, "contstyle = %d\n", dp->contstyle);
    CNmessage(CNseverity::info, CNchannel::out, "step mtd  = %d\n", dp->stepmethod);
    // An unset text is replaced before it reaches %s, which must not be given a null pointer.
    CNmessage(CNseverity::info, CNchannel::out, "contours  = %s\n",
              dp->contours ? dp->contours.c_str() : "(null)");
    // %f shows six decimals, so a step of 0.0000001 appears as 0.000000; the vector scales further
    // down use %g, which would show 1e-07.
    CNmessage(CNseverity::info, CNchannel::out, "cstep     = %f\n", dp->cstep);
    CNmessage(CNseverity::info, CNchannel::out, "nsteps    = %d\n", dp->nsteps);
    CNmessage(CNseverity::info, CNchannel::out, "logzstep  = %d\n", dp->logzstep);
    CNmessage(CNseverity::info, CNchannel::out, "cmax      = %f\n", dp->cmax);
    CNmessage(CNseverity::info, CNchannel::out, "cmin      = %f\n", dp->cmin);
    CNmessage(CNseverity::info, CNchannel::out, "logx      = %s\n", tf(dp->logx));
    CNmessage(CNseverity::info, CNchannel::out, "logy      = %s\n", tf(dp->logy));
    CNmessage(CNseverity::info, CNchannel::out, "logz      = %s\n", tf(dp->logz));
    CNmessage(CNseverity::info, CNchannel::out, "linetypes = %d\n", dp->linetypes);
    CNmessage(CNseverity::info, CNchannel::out, "contlabel = %s\n", tf(dp->contlabel));
    CNmessage(CNseverity::info, CNchannel::out, "contintrp = %d\n", dp->contintrp);
    CNmessage(CNseverity::info, CNchannel::out, "contclip  = %s\n", tf(dp->contclip));
    CNmessage(CNseverity::info, CNchannel::out, "meshplot  = %s\n", tf(dp->meshplot));
    CNmessage(CNseverity::info, CNchannel::out, "boundary  = %s\n", tf(dp->boundary));
    CNmessage(CNseverity::info, CNchannel::out, "fillbnd   = %s\n", tf(dp->fillbnd));
    CNmessage(CNseverity::info, CNchannel::out, "applyfill = %s\n", tf(dp->applyfill));
    // Shown as a description instead of its number, so an out-of-range type looks the same as type
    // 5 here.
    CNmessage(CNseverity::info, CNchannel::out, "spline    = %s\n", CNsplinetype(dp->spline));
    CNmessage(CNseverity::info, CNchannel::out, "vlog      = %s\n", tf(dp->vlog));
    CNmessage(CNseverity::info, CNchannel::out, "vlogscale = %g\n", dp->vlogscale);
    CNmessage(CNseverity::info, CNchannel::out, "vscale    = %g\n", dp->vscale);
    CNmessage(CNseverity::info, CNchannel::out, "vhead     = %s\n", tf(dp->vhead));
    CNmessage(CNseverity::info, CNchannel::out, "vtail     = %s\n", tf(dp->vtail));
    CNmessage(CNseverity::info, CNchannel::out, "pr_ptID   = %s\n", tf(dp->pr_ptID));
    CNmessage(CNseverity::info, CNchannel::out, "pr_ndID   = %s\n", tf(dp->pr_ndID));
    CNmessage(CNseverity::info, CNchannel::out, "pr_trID   = %s\n", tf(dp->pr_trID));
    CNmessage(CNseverity::info, CNchannel::out, "pr_rtID   = %s\n", tf(dp->pr_rtID));
    CNmessage(CNseverity::info, CNchannel::out, "pr_rgID   = %s\n", tf(dp->pr_rgID));
    CNmessage(CNseverity::info, CNchannel::out, "annotate  = %s\n", tf(dp->annotate));
}
