// The triangulation of random points in general position against a
// Delaunay triangulation found independently, by gift wrapping. Akima's exchange test keeps a diagonal
// unless the new one wins by more than 1e-6 in squared sine, so the two may
// differ, but only at interior edges whose exchange margin lies in
// (0, 1e-6].
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tri_helpers.h"

// the exchange margin below is evaluated as idxchg evaluates it
#include "contour/fpexact.h"

namespace {

using tritest::Pts;
using Tri = std::array<int, 3>;

Tri sorted(int a, int b, int c)
{
    Tri t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// > 0 when d lies inside the circle through a, b, c (counter-clockwise).
long double incircle(const Pts &p, int a, int b, int c, int d)
{
    long double ax = p.x[a] - (long double)p.x[d], ay = p.y[a] - (long double)p.y[d];
    long double bx = p.x[b] - (long double)p.x[d], by = p.y[b] - (long double)p.y[d];
    long double cx = p.x[c] - (long double)p.x[d], cy = p.y[c] - (long double)p.y[d];
    return (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
           (cx * cx + cy * cy) * (ax * by - ay * bx);
}

long double orient(const Pts &p, int a, int b, int c)
{
    return (p.x[b] - (long double)p.x[a]) * (p.y[c] - (long double)p.y[a]) -
           (p.y[b] - (long double)p.y[a]) * (p.x[c] - (long double)p.x[a]);
}

// The Delaunay triangulation by gift wrapping: from a hull edge, the
// triangle on the left of each edge is closed by the point on that side
// whose circle through the edge holds none of the others. The circles
// through two points are ordered along the bisector, so one pass that keeps
// the point inside the current circle finds it. O(n^2), in long double.
std::set<Tri> delaunay_by_wrapping(const Pts &p)
{
    const int n = p.n();
    int a = 0;
    for (int i = 1; i < n; ++i) {
        if (p.y[i] < p.y[a] || (p.y[i] == p.y[a] && p.x[i] < p.x[a])) a = i;
    }
    // b: every other point on the left of a -> b
    int b = a == 0 ? 1 : 0;
    for (int q = 0; q < n; ++q) {
        if (q != a && q != b && orient(p, a, b, q) < 0) b = q;
    }
    std::set<Tri> out;
    std::set<std::pair<int, int>> done;
    std::vector<std::pair<int, int>> todo{{a, b}};
    while (!todo.empty()) {
        auto [i, j] = todo.back();
        todo.pop_back();
        if (done.count({i, j})) continue;
        int k = -1;
        for (int q = 0; q < n; ++q) {
            if (q == i || q == j || orient(p, i, j, q) <= 0) continue;
            if (k < 0 || incircle(p, i, j, k, q) > 0) k = q;
        }
        done.insert({i, j});
        if (k < 0) continue;   // a hull edge
        done.insert({j, k});
        done.insert({k, i});
        out.insert(sorted(i, j, k));
        if (!done.count({k, j})) todo.emplace_back(k, j);
        if (!done.count({i, k})) todo.emplace_back(i, k);
    }
    return out;
}

// The exchange margin of IDXCHG for the diagonal i3-i4 and the opposite
// corners i1, i2: min(S3, S4) - min(S1, S2).
double exchange_margin(const Pts &p, int i1, int i2, int i3, int i4)
{
    const double x1 = p.x[i1], y1 = p.y[i1], x2 = p.x[i2], y2 = p.y[i2];
    const double x3 = p.x[i3], y3 = p.y[i3], x4 = p.x[i4], y4 = p.y[i4];
    double u3 = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
    double u4 = (y1 - y4) * (x2 - x4) - (x1 - x4) * (y2 - y4);
    double u1 = (y3 - y1) * (x4 - x1) - (x3 - x1) * (y4 - y1);
    double u2 = (y4 - y2) * (x3 - x2) - (x4 - x2) * (y3 - y2);
    auto sq = [](double dx, double dy) { return dx * dx + dy * dy; };
    double d13 = sq(x1 - x3, y1 - y3), d14 = sq(x4 - x1, y4 - y1), d34 = sq(x3 - x4, y3 - y4);
    double d24 = sq(x2 - x4, y2 - y4), d23 = sq(x3 - x2, y3 - y2), d12 = sq(x2 - x1, y2 - y1);
    double s1 = u1 * u1 / (d34 * std::max(d13, d14));
    double s2 = u2 * u2 / (d34 * std::max(d24, d23));
    double s3 = u3 * u3 / (d12 * std::max(d23, d13));
    double s4 = u4 * u4 / (d12 * std::max(d14, d24));
    EXPECT_GT(u3 * u4, 0.0) << "a failing edge of a triangulation has a convex quadrilateral";
    return std::min(s3, s4) - std::min(s1, s2);
}

TEST(TriangulateDelaunay, RandomPointsAreDelaunayUpToTheExchangeTolerance)
{
    std::uint64_t s = 77;
    auto unit = [&s]() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    int sets = 0, equal_sets = 0, tolerance_edges = 0;
    for (int t = 0; t < 700; ++t) {
        const int n = 4 + static_cast<int>(unit() * 197);
        const double half = t % 3 == 0 ? 1.0 : (t % 3 == 1 ? 1000.0 : 1e-3);
        Pts p;
        for (int i = 0; i < n; ++i) p.add((2 * unit() - 1) * half, (2 * unit() - 1) * half);
        SCOPED_TRACE("set " + std::to_string(t) + ", " + std::to_string(n) + " points");

        tritest::Run r = tritest::run_triangulate(p);
        ASSERT_EQ(r.status, 1) << r.err;
        ++sets;

        // the interior edges with their two opposite corners
        std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sides;   // edge -> (triangle, opposite)
        std::set<Tri> result;
        for (int k = 0; k < r.nt; ++k) {
            const int *c = &r.ipt[3 * k];
            ASSERT_GT(orient(p, c[0], c[1], c[2]), 0) << "triangle " << k + 1;
            result.insert(sorted(c[0], c[1], c[2]));
            for (int e = 0; e < 3; ++e) {
                int u = c[e], v = c[(e + 1) % 3], w = c[(e + 2) % 3];
                sides[{std::min(u, v), std::max(u, v)}].emplace_back(k, w);
            }
        }
        ASSERT_EQ(result.size(), static_cast<std::size_t>(r.nt)) << "a triangle listed twice";

        std::set<std::pair<int, int>> failing;
        for (const auto &[edge, opp] : sides) {
            ASSERT_LE(opp.size(), 2u);
            if (opp.size() < 2) continue;
            const int *c = &r.ipt[3 * opp[0].first];
            if (incircle(p, c[0], c[1], c[2], opp[1].second) <= 0) continue;
            double D = exchange_margin(p, opp[0].second, opp[1].second, edge.first, edge.second);
            EXPECT_GT(D, 0.0) << "edge " << edge.first + 1 << "-" << edge.second + 1;
            EXPECT_LE(D, 1e-6) << "edge " << edge.first + 1 << "-" << edge.second + 1;
            failing.insert(edge);
        }
        tolerance_edges += static_cast<int>(failing.size());

        std::set<Tri> delaunay = delaunay_by_wrapping(p);
        if (failing.empty()) {
            EXPECT_EQ(result, delaunay);
            if (result == delaunay) ++equal_sets;
        } else {
            // the same hull, so the same number of triangles
            EXPECT_EQ(result.size(), delaunay.size());
        }
    }
    std::printf("%d sets: %d Delaunay, %d edges kept by the exchange tolerance\n", sets,
                equal_sets, tolerance_edges);
    EXPECT_GT(equal_sets, 600);
    EXPECT_GT(tolerance_edges, 0);
}

} // namespace
