// Small builders and output capture shared by the writer tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "model/dataset.h"
#include "writer/output.h"

namespace wtest {

struct DatasetDeleter {
    void operator()(CNdataset *ds) const { CNdelete_dataset(ds); }
};
using Dataset = std::unique_ptr<CNdataset, DatasetDeleter>;

inline Dataset make_dataset(short type, const char *origin = "dir/a.qox",
                            const char *label = "mine")
{
    return Dataset(CNmake_dataset(origin, label, type, 0, 1, 0, 1, 0, 1,
                                  0, 1, 0, 1, 0, 1, 0));
}

// Every byte that fn wrote through a CNoutput over a temporary file.
inline std::string capture(const std::function<void(CNoutput &)> &fn)
{
    FILE *fp = std::tmpfile();
    if (!fp) return "<no tmpfile>";
    {
        CNoutput out(fp);
        fn(out);
        if (out.finish() != 0) {
            std::fclose(fp);
            return "<write failed>";
        }
    }
    std::string s;
    std::rewind(fp);
    char b[65536];
    std::size_t n;
    while ((n = std::fread(b, 1, sizeof b, fp)) > 0) s.append(b, n);
    std::fclose(fp);
    return s;
}

// The little-endian bytes of doubles, as a binary array holds them.
inline std::string le_doubles(std::initializer_list<double> values)
{
    std::string s;
    for (double v : values) {
        char b[8];
        CNstore_le_double(b, v);
        s.append(b, 8);
    }
    return s;
}

// A curve with the given (x, y, z, ID) points appended to the dataset.
struct Pt {
    double x, y, z;
    int id;
};
inline CNcurve *add_curve(CNdataset *ds, std::initializer_list<Pt> pts)
{
    CNcurve *C = CNinsert_curve(ds->curvehead, ds->curvetail,
                                CNcount_curves(ds->curvehead, ds->curvetail));
    for (const Pt &p : pts) CNinsert_tailpoint(C->pointhead, C->pointtail, p.x, p.y, p.z, p.id);
    return C;
}

}  // namespace wtest
