// Small builders and output capture shared by the writer tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "model/dataset.h"
#include "model/dslist.h"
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

// Everything the file holds, read from its start; the file stays open.
inline std::string contents(FILE *fp)
{
    std::string s;
    std::rewind(fp);
    char b[65536];
    std::size_t n;
    while ((n = std::fread(b, 1, sizeof b, fp)) > 0) s.append(b, n);
    return s;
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
    std::string s = contents(fp);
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

// The little-endian bytes of 32-bit ints, as a binary array holds them.
inline std::string le_ints(std::initializer_list<std::int32_t> values)
{
    std::string s;
    for (std::int32_t v : values) {
        char b[4];
        CNstore_le_int(b, v);
        s.append(b, 4);
    }
    return s;
}

// The three header lines that name the machine and the time, masked.
inline std::string mask_header(const std::string &s)
{
    static const std::regex line("(#    (System   |Machine  |Run Date ): )[^\n]*\n");
    std::size_t end = 0;
    for (int i = 0; i < 6 && end != std::string::npos; ++i) end = s.find('\n', end + (i > 0));
    if (end == std::string::npos) return s;
    return std::regex_replace(s.substr(0, end + 1), line, "$1*\n") + s.substr(end + 1);
}

inline const char *const masked_header = "# \n"
                                         "# QOXDAT Plot Format, generated on:\n"
                                         "#    System   : *\n"
                                         "#    Machine  : *\n"
                                         "#    Run Date : *\n"
                                         "# \n";

// A dataset list of the caller's kind; frees its cells, never the datasets.
struct List {
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    List() = default;
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    ~List() { CNdelete_dslist_list(head, tail); }
    void add(CNdataset *ds) { CNinsert_dslist(head, tail, ds); }
    std::vector<CNdataset *> datasets() const
    {
        std::vector<CNdataset *> v;
        for (CNdslist *c = head; c; c = c->next) v.push_back(c->dataset);
        return v;
    }
};

// A curve with the given (x, y, z, ID) points appended to the dataset.
struct Pt {
    double x, y, z;
    int id;
};
inline CNcurve *add_curve(CNdataset *ds, std::initializer_list<Pt> pts)
{
    CNcurve *C = CNinsert_curve(ds->curvehead, ds->curvetail,
                                CNcount_curves(ds->curvehead, ds->curvetail));
    for (const Pt &p : pts) CNinsert_tailpoint(C->points, p.x, p.y, p.z, p.id);
    return C;
}

}  // namespace wtest
