// The index of piece ends against the reference walk of the piece list:
// random grids, levels, layouts and log modes traced both ways, and random
// piece lists whose ends sit on and around the edges of the index's cells,
// give the same curves point for point and bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "contour/cellcut.h"
#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/line.h"
#include "trace_helpers.h"

namespace {

using Rng = std::mt19937_64;

int pick(Rng &rng, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

double uniform(Rng &rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// Grid coordinates of one of several kinds; what names the kind.
std::vector<double> coordinates(Rng &rng, int n, std::string &what)
{
    std::vector<double> c(n);
    const int kind = pick(rng, 8);
    const double h = static_cast<double>(n / 2);
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: c[i] = i; break;
        case 1: c[i] = (i ? c[i - 1] : uniform(rng, -5, 5)) + uniform(rng, 0.1, 2); break;
        // steps below 1e-30, through -0.0: different x that still pass the x test
        case 2: c[i] = (i - h) * 1e-31; if (c[i] == 0) c[i] = -0.0; break;
        case 3: c[i] = (n - i) * 0.7; break;
        case 4: c[i] = std::pow(10.0, 3.0 * i / n); break;
        case 5: c[i] = (i - h) * uniform(rng, 0.5, 1.5); break;
        case 6: c[i] = (i - h) * 3e-20; break;
        default: c[i] = (i + 1) * 1e150; break;
        }
    }
    static const char *names[] = {"regular", "random steps", "steps of 1e-31", "descending",
                                  "decades", "mixed signs", "steps of 3e-20", "1e150 apart"};
    what += names[kind];
    return c;
}

// Values of one of several kinds, with ties, plateaus and values on the levels.
std::vector<double> values(Rng &rng, int nx, int ny, std::string &what)
{
    std::vector<double> v(static_cast<std::size_t>(nx) * ny);
    const int kind = pick(rng, 8);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            double &t = v[i + j * nx];
            switch (kind) {
            case 0: t = uniform(rng, -1, 1); break;
            case 1: t = pick(rng, 4); break;
            case 2: t = std::sin(0.7 * i) * std::cos(0.5 * j); break;
            case 3: t = (pick(rng, 5) - 2) * 1e-40; break;
            case 4: t = std::pow(10.0, uniform(rng, -3, 3)); break;
            case 5: t = pick(rng, 6) ? 1.0 : pick(rng, 3); break;
            case 6: t = -std::pow(10.0, uniform(rng, -2, 2)); break;
            default: t = pick(rng, 10) ? uniform(rng, 0, 1) : std::nan(""); break;
            }
        }
    static const char *names[] = {"uniform", "integers 0..3", "smooth", "tiny integers",
                                  "positive decades", "plateau", "negative decades",
                                  "uniform with NaN"};
    what += names[kind];
    return v;
}

// Levels drawn from the data itself, from its range and its midpoint.
std::vector<double> levels_for(Rng &rng, const std::vector<double> &v)
{
    double lo = 0, hi = 1;
    bool any = false;
    for (double t : v) {
        if (std::isnan(t)) continue;
        if (!any || t < lo) lo = t;
        if (!any || t > hi) hi = t;
        any = true;
    }
    std::vector<double> out;
    const int n = 1 + pick(rng, 4);
    for (int k = 0; k < n; ++k) {
        const double t = v[pick(rng, static_cast<int>(v.size()))];
        switch (pick(rng, 3)) {
        case 0: out.push_back(std::isnan(t) ? 0.5 * (lo + hi) : t); break;
        case 1: out.push_back(uniform(rng, lo, hi)); break;
        default: out.push_back(0.5 * (lo + hi)); break;
        }
    }
    return out;
}

