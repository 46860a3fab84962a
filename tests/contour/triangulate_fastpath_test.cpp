// The fast triangulation against the published loops: the same status, the
// same triangles in the same order with the same corners, the same border,
// on random point sets and on sets full of ties (grids, circles, collinear
// runs, points moved by a hair). Also the closest pair, the insertion order
// and the exact orientation sign on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tri_helpers.h"

namespace {

using tritest::Pts;

// A small deterministic generator, the same on every platform.
struct Rng {
    std::uint64_t s;
    // The 1 added keeps seed 0 from giving state 0, where the shifts in next() would stay at 0 for
    // good.
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // The top 53 bits over 2^53: each quotient is an exact double in [0, 1), so range() scales
    // from a value that never reaches 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Gives 0 to n - 1. n must be positive, since n = 0 would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

void shuffle(Pts &p, Rng &rng)
{
    // Each place i swaps with one drawn from 0 to i, itself included. x and y move together, so
    // the set of points stays the same and only the numbering changes.
    for (int i = p.n() - 1; i > 0; --i) {
        int j = rng.below(i + 1);
        std::swap(p.x[i], p.x[j]);
        std::swap(p.y[i], p.y[j]);
    }
}

Pts uniform(Rng &rng, int n, double half)
{
    Pts p;
    for (int i = 0; i < n; ++i) p.add(rng.range(-half, half), rng.range(-half, half));
    return p;
}

// Keeps each point of a k by k grid with chance keep. The count is not fixed: k = 3 with keep =
// 0.3 leaves about 3 of 9 points, and may leave none.
Pts grid_subset(Rng &rng, int k, double spacing, double keep)
{
    Pts p;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            if (rng.unit() < keep) p.add(i * spacing, j * spacing);
        }
    }
    shuffle(p, rng);
    return p;
}

// Not shuffled: point (i, j) has index j * kx + i, so ties are met in row order.
Pts whole_grid(int kx, int ky, double spacing)
{
    Pts p;
    for (int j = 0; j < ky; ++j) {
        for (int i = 0; i < kx; ++i) p.add(i * spacing, j * spacing);
    }
    return p;
}

// Integer points on the circle x^2 + y^2 = r2.
Pts cocircular(int r2, bool centre)
{
    Pts p;
    // The 1 added covers a square root that truncates low. For r2 = 25 the scan runs from -6 to 6
    // and finds 12 points: (5,0), (3,4), (4,3) and their mirror images.
    int r = static_cast<int>(std::sqrt(static_cast<double>(r2))) + 1;
    for (int x = -r; x <= r; ++x) {
        for (int y = -r; y <= r; ++y) {
            if (x * x + y * y == r2) p.add(x, y);
        }
    }
    if (centre) p.add(0, 0);
    return p;
}

// Unlike the integer circles, these corners are rounded, so distances equal on paper may differ in
// the last bits.
Pts regular_polygon(int k, double radius, double phase, bool centre)
{
    Pts p;
    for (int i = 0; i < k; ++i) {
        double a = phase + 2.0 * 3.141592653589793 * i / k;
        p.add(radius * std::cos(a), radius * std::sin(a));
    }
    if (centre) p.add(0, 0);
    return p;
}

Pts collinear_run(Rng &rng, int k, int extra)
{
    Pts p;
    // About one run in three is level, with y exactly 0. In the others i * dx and i * dy are
    // rounded, so the points may leave the line by a last bit.
    double dx = rng.range(0.5, 2.0), dy = rng.below(3) == 0 ? 0.0 : rng.range(-1.0, 1.0);
    for (int i = 0; i < k; ++i) p.add(i * dx, i * dy);
    for (int i = 0; i < extra; ++i) p.add(rng.range(-3, k * 2.0), rng.range(-3, k * 2.0));
    shuffle(p, rng);
    return p;
}

void perturb(Pts &p, Rng &rng, int count)
{
    // The test on p.n() keeps below() from a zero divisor when the set is empty. The same point
    // may be drawn and moved more than once.
    for (int c = 0; c < count && p.n() > 0; ++c) {
        int i = rng.below(p.n());
        // A shift of 1e-9 to 1e-7 either way, on one coordinate only.
        double by = std::pow(10.0, -rng.range(7.0, 9.0)) * (rng.below(2) ? 1 : -1);
        if (rng.below(2)) p.x[i] += by; else p.y[i] += by;
    }
}

