// Contour tracing alone: CNslice_contours on 2000 x 2000 grids held in
// memory, a smooth surface and uniform noise, at the default levels of the
// grid and at 20 explicit levels, in cell layouts 0 (rectangles) and 1 (two
// triangles per cell); the grid's mesh either waiting, as the readers leave
// it, or built before the clock starts (label " records").
//
//   contour_bench [google benchmark flags]
//   contour_bench --dump=DIR
//
// --dump writes what bench/contour_contourpy.py compares against contourpy:
// for each grid <g> the arrays <g>.x, <g>.y, <g>.z (raw doubles), and for
// each level set <s> the traced levels <g>.<s>.levels and the curve points
// of layout 0, <g>.<s>.points (per point: level index, x, y as doubles).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/dataset.h"

namespace {

constexpr int n = 2000;

enum Surface { SMOOTH = 0, NOISY = 1 };
enum LevelSet { DEFAULT_LEVELS = 0, LEVELS20 = 1 };
const char *const surface_names[] = {"smooth", "noisy"};
const char *const level_names[] = {"default", "levels20"};

std::uint64_t splitmix(std::uint64_t h)
{
    h += 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

struct Grid {
    std::vector<double> x, y, z;
};

const Grid &grid(int surface)
{
    static Grid grids[2];
    Grid &g = grids[surface];
    if (!g.z.empty()) return g;
    g.x.resize(n);
    g.y.resize(n);
    g.z.resize(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        g.x[i] = 10.0 * i / (n - 1);
        g.y[i] = 8.0 * i / (n - 1);
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double &v = g.z[i + static_cast<std::size_t>(j) * n];
            if (surface == SMOOTH)
                v = std::sin(g.x[i]) * std::cos(1.3 * g.y[j]) + 0.3 * std::sin(2.7 * g.x[i] + g.y[j]);
            else    // uniform in [0, 1), 53 random bits
                v = static_cast<double>(splitmix(i + static_cast<std::uint64_t>(j) * n) >> 11) * 0x1p-53;
        }
    return g;
}

double *owned(const std::vector<double> &v)
{
    double *a = CNcreate_1D_double_array(static_cast<int>(v.size()));
    std::memcpy(a, v.data(), sizeof(double) * v.size());
    return a;
}

// The dataset of a grid with its levels, ready to trace; its mesh built
// when records is set.
CNdataset *make_dataset(int surface, int levels, int layout, bool records)
{
    const Grid &g = grid(surface);
    auto make = records ? CNget_rectilinear_contour_data : CNget_rectilinear_contour_grid;
    CNdataset *ds = make("bench", "bench", owned(g.x), owned(g.y), owned(g.z), n, n, 0, layout, 0);
    if (!ds || levels == DEFAULT_LEVELS) return ds;
    // 20 levels evenly inside the value range
    ds->data_property.stepmethod = CN_STEP_LEVELS;
    for (int k = 1; k <= 20; ++k)
        CNinsert_contstep(ds->cstephead, ds->csteptail,
                          ds->zmin + (ds->zmax - ds->zmin) * k / 21.0);
    return ds;
}

double system_seconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_stime.tv_usec);
}

std::size_t count_points(const CNdataset *ds)
{
    std::size_t total = 0;
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        total += static_cast<std::size_t>(CNcount_points(C->points));
    return total;
}

void slice(benchmark::State &state)
{
    const int surface = static_cast<int>(state.range(0));
    const int levels = static_cast<int>(state.range(1));
    const int layout = static_cast<int>(state.range(2));
    const bool records = state.range(3) != 0;
    CNdataset *ds = make_dataset(surface, levels, layout, records);
    if (!ds) {
        state.SkipWithError("no dataset");
        return;
    }
    // one round before the clock starts, so that the rounds measured find
    // the memory of the curves already taken from the system (as a second
    // dataset of the same run would)
    CNslice_contours(ds, 0);
    double sys = 0, fastest = 1e300;
    for (auto _ : state) {
        // the curves of the round before are freed outside the clock
        state.PauseTiming();
        CNdelete_curve_list(ds->curvehead, ds->curvetail);
        const double sys0 = system_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        CNslice_contours(ds, 0);
        state.PauseTiming();
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        sys += system_seconds() - sys0;
        state.ResumeTiming();
    }
    // the fastest round, for comparing with the best of contourpy's rounds
    // on a machine that other work shares, and the time the system spends
    // on the pages the tracing's buffers take afresh in every round
    state.counters["min_ms"] = fastest * 1e3;
    state.counters["sys_s"] = sys / static_cast<double>(state.iterations());
    int traced = 0;
    for (const CNcontstep *C = ds->cstephead; C; C = C->next)
        if (C->value > ds->zmin && C->value < ds->zmax) ++traced;
    state.counters["levels"] = traced;
    state.counters["curves"] = CNcount_curves(ds->curvehead, ds->curvetail);
    state.counters["points"] = static_cast<double>(count_points(ds));
    state.SetLabel(std::string(surface_names[surface]) + " " + level_names[levels] +
                   " layout " + std::to_string(layout) + (records ? " records" : ""));
    CNdelete_dataset(ds);
}

bool write_file(const std::string &path, const void *data, std::size_t bytes)
{
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    const bool ok = std::fwrite(data, 1, bytes, fp) == bytes;
    return std::fclose(fp) == 0 && ok;
}

int dump(const std::string &dir)
{
    for (int surface : {SMOOTH, NOISY}) {
        const Grid &g = grid(surface);
        const std::string base = dir + "/" + surface_names[surface];
        if (!write_file(base + ".x", g.x.data(), sizeof(double) * g.x.size()) ||
            !write_file(base + ".y", g.y.data(), sizeof(double) * g.y.size()) ||
            !write_file(base + ".z", g.z.data(), sizeof(double) * g.z.size()))
            return 1;
        for (int levels : {DEFAULT_LEVELS, LEVELS20}) {
            CNdataset *ds = make_dataset(surface, levels, 0, false);
            if (!ds) return 1;
            CNslice_contours(ds, 0);
            std::vector<double> traced;
            for (const CNcontstep *C = ds->cstephead; C; C = C->next)
                if (C->value > ds->zmin && C->value < ds->zmax) traced.push_back(C->value);
            std::vector<double> points;
            for (const CNcurve *C = ds->curvehead; C; C = C->next)
                for (const CNpoint_data &P : C->points) {
                    points.push_back(C->ID);
                    points.push_back(P.x);
                    points.push_back(P.y);
                }
            const std::string name = base + "." + level_names[levels];
            if (!write_file(name + ".levels", traced.data(), sizeof(double) * traced.size()) ||
                !write_file(name + ".points", points.data(), sizeof(double) * points.size()))
                return 1;
            CNdelete_dataset(ds);
        }
    }
    return 0;
}

} // namespace

BENCHMARK(slice)
    ->ArgNames({"noisy", "levels20", "layout", "records"})
    ->ArgsProduct({{SMOOTH, NOISY}, {DEFAULT_LEVELS, LEVELS20}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--dump=", 7) == 0) return dump(argv[i] + 7);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