double *owned_copy(const std::vector<double> &a)
{
    double *p = CNcreate_1D_double_array(static_cast<int>(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) p[i] = a[i];
    return p;
}

// Sets PLOTDATA_THREADS for the life of the object, then puts back what
// was there.
class ThreadCount {
public:
    explicit ThreadCount(const char *n)
    {
        if (const char *old = std::getenv("PLOTDATA_THREADS")) old_ = old, had_ = true;
        setenv("PLOTDATA_THREADS", n, 1);
    }
    ~ThreadCount()
    {
        if (had_) setenv("PLOTDATA_THREADS", old_.c_str(), 1);
        else unsetenv("PLOTDATA_THREADS");
    }
    ThreadCount(const ThreadCount &) = delete;
    ThreadCount &operator=(const ThreadCount &) = delete;

private:
    std::string old_;
    bool had_ = false;
};

TEST(JoinIndexTest, RandomGridsGiveTheCurvesOfTheReferenceWalk)
{
    Rng rng(20240611);
    int traced = 0, joined = 0, closed = 0;
    for (int round = 0; round < 600; ++round) {
        std::string what = "round " + std::to_string(round) + ": x ";
        const int nx = 2 + pick(rng, round % 10 == 0 ? 30 : 12);
        const int ny = 2 + pick(rng, round % 10 == 0 ? 30 : 12);
        ctest::Grid g;
        g.x = coordinates(rng, nx, what);
        what += ", y ";
        g.y = coordinates(rng, ny, what);
        what += ", values ";
        g.v = values(rng, nx, ny, what);
        const std::vector<double> levels = levels_for(rng, g.v);
        const short logx = pick(rng, 3) == 0, logy = pick(rng, 3) == 0, logz = pick(rng, 3) == 0;
        const bool chosen = pick(rng, 5) == 0;   // levels from the chooser instead

        for (int layout = 0; layout < 5; ++layout) {
            std::string row = what + ", layout " + std::to_string(layout);
            ctest::Dataset ds;
            if (layout < 2) {
                ds = ctest::grid_dataset(g, layout == 0 ? ctest::RECTS : ctest::TRIAS);
            } else {
                const int ring = pick(rng, 3);
                row += " ring " + std::to_string(ring);
                ds.reset(CNget_rectilinear_contour_data("rand.qox", "rand", owned_copy(g.x),
                                                        owned_copy(g.y), owned_copy(g.v), nx,
                                                        ny, ring, layout - 2, 0));
            }
            ASSERT_TRUE(ds) << row;
            // Node IDs that do not number the node list, and a cell on a node
            // outside it, make the tracing read the cell records themselves.
            CNnode *outside_head = nullptr, *outside_tail = nullptr;
            switch (pick(rng, 5)) {
            case 1:
                row += " ids repeated";
                for (CNnode *N = ds->nodehead; N; N = N->next) N->ID = 3;
                break;
            case 2:
                row += " ids beyond the list";
                for (CNnode *N = ds->nodehead; N; N = N->next) N->ID += 1000000;
                break;
            case 3:
                row += " a node outside the list";
                // with another value than the node of the list with its ID
                if (ds->recthead) {
                    CNnode *N = ds->recthead->node1;
                    ds->recthead->node1 = CNinsert_tailnode(outside_head, outside_tail, N->coord,
                                                            levels[0], N->ID);
                } else if (ds->triahead) {
                    CNnode *N = ds->triahead->node1;
                    ds->triahead->node1 = CNinsert_tailnode(outside_head, outside_tail, N->coord,
                                                            levels[0], N->ID);
                }
                break;
            default:
                break;
            }
            if (chosen) {
                ds->data_property.stepmethod = CN_STEP_COUNT;
                ds->data_property.nsteps = 1 + pick(rng, 6);
            } else {
                ctest::set_levels(ds.get(), levels);
            }
            ds->data_property.logx = logx;
            ds->data_property.logy = logy;
            ds->data_property.logz = logz;
            row += " log " + std::to_string(logx) + std::to_string(logy) + std::to_string(logz);
            SCOPED_TRACE(row);

            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            CNslice_contours(ds.get(), 0, CN_JOIN_LINEAR);
            const std::string reference = ctest::exact_curves_text(ds.get());
            const std::string ref_err = testing::internal::GetCapturedStderr();
            const std::string ref_out = testing::internal::GetCapturedStdout();

            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            CNslice_contours(ds.get(), 0);
            const std::string indexed = ctest::exact_curves_text(ds.get());
            EXPECT_EQ(testing::internal::GetCapturedStderr(), ref_err);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), ref_out);
            ASSERT_EQ(indexed, reference);

            // one thread and several trace the same curves, warn the same
            for (const char *threads : {"1", "3"}) {
                SCOPED_TRACE(std::string("PLOTDATA_THREADS=") + threads);
                ThreadCount count(threads);
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                CNslice_contours(ds.get(), 0);
                const std::string threaded = ctest::exact_curves_text(ds.get());
                EXPECT_EQ(testing::internal::GetCapturedStderr(), ref_err);
                EXPECT_EQ(testing::internal::GetCapturedStdout(), ref_out);
                ASSERT_EQ(threaded, reference);
            }

            for (const CNcurve *C = ds->curvehead; C; C = C->next) {
                ++traced;
                const int n = CNcount_points(C->points);
                if (n > 2) ++joined;
                if (n > 3 && C->points.front().x == C->points.back().x &&
                    C->points.front().y == C->points.back().y)
                    ++closed;
            }
            ds.reset();
            CNdelete_node_list(outside_head, outside_tail);
        }
    }
    // the comparison is only worth something when the join had work to do
    EXPECT_GT(traced, 5000);
    EXPECT_GT(joined, 1000);
    EXPECT_GT(closed, 100);
}