// Points near the line y = 0 far from a close pair, around the angle
// tolerance of the collinearity test.
Pts far_near_collinear(Rng &rng, int n)
{
    Pts p;
    p.add(0, 0);
    p.add(1, 0);
    for (int i = 0; i < n; ++i) {
        double x = rng.range(2, 50) * (rng.below(2) ? 1 : -1);
        // Seen from (x, y) with y small, the sine of the angle between (0,0) and (1,0) is about
        // |y| / (|x| |x - 1|). Setting it to 1e-6 gives tol: for x = 11, 1e-6 * 11 * 10 = 1.1e-4.
        // The factor 0.5 to 1.5 then puts points on both sides of the tolerance.
        double tol = 1e-6 * std::fabs(x) * std::fabs(x - 1);
        p.add(x, tol * rng.range(0.5, 1.5) * (rng.below(2) ? 1 : -1));
    }
    // One point well off the line; the others stay within about 0.004 of it.
    p.add(rng.range(-5, 5), rng.range(3, 6));
    shuffle(p, rng);
    return p;
}

struct NamedSet {
    std::string name;
    Pts points;
};

std::vector<NamedSet> corpus()
{
    std::vector<NamedSet> sets;
    Rng rng(2024);
    auto add = [&](std::string name, Pts p) { sets.push_back({std::move(name), std::move(p)}); };
    for (int i = 0; i < 300; ++i) {
        const double half[] = {1.0, 1000.0, 1e-3};
        add("uniform " + std::to_string(i), uniform(rng, 4 + rng.below(200), half[i % 3]));
    }
    for (int i = 0; i < 120; ++i) {
        const double spacing[] = {1.0, 0.1, 0.25, 3.0};
        add("grid subset " + std::to_string(i),
            grid_subset(rng, 3 + rng.below(10), spacing[i % 4], rng.range(0.3, 0.9)));
    }
    for (int k = 2; k <= 12; ++k) add("grid " + std::to_string(k), whole_grid(k, k, 1.0));
    add("grid 7x3 spacing 0.1", whole_grid(7, 3, 0.1));
    for (int r2 : {25, 65, 325, 1105, 5525}) {
        add("cocircular " + std::to_string(r2), cocircular(r2, false));
        add("cocircular with centre " + std::to_string(r2), cocircular(r2, true));
    }
    for (int k = 4; k <= 40; k += 3) {
        add("polygon " + std::to_string(k), regular_polygon(k, 1.0, 0.0, false));
        add("polygon with centre " + std::to_string(k), regular_polygon(k, 3.0, 0.3, true));
    }
    for (int i = 0; i < 80; ++i)
        add("collinear run " + std::to_string(i), collinear_run(rng, 3 + rng.below(18), 1 + rng.below(4)));
    for (int i = 0; i < 150; ++i) {
        Pts p;
        switch (i % 3) {
        case 0: p = grid_subset(rng, 3 + rng.below(8), 1.0, 0.8); break;
        case 1: p = regular_polygon(5 + rng.below(20), 1.0, 0.0, rng.below(2) == 0); break;
        default: p = collinear_run(rng, 4 + rng.below(12), 2); break;
        }
        perturb(p, rng, 1 + rng.below(3));
        add("perturbed " + std::to_string(i), std::move(p));
    }
    for (int i = 0; i < 80; ++i) add("far near-collinear " + std::to_string(i), far_near_collinear(rng, 3 + rng.below(30)));
    for (int i = 0; i < 80; ++i) {
        Pts p;
        int n = 5 + rng.below(60);
        for (int k = 0; k < n; ++k) p.add(rng.range(0, 1000), rng.range(0, 1e-3));
        add("flat cloud " + std::to_string(i), std::move(p));
    }
    for (int i = 0; i < 120; ++i) {
        Pts p;
        int n = 4 + rng.below(9);
        for (int k = 0; k < n; ++k) p.add(rng.below(5), rng.below(5));
        add("integer box " + std::to_string(i), std::move(p));
    }
    // larger borders: many points on hulls and long straight sides
    add("polygon 600", regular_polygon(600, 1.0, 0.1, false));
    add("two rings", [] {
        Pts p = regular_polygon(300, 1.0, 0.0, false);
        Pts q = regular_polygon(200, 2.5, 0.05, false);
        for (int i = 0; i < q.n(); ++i) p.add(q.x[i], q.y[i]);
        return p;
    }());
    add("grid 40x40", whole_grid(40, 40, 1.0));
    add("uniform 3000", uniform(rng, 3000, 1.0));
    // random angles on a circle: the closest pair is so close that every
    // point sees it within the angle tolerance, and the border, built along
    // the ring, turns the other way at points a hair inside it
    for (double noise : {0.0, 1e-9, 1e-7, 1e-5}) {
        for (int n : {400, 2500}) {
            Pts p;
            for (int i = 0; i < n; ++i) {
                const double a = rng.range(0, 2 * 3.141592653589793);
                const double r = 1.0 + noise * rng.range(-1, 1);
                p.add(r * std::cos(a), r * std::sin(a));
            }
            add("ring " + std::to_string(n) + " noise " + std::to_string(noise), std::move(p));
        }
    }
    // larger thin rings, where the centroid of the first triangle, a hair
    // from the border, stops serving as the inner point
    for (double noise : {1e-9, 1e-10}) {
        Pts p;
        for (int i = 0; i < 12000; ++i) {
            const double a = rng.range(0, 2 * 3.141592653589793);
            const double r = 1.0 + noise * rng.range(-1, 1);
            p.add(r * std::cos(a), r * std::sin(a));
        }
        add("ring 12000 noise " + std::to_string(noise), std::move(p));
    }
    add("ring and cloud", [&] {
        Pts p = regular_polygon(400, 10.0, 0.2, false);
        Pts q = uniform(rng, 400, 5.0);
        for (int i = 0; i < q.n(); ++i) p.add(q.x[i], q.y[i]);
        shuffle(p, rng);
        return p;
    }());
    return sets;
}

