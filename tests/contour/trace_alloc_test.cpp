// A worker thread of the tracing that runs out of memory: the main thread
// traces that level itself, and the curves and warnings are those of a run
// where nothing failed. Every throwing allocation of this test binary passes
// here; it behaves as the standard one unless a test arms worker_fail_in.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "contour/join.h"
#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/curve.h"
#include "trace_helpers.h"

namespace {
// -1: never fail; k >= 0: the allocation on a thread other than the main one
// after k more succeed throws std::bad_alloc
std::atomic<long> worker_fail_in{-1};
std::atomic<bool> worker_failed{false};
const std::thread::id main_thread = std::this_thread::get_id();
// non-zero: an allocation of exactly this many bytes, on any thread, throws
std::atomic<std::size_t> fail_size{0};
// -1: never fail; k >= 0: the allocation on the main thread after k more
// succeed throws std::bad_alloc
std::atomic<long> main_fail_in{-1};
}

void *operator new(std::size_t size)
{
    if (worker_fail_in.load() >= 0 && std::this_thread::get_id() != main_thread &&
        worker_fail_in.fetch_sub(1) == 0) {
        worker_failed = true;
        throw std::bad_alloc();
    }
    if (fail_size.load() != 0 && size == fail_size.load()) throw std::bad_alloc();
    if (main_fail_in.load() >= 0 && std::this_thread::get_id() == main_thread &&
        main_fail_in.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class Threads {
public:
    explicit Threads(const char *n) { setenv("PLOTDATA_THREADS", n, 1); }
    ~Threads() { unsetenv("PLOTDATA_THREADS"); }
};

TEST(TraceThreadsAlloc, AWorkerOutOfMemoryLeavesTheCurvesAndWarningsOfOneThread)
{
    // a wavy grid; some cells have a corner on the level 0 and a neighbour
    // a hair above it, which cut a single edge and are warned about
    ctest::Grid g;
    const int nx = 40, ny = 30;
    for (int i = 0; i < nx; ++i) g.x.push_back(i);
    for (int j = 0; j < ny; ++j) g.y.push_back(j);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) g.v.push_back(std::sin(0.7 * i) * std::cos(0.5 * j));
    for (int k = 0; k + 1 < nx * ny; k += 37) {
        g.v[k] = 0;
        g.v[k + 1] = 1e-60;
    }
    // the mesh as records, and the grid whose mesh waits: the main thread
    // then builds the records for the level it walks while the workers
    // read the cell table
    auto copy = [](const std::vector<double> &v) {
        double *a = CNcreate_1D_double_array(static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a[i] = v[i];
        return a;
    };
    ctest::Dataset both[2] = {
        ctest::grid_dataset(g, ctest::RECTS),
        ctest::Dataset(CNget_rectilinear_contour_grid("grid.qox", "grid", copy(g.x), copy(g.y),
                                                      copy(g.v), nx, ny, 0, ctest::RECTS, 0))};
    std::string first_reference;
    for (ctest::Dataset &ds : both) {
        ASSERT_TRUE(ds);
        SCOPED_TRACE(ds->pending_mesh ? "mesh waiting" : "mesh records");
        ctest::set_levels(ds.get(), {0, 0.3, -0.3, 0.6, -0.6});

        std::string ref_err, reference;
        {
            Threads one("1");
            testing::internal::CaptureStderr();
            CNslice_contours(ds.get(), 0);
            ref_err = testing::internal::GetCapturedStderr();
            reference = ctest::exact_curves_text(ds.get());
        }
        if (first_reference.empty()) first_reference = reference;
        EXPECT_EQ(reference, first_reference);
        ASSERT_NE(ref_err.find("Nonstandard No of intersections"), std::string::npos);

        Threads three("3");
        int failures = 0;
        for (long k = 0; k < 400; k += 3) {
            SCOPED_TRACE("worker allocation " + std::to_string(k) + " fails");
            worker_failed = false;
            worker_fail_in = k;
            testing::internal::CaptureStderr();
            CNslice_contours(ds.get(), 0);
            worker_fail_in = -1;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), ref_err);
            ASSERT_EQ(ctest::exact_curves_text(ds.get()), reference);
            failures += worker_failed ? 1 : 0;
        }
        EXPECT_GT(failures, 10);
    }
}

