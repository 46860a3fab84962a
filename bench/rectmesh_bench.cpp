// Grid to mesh alone: a 2000 x 2000 grid made into a contour dataset in
// each cell layout, with the boundary ring. Reports the bytes the dataset
// holds per grid point (records, grid arrays) and the peak resident size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "contour/rectmesh.h"
#include "model/array.h"
#include "model/dataset.h"

namespace {

constexpr int n = 2000;

double *copy_of(const double *v, int count)
{
    double *a = CNcreate_1D_double_array(count);
    std::memcpy(a, v, sizeof(double) * static_cast<std::size_t>(count));
    return a;
}

// Peak resident set of the process in bytes, from /proc/self/status.
double peak_rss()
{
    FILE *fp = std::fopen("/proc/self/status", "r");
    if (!fp) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, fp))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(fp);
    return static_cast<double>(kb) * 1024;
}

void mesh_grid(benchmark::State &state)
{
    const int layout = static_cast<int>(state.range(0));
    double *x = CNcreate_1D_double_array(n);
    double *y = CNcreate_1D_double_array(n);
    double *z = CNcreate_1D_double_array(n * n);
    for (int i = 0; i < n; ++i) {
        x[i] = i * 0.5;
        y[i] = i * 0.25;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) z[i + j * n] = (i - 1000.0) * (j - 700.0) * 1e-3;

    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double *cx = copy_of(x, n), *cy = copy_of(y, n), *cz = copy_of(z, n * n);
        state.ResumeTiming();
        CNdataset *ds = CNget_rectilinear_contour_data("bench", "bench", cx, cy, cz, n, n, 1,
                                                       layout, 0);
        if (!ds) {
            state.SkipWithError("no dataset");
            break;
        }
        state.PauseTiming();
        bytes = sizeof(CNpoint) * static_cast<double>(CNcount_points(ds->pointhead, ds->pointtail)) +
                sizeof(CNnode) * static_cast<double>(CNcount_nodes(ds->nodehead, ds->nodetail)) +
                sizeof(CNtria) * static_cast<double>(CNcount_trias(ds->triahead, ds->triatail)) +
                sizeof(CNrect) * static_cast<double>(CNcount_rects(ds->recthead, ds->recttail)) +
                sizeof(double) * (2.0 * n + static_cast<double>(n) * n);
        CNdelete_dataset(ds);
        state.ResumeTiming();
    }
    state.counters["dataset_bytes_per_point"] = bytes / (static_cast<double>(n) * n);
    state.counters["peak_rss_per_point"] = peak_rss() / (static_cast<double>(n) * n);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
    CNfree_1D_double_array(x);
    CNfree_1D_double_array(y);
    CNfree_1D_double_array(z);
}

// One layout per process run keeps the peak figure of each layout its own:
// --benchmark_filter=mesh_grid/1 and so on.
BENCHMARK(mesh_grid)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
