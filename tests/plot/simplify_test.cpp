// Polylines reduced to their drawing's resolution: few points where many
// add nothing, every point that shapes the line kept.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/simplify.h"

namespace {

// The runs of the simplifier's output.
std::vector<std::vector<CNplot_xy>> runs(const std::vector<CNplot_xy> &out)
{
    std::vector<std::vector<CNplot_xy>> r(1);
    for (const CNplot_xy &p : out) {
        if (std::isnan(p.x)) r.emplace_back();
        else r.back().push_back(p);
    }
    r.pop_back();
    return r;
}

// Distance of p from the polyline.
double distance(const std::vector<CNplot_xy> &line, const CNplot_xy &p)
{
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double len2 = dx * dx + dy * dy;
        double f = len2 > 0 ? ((p.x - line[i].x) * dx + (p.y - line[i].y) * dy) / len2 : 0;
        f = std::clamp(f, 0.0, 1.0);
        best = std::min(best, std::hypot(line[i].x + f * dx - p.x, line[i].y + f * dy - p.y));
    }
    if (line.size() == 1) best = std::hypot(line[0].x - p.x, line[0].y - p.y);
    return best;
}

TEST(PlotSimplify, DenseLinesShrinkAndStayWithinTheTolerance)
{
    const double tol = 0.25;
    const struct {
        const char *name;
        int n;
        CNplot_xy (*f)(int i, int n);
        std::size_t most;   // points kept at most
    } cases[] = {
        {"straight line", 100000, [](int i, int n) { return CNplot_xy{600.0 * i / n, 5.0 + 300.0 * i / n}; }, 4},
        {"dense noise over x", 1000000,
         [](int i, int n) { return CNplot_xy{700.0 * i / n, 300 + 200 * std::sin(i * 12.9898)}; }, 4 * 2800 + 8},
        {"circle", 200000,
         [](int i, int n) { return CNplot_xy{300 + 200 * std::cos(6.283185 * i / n), 300 + 200 * std::sin(6.283185 * i / n)}; }, 3000},
        {"zig-zag kept", 50, [](int i, int) { return CNplot_xy{10.0 * i, i % 2 ? 50.0 : 0.0}; }, 50},
    };
    for (const auto &c : cases) {
        std::vector<CNplot_xy> in, out;
        CNpolyline_simplifier s(tol, out);
        for (int i = 0; i < c.n; ++i) {
            in.push_back(c.f(i, c.n));
            s.add(in.back().x, in.back().y);
        }
        s.end_run();
        const auto r = runs(out);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_LE(r[0].size(), c.most) << c.name;
        // the ends stay where they were
        EXPECT_EQ(r[0].front().x, in.front().x) << c.name;
        EXPECT_EQ(r[0].back().x, in.back().x) << c.name;
        EXPECT_EQ(r[0].back().y, in.back().y) << c.name;
        // no dropped point is further than the tolerance (plus the width
        // of a column) from the kept line
        for (std::size_t i = 0; i < in.size(); i += in.size() / 997 + 1)
            EXPECT_LE(distance(r[0], in[i]), 2 * tol + 1e-9) << c.name << " point " << i;
    }
}

TEST(PlotSimplify, GapsBreakTheLine)
{
    std::vector<CNplot_xy> out;
    CNpolyline_simplifier s(0.25, out);
    s.add(0, 0);
    s.add(10, 0);
    s.add(NAN, 0);
    s.add(20, 5);
    s.add(INFINITY, 0);
    s.add(30, 5);
    s.add(40, 9);
    s.end_run();
    s.end_run();   // nothing open: nothing added
    const auto r = runs(out);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].size(), 2u);
    EXPECT_EQ(r[1].size(), 1u);   // a lone point stays, drawn as a dot
    EXPECT_EQ(r[2].size(), 2u);
}

TEST(PlotSimplify, TurningBackIsKept)
{
    // along x to 100 and back to 50: the far end must stay
    std::vector<CNplot_xy> out;
    CNpolyline_simplifier s(0.25, out);
    for (int i = 0; i <= 100; ++i) s.add(i, 10);
    for (int i = 99; i >= 50; --i) s.add(i, 10);
    s.end_run();
    const auto r = runs(out);
    ASSERT_EQ(r.size(), 1u);
    double far = 0;
    for (const CNplot_xy &p : r[0]) far = std::max(far, p.x);
    EXPECT_EQ(far, 100.0);
    EXPECT_EQ(r[0].back().x, 50.0);
}

} // namespace
