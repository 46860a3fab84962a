#include "model/contstep.h"

#include "input/message.h"
#include "model/list.h"
#include "options/dataset_property.h"
#include "options/format.h"
#include "options/tokenizer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

CNcontstep *CNmake_contstep(double value)
{
    CNcontstep *C = new (std::nothrow) CNcontstep;
    if (C) C->value = value;
    return C;
}

void CNfree_contstep(CNcontstep *C)
{
    delete C;
}

CNcontstep *CNinsert_contstep(CNcontstep *&cstephead, CNcontstep *&csteptail, double value)
{
    // A NaN level compares unequal to everything and would break the
    // ascending order the contouring relies on.
    if (std::isnan(value)) return nullptr;

    if (!cstephead || value < cstephead->value) {
        CNcontstep *C = CNmake_contstep(value);
        if (C) cnlist::link_head(cstephead, csteptail, C);
        return C;
    }
    // Levels mostly arrive in ascending order (step selection, copies):
    // appending past the tail directly keeps building a list linear.
    if (value > csteptail->value) {
        CNcontstep *C = CNmake_contstep(value);
        if (C) cnlist::link_tail(cstephead, csteptail, C);
        return C;
    }
    for (CNcontstep *S = cstephead; S; S = S->next) {
        if (value == S->value) return nullptr;
        if (!S->next || value < S->next->value) {
            CNcontstep *C = CNmake_contstep(value);
            if (C) cnlist::link_after(csteptail, S, C);
            return C;
        }
    }
    return nullptr;
}

void CNdelete_contstep(CNcontstep *&cstephead, CNcontstep *&csteptail, CNcontstep *C)
{
    if (!C) return;
    cnlist::unlink(cstephead, csteptail, C);
    delete C;
}

void CNdelete_contstep_list(CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    cnlist::free_all(cstephead, csteptail, [](CNcontstep *r) { delete r; });
}

int CNcount_contsteps(CNcontstep *cstephead, CNcontstep *)
{
    return cnlist::count(cstephead);
}

void CNcopy_contstep_list(CNcontstep *&cstephead, CNcontstep *&csteptail, CNcontstep *srchead)
{
    // Copying a list onto itself leaves it as it is (deleting the
    // destination first would free the source).
    if (srchead && srchead == cstephead) return;
    CNdelete_contstep_list(cstephead, csteptail);
    for (CNcontstep *S = srchead; S; S = S->next) {
        CNcontstep *C = CNinsert_contstep(cstephead, csteptail, S->value);
        if (C) CNset_curve_property(&C->property, &S->property);
    }
}

namespace {

// The five drawing options a level takes from its level list.
constexpr int step_options = CN_CV_LINEWIDTH | CN_CV_LINETYPE | CN_CV_LINECOLOR |
                             CN_CV_MARKERTYPE | CN_CV_MARKERCOLOR;

void apply_contstep_prop(CNcontstep *C, const CNcurve_property &cp)
{
    CNcurve_property &sp = C->property;
    const int f = cp.flag;
    if (f & CN_CV_LINEWIDTH) sp.linewidth = cp.linewidth;
    if (f & CN_CV_LINETYPE) sp.linetype = cp.linetype;
    if (f & CN_CV_LINECOLOR) sp.linecolor = cp.linecolor;
    if (f & CN_CV_MARKERTYPE) sp.markertype = cp.markertype;
    if (f & CN_CV_MARKERCOLOR) sp.markercolor = cp.markercolor;
    sp.flag |= f & step_options;
}

} // namespace