// Values just below, on and just above the multiples of the powers of two
// from 2^lo to 2^hi, with offsets in units of u: wherever an index puts the
// edges of its cells in that range, ends fall on both sides of them.
std::vector<double> around_edges(int lo, int hi, double u)
{
    std::vector<double> out = {0.0, -0.0};
    for (int e = lo; e <= hi; ++e)
        for (double k : {-3.0, -1.0, 1.0, 5.0})
            for (double off : {0.0, -0.3, 0.3, -0.9, 0.9, -1.1, 1.1})
                out.push_back(std::ldexp(k, e) + off * u);
    return out;
}

// A piece end drawn from the pools.
CNpoint end_from(Rng &rng, const std::vector<double> &xs, const std::vector<double> &ys)
{
    CNpoint p;
    p.x = xs[pick(rng, static_cast<int>(xs.size()))];
    p.y = ys[pick(rng, static_cast<int>(ys.size()))];
    p.z = pick(rng, 20) ? 0.0 : (pick(rng, 2) ? -0.0 : 1e-30);
    return p;
}

TEST(JoinIndexTest, PieceEndsAroundTheCellEdgesJoinAsTheWalkJoinsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double deltas[] = {0.0, 1e-12, 1.0, 3e7, 1e200, nan};
    Rng rng(7);
    int joins = 0;
    for (double delta : deltas) {
        double tol = 1e-15 * delta * delta;
        if (!(tol > 1e-50)) tol = 1e-50;
        const double r = std::sqrt(tol);

        // x: near 0 steps finer than 1e-30, and the edges of fine cells
        std::vector<double> xs = around_edges(-100, -93, 1e-30);
        for (double v : {1e-31, -1e-31, 9e-31, 1.1e-30, 0x1p-40, -0x1p-40, 1.0, 3.5, -2.0,
                         1e-300, 5e-324, nan, inf, -inf})
            xs.push_back(v);
        xs.push_back(std::nextafter(0x1p-40, 0.0));
        xs.push_back(std::nextafter(1.0, 2.0));
        // y: the tolerance radius around cell edges a few powers of two above it
        std::vector<double> ys;
        if (std::isfinite(r)) {
            const int e = std::ilogb(r);
            ys = around_edges(e - 1, e + 11, r);
            for (double big : {0x1p52, 0x1p53, 0x1p60})
                for (double off : {0.0, 0.6, 1.0})
                    ys.push_back(std::ldexp(big, e) + std::ldexp(off, e));
        } else {
            ys = {0.0, -0.0, 1.0, 1e300, -1e300};
        }
        for (double v : {nan, inf, -inf}) ys.push_back(v);

        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(testing::Message() << "delta " << delta << " round " << round);
            // a small set of points, so that many pieces meet at each
            std::vector<double> px, py;
            const int npoints = 4 + pick(rng, 30);
            for (int k = 0; k < npoints; ++k) {
                px.push_back(xs[pick(rng, static_cast<int>(xs.size()))]);
                py.push_back(ys[pick(rng, static_cast<int>(ys.size()))]);
            }
            const int npieces = 1 + pick(rng, 120);
            std::vector<std::pair<CNpoint, CNpoint>> pieces;
            for (int k = 0; k < npieces; ++k)
                pieces.emplace_back(end_from(rng, px, py), end_from(rng, px, py));

            std::string text[2];
            for (int join : {CN_JOIN_LINEAR, CN_JOIN_INDEXED}) {
                CNline *lh = nullptr, *lt = nullptr;
                for (auto &pc : pieces) CNinsert_line(lh, lt, &pc.first, &pc.second);
                CNcurve *ch = nullptr, *ct = nullptr;
                CNsort_lines(lh, lt, ch, ct, delta, "L", 3, 2, nullptr, join);
                EXPECT_EQ(lh, nullptr);
                EXPECT_EQ(lt, nullptr);
                text[join] = ctest::exact_curves_text(ch);
                if (join == CN_JOIN_INDEXED)
                    for (const CNcurve *C = ch; C; C = C->next)
                        joins += CNcount_points(C->points) - 2;
                CNdelete_curve_list(ch, ct);
            }
            ASSERT_EQ(text[CN_JOIN_INDEXED], text[CN_JOIN_LINEAR]);
        }
    }
    EXPECT_GT(joins, 10000);
}

