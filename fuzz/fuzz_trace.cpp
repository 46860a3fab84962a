// Any bytes as a small contour grid traced three ways: by the reference walk
// of the piece list, and by the library's join (grid pairing and end index)
// on one thread and on three. The curves must agree point for point and bit
// for bit, and so must the warnings. The first bytes pick the grid's size,
// the kind of its coordinates (regular, uneven, descending, steps far below
// the tolerance, raw doubles), the kind of its values (levels with offsets
// around the tolerance, small integers, raw doubles), the cell layout and
// the log modes; the levels come from the values themselves. The
// branch-free cut of plain cells is checked against the edge by edge cut.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "contour/cellcut.h"
#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "fuzz_check.h"
#include "model/array.h"
#include "model/dataset.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    unsigned byte()
    {
        return pos_ < size_ ? data_[pos_++] : 0u;
    }
    double raw()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_, pos_ = 0;
};

double *owned(const std::vector<double> &a)
{
    double *p = CNcreate_1D_double_array(static_cast<int>(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) p[i] = a[i];
    return p;
}

std::vector<double> coordinates(Bytes &in, int n)
{
    std::vector<double> c(static_cast<std::size_t>(n));
    const unsigned kind = in.byte() % 5;
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: c[i] = i; break;
        case 1: c[i] = (i ? c[i - 1] : 0.0) + 0.05 + in.byte() / 64.0; break;
        case 2: c[i] = (n - i) * 0.75; break;
        case 3: c[i] = i * 1e-12; break;
        default: c[i] = in.raw(); break;
        }
    }
    return c;
}

// Every point of every curve, bit for bit.
std::string curves_text(const CNdataset *ds)
{
    std::string s;
    char buf[128];
    for (const CNcurve *C = ds->curvehead; C; C = C->next) {
        std::snprintf(buf, sizeof buf, "curve %d %s lt%d\n", C->ID,
                      C->property.linelabel ? C->property.linelabel.c_str() : "-",
                      C->property.linetype);
        s += buf;
        for (const CNpoint_data &P : C->points) {
            std::snprintf(buf, sizeof buf, " %a %a %a\n", P.x, P.y, P.z);
            s += buf;
        }
    }
    return s;
}

// The curves and the warnings of one tracing.
std::string traced(CNdataset *ds, int join, const char *threads)
{
    setenv("PLOTDATA_THREADS", threads, 1);
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE *tmp = saved >= 0 ? std::tmpfile() : nullptr;
    if (!tmp) {
        // no standard error to take the warnings from: the curves alone
        if (saved >= 0) close(saved);
        CNslice_contours(ds, 0, join);
        return curves_text(ds);
    }
    dup2(fileno(tmp), 2);
    CNslice_contours(ds, 0, join);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string warnings;
    std::rewind(tmp);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, tmp)) > 0;) warnings.append(buf, n);
    std::fclose(tmp);
    return curves_text(ds) + "warnings:\n" + warnings;
}

