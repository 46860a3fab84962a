// Any bytes as a zentra or morvik file (text form, and morvik's binary form;
// the zentra binary reader ends the process on a short read by design, so it
// stays out). The first byte picks the reader (its low seven bits modulo 3)
// and the verbose dumps (its high bit).
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "foreign/ruzo2r.h"
#include "foreign/ziru3d.h"
#include "input/stream.h"
#include "model/dataset.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const int which = (data[0] & 0x7f) % 3;
    const int verbose = (data[0] & 0x80) ? 1 : 0;
    auto fp = CNstream::from_string(
        std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    CNdataset *ds = nullptr;
    if (which == 0)
        ds = CNread_ziru3D_from_pipe(fp.get(), 0, 1, verbose);
    else
        ds = CNread_ruzo2R_from_pipe(fp.get(), which == 2, 1, verbose);
    CNdelete_dataset(ds);
    return 0;
}
