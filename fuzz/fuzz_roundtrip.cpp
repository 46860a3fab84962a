// Any bytes as a QOX stream, read and written twice: read, write, read what
// was written, write again. The two writings must be the same byte for byte
// past the six header lines (which carry the date). Built twice: with
// FUZZ_BINARY 0 both writings are text (once with six digits, once with the
// shortest exact ones), with 1 both use binary arrays.
//
// Two filters, applied to the datasets of the first reading before they are
// written. Contour levels of +-infinity are removed: they are written as
// "inf", which the level reader ignores as a word, so they cannot come back.
// And a dataset of a CONTCURVE block whose bounds reach beyond the corners
// of its triangles is left out: its bounds take in every corner read, also
// those of polygons that made no triangle (one or two corners, a failed
// triangulation), while its writing holds the triangles only, so a step
// size that reading settles on those bounds may be settled differently on
// reading the writing. (Point IDs, which binary arrays do not carry, never
// reach the writings.)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "input/stream.h"
#include "model/contstep.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"
#include "reader/kelvaro.h"
#include "writer/kelvaro.h"

#ifndef FUZZ_BINARY
#error "FUZZ_BINARY must be 0 (text) or 1 (binary)"
#endif

namespace {

struct List {
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    List() = default;
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    ~List()
    {
        for (CNdslist *c = head; c; c = c->next) CNdelete_dataset(c->dataset);
        CNdelete_dslist_list(head, tail);
    }
};

void read_qox(std::string_view bytes, List &list)
{
    auto fp = CNstream::from_string(bytes);
    CNdataset *datahead = nullptr, *datatail = nullptr;
    int dataID = 0;
    CNread_kelvaro("fuzz.qox", fp.get(), 0, datahead, datatail, list.head, list.tail, &dataID,
                   0);
}

std::string write_qox(List &list, int binary, int exact = 0)
{
    char *buf = nullptr;
    std::size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (!fp) std::abort();
    if (CNwrite_kelvaro_data(fp, nullptr, nullptr, list.head, list.tail, binary, 0, exact) != 0)
        fuzzcheck::fail("the writer reports a failed write to memory");
    std::fclose(fp);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

// The writing without its six header lines.
std::string_view body(std::string_view text)
{
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) fuzzcheck::fail("a writing without its header");
        pos = nl + 1;
    }
    return text.substr(pos);
}

void drop_infinite_levels(List &list)
{
    for (CNdslist *c = list.head; c; c = c->next) {
        CNdataset *ds = c->dataset;
        if (!ds) continue;
        fuzzcheck::drop_infinite_levels(ds->cstephead, ds->csteptail);
    }
}

// A dataset of triangles without a grid (a CONTCURVE block's) whose bounds
// are not those of its triangles' corners.
bool bounds_beyond_triangles(const CNdataset *ds)
{
    if (ds->datatype != CN_CONTOUR || ds->grid || !ds->triahead) return false;
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const CNtria *T = ds->triahead; T; T = T->next) {
        for (const CNnode *N : {T->node1, T->node2, T->node3}) {
            const double c[3] = {N->coord->x, N->coord->y, N->coord->z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], c[k]);
                hi[k] = std::fmax(hi[k], c[k]);
            }
        }
    }
    return lo[0] != ds->xmin || hi[0] != ds->xmax || lo[1] != ds->ymin || hi[1] != ds->ymax ||
           lo[2] != ds->zmin || hi[2] != ds->zmax;
}

void drop_contcurve_beyond_triangles(List &list)
{
    for (CNdslist *c = list.head; c;) {
        CNdslist *next = c->next;
        if (c->dataset && bounds_beyond_triangles(c->dataset)) {
            CNdelete_dataset(c->dataset);
            CNdelete_dslist(list.head, list.tail, c);
        }
        c = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzcheck::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    List first;
    read_qox(std::string_view(reinterpret_cast<const char *>(data), size), first);
    drop_infinite_levels(first);
    drop_contcurve_beyond_triangles(first);
    const std::string text1 = write_qox(first, FUZZ_BINARY);

    List second;
    read_qox(text1, second);
    const std::string text2 = write_qox(second, FUZZ_BINARY);
    fuzzcheck::require_same(FUZZ_BINARY ? "binary writing, read back and written again"
                                        : "text writing, read back and written again",
                            body(text1), body(text2));
#if !FUZZ_BINARY
    // the same with the shortest exact digits
    const std::string exact1 = write_qox(first, 0, 1);
    List third;
    read_qox(exact1, third);
    const std::string exact2 = write_qox(third, 0, 1);
    fuzzcheck::require_same("exact text writing, read back and written again", body(exact1),
                            body(exact2));
#endif
    return 0;
}