TEST(TriangulateFastPath, SameResultAsThePublishedLoops)
{
    long certified = 0, past_reflex = 0, scanned_by_default = 0, compared = 0, failures = 0;
    long taken_off_line = 0, recentred = 0;
    for (const NamedSet &set : corpus()) {
        SCOPED_TRACE(set.name);
        const Pts &p = set.points;
        // the published loops, going on where a point lies off the line of
        // the closest pair although none is beyond the angle tolerance
        reftri::Result ref = reftri::published_idtang(p.n(), p.x.data(), p.y.data(), true);
        reftri::Result published = reftri::published_idtang(p.n(), p.x.data(), p.y.data());
        if (published.status) {
            ASSERT_EQ(ref.ipt, published.ipt);
            ASSERT_EQ(ref.ipl, published.ipl);
        } else if (ref.status) {
            ASSERT_EQ(published.failure, "collinear");
            ++taken_off_line;
        }
        // by default, choosing the inner point afresh before every scan, and
        // by the full scan
        for (int way = 0; way < 3; ++way) {
            cntri::Options options;
            options.eager_recentre = way == 1;
            options.full_scan = way == 2;
            tritest::Run r = tritest::run_triangulate(p, options);
            ASSERT_EQ(tritest::failure_kind(r), ref.failure) << "way " << way;
            if (!ref.status) continue;
            ASSERT_EQ(r.ipt, ref.ipt) << "way " << way;
            ASSERT_EQ(r.ipl, ref.ipl) << "way " << way;
            if (way == 0) {
                certified += r.stats.certified;
                past_reflex += r.stats.past_reflex;
                scanned_by_default += r.stats.scanned;
            }
            if (way == 1) recentred += r.stats.recentred;
        }
        if (ref.status) ++compared; else ++failures;
    }
    // both ways of finding the chain, the runs behind turned border points,
    // the sets the tolerance alone refuses, and the failures were exercised
    EXPECT_GT(compared, 800);
    EXPECT_GT(failures, 10);
    EXPECT_GT(certified, 10000);
    EXPECT_GT(past_reflex, 1000);
    EXPECT_GT(scanned_by_default, 0);
    EXPECT_GT(taken_off_line, 2);
    EXPECT_GT(recentred, 0);
    std::printf("compared %ld sets (%ld failing alike, %ld refused by the tolerance alone); "
                "chains found from the facing runs %ld (%ld past turned border points), "
                "by the full scan %ld; inner point chosen afresh %ld times\n", compared, failures,
                taken_off_line, certified, past_reflex, scanned_by_default, recentred);
}

// Points on a flat parabola and one far above, each seeing the closest pair
// within the angle tolerance: the mesh grown from the point off its line
// has a border star-shaped about no inner point, so every point is scanned
// (and the mesh, not sound, is refused in the end). Choosing the inner
// point afresh keeps failing there, and is then tried ever more seldom (a
// few times, not once every few dozen points); the answer stays that of
// the full scan.
TEST(TriangulateFastPath, InnerPointChosenAfreshSeldomWhereItNeverServes)
{
    Rng rng(31);
    Pts p;
    p.add(0.0, 1.0);
    for (int i = 1; i < 8000; ++i) {
        const double t = rng.range(-1, 1);
        p.add(t, 1e-3 * t * t);
    }
    tritest::Run r = tritest::run_triangulate(p);
    cntri::Options full;
    full.full_scan = true;
    tritest::Run f = tritest::run_triangulate(p, full);
    EXPECT_EQ(tritest::failure_kind(r), "collinear");
    EXPECT_EQ(tritest::failure_kind(f), "collinear");
    EXPECT_GT(r.stats.scanned, 7900);
    EXPECT_GT(r.stats.recentred, 0);
    EXPECT_LE(r.stats.recentred, 20);
}

