// Reading QOX text from memory in the reader tests, with the messages of
// the run captured.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "input/stream.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "model/grid.h"
#include "model/point.h"
#include "reader/kelvaro.h"

namespace readertest {

struct DatasetDeleter {
    void operator()(CNdataset *ds) const { CNdelete_dataset(ds); }
};
using DatasetPtr = std::unique_ptr<CNdataset, DatasetDeleter>;

// The datasets a read produced, the final ID counter and what was printed.
struct ReadResult {
    std::vector<DatasetPtr> datasets;
    int dataID = 0;
    std::string out;
    std::string err;
};

// Reads text as the QOX file filename with CNread_kelvaro_data.
inline ReadResult read_qox(const std::string &text, const char *filename = "dir/data.qox",
                           int verbose = 0)
{
    ReadResult r;
    std::unique_ptr<CNstream> fp = CNstream::from_string(text);
    CNdataset *dh = nullptr, *dt = nullptr;
    CNdslist *lh = nullptr, *lt = nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CNread_kelvaro_data(fp.get(), filename, dh, dt, lh, lt, &r.dataID, verbose);
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    for (CNdslist *c = lh; c; c = c->next)
        r.datasets.emplace_back(c->dataset);
    CNdelete_dslist_list(lh, lt);
    return r;
}

// One point as read back: coordinates and ID.
struct Pt {
    double x, y, z;
    int id;
    bool operator==(const Pt &o) const
    {
        return x == o.x && y == o.y && z == o.z && id == o.id;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Pt &p)
{
    return os << "(" << p.x << "," << p.y << "," << p.z << " #" << p.id << ")";
}

// The points of every curve of a dataset, curve by curve.
inline std::vector<std::vector<Pt>> curves_of(const CNdataset *ds)
{
    std::vector<std::vector<Pt>> all;
    for (const CNcurve *C = ds->curvehead; C; C = C->next) {
        std::vector<Pt> pts;
        for (const CNpoint_data &P : C->points)
            pts.push_back({P.x, P.y, P.z, P.ID});
        all.push_back(pts);
    }
    return all;
}

// The arrays of a dataset's grid: all empty without a grid, t empty for a
// grid without a t-array (CONTOUR).
struct Grid {
    std::vector<double> x, y, z;
    std::vector<double> t = {};   // so that a CONTOUR row gives three arrays only
};

inline Grid grid_of(const CNdataset *ds)
{
    Grid g;
    const CNgrid4D *gr = ds->grid.get();
    if (!gr)
        return g;
    g.x.assign(gr->xarray, gr->xarray + gr->nx);
    g.y.assign(gr->yarray, gr->yarray + gr->ny);
    g.z.assign(gr->zarray, gr->zarray + gr->nz);
    if (gr->tarray)
        g.t.assign(gr->tarray, gr->tarray + gr->nt);
    return g;
}

// The grid arrays are those of want, array by array.
inline void expect_grid(const Grid &got, const Grid &want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.t, want.t);
}

// The bytes of an array of doubles, as a binary block holds them.
inline std::string bytes_of(const std::vector<double> &v)
{
    std::string s(v.size() * sizeof(double), '\0');
    if (!v.empty())
        std::memcpy(s.data(), v.data(), s.size());
    return s;
}

} // namespace readertest