void CNparse_contstep_string(CNcontstep *&cstephead, CNcontstep *&csteptail, const char *levels)
{
    if (!levels) return;

    // The level list is read as one option line «contours ...» of at most
    // 999 characters. A longer one is refused whole: cutting it could split
    // a number and add a level nobody asked for.
    const std::size_t len = std::strlen(levels);
    if (len > static_cast<std::size_t>(CN_MAX_CONTSTEP_SPEC)) {
        CNmessage(CNseverity::warning, CNchannel::err,
                  "Warning : Contour-step list longer than %d characters ignored\n",
                  CN_MAX_CONTSTEP_SPEC);
        return;
    }
    std::string line = "contours ";
    line.append(levels, len);
    for (std::size_t k = 9; k < line.size(); ++k) {
        char &c = line[k];
        if (c == '(' || c == ')') c = ' ';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    CNwordtable argtbl(CN_MAX_WORDS), valtbl(CN_MAX_WORDS);
    if (!CNparse_line(line.data(), CN_OPTION_LINE_MAX, argtbl, valtbl)) return;

    // Curve options apply to every level of the list, wherever
    // they stand in it, so they are taken out first.
    CNcurve_property cp;
    for (int i = 0; i < argtbl.count();) {
        int used = CNparse_curve_property(&cp, argtbl[i], valtbl[i], 0);
        CNdownshift(used, i, argtbl, valtbl);
    }

    for (int i = 0; i < argtbl.count(); ++i) {
        const char *key = argtbl[i];
        if (key[0] == '\0' || std::strcmp(key, "\n") == 0) continue;
        if (std::strcmp(key, "clear") == 0 || std::strcmp(key, "new") == 0) {
            short clear = 0;
            CNassign_boolean_keyword(&clear, valtbl[i], "clear", 0);
            if (clear) CNdelete_contstep_list(cstephead, csteptail);
        } else if (std::isalpha(static_cast<unsigned char>(key[0]))) {
            CNmessage(CNseverity::warning, CNchannel::err,
                      "Warning : Unrecognized contour-step keyword \"%s\"\n", key);
        } else {
            CNcontstep *C = CNinsert_contstep(cstephead, csteptail, std::atof(key));
            if (C && cp.flag) apply_contstep_prop(C, cp);
        }
    }
}

void CNset_contstep_levels(CNcontstep *&cstephead, CNcontstep *&csteptail,
                           CNdataset_property *dp)
{
    if (!dp || !(dp->flag & CN_DS_CONTOURS) || !dp->contours) return;
    CNparse_contstep_string(cstephead, csteptail, dp->contours.c_str());
    dp->contours = nullptr;
    dp->stepmethod = CN_STEP_LEVELS;
    dp->flag |= CN_DS_STEPMETHOD;
}

namespace {

bool same_options(const CNcurve_property &a, const CNcurve_property &b)
{
    return a.flag == b.flag && a.linewidth == b.linewidth && a.linetype == b.linetype &&
           a.linecolor == b.linecolor && a.markertype == b.markertype &&
           a.markercolor == b.markercolor;
}

// Levels written on one line at most. A line read back must fit the
// 999-character level list and the 99-word table of the option reader:
// 50 levels of at most 13 characters and a blank, with the five options,
// stay well within both. Levels in the shortest exact form take up to 24
// characters: 35 of them with a blank each, the options and the line's
// opening still do.
constexpr int levels_per_line = 50;
constexpr int exact_levels_per_line = 35;

} // namespace

void CNwrite_contsteps(std::string &out, CNcontstep *cstephead, bool exact)
{
    // Levels are written in "%g" form, so close levels can print alike. The
    // reader keeps the first of them and drops the others as repeated
    // levels; they are left out here too, so that the lines read back to
    // exactly the steps they show.
    std::string last;       // the text of the last level written
    std::string text;
    const CNcontstep *first = nullptr;  // the first level of the open line
    const CNcontstep *end = nullptr;    // the last level of the open line
    int n = 0;
    auto close_line = [&] {
        const CNcurve_property &lp = end->property;
        if (lp.flag & CN_CV_LINEWIDTH) CNappend_printf(out, "lw=%d ", lp.linewidth);
        if (lp.flag & CN_CV_LINETYPE) CNappend_printf(out, "lt=%d ", lp.linetype);
        if (lp.flag & CN_CV_LINECOLOR) CNappend_printf(out, "lc=%d ", lp.linecolor);
        if (lp.flag & CN_CV_MARKERTYPE) CNappend_printf(out, "mt=%d ", lp.markertype);
        if (lp.flag & CN_CV_MARKERCOLOR) CNappend_printf(out, "mc=%d ", lp.markercolor);
        out += ")\n";
    };
    for (const CNcontstep *S = cstephead; S; S = S->next) {
        text.clear();
        CNappend_real(text, "%g", S->value, exact);
        if (text == last) continue;
        last = text;
        // a level joins the open line when that has room and its first
        // level the same options, whatever the options of the ones left out
        if (!first || n == (exact ? exact_levels_per_line : levels_per_line) ||
            !same_options(S->property, first->property)) {
            if (first) close_line();
            out += "% contours  = (";
            first = S;
            n = 0;
        }
        out += text;
        out += ' ';
        ++n;
        end = S;
    }
    if (first) close_line();
}