// Ends that coincide within a tolerance not much smaller than the index's
// tiles: many pairs straddle a tile edge, in y and (with x below 1e-28) in x.
TEST(JoinIndexTest, PiecesAcrossTileEdgesJoinAsTheWalkJoinsThem)
{
    struct Row {
        double delta;
        double xstep;   // the x of the ends are multiples of it
    };
    const Row rows[] = {{3.16e5, 0.0167}, {3.16e6, 0.0167}, {1e5, 0.0167}, {3.16e5, 3e-31}};
    Rng rng(99);
    int joins = 0;
    for (const Row &row : rows) {
        const double r = std::sqrt(std::max(1e-15 * row.delta * row.delta, 1e-50));
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "delta " << row.delta << " x step " << row.xstep
                                            << " round " << round);
            std::vector<double> ys(200);
            for (double &y : ys) y = uniform(rng, 0, 1);
            auto end = [&]() {
                CNpoint p;
                p.x = pick(rng, 60) * row.xstep;
                p.y = ys[pick(rng, static_cast<int>(ys.size()))] + uniform(rng, -1.5 * r, 1.5 * r);
                return p;
            };
            std::vector<std::pair<CNpoint, CNpoint>> pieces;
            for (int k = 0; k < 3000; ++k) pieces.emplace_back(end(), end());

            std::string text[2];
            for (int join : {CN_JOIN_LINEAR, CN_JOIN_INDEXED}) {
                CNline *lh = nullptr, *lt = nullptr;
                for (auto &pc : pieces) CNinsert_line(lh, lt, &pc.first, &pc.second);
                CNcurve *ch = nullptr, *ct = nullptr;
                CNsort_lines(lh, lt, ch, ct, row.delta, "L", 1, 0, nullptr, join);
                text[join] = ctest::exact_curves_text(ch);
                if (join == CN_JOIN_INDEXED)
                    for (const CNcurve *C = ch; C; C = C->next)
                        joins += CNcount_points(C->points) - 2;
                CNdelete_curve_list(ch, ct);
            }
            ASSERT_EQ(text[CN_JOIN_INDEXED], text[CN_JOIN_LINEAR]);
        }
    }
    EXPECT_GT(joins, 20000);
}

} // namespace

