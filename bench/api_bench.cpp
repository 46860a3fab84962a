// The API's cost over the library it owns: reading a 10-million-point
// binary curve file through plotdata::read against the library's reader,
// and a 1000 x 1000 grid traced through plotdata::contour (arrays copied,
// options applied) against the library's grid dataset and tracing alone.
//
//   api_bench [google benchmark flags]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <plotdata/plotdata.h>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "input/message.h"
#include "model/array.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"

namespace {

// As doubles, the x and y vectors built from this count take 160 MB before any copy is made.
constexpr std::size_t curve_points = 10'000'000;
constexpr int grid_n = 1000;

// Messages are dropped, so neither side pays for the terminal.
class Quiet : public CNmessage_sink {
public:
    void message(CNseverity, CNchannel, std::string_view) override {}
};

// Writes the curve file on the first call and returns the same path afterwards, so both read
// benchmarks parse identical bytes. Callers fetch the path before their timing loop, which keeps
// the writing out of the measurement.
const std::string &curve_file()
{
    static const std::string path = [] {
        std::string p = "/tmp/plotdata_api_bench_curve.qox";
        std::vector<double> x(curve_points), y(curve_points);
        for (std::size_t i = 0; i < curve_points; ++i) {
            x[i] = static_cast<double>(i) * 1e-3;
            y[i] = std::sin(x[i]);
        }
        plotdata::File file;
        file.add_curve("wave", x, y);
        plotdata::write(p, file, plotdata::Binary::yes);
        return p;
    }();
    return path;
}

struct Grid {
    std::vector<double> x, y, values;
};

// Built once and shared by both contour benchmarks, again before their loops start.
const Grid &grid()
{
    static const Grid g = [] {
        Grid g;
        for (int i = 0; i < grid_n; ++i) {
            g.x.push_back(i * 0.01);
            g.y.push_back(i * 0.01);
        }
        // The x index runs fastest: the value at (i, j) sits at j * grid_n + i, so i = 2, j = 3 is
        // element 3002.
        for (int j = 0; j < grid_n; ++j)
            for (int i = 0; i < grid_n; ++i)
                g.values.push_back(std::sin(g.x[i] * 3) * std::cos(g.y[j] * 2));
        return g;
    }();
    return g;
}

void BM_LibraryRead(benchmark::State &state)
{
    const std::string &path = curve_file();
    Quiet quiet;
    // Declared after quiet, so the scope ends before the sink it points to is destroyed.
    CNmessage_scope scope(&quiet);
    for (auto _ : state) {
        // Reset in every round, so each read starts from empty lists.
        CNdataset *ch = nullptr, *ct = nullptr;
        CNdslist *head = nullptr, *tail = nullptr;
        int id = 0;
        CNread_kelvaro(path.c_str(), nullptr, 1, ch, ct, head, tail, &id, 0);
        benchmark::DoNotOptimize(head);
        // Datasets go first, while the list nodes that lead to them still exist. This cleanup is
        // timed, just as the API benchmark times the destruction of its File at the end of each
        // round.
        for (CNdslist *d = head; d; d = d->next)
            CNdelete_dataset(d->dataset);
        CNdelete_dslist_list(head, tail);
    }
}
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond);

void BM_ApiRead(benchmark::State &state)
{
    const std::string &path = curve_file();
    for (auto _ : state) {
        const plotdata::File file = plotdata::read(path);
        benchmark::DoNotOptimize(file[0].curves()[0].points().data());
    }
}
BENCHMARK(BM_ApiRead)->Unit(benchmark::kMillisecond);

void BM_LibraryTrace(benchmark::State &state)
{
    const Grid &g = grid();
    Quiet quiet;
    CNmessage_scope scope(&quiet);
    for (auto _ : state) {
        // Fresh arrays each round, since they are handed to a dataset that is deleted at the end
        // of it. Filling them also puts a copy of the grid on this side of the comparison.
        double *x = CNcreate_1D_double_array(grid_n);
        double *y = CNcreate_1D_double_array(grid_n);
        double *v = CNcreate_1D_double_array(grid_n * grid_n);
        std::copy(g.x.begin(), g.x.end(), x);
        std::copy(g.y.begin(), g.y.end(), y);
        std::copy(g.values.begin(), g.values.end(), v);
        CNdataset *ds = CNget_rectilinear_contour_grid("", "", x, y, v, grid_n, grid_n, 0, 0, 0);
        // The step settings must be in place before CNslice_contours runs; 10 matches the count
        // passed to plotdata::contour below.
        ds->data_property.stepmethod = CN_STEP_COUNT;
        ds->data_property.nsteps = 10;
        CNslice_contours(ds, 0);
        benchmark::DoNotOptimize(ds->curvehead);
        CNdelete_dataset(ds);
    }
}
BENCHMARK(BM_LibraryTrace)->Unit(benchmark::kMillisecond);

void BM_ApiContour(benchmark::State &state)
{
    const Grid &g = grid();
    for (auto _ : state) {
        const plotdata::Contours c =
            plotdata::contour(g.values, grid_n, grid_n, g.x, g.y, 10, plotdata::Layout::rect);
        benchmark::DoNotOptimize(c.levels().data());
    }
}
BENCHMARK(BM_ApiContour)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