// The pointer array a grid's mesh is built through cannot be had: like every
// array of the library's kind, that ends the run with the message, rather
// than leaving a dataset whose mesh silently never comes.
TEST(GridMeshAllocDeathTest, NoRoomForTheNodeArrayEndsTheRun)
{
    const int nx = 97, ny = 89;   // sizes no other allocation of the build shares
    const struct {
        int layout, ring;
        std::size_t bytes;   // the node array with its margin, or the corner points
    } rows[] = {
        {ctest::RECTS, 0, (nx + 2) * (ny + 2) * sizeof(void *)},
        {ctest::RECTS, 1, (nx + 2) * (ny + 2) * sizeof(void *)},
        {CN_INTERP_TRIA2, 0, (nx + 2) * (ny + 2) * sizeof(void *)},
        {CN_INTERP_TRIA4, 1, (nx + 2) * (ny + 2) * sizeof(void *)},
        {CN_INTERP_RECT2, 0, (nx + 1) * (ny + 1) * sizeof(void *)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE("layout " + std::to_string(row.layout) + " ring " + std::to_string(row.ring));
        auto array = [](int n, double step) {
            double *a = CNcreate_1D_double_array(n);
            for (int i = 0; i < n; ++i) a[i] = step * i;
            return a;
        };
        ctest::Dataset ds(CNget_rectilinear_contour_grid("g.qox", "g", array(nx, 1),
                                                         array(ny, 2), array(nx * ny, 0.5),
                                                         nx, ny, row.ring, row.layout, 0));
        ASSERT_TRUE(ds);
        EXPECT_EXIT(
            {
                fail_size = row.bytes;
                CNensure_mesh(ds.get());
                fail_size = 0;
                std::exit(0);
            },
            testing::ExitedWithCode(255), "^Out of memory\n$");
        // with the room there the same dataset gets its mesh
        ASSERT_TRUE(CNensure_mesh(ds.get()));
        EXPECT_FALSE(ds->pending_mesh);
        EXPECT_NE(ds->nodehead, nullptr);
    }
}

// Curves made from traced arrays while memory runs out at every possible
// allocation: a curve is whole or keeps no points, never one with a point
// missing in the middle, and nothing is thrown.
TEST(JoinAlloc, ACurveIsWholeOrEmptyWhenMemoryRunsOut)
{
    CNtraced_curves traced;
    const int lengths[] = {9, 3, 17};
    for (int n : lengths) {
        for (int i = 0; i < n; ++i)
            traced.points.push_back(CNpiece_end{double(i), double(-i), 0.5});
        traced.ends.push_back(traced.points.size());
    }
    const CNcurve_style style{"lvl", 1, 0, nullptr};
    int emptied = 0;
    for (long k = 0; k < 60; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        CNcurve *head = nullptr, *tail = nullptr;
        main_fail_in = k;
        CNappend_traced_curves(traced, head, tail, style);
        main_fail_in = -1;
        std::size_t c = 0;
        for (const CNcurve *C = head; C; C = C->next, ++c) {
            ASSERT_LT(c, std::size(lengths));
            if (C->points.empty()) {
                ++emptied;
                continue;
            }
            ASSERT_EQ(C->points.size(), static_cast<std::size_t>(lengths[c]));
            for (std::size_t i = 0; i < C->points.size(); ++i) {
                EXPECT_EQ(C->points[i].x, double(i));
                EXPECT_EQ(C->points[i].y, -double(i));
            }
        }
        CNdelete_curve_list(head, tail);
    }
    EXPECT_GT(emptied, 0);
}

} // namespace
