// CNtriangulate_polygon alone on uniformly scattered points (a field
// survey), with Google Benchmark. bench/triangulate.sh runs it next to
// scipy.spatial.Delaunay on the same points.
//
//   triangulate_bench [benchmark flags]     the timings
//   triangulate_bench --write-points N FILE the N points as 2N doubles (x, y)
//   triangulate_bench --once N              one triangulation, for peak memory
//   triangulate_bench --input-only N        the input list alone (baseline)
//   triangulate_bench --time FILE RUNS      the points of FILE (2N doubles)
//                                           triangulated RUNS times: seconds
//                                           per run and the triangle count
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "contour/triangulate.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"

namespace {

// n points uniform in [0, 1000) x [0, 1000), the same on every run.
std::vector<double> scattered(int n)
{
    std::vector<double> xy(2 * static_cast<std::size_t>(n));
    unsigned long long s = 20240601;
    for (double &v : xy) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        v = static_cast<double>(s >> 11) / 9007199254740992.0 * 1000.0;
    }
    return xy;
}

struct Input {
    CNpoint_array points;
    explicit Input(int n)
    {
        std::vector<double> xy = scattered(n);
        for (int i = 0; i < n; ++i)
            CNinsert_tailpoint(points, xy[2 * i], xy[2 * i + 1], xy[2 * i] * 0.01, i);
    }
};

struct Output {
    CNpoint *phead = nullptr, *ptail = nullptr;
    CNnode *nhead = nullptr, *ntail = nullptr;
    CNtria *thead = nullptr, *ttail = nullptr;
    int id = 0;
    void clear()
    {
        CNdelete_tria_list(thead, ttail);
        CNdelete_node_list(nhead, ntail);
        CNdelete_point_list(phead, ptail);
        id = 0;
    }
    ~Output() { clear(); }
};

// The progress lines of large triangulations go to /dev/null while timing.
struct QuietStdout {
    int saved;
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void BM_TriangulatePolygon(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Input in(n);
    Output out;
    int triangles = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            CNtriangulate_polygon(in.points, out.phead, out.ptail, out.nhead, out.ntail,
                                  out.thead, out.ttail, &out.id);
            state.PauseTiming();
            triangles = out.id;
            out.clear();
            state.ResumeTiming();
        }
    }
    if (triangles == 0) state.SkipWithError("triangulation failed");
    state.counters["triangles"] = triangles;
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

int write_points(int n, const char *path)
{
    std::vector<double> xy = scattered(n);
    FILE *fp = std::fopen(path, "wb");
    if (!fp || std::fwrite(xy.data(), sizeof(double), xy.size(), fp) != xy.size()) {
        std::perror(path);
        return 1;
    }
    return std::fclose(fp) == 0 ? 0 : 1;
}

// Times CNtriangulate_polygon alone on the points of a file, for the
// point families of bench/triangulate_families.py.
int time_file(const char *path, int runs)
{
    std::vector<double> xy;
    FILE *fp = std::fopen(path, "rb");
    if (!fp) {
        std::perror(path);
        return 1;
    }
    double chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, sizeof(double), 4096, fp)) > 0) xy.insert(xy.end(), chunk, chunk + got);
    std::fclose(fp);
    const std::size_t n = xy.size() / 2;
    CNpoint_array points;
    for (std::size_t i = 0; i < n; ++i)
        CNinsert_tailpoint(points, xy[2 * i], xy[2 * i + 1], xy[2 * i] * 0.01, static_cast<int>(i));
    int status = 0;
    for (int r = 0; r < runs; ++r) {
        Output out;
        double seconds = 0;
        {
            QuietStdout quiet;
            auto start = std::chrono::steady_clock::now();
            CNtriangulate_polygon(points, out.phead, out.ptail, out.nhead, out.ntail,
                                  out.thead, out.ttail, &out.id);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%.6f %d\n", seconds, out.id);
        if (out.id == 0) status = 1;
    }
    return status;
}

} // namespace

BENCHMARK(BM_TriangulatePolygon)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--time") == 0) return time_file(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--write-points") == 0)
        return write_points(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && (std::strcmp(argv[1], "--once") == 0 || std::strcmp(argv[1], "--input-only") == 0)) {
        Input in(std::atoi(argv[2]));
        Output out;
        if (std::strcmp(argv[1], "--once") == 0) {
            QuietStdout quiet;
            CNtriangulate_polygon(in.points, out.phead, out.ptail, out.nhead, out.ntail,
                                  out.thead, out.ttail, &out.id);
        }
        std::printf("%d triangles\n", out.id);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
