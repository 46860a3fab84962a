// Cutting cells: the branch-free cut of a plain rectangle against the edge
// by edge cut it stands in for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "contour/cellcut.h"

namespace {

struct Cuts {
    bool taken = false;     // the plain cut took the cell
    int n = 0;
    CNpiece_end p[4] = {};
    int e[4] = {};
};

// The edge by edge cut of CNcut_cell for a rectangle along linear axes.
Cuts reference_cuts(double z, const CNpiece_end *c)
{
    Cuts r;
    bool below = true, above = true, flat = true;
    for (int e = 0; e < 4; ++e) {
        below = below && z < c[e].z;
        above = above && z > c[e].z;
        flat = flat && std::fabs(c[e].z - c[(e + 1) % 4].z) < CNflat_difference;
    }
    if (below || above || flat) return r;
    for (int e = 0; e < 4; ++e)
        if (CNcut_edge(z, &c[e], &c[(e + 1) % 4], &r.p[r.n], 0, 0, 0)) r.e[r.n++] = e;
    return r;
}

Cuts plain_cuts(double z, const CNpiece_end *c)
{
    Cuts r;
    r.taken = CNcut_plain_rect(z, c, 4, 0, r.p, r.e, r.n);
    return r;
}

// The plain cut agrees bit for bit with the reference when it takes the
// cell; which cells it must leave to the reference is told by the caller.
void expect_same(double z, const CNpiece_end *c, const std::string &what)
{
    SCOPED_TRACE(what);
    const Cuts ref = reference_cuts(z, c), got = plain_cuts(z, c);
    if (!got.taken) return;
    ASSERT_EQ(got.n, ref.n);
    for (int i = 0; i < ref.n; ++i) {
        EXPECT_EQ(got.e[i], ref.e[i]) << "cut " << i;
        EXPECT_EQ(std::memcmp(&got.p[i], &ref.p[i], sizeof(CNpiece_end)), 0)
            << "cut " << i << ": " << got.p[i].x << "," << got.p[i].y << " against "
            << ref.p[i].x << "," << ref.p[i].y;
    }
}

void corners(CNpiece_end *c, const double *v)
{
    // the turn of a grid cell: (0,0), (0,1), (1,1), (1,0)
    const double x[4] = {0, 0, 1, 1}, y[4] = {0, 1, 1, 0};
    for (int k = 0; k < 4; ++k) c[k] = {0.25 + x[k] * 0.5, -3 + y[k] * 0.125, v[k]};
}

TEST(PlainRectCut, TakesTheCommonCellsAndLeavesTheOthers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        double v[4];
        double z;
        bool taken;
        int cuts;
    };
    const Row rows[] = {
        {"a corner cut off", {0, 1, 1, 1}, 0.5, true, 2},
        {"two corners cut off", {0, 0, 1, 1}, 0.5, true, 2},
        {"a saddle", {0, 1, 0, 1}, 0.5, true, 4},
        {"the other saddle", {1, 0, 1, 0}, 0.25, true, 4},
        {"below every corner", {1, 2, 3, 4}, 0.5, true, 0},
        {"above every corner", {1, 2, 3, 4}, 4.5, true, 0},
        {"a corner on the level", {0.5, 1, 1, 0}, 0.5, false, 0},
        {"a flat cell on the level", {1, 1, 1, 1}, 1, false, 0},
        {"a NaN corner", {0, nan, 1, 1}, 0.5, false, 0},
        {"an edge across the level too flat to cut", {0, 1e-60, 1e-60, 1e-60}, 1e-61, false, 0},
        {"an infinite corner", {0, inf, 1, 1}, 0.5, true, 2},
        {"a level half way along each edge", {0, 1, 0, 1}, 0.5, true, 4},
    };
    for (const Row &r : rows) {
        CNpiece_end c[4];
        corners(c, r.v);
        const Cuts got = plain_cuts(r.z, c);
        EXPECT_EQ(got.taken, r.taken) << r.name;
        if (r.taken) {
            EXPECT_EQ(got.n, r.cuts) << r.name;
        }
        expect_same(r.z, c, r.name);
    }
}

TEST(PlainRectCut, RefusesLogarithmicAxesAndTriangles)
{
    const double v[4] = {0, 1, 1, 1};
    CNpiece_end c[4], p[4];
    corners(c, v);
    int e[4], n = 0;
    EXPECT_FALSE(CNcut_plain_rect(0.5, c, 4, 1, p, e, n));
    EXPECT_FALSE(CNcut_plain_rect(0.5, c, 3, 0, p, e, n));
}

// Random cells, with values drawn from a few so that ties with the level
// and with each other are common, and levels at and near the midpoints of
// the edges, where the two ways of interpolating part.
TEST(PlainRectCut, AgreesWithTheEdgeCutOnRandomCells)
{
    std::mt19937_64 rng(20270104);
    std::uniform_real_distribution<double> u(-1, 1);
    const double few[] = {-1, -0.5, 0, 0.1, 0.3, 0.5, 1, 3};
    int taken = 0;
    for (int round = 0; round < 200000; ++round) {
        double v[4];
        for (double &t : v)
            t = (round % 3 == 0) ? few[rng() % 8]
                                 : u(rng) * std::ldexp(1.0, static_cast<int>(rng() % 40) - 20);
        CNpiece_end c[4];
        corners(c, v);
        double z;
        switch (round % 4) {
        case 0: z = few[rng() % 8]; break;
        case 1: z = 0.5 * (v[0] + v[1 + rng() % 3]); break;
        case 2: z = std::nextafter(0.5 * (v[0] + v[1]), rng() % 2 ? 1e300 : -1e300); break;
        default: z = u(rng); break;
        }
        expect_same(z, c, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
        taken += plain_cuts(z, c).taken;
    }
    // most cells are the plain kind
    EXPECT_GT(taken, 100000);
}

} // namespace
