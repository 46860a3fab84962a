// Any bytes as an annotation line whose "@" a reader has blanked (up to its
// first newline, as the line reader delivers lines). The annotations it
// makes are written back as "@" lines, those lines are parsed again and
// written again: both writings must be the same, and every written line
// must make exactly one annotation.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "model/annotation.h"
#include "reader/block.h"

namespace {

struct List {
    CNannotation *head = nullptr;
    CNannotation *tail = nullptr;
    List() = default;
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    ~List() { CNdelete_annotation_list(head, tail); }
};

std::string written(const List &l)
{
    std::string out;
    CNwrite_annotations(out, l.head);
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
    if (size == 0) return 0;
    // The first byte chooses the verbose echo (odd) and the line buffer: the
    // readers' 5120 bytes, or a short one that the line may overrun.
    const int verbose = data[0] & 1;
    const int maxlen = (data[0] & 2) ? 64 : CN_QOX_LINE_MAX;
    std::string line = fuzzcheck::one_line(data + 1, size - 1);
    line.insert(line.begin(), ' ');
    std::string buf = line;
    buf.resize(buf.size() + 1 > static_cast<std::size_t>(maxlen) ? buf.size() + 1
                                                                 : static_cast<std::size_t>(maxlen));

    List first;
    CNparse_annotation_line(buf.data(), maxlen, first.head, first.tail, verbose);
    if (CNcount_annotations(first.head) > 1)
        fuzzcheck::fail("one line made more than one annotation", line);
    for (CNannotation *A = first.head; A; A = A->next) {
        CNprint_annotation(A);
        (void)CNannotationtype(A->type);
    }

    const std::string text = written(first);
    List second;
    int lines = 0;
    fuzzcheck::for_each_written_line(
        text, '@', "a written annotation line does not start with @",
        [&](std::string &back, std::size_t, std::size_t to) {
            ++lines;
            back.resize(CN_QOX_LINE_MAX > back.size() + 1 ? CN_QOX_LINE_MAX : back.size() + 1);
            CNparse_annotation_line(back.data(), CN_QOX_LINE_MAX, second.head, second.tail, 0);
            if (CNcount_annotations(second.head) != lines)
                fuzzcheck::fail("a written annotation line was not read back",
                                text.substr(0, to));
        });
    fuzzcheck::require_same("annotation written, read back and written again", text,
                            written(second));
    return 0;
}