// The branch-free cut of every plain cell of the grid at every level
// against the edge by edge cut, bit for bit, where it takes the cell.
void check_plain_cuts(const std::vector<double> &x, const std::vector<double> &y,
                      const std::vector<double> &v, const std::vector<double> &levels)
{
    const std::size_t nx = x.size();
    for (std::size_t i = 0; i + 1 < nx; ++i)
        for (std::size_t j = 0; j + 1 < y.size(); ++j) {
            const CNpiece_end c[4] = {{x[i], y[j], v[i + j * nx]},
                                      {x[i], y[j + 1], v[i + (j + 1) * nx]},
                                      {x[i + 1], y[j + 1], v[i + 1 + (j + 1) * nx]},
                                      {x[i + 1], y[j], v[i + 1 + j * nx]}};
            for (const double z : levels) {
                CNpiece_end p[4], q[4];
                int e[4], f[4], n = 0, m = 0;
                if (!CNcut_plain_rect(z, c, 4, 0, p, e, n)) continue;
                bool below = true, above = true, flat = true;
                for (int k = 0; k < 4; ++k) {
                    below = below && z < c[k].z;
                    above = above && z > c[k].z;
                    flat = flat && std::fabs(c[k].z - c[(k + 1) % 4].z) < CNflat_difference;
                }
                if (!(below || above || flat))
                    for (int k = 0; k < 4; ++k)
                        if (CNcut_edge(z, &c[k], &c[(k + 1) % 4], &q[m], 0, 0, 0)) f[m++] = k;
                if (n != m) fuzzcheck::fail("the plain cut of a cell finds another number of cuts");
                for (int k = 0; k < n; ++k)
                    if (e[k] != f[k] || std::memcmp(&p[k], &q[k], sizeof p[k]) != 0) {
                        char detail[200];
                        std::snprintf(detail, sizeof detail, "edge %d (%a, %a) against %d (%a, %a)\n",
                                      e[k], p[k].x, p[k].y, f[k], q[k].x, q[k].y);
                        fuzzcheck::fail("the plain cut of a cell and the edge cut differ", detail);
                    }
            }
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
    Bytes in(data, size);
    const int nx = 2 + static_cast<int>(in.byte() % 11), ny = 2 + static_cast<int>(in.byte() % 11);
    const unsigned modes = in.byte();
    std::vector<double> x = coordinates(in, nx), y = coordinates(in, ny);
    std::vector<double> v(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    static const double offsets[] = {0, 1e-16, 1e-12, 1e-9, 3e-8, 1e-7, 1e-5, 0.25};
    const unsigned vkind = in.byte() % 3;
    for (double &t : v) {
        const unsigned b = in.byte();
        switch (vkind) {
        case 0: t = 0.5 + ((b & 1) ? -1 : 1) * offsets[(b >> 1) % 8] + ((b >> 4) % 3 - 1); break;
        case 1: t = static_cast<double>(b % 5); break;
        default: t = in.raw(); break;
        }
    }
    std::vector<double> levels;
    const int nlevels = 1 + static_cast<int>(in.byte() % 4);
    for (int k = 0; k < nlevels; ++k) levels.push_back(v[in.byte() % v.size()] + (k ? 0.1 * k : 0));

    // the same grid twice: with its mesh built, and with the mesh left
    // waiting, which the indexed join then traces from the arrays
    const int ring = (modes >> 2) & 1, layout = static_cast<int>(modes & 3);
    auto make = [&](bool mesh) {
        CNdataset *ds =
            (mesh ? CNget_rectilinear_contour_data : CNget_rectilinear_contour_grid)(
                "fuzz.qox", "fuzz", owned(x), owned(y), owned(v), nx, ny, ring, layout, 0);
        if (!ds) return ds;
        ds->data_property.logx = (modes >> 3) & 1 && (modes >> 6) & 1;
        ds->data_property.logy = (modes >> 4) & 1 && (modes >> 6) & 1;
        ds->data_property.logz = (modes >> 5) & 1 && (modes >> 6) & 1;
        CNdelete_contstep_list(ds->cstephead, ds->csteptail);
        for (double t : levels)
            if (std::isfinite(t)) CNinsert_contstep(ds->cstephead, ds->csteptail, t);
        ds->data_property.stepmethod = CN_STEP_LEVELS;
        return ds;
    };
    check_plain_cuts(x, y, v, levels);
    CNdataset *ds = make(true);
    if (!ds) return 0;

    const std::string reference = traced(ds, CN_JOIN_LINEAR, "1");
    fuzzcheck::require_same("the library's join on one thread and the reference walk",
                            traced(ds, CN_JOIN_INDEXED, "1"), reference);
    fuzzcheck::require_same("the library's join on three threads and the reference walk",
                            traced(ds, CN_JOIN_INDEXED, "3"), reference);
    CNdelete_dataset(ds);

    ds = make(false);
    if (!ds) return 0;
    fuzzcheck::require_same("the grid traced from its arrays and the reference walk",
                            traced(ds, CN_JOIN_INDEXED, "1"), reference);
    fuzzcheck::require_same("the grid traced from its arrays on three threads and the walk",
                            traced(ds, CN_JOIN_INDEXED, "3"), reference);
    CNdelete_dataset(ds);
    return 0;
}
