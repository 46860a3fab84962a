// Any bytes as a QOX stream: read them, write the datasets in text (six
// digits and exact) and in binary form, summarise and export them, free
// everything. Crashes, sanitizer reports and leaks count.
// Inputs of odd length are read and written verbosely, so the progress
// lines and record dumps run too.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "export/curves.h"
#include "export/summary.h"
#include "input/stream.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"
#include "writer/kelvaro.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // the reader's progress lines would drown the fuzzer's own output
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto fp = CNstream::from_string(std::string_view(reinterpret_cast<const char *>(data), size));
    CNdataset *datahead = nullptr;
    CNdataset *datatail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    const int verbose = static_cast<int>(size & 1);
    CNread_kelvaro("fuzz.qox", fp.get(), 0, datahead, datatail, head, tail, &dataID, verbose);
    if (FILE *out = std::fopen("/dev/null", "w")) {
        CNwrite_kelvaro("fuzz.out", out, 0, nullptr, nullptr, head, tail, 0, verbose);
        CNwrite_kelvaro("fuzz.out", out, 0, nullptr, nullptr, head, tail, 1, verbose);
        CNwrite_kelvaro("fuzz.out", out, 0, nullptr, nullptr, head, tail, 0, verbose, 1);
        // the summaries and the curve export of whatever was read
        std::string text;
        CNoutput exported(out);
        bool first = true;
        for (CNdslist *c = head; c; c = c->next) {
            if (!c->dataset) continue;
            const CNdataset_summary s = CNsummarize_dataset(c->dataset);
            text.clear();
            CNsummary_text(text, s);
            CNsummary_json(text, s);
            exported.write(text);
            CNexport_dataset_csv(exported, c->dataset);
            CNexport_dataset_geojson(exported, c->dataset, &first);
        }
        exported.finish();
        std::fclose(out);
    }
    for (CNdslist *c = head; c; c = c->next)
        CNdelete_dataset(c->dataset);
    CNdelete_dslist_list(head, tail);
    return 0;
}
