// Any bytes as a QOX stream, every dataset read from them drawn as a small
// PNG, SVG or PDF picture (the format picked by the input's length).
// Crashes, sanitizer reports and leaks count.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "input/stream.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "plot/plot.h"
#include "reader/kelvaro.h"

// fontconfig keeps its configuration for the life of the process
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

void draw_all(std::string_view bytes, CNplot_format format)
{
    auto fp = CNstream::from_string(bytes);
    CNdataset *datahead = nullptr;
    CNdataset *datatail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    CNread_kelvaro("fuzz.qox", fp.get(), 0, datahead, datatail, head, tail, &dataID, 0);
    CNplot_options o;
    o.width = 200;
    o.height = 150;
    o.plane = static_cast<int>(bytes.size() % 4) - 1;
    if (FILE *out = std::fopen("/dev/null", "w")) {
        std::string warning;
        for (CNdslist *c = head; c; c = c->next)
            CNplot_dataset(c->dataset, format, o, out, warning);
        std::fclose(out);
    }
    for (CNdslist *c = head; c; c = c->next)
        CNdelete_dataset(c->dataset);
    CNdelete_dslist_list(head, tail);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // the reader's progress lines would drown the fuzzer's own output
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    // the font caches are made once, before the first input, so they do
    // not count as that input's leak
    draw_all("$ DATA=CURVE2D NAME=\"warm up\"\n0 0\n1 1\n", CNplot_format::png);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const CNplot_format formats[3] = {CNplot_format::png, CNplot_format::svg, CNplot_format::pdf};
    draw_all(std::string_view(reinterpret_cast<const char *>(data), size), formats[size % 3]);
    return 0;
}