namespace {

// Grids at the ends of the doubles: coordinates near the largest double,
// infinite and NaN ones, infinite and NaN values; the index's tiles over
// such bounds overflow, and the two searches must still give the same
// curves. 30 x 30 nodes give enough ends for many tiles.
TEST(JoinIndexTest, ExtremeGridsGiveTheCurvesOfTheReferenceWalk)
{
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int n = 30;
    auto axis = [&](int kind) {
        std::vector<double> c(n);
        for (int i = 0; i < n; ++i) {
            const double u = (i - n / 2) / double(n / 2);   // -1 to almost 1
            switch (kind) {
            case 0: c[i] = u * big; break;
            case 1: c[i] = i == 0 ? -inf : (i == n - 1 ? inf : i); break;
            case 2: c[i] = i == n / 2 ? nan : i; break;
            case 3: c[i] = i * 1e-300; break;
            case 4: c[i] = u * 1e-30; break;
            default: c[i] = big - (n - i) * 1e292; break;
            }
        }
        return c;
    };
    auto value = [&](int kind, int i, int j) {
        const double t = std::sin(0.9 * i) * std::cos(0.7 * j);
        switch (kind) {
        case 0: return t;
        case 1: return (i * 7 + j * 3) % 11 == 0 ? ((i + j) % 2 ? inf : -inf) : t;
        case 2: return t * big;
        default: return (i * 5 + j) % 13 == 0 ? nan : t;
        }
    };
    int curves = 0;
    for (int kx = 0; kx < 6; ++kx)
        for (int ky = 0; ky < 6; ++ky)
            for (int kv = 0; kv < 4; ++kv)
                for (int layout : {ctest::RECTS, ctest::TRIAS}) {
                    SCOPED_TRACE(testing::Message() << "x " << kx << " y " << ky << " values "
                                                    << kv << " layout " << layout);
                    ctest::Grid g;
                    g.x = axis(kx);
                    g.y = axis(ky);
                    for (int j = 0; j < n; ++j)
                        for (int i = 0; i < n; ++i) g.v.push_back(value(kv, i, j));
                    std::string text[2];
                    for (int join : {CN_JOIN_LINEAR, CN_JOIN_INDEXED}) {
                        ctest::Dataset ds = ctest::grid_dataset(g, layout);
                        ctest::set_levels(ds.get(), {-0.5, 0, 0.25, 1e300});
                        testing::internal::CaptureStderr();
                        CNslice_contours(ds.get(), 0, join);
                        testing::internal::GetCapturedStderr();
                        text[join] = ctest::exact_curves_text(ds.get());
                        if (join == CN_JOIN_INDEXED)
                            for (const CNcurve *C = ds->curvehead; C; C = C->next) ++curves;
                    }
                    ASSERT_EQ(text[CN_JOIN_INDEXED], text[CN_JOIN_LINEAR]);
                }
    EXPECT_GT(curves, 1000);
}

} // namespace

namespace {

// Many levels, so that workers run ahead of the levels taken and wait for
// them: any thread count traces what one thread traces, in the same order.
TEST(JoinThreadsTest, ManyLevelsOnAnyThreadCountGiveTheCurvesOfOneThread)
{
    Rng rng(7);
    const int nx = 61, ny = 47;
    ctest::Grid g;
    for (int i = 0; i < nx; ++i) g.x.push_back(i * 0.5);
    for (int j = 0; j < ny; ++j) g.y.push_back(j * 0.25 - 3);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            g.v.push_back(std::sin(0.3 * i) * std::cos(0.2 * j) + uniform(rng, -0.3, 0.3));
    std::vector<double> levels;
    for (int k = 0; k < 37; ++k) levels.push_back(-1.2 + k * 0.065);
    for (int layout : {ctest::RECTS, ctest::TRIAS}) {
        ctest::Dataset ds = ctest::grid_dataset(g, layout);
        ctest::set_levels(ds.get(), levels);
        std::string one;
        for (const char *threads : {"1", "2", "5", "16", "200"}) {
            SCOPED_TRACE(std::string("layout ") + std::to_string(layout) +
                         ", PLOTDATA_THREADS=" + threads);
            ThreadCount count(threads);
            CNslice_contours(ds.get(), 0);
            const std::string text = ctest::exact_curves_text(ds.get());
            if (one.empty()) one = text;
            ASSERT_EQ(text, one);
        }
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 2000);
    }
}

