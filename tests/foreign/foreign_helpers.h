// Small helpers shared by the foreign-reader tests: owning datasets, reading
// from memory, and looking at the curves of a dataset.
#pragma once

#include "foreign/ruzo2r.h"
#include "foreign/ziru3d.h"
#include "input/stream.h"
#include "model/dataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct DatasetDeleter {
    void operator()(CNdataset *ds) const { CNdelete_dataset(ds); }
};
using DatasetPtr = std::unique_ptr<CNdataset, DatasetDeleter>;

enum class Format { zentra, morvik };

inline const char *format_name(Format f) { return f == Format::zentra ? "zentra" : "morvik"; }

// Reads bytes through the stream entry point of the format's reader.
inline DatasetPtr read_bytes(Format f, const std::string &bytes, int binary)
{
    auto fp = CNstream::from_string(bytes);
    CNdataset *ds = f == Format::zentra ? CNread_ziru3D(nullptr, fp.get(), 0, binary, 1, 0)
                                        : CNread_ruzo2R(nullptr, fp.get(), 0, binary, 1, 0);
    return DatasetPtr(ds);
}

// Reads a named file through the file entry point of the format's reader.
inline DatasetPtr read_file(Format f, const std::string &path, int binary)
{
    CNdataset *ds = f == Format::zentra ? CNread_ziru3D(path.c_str(), nullptr, 1, binary, 1, 0)
                                        : CNread_ruzo2R(path.c_str(), nullptr, 1, binary, 1, 0);
    return DatasetPtr(ds);
}

inline std::vector<CNcurve *> curves_of(const CNdataset *ds)
{
    std::vector<CNcurve *> v;
    for (CNcurve *c = ds->curvehead; c; c = c->next) v.push_back(c);
    return v;
}

inline std::vector<const CNpoint_data *> points_of(const CNcurve *c)
{
    std::vector<const CNpoint_data *> v;
    for (const CNpoint_data &p : c->points) v.push_back(&p);
    return v;
}

// Data bounds and plot range of a dataset in the order x, y, z (min, max).
inline std::vector<double> data_bounds(const CNdataset *ds)
{
    return {ds->xmin, ds->xmax, ds->ymin, ds->ymax, ds->zmin, ds->zmax};
}
inline std::vector<double> plot_range(const CNdataset *ds)
{
    const CNplotset_property &p = ds->plot_property;
    return {p.vxmin, p.vxmax, p.vymin, p.vymax, p.vzmin, p.vzmax};
}

constexpr int PLOT_RANGE_BITS = CN_PS_VXMIN | CN_PS_VXMAX | CN_PS_VYMIN | CN_PS_VYMAX |
                                CN_PS_VZMIN | CN_PS_VZMAX;