TEST(TriangulateFastPath, ClosestPairAsTheAllPairsScan)
{
    std::vector<NamedSet> sets = corpus();
    // points on a few vertical lines, where the walk along x runs out of budget
    Rng rng(99);
    for (int c = 0; c < 6; ++c) {
        Pts p;
        for (int i = 0; i < 1500; ++i) p.add(rng.below(3 + c), rng.range(0, 100));
        sets.push_back({"columns " + std::to_string(c), p});
        Pts q;
        // With c = 0 there are 2 * 400 = 800 places for 1500 points, so some must coincide.
        for (int i = 0; i < 1500; ++i) q.add(rng.below(2 + c), rng.below(400) * 0.5);
        sets.push_back({"columns with ties " + std::to_string(c), q});
    }
    sets.push_back({"grid 60x60", whole_grid(60, 60, 1.0)});
    sets.push_back({"grid 60x60 spacing 0.1", whole_grid(60, 60, 0.1)});
    for (const NamedSet &set : sets) {
        SCOPED_TRACE(set.name);
        const Pts &p = set.points;
        int a = -1, b = -1, ra = -1, rb = -1;
        bool ok = cntri::closest_pair(p.n(), p.x.data(), p.y.data(), a, b);
        bool rok = reftri::published_closest_pair(p.n(), p.x.data(), p.y.data(), ra, rb);
        ASSERT_EQ(ok, rok);
        // When both report no pair, the indices are not compared.
        if (!ok) continue;
        // The indices must match, not just the distance: among equally close pairs the same one
        // has to be chosen.
        EXPECT_EQ(a, ra);
        EXPECT_EQ(b, rb);
    }
}

TEST(TriangulateFastPath, SelectionOrderAsTheSelectionSort)
{
    Rng rng(5);
    // In the first row the swap that brings B to the front puts A second; the next swap brings D
    // there and sends A last, behind its equal C. A stable sort would give B, D, A, C.
    std::vector<std::vector<double>> keys = {
        {5, 3, 5, 3},   // B, D, C, A: not the stable order
        {1, 1, 1, 1, 1},
        {2, 1},
        {7},
        {},
    };
    for (int t = 0; t < 400; ++t) {
        std::vector<double> w(static_cast<std::size_t>(1 + rng.below(300)));
        // Every fourth list has at most 3 different values in up to 300 keys, which makes long
        // runs of ties.
        int distinct = 1 + rng.below(t % 4 == 0 ? 3 : 40);
        for (double &v : w) v = rng.below(distinct) * 0.5;
        keys.push_back(w);
    }
    for (const Pts &p : {whole_grid(30, 30, 1.0), regular_polygon(50, 1.0, 0, true)}) {
        // Squared distances from (0.5, 0), the midpoint of the grid's first two points. Points
        // mirrored about x = 0.5 tie exactly: (0,1) and (1,1) both give 1.25.
        std::vector<double> w;
        for (int i = 1; i < p.n(); ++i)
            w.push_back((p.x[i] - 0.5) * (p.x[i] - 0.5) + p.y[i] * p.y[i]);
        keys.push_back(w);
    }
    for (const std::vector<double> &w : keys) {
        std::vector<int> perm;
        cntri::selection_order(w.data(), static_cast<int>(w.size()), perm);
        ASSERT_EQ(perm, reftri::published_selection_order(w)) << "size " << w.size();
    }
}

// The exact sign of (b - a) x (c - a) for coordinates k * 2^-52 with
// |k| < 2^53: 128-bit integers hold the products exactly.
int exact_sign(const std::int64_t k[6])
{
    // Each difference is below 2^54, so a product stays below 2^108. The products are compared,
    // not subtracted.
    __int128 l = static_cast<__int128>(k[2] - k[0]) * (k[5] - k[1]);
    __int128 r = static_cast<__int128>(k[3] - k[1]) * (k[4] - k[0]);
    return l > r ? 1 : (l < r ? -1 : 0);
}