// The cells of a grid traced from its arrays and from its mesh records:
// the numbers the tracing takes from the arrays are the records' corners,
// and the curves are the same, bit for bit and in the same order, for every
// layout, ring, log mode and thread count, with ties and NaN in the values.
TEST(GridTraceTest, ArraysTraceAsTheMaterialisedMeshDoes)
{
    Rng rng(1717);
    int traced = 0;
    for (int round = 0; round < 300; ++round) {
        std::string what = "round " + std::to_string(round) + ": x ";
        const int nx = 1 + pick(rng, round % 10 == 0 ? 30 : 10);
        const int ny = 1 + pick(rng, round % 10 == 0 ? 30 : 10);
        ctest::Grid g;
        g.x = coordinates(rng, nx, what);
        what += ", y ";
        g.y = coordinates(rng, ny, what);
        what += ", values ";
        g.v = values(rng, nx, ny, what);
        const std::vector<double> levels = levels_for(rng, g.v);
        const short logx = pick(rng, 3) == 0, logy = pick(rng, 3) == 0, logz = pick(rng, 3) == 0;
        for (int layout = 0; layout < 4; ++layout) {
            const int ring = pick(rng, 3);
            SCOPED_TRACE(what + ", layout " + std::to_string(layout) + " ring " +
                         std::to_string(ring) + " log " + std::to_string(logx) +
                         std::to_string(logy) + std::to_string(logz));
            ctest::Dataset lazy(CNget_rectilinear_contour_grid("g.qox", "g", owned_copy(g.x),
                                                               owned_copy(g.y), owned_copy(g.v),
                                                               nx, ny, ring, layout, 0));
            ctest::Dataset mesh(CNget_rectilinear_contour_data("g.qox", "g", owned_copy(g.x),
                                                               owned_copy(g.y), owned_copy(g.v),
                                                               nx, ny, ring, layout, 0));
            ASSERT_TRUE(lazy);
            ASSERT_TRUE(mesh);
            ASSERT_TRUE(lazy->pending_mesh);
            ASSERT_FALSE(mesh->pending_mesh);
            EXPECT_EQ(lazy->nodehead, nullptr);

            // the numbers against the records
            CNhuge_vector<CNpiece_end> corners;
            CNhuge_vector<std::uint32_t> ids;
            std::size_t nrects = 9, ntrias = 9;
            ASSERT_TRUE(CNnumber_grid_mesh(lazy.get(), corners, ids, nrects, ntrias));
            std::size_t k = 0;
            for (const CNnode *N = mesh->nodehead; N; N = N->next, ++k) {
                ASSERT_LT(k, corners.size());
                ASSERT_EQ(N->ID, static_cast<int>(k));
                EXPECT_EQ(std::memcmp(&corners[k].x, &N->coord->x, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&corners[k].y, &N->coord->y, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&corners[k].z, &N->t, sizeof(double)), 0);
            }
            EXPECT_EQ(k, corners.size());
            std::vector<std::uint32_t> record_ids;
            std::size_t rects = 0, trias = 0;
            for (const CNrect *R = mesh->recthead; R; R = R->next, ++rects)
                for (const CNnode *N : {R->node1, R->node2, R->node3, R->node4})
                    record_ids.push_back(static_cast<std::uint32_t>(N->ID));
            for (const CNtria *T = mesh->triahead; T; T = T->next, ++trias) {
                for (const CNnode *N : {T->node1, T->node2, T->node3})
                    record_ids.push_back(static_cast<std::uint32_t>(N->ID));
                record_ids.push_back(std::numeric_limits<std::uint32_t>::max());
            }
            EXPECT_EQ(nrects, rects);
            EXPECT_EQ(ntrias, trias);
            ASSERT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()), record_ids);

            std::string texts[2], errs[2];
            ctest::Dataset *both[2] = {&mesh, &lazy};
            for (int d = 0; d < 2; ++d) {
                CNdataset *ds = both[d]->get();
                ctest::set_levels(ds, levels);
                ds->data_property.logx = logx;
                ds->data_property.logy = logy;
                ds->data_property.logz = logz;
                testing::internal::CaptureStderr();
                CNslice_contours(ds, 0);
                texts[d] = ctest::exact_curves_text(ds);
                errs[d] = testing::internal::GetCapturedStderr();
            }
            EXPECT_EQ(errs[1], errs[0]);
            ASSERT_EQ(texts[1], texts[0]);
            // the tracing left the mesh unbuilt
            EXPECT_TRUE(lazy->pending_mesh);
            EXPECT_EQ(lazy->recthead, nullptr);
            EXPECT_EQ(lazy->triahead, nullptr);

            for (const char *threads : {"1", "3"}) {
                SCOPED_TRACE(std::string("PLOTDATA_THREADS=") + threads);
                ThreadCount count(threads);
                CNslice_contours(lazy.get(), 0);
                ASSERT_EQ(ctest::exact_curves_text(lazy.get()), texts[0]);
            }
            // the walk reads the records, which it builds first when a
            // level has cells to cut
            testing::internal::CaptureStderr();
            CNslice_contours(lazy.get(), 0, CN_JOIN_LINEAR);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), errs[0]);
            ASSERT_EQ(ctest::exact_curves_text(lazy.get()), texts[0]);
            ASSERT_TRUE(CNensure_mesh(lazy.get()));
            EXPECT_FALSE(lazy->pending_mesh);
            EXPECT_EQ(CNcount_nodes(lazy->nodehead, lazy->nodetail),
                      CNcount_nodes(mesh->nodehead, mesh->nodetail));
            for (const CNcurve *C = mesh->curvehead; C; C = C->next) ++traced;
        }
    }
    EXPECT_GT(traced, 2000);
}

} // namespace

