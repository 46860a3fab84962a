// Any bytes as the text of one option line (up to its first newline): the
// tokenizer splits it into pairs, every pair is offered to each of the five
// property parsers (view, plotset, dataset, global curve, curve), and a
// contours list becomes steps. The view, plotset, dataset (with its steps)
// and curve records are then written as option lines, those lines are read
// back the way a block reader reads option lines, each by the parser of its
// own record, and written again. The two writings must be the same:
// whatever a writer puts out must read back to a record that writes the
// same lines. Every written keyword must be taken by its parser, and a
// merge into a fresh record must write the same lines as its source.
//
// Levels of +-infinity are taken out of the steps before they are written:
// they are written as "inf", which the level reader ignores as a word.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "options/curve_property.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/tokenizer.h"
#include "options/view.h"
#include "reader/block.h"

namespace {

struct Records {
    std::unique_ptr<CNview> view = CNcreate_view();
    CNplotset_property plot;
    CNdataset_property data;
    CNgbcurve_property gbcurve;
    CNcurve_property curve;
    CNcontstep *cstephead = nullptr;
    CNcontstep *csteptail = nullptr;

    Records() = default;
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;
    ~Records() { CNdelete_contstep_list(cstephead, csteptail); }
};

enum class Family { view, plot, data, curve };

const char *family_name(Family f)
{
    switch (f) {
    case Family::view: return "view";
    case Family::plot: return "plotset";
    case Family::data: return "dataset";
    case Family::curve: return "curve";
    }
    return "?";
}

int parse_into(Records &r, Family f, const char *key, const char *val)
{
    switch (f) {
    case Family::view: return CNparse_view_property(r.view.get(), key, val, 0);
    case Family::plot: return CNparse_plotset_property(&r.plot, key, val, 0);
    case Family::data: return CNparse_dataset_property(&r.data, key, val, 0);
    case Family::curve: return CNparse_curve_property(&r.curve, key, val, 0);
    }
    return 0;
}

std::string write_family(const Records &r, Family f)
{
    std::string out;
    switch (f) {
    case Family::view:
        CNwrite_view_options(out, r.view.get());
        break;
    case Family::plot:
        CNwrite_plotset_options(out, &r.plot);
        break;
    case Family::data:
        CNwrite_dataset_options(out, &r.data);
        // as the block head of the writer does
        if (r.data.stepmethod == CN_STEP_LEVELS && r.cstephead)
            CNwrite_contsteps(out, r.cstephead);
        break;
    case Family::curve:
        CNwrite_curve_options(out, &r.curve);
        break;
    }
    return out;
}

// Reads written option lines back into the record of family f, as a block
// reader reads its option lines; every pair must be taken.
void read_back(Records &r, Family f, const std::string &text)
{
    fuzzcheck::for_each_written_line(
        text, '%', "a written option line does not start with %",
        [&](std::string &line, std::size_t from, std::size_t to) {
            std::string tok = CNqox_tokenizer_line(line.c_str(), 0);
            CNwordtable argtbl(CN_MAX_WORDS), valtbl(CN_MAX_WORDS);
            if (!CNparse_line(tok.data(), CN_OPTION_LINE_MAX, argtbl, valtbl))
                fuzzcheck::fail("a written option line yields no pairs", line);
            for (int i = 0; i < argtbl.count(); ++i)
                if (!parse_into(r, f, argtbl[i], valtbl[i]))
                    fuzzcheck::fail(std::string("a written keyword is not a ") +
                                        family_name(f) + " keyword",
                                    "line: " + text.substr(from, to - from) + "\npair: " +
                                        argtbl[i] + "=" + valtbl[i]);
            if (f == Family::data) CNset_contstep_levels(r.cstephead, r.csteptail, &r.data);
        });
}

// A merge into a fresh record copies every item the parser flagged, so the
// merged record writes what its source writes (the steps are no part of the
// dataset record).
void check_merge(const Records &r)
{
    Records m;
    CNset_view_property(m.view.get(), r.view.get());
    CNset_plotset_property(&m.plot, &r.plot);
    CNset_dataset_property(&m.data, &r.data);
    CNset_curve_property(&m.curve, &r.curve);
    std::string src, dst;
    CNwrite_dataset_options(src, &r.data);
    CNwrite_dataset_options(dst, &m.data);
    fuzzcheck::require_same("dataset options after a merge", src, dst);
    for (Family f : {Family::view, Family::plot, Family::curve})
        fuzzcheck::require_same(std::string(family_name(f)) + " options after a merge",
                                write_family(r, f), write_family(m, f));
}

// The global curve record reaches the curves only through the curve reset:
// spread it over a few curves, one of them with options of its own.
void exercise_gbcurve(const Records &r)
{
    CNcurve *head = nullptr, *tail = nullptr;
    for (int i = 0; i < 3; ++i) CNinsert_curve(head, tail, i);
    if (head) CNset_curve_property(&head->property, &r.curve);
    CNreset_curves(head, tail, &r.gbcurve, 0);
    CNreset_curves(head, tail, &r.gbcurve, 1);
    std::string out;
    for (CNcurve *C = head; C; C = C->next) CNwrite_curve_options(out, &C->property);
    CNdelete_curve_list(head, tail);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzcheck::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text = fuzzcheck::one_line(data, size);

    // The pure word splitters, with and without '=' as a separator.
    {
        CNwordtable words(CN_MAX_WORDS);
        CNgetwords(text.c_str(), words);
        for (int i = 0; i < words.count(); ++i) {
            (void)CNstring_to_boolean(words[i]);
            (void)CNstrip_keyword(words[i]);
        }
    }

    Records r;
    std::string line = "datafile " + text;
    CNwordtable argtbl(CN_MAX_WORDS), valtbl(CN_MAX_WORDS);
    if (CNparse_line(line.data(), CN_OPTION_LINE_MAX, argtbl, valtbl)) {
        if (argtbl.count() != valtbl.count())
            fuzzcheck::fail("keyword and value tables differ in length");
        for (int i = 0; i < argtbl.count(); ++i) {
            const char *key = argtbl[i];
            const char *val = valtbl[i];
            // the verbose echo of every assignment function runs too
            CNparse_view_property(r.view.get(), key, val, 1);
            CNparse_plotset_property(&r.plot, key, val, 1);
            CNparse_dataset_property(&r.data, key, val, 1);
            CNparse_gbcurve_property(&r.gbcurve, key, val, 1);
            CNparse_curve_property(&r.curve, key, val, 1);
        }
        // the pair walk a reader does, taking every other pair: the pairs
        // left are those at even places
        const int pairs = argtbl.count();
        for (int i = 0, k = 0; i < argtbl.count(); ++k) CNdownshift(k % 2, i, argtbl, valtbl);
        if (argtbl.count() != (pairs + 1) / 2 || valtbl.count() != argtbl.count())
            fuzzcheck::fail("the pair walk left the wrong number of pairs");
    }
    CNset_contstep_levels(r.cstephead, r.csteptail, &r.data);
    fuzzcheck::drop_infinite_levels(r.cstephead, r.csteptail);
    CNprint_plotset_property(&r.plot);
    CNprint_dataset_property(&r.data);
    CNprint_curve_property(&r.curve);
    CNprint_gbcurve_property(&r.gbcurve);

    const Family families[] = {Family::view, Family::plot, Family::data, Family::curve};
    std::string first[4];
    for (int k = 0; k < 4; ++k) first[k] = write_family(r, families[k]);

    check_merge(r);
    exercise_gbcurve(r);

    for (int k = 0; k < 4; ++k) {
        Records back;
        read_back(back, families[k], first[k]);
        fuzzcheck::require_same(std::string(family_name(families[k])) +
                                    " options written, read back and written again",
                                first[k], write_family(back, families[k]));
    }
    return 0;
}