// x, y with a x + b y = gcd(a, b).
std::int64_t euclid(std::int64_t a, std::int64_t b, std::int64_t &x, std::int64_t &y)
{
    if (b == 0) {
        x = 1;
        y = 0;
        return a;
    }
    std::int64_t x1, y1;
    std::int64_t g = euclid(b, a % b, x1, y1);
    // From b x1 + (a % b) y1 = g and a % b = a - (a / b) b. For 6 and 4 the inner call gives (0,
    // 1), so x = 1, y = -1 and 6 - 4 = 2. A negative b may give a negative g, which is harmless
    // here as m takes both signs.
    x = y1;
    y = x1 - (a / b) * y1;
    return g;
}

TEST(TriangulateFastPath, OrientationSignIsExact)
{
    Rng rng(11);
    int zeros = 0, float_sign_wrong = 0;
    for (int t = 0; t < 200000; ++t) {
        // a, then b = a + D and c = a + C with D x C in {-g, 0, g}, g the
        // gcd of D: collinear or as nearly collinear as the lattice allows,
        // with products far beyond 53 bits
        std::int64_t k[6];
        std::int64_t ax = (static_cast<std::int64_t>(1) << (20 + rng.below(30))) + rng.below(1 << 30);
        std::int64_t ay = rng.below(1 << 30);
        // dx is at least 1, so D is never the zero vector.
        std::int64_t dx = rng.below(1 << 30) + 1, dy = rng.below(1 << 30) - (1 << 29);
        std::int64_t al, be;
        euclid(dx, dy, al, be);
        std::int64_t m = rng.below(3) - 1, q = rng.below(17) - 8;
        // The q terms cancel in dx * cy - dy * cx, leaving m * (dx * al + dy * be) = m * g. With D
        // = (6, 4), al = 1, be = -1, m = 1 and q = 2, C = (13, 9) and 6 * 9 - 4 * 13 = 2.
        std::int64_t cx = -m * be + q * dx, cy = m * al + q * dy;
        // Exchanging D and C flips the sign of the product, so the longer vector may come first or
        // second.
        if (rng.below(2)) {
            std::swap(dx, cx);
            std::swap(dy, cy);
        }
        k[0] = ax;
        k[1] = ay;
        k[2] = ax + dx;
        k[3] = ay + dy;
        k[4] = ax + cx;
        k[5] = ay + cy;
        double c[6];
        // The integers stay below 2^53, so the cast is exact, and scaling by a power of two adds
        // no rounding. The doubles have the same sign as exact_sign() finds.
        for (int i = 0; i < 6; ++i) c[i] = std::ldexp(static_cast<double>(k[i]), -52);
        const int want = exact_sign(k);
        ASSERT_EQ(cntri::orient(c[0], c[1], c[2], c[3], c[4], c[5]), want) << t;
        // the other two orders of the same triple
        ASSERT_EQ(cntri::orient(c[2], c[3], c[4], c[5], c[0], c[1]), want) << t;
        // Exchanging b and c turns the triple round, so the sign must flip; the cyclic order above
        // keeps it.
        ASSERT_EQ(cntri::orient(c[0], c[1], c[4], c[5], c[2], c[3]), -want) << t;
        if (want == 0) ++zeros;
        double plain = (c[2] - c[0]) * (c[5] - c[1]) - (c[3] - c[1]) * (c[4] - c[0]);
        // The coordinate differences are exact, but the products can need more than 53 bits, and
        // their rounding can hide or invent a difference as small as g.
        if ((plain > 0) - (plain < 0) != want) ++float_sign_wrong;
    }
    // the cases the plain determinant gets wrong are many
    EXPECT_GT(zeros, 10000);
    // m is 0 in about a third of the 200000 rounds, so the floor for zeros leaves ample room.
    EXPECT_GT(float_sign_wrong, 10000);
}

TEST(TriangulateFastPath, ExactRange)
{
    // Zero of either sign is in range although tiny nonzero values are not. The limits are pinned
    // only loosely: between 1e100 and 1e130 above, and between 1e-130 and 1e-100 below.
    EXPECT_TRUE(cntri::exact_range(0.0));
    EXPECT_TRUE(cntri::exact_range(-0.0));
    EXPECT_TRUE(cntri::exact_range(1e100));
    EXPECT_TRUE(cntri::exact_range(-1e-100));
    EXPECT_FALSE(cntri::exact_range(1e130));
    EXPECT_FALSE(cntri::exact_range(1e-130));
    EXPECT_FALSE(cntri::exact_range(5e-324));
}

} // namespace