namespace {

// Grids whose values sit on the level or a hair off it, by offsets around
// the tolerance (2e-8 of the contour range, in distance): cuts near a node
// meet the cuts of the node's other edges within the tolerance without being
// on the node, which only the index's search finds. Regular and uneven
// coordinates, rectangles made by hand and from the grid, with and without
// the ring, traced on one and on several threads.
TEST(JoinNeighboursTest, CutsNearTheNodesJoinAsTheWalkJoinsThem)
{
    Rng rng(424242);
    const double offsets[] = {0.0,  1e-16, -1e-16, 1e-12, -1e-12, 1e-9, -1e-9,
                              3e-8, -3e-8, 1e-7,   -1e-7, 1e-5,   -1e-5, 0.25};
    int rounds_with_curves = 0;
    for (int round = 0; round < 300; ++round) {
        const int nx = 3 + pick(rng, 12), ny = 3 + pick(rng, 12);
        ctest::Grid g;
        const bool uneven = pick(rng, 2);
        for (int i = 0; i < nx; ++i) g.x.push_back(uneven ? i + uniform(rng, 0, 0.5) : i);
        for (int j = 0; j < ny; ++j) g.y.push_back(uneven ? 2 * j + uniform(rng, 0, 1) : j * 0.5);
        const double level = 0.5;
        for (int k = 0; k < nx * ny; ++k) {
            const double off = offsets[pick(rng, static_cast<int>(std::size(offsets)))];
            g.v.push_back(pick(rng, 3) ? level + (pick(rng, 2) ? off : -off)
                                       : uniform(rng, 0, 1));
        }
        // the tolerance follows the contour range: keep it at [0, 1]
        g.v[0] = 0;
        g.v[1] = 1;
        const int layout = pick(rng, 3);
        std::string row = "round " + std::to_string(round) + (uneven ? " uneven" : " regular") +
                          " layout " + std::to_string(layout);
        SCOPED_TRACE(row);
        ctest::Dataset ds;
        if (layout == 0) {
            ds = ctest::grid_dataset(g, ctest::RECTS);
        } else {
            ds.reset(CNget_rectilinear_contour_data("near.qox", "near", owned_copy(g.x),
                                                    owned_copy(g.y), owned_copy(g.v), nx, ny,
                                                    layout == 2, CN_INTERP_RECT, 0));
        }
        ASSERT_TRUE(ds);
        ctest::set_levels(ds.get(), {level, 0.25, level + 1e-9});
        CNslice_contours(ds.get(), 0, CN_JOIN_LINEAR);
        const std::string reference = ctest::exact_curves_text(ds.get());
        if (ds->curvehead) ++rounds_with_curves;
        for (const char *threads : {"1", "3"}) {
            ThreadCount count(threads);
            CNslice_contours(ds.get(), 0);
            ASSERT_EQ(ctest::exact_curves_text(ds.get()), reference) << threads << " threads";
        }
    }
    EXPECT_GT(rounds_with_curves, 250);
}

} // namespace

