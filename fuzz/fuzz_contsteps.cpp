// Any bytes as contour-level lists separated by ";" (up to the first
// newline, as they come from option lines), given twice: straight to the
// level parser, and as the values of contours options on option lines,
// which the dataset record keeps until the reader turns them into steps.
// Either way the steps must stay strictly ascending. The steps are then
// written as contours option lines, read back through the dataset parser as
// a reader reads them, and written again: both writings must be the same.
//
// Levels of +-infinity are taken out before the steps are written: they are
// written as "inf", which the level parser ignores as a word.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/contstep.h"
#include "options/dataset_property.h"
#include "options/tokenizer.h"
#include "reader/block.h"

namespace {

struct Steps {
    CNcontstep *head = nullptr;
    CNcontstep *tail = nullptr;
    Steps() = default;
    Steps(const Steps &) = delete;
    Steps &operator=(const Steps &) = delete;
    ~Steps() { CNdelete_contstep_list(head, tail); }
};

void check_order(const Steps &s, const char *what)
{
    int n = 0;
    for (CNcontstep *S = s.head; S; S = S->next, ++n) {
        if (std::isnan(S->value)) fuzzcheck::fail(what, "a NaN level");
        if (S->next && !(S->value < S->next->value))
            fuzzcheck::fail(what, "levels not strictly ascending");
        if (S->next && S->next->prev != S) fuzzcheck::fail(what, "broken back link");
        if (!S->next && s.tail != S) fuzzcheck::fail(what, "tail is not the last step");
    }
    if (n != CNcount_contsteps(s.head)) fuzzcheck::fail(what, "count differs from the walk");
}

// One option line through the tokenizer and the dataset parser, then the
// pending contours text into steps, as a block reader does.
void read_option_line(const std::string &text, Steps &s, CNdataset_property &dp)
{
    std::string line = CNqox_tokenizer_line(text.c_str(), 0);
    CNwordtable argtbl(CN_MAX_WORDS), valtbl(CN_MAX_WORDS);
    if (CNparse_line(line.data(), CN_OPTION_LINE_MAX, argtbl, valtbl))
        for (int i = 0; i < argtbl.count(); ++i)
            CNparse_dataset_property(&dp, argtbl[i], valtbl[i], 0);
    CNset_contstep_levels(s.head, s.tail, &dp);
}

std::string written(const Steps &s)
{
    std::string out;
    CNwrite_contsteps(out, s.head);
    return out;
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
    // A ";" starts another list, as another contours option of the same
    // block would: the steps of one list share their options, those of
    // several lists need not.
    std::vector<std::string> lists;
    for (std::size_t from = 0;;) {
        const std::size_t semi = text.find(';', from);
        lists.push_back(text.substr(from, semi == std::string::npos ? semi : semi - from));
        if (semi == std::string::npos) break;
        from = semi + 1;
    }

    Steps direct;
    for (const std::string &list : lists)
        CNparse_contstep_string(direct.head, direct.tail, list.c_str());
    check_order(direct, "levels parsed from the lists");
    {
        // a copy keeps the levels and their options
        Steps copy;
        CNcopy_contstep_list(copy.head, copy.tail, direct.head);
        check_order(copy, "copied levels");
        fuzzcheck::require_same("a copied step list", written(direct), written(copy));
    }

    Steps first;
    CNdataset_property dp;
    for (const std::string &list : lists) read_option_line(" contours=(" + list + ")", first, dp);
    check_order(first, "levels from a contours option");
    if (first.head && dp.stepmethod != CN_STEP_LEVELS)
        fuzzcheck::fail("levels were read but the step method is not explicit levels");
    fuzzcheck::drop_infinite_levels(first.head, first.tail);

    const std::string text1 = written(first);
    Steps second;
    CNdataset_property dp2;
    fuzzcheck::for_each_written_line(
        text1, '%', "a written level line does not start with %",
        [&](std::string &line, std::size_t, std::size_t) { read_option_line(line, second, dp2); });
    check_order(second, "levels read back");
    fuzzcheck::require_same("levels written, read back and written again", text1,
                            written(second));
    return 0;
}
