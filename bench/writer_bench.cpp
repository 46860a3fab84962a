// The writer alone, without reading: CNwrite_kelvaro_data of a dataset of
// curves built in memory, to /dev/null, in text (six digits or exact) and
// in binary form. Shows
// what the writer costs within a whole qox2qox run (bench/run.sh).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "model/dataset.h"
#include "model/dslist.h"
#include "writer/kelvaro.h"

namespace {

// 1,000 curves of 1,000 points with values of six decimal digits.
CNdataset *make_curves(short type)
{
    CNdataset *ds = CNmake_dataset("bench.qox", "bench", type, 0, 1, 0, 1, 0, 1,
                                   0, 1, 0, 1, 0, 1, 0);
    unsigned long long s = 12345;
    for (int c = 0; c < 1000; ++c) {
        CNcurve *C = CNinsert_curve(ds->curvehead, ds->curvetail, c);
        for (int i = 0; i < 1000; ++i) {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            double y = static_cast<double>((s >> 11) % 2000000) * 1e-6 - 1.0;
            CNinsert_tailpoint(C->points, c * 100.0 + i * 0.01, y,
                               type == CN_CURVE3D ? y * 1e3 : 0.0, i);
        }
    }
    return ds;
}

void write_curves(benchmark::State &state, short type, int binary, int exact = 0)
{
    CNdataset *ds = make_curves(type);
    CNdslist *head = nullptr, *tail = nullptr;
    CNinsert_dslist(head, tail, ds);
    FILE *fp = std::fopen("/dev/null", "w");
    long long bytes = 0;
    for (auto _ : state) {
        if (CNwrite_kelvaro_data(fp, nullptr, nullptr, head, tail, binary, 0, exact) != 0)
            state.SkipWithError("write failed");
    }
    // bytes of the written file, taken once
    FILE *tmp = std::tmpfile();
    CNwrite_kelvaro_data(tmp, nullptr, nullptr, head, tail, binary, 0, exact);
    bytes = std::ftell(tmp);
    std::fclose(tmp);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["points/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    std::fclose(fp);
    CNdelete_dslist_list(head, tail);
    CNdelete_dataset(ds);
}

void BM_WriteCurve2DText(benchmark::State &s) { write_curves(s, CN_CURVE2D, 0); }
void BM_WriteCurve2DBinary(benchmark::State &s) { write_curves(s, CN_CURVE2D, 1); }
void BM_WriteCurve3DText(benchmark::State &s) { write_curves(s, CN_CURVE3D, 0); }
void BM_WriteCurve3DBinary(benchmark::State &s) { write_curves(s, CN_CURVE3D, 1); }
// --exact: the shortest digits that read back, instead of "%g"
void BM_WriteCurve2DTextExact(benchmark::State &s) { write_curves(s, CN_CURVE2D, 0, 1); }
void BM_WriteCurve3DTextExact(benchmark::State &s) { write_curves(s, CN_CURVE3D, 0, 1); }

}  // namespace

BENCHMARK(BM_WriteCurve2DText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCurve2DBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCurve3DText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCurve3DBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCurve2DTextExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCurve3DTextExact)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