namespace {

// Grids built to trip the pairing across cell edges: cells of very different
// sizes, one cell barely wider than two tolerances, coordinates far from the
// origin (where the rounding of a cut is near the tolerance), axes running
// down through -0.0, each with and without the ring. The mesh must be taken
// for a grid (so the pairing runs), and the curves must be the walk's on one
// and on several threads.
TEST(JoinNeighboursTest, HostileGridsJoinAsTheWalkJoinsThem)
{
    struct Row {
        const char *name;
        std::vector<double> (*axis)(int n);
        bool ring_refused;    // the ring is no grid (beyond the doubles, or too close)
    };
    static const Row rows[] = {
        {"sizes 1e-6 and 1e3 in turn",
         [](int n) {
             std::vector<double> c{0};
             for (int i = 1; i < n; ++i) c.push_back(c.back() + (i % 2 ? 1e-6 : 1e3));
             return c;
         },
         false},
        {"one cell of 7e-8 among cells of 1",
         [](int n) {
             std::vector<double> c{0};
             for (int i = 1; i < n; ++i) c.push_back(c.back() + (i == n / 2 ? 7e-8 : 1.0));
             return c;
         },
         false},
        {"1e8 plus steps of 0.01",
         [](int n) {
             std::vector<double> c;
             for (int i = 0; i < n; ++i) c.push_back(1e8 + i * 0.01);
             return c;
         },
         false},
        {"1e12 plus steps of 0.04",
         [](int n) {
             std::vector<double> c;
             for (int i = 0; i < n; ++i) c.push_back(1e12 + i * 0.04);
             return c;
         },
         true},
        {"down through -0.0",
         [](int n) {
             std::vector<double> c;
             for (int i = 0; i < n; ++i) c.push_back(i == n / 2 ? -0.0 : (n / 2 - i) * 0.5);
             return c;
         },
         false},
        {"1e300 steps",
         [](int n) {
             std::vector<double> c;
             for (int i = 0; i < n; ++i) c.push_back((i - n / 2) * 1e300);
             return c;
         },
         true},
    };
    Rng rng(99);
    const int n = 24;
    const double offsets[] = {0.0, 1e-16, 1e-12, 3e-8, 1e-7, 0.25};
    for (const Row &rx : rows)
        for (const Row &ry : rows)
            for (int ring : {0, 1}) {
                SCOPED_TRACE(std::string("x ") + rx.name + ", y " + ry.name + ", ring " +
                             std::to_string(ring));
                ctest::Grid g;
                g.x = rx.axis(n);
                g.y = ry.axis(n);
                for (int k = 0; k < n * n; ++k) {
                    const double off = offsets[pick(rng, static_cast<int>(std::size(offsets)))];
                    g.v.push_back(pick(rng, 2) ? 0.5 + (pick(rng, 2) ? off : -off)
                                               : uniform(rng, 0, 1));
                }
                g.v[0] = 0;
                g.v[1] = 1;
                ctest::Dataset ds;
                ds.reset(CNget_rectilinear_contour_data("hostile.qox", "hostile",
                                                        owned_copy(g.x), owned_copy(g.y),
                                                        owned_copy(g.v), n, n, ring,
                                                        CN_INTERP_RECT, 0));
                ASSERT_TRUE(ds);
                const std::vector<double> levels{0.5, 0.25, 0.75};
                ctest::set_levels(ds.get(), levels);
                const CNcell_table cells(ds.get(), levels);
                if (!ring || !(rx.ring_refused || ry.ring_refused))
                    EXPECT_TRUE(cells.grid());
                testing::internal::CaptureStderr();
                CNslice_contours(ds.get(), 0, CN_JOIN_LINEAR);
                const std::string ref_err = testing::internal::GetCapturedStderr();
                const std::string reference = ctest::exact_curves_text(ds.get());
                ASSERT_TRUE(ds->curvehead);
                for (const char *threads : {"1", "3"}) {
                    SCOPED_TRACE(std::string("PLOTDATA_THREADS=") + threads);
                    ThreadCount count(threads);
                    testing::internal::CaptureStderr();
                    CNslice_contours(ds.get(), 0);
                    EXPECT_EQ(testing::internal::GetCapturedStderr(), ref_err);
                    ASSERT_EQ(ctest::exact_curves_text(ds.get()), reference);
                }
            }
}

} // namespace
