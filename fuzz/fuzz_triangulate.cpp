// Any bytes as the corners of a contour polygon for the scattered-point
// triangulation. The first byte picks how the rest becomes points: small
// integers on a 16 x 16 lattice (many repeated and collinear points), 16-bit
// integers (wide and flat point sets, or, when the first byte has bit 3 set,
// turned into points on a thin ring), or raw little-endian doubles (NaN,
// infinities, huge and tiny values), three coordinates a point, at most 200
// points. Besides the sanitizers, the target checks what the triangulation
// promises: on failure nothing is appended; on success one copy and one node
// per point in input order carrying ID and value, triangles on those nodes
// only, IDs continuing the caller's counter, at most 2n - 5 triangles, and
// counter-clockwise corners where the orientation is exact (integer
// coordinates whose extents are not rescaled), every point a corner of some
// triangle. On the small lattice every test of the triangulation is exact
// (no angle there comes within its tolerance), so there it must fail exactly
// when fewer than four points, a repeated point or a single line make a
// triangulation impossible, and succeed with a proper triangulation of the
// convex hull otherwise: no triangle of zero area, no two triangles on the
// same edge in the same direction, the triangles' areas adding up to the
// hull's, and 2n - b - 2 triangles for b points on the hull's outline.
// Finally the triangulation itself runs on the points finding each visible
// border chain from the facing runs (as it does by default, and choosing
// the inner point of its star-shape test afresh before every scan) and by
// the scan of the whole border, which must agree in status, triangles and
// border.
//
// Built only when the triangulation is part of the tree.
#if __has_include("contour/triangulate.h")

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "contour/triangulate.h"
#include "contour/tristeps.h"
#include "fuzz_check.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"

namespace {

constexpr std::size_t max_points = 200;

struct Lists {
    CNpoint *pthead = nullptr, *pttail = nullptr;
    CNnode *ndhead = nullptr, *ndtail = nullptr;
    CNtria *trhead = nullptr, *trtail = nullptr;
    Lists() = default;
    Lists(const Lists &) = delete;
    Lists &operator=(const Lists &) = delete;
    ~Lists()
    {
        CNdelete_tria_list(trhead, trtail);
        CNdelete_node_list(ndhead, ndtail);
        CNdelete_point_list(pthead, pttail);
    }
};

// Twice the signed area of a, b, c; exact for the lattice's small integers.
double cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The small-lattice facts a triangulation is checked against: whether one
// is possible, twice the area of the convex hull and the number of points on
// its outline (corners and points on its edges).
struct Hull {
    bool possible = false;
    double area2 = 0;
    int outline = 0;
};

Hull lattice_hull(const std::vector<double> &xs, const std::vector<double> &ys)
{
    Hull h;
    const std::size_t n = xs.size();
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i < n; ++i) pts.emplace_back(xs[i], ys[i]);
    std::sort(pts.begin(), pts.end());
    if (n < 4 || std::adjacent_find(pts.begin(), pts.end()) != pts.end()) return h;

    // Andrew's monotone chain, collinear points left out of the corners
    std::vector<std::pair<double, double>> hull(2 * n);
    std::size_t k = 0;
    auto turn = [&](std::size_t a, std::size_t b, const std::pair<double, double> &c) {
        return cross(hull[a].first, hull[a].second, hull[b].first, hull[b].second, c.first,
                     c.second);
    };
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= 2 && turn(k - 2, k - 1, pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(k - 2, k - 1, pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1);
    if (hull.size() < 3) return h;   // all on one line
    h.possible = true;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const auto &a = hull[i];
        const auto &b = hull[(i + 1) % hull.size()];
        h.area2 += a.first * b.second - b.first * a.second;
    }
    for (const auto &p : pts) {
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const auto &a = hull[i];
            const auto &b = hull[(i + 1) % hull.size()];
            if (cross(a.first, a.second, b.first, b.second, p.first, p.second) == 0 &&
                std::min(a.first, b.first) <= p.first && p.first <= std::max(a.first, b.first) &&
                std::min(a.second, b.second) <= p.second &&
                p.second <= std::max(a.second, b.second)) {
                ++h.outline;
                break;
            }
        }
    }
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzcheck::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const int mode = data[0] % 3;
    const bool preset = (data[0] & 4) != 0;   // output lists already hold a triangle
    // 16-bit pairs as an angle and a hair of radius: points on a thin ring,
    // whose border turns the other way here and there
    const bool ring = mode == 1 && (data[0] & 8) != 0;
    const std::uint8_t *p = data + 1;
    const std::uint8_t *end = data + size;

    CNpoint_array in;
    std::vector<double> xs, ys, zs;
    const std::size_t width = mode == 0 ? 1 : mode == 1 ? 2 : 8;
    while (static_cast<std::size_t>(end - p) >= 3 * width && xs.size() < max_points) {
        double v[3];
        for (double &c : v) {
            if (mode == 0) {
                c = static_cast<double>(*p & 15);
            } else if (mode == 1) {
                c = static_cast<double>(p[0] | (p[1] << 8));
            } else {
                std::uint64_t bits = 0;
                for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
                std::memcpy(&c, &bits, sizeof c);
            }
            p += width;
        }
        if (ring) {
            const double angle = v[0] * (6.283185307179586 / 65536.0);
            const double radius = 1.0 + std::ldexp(v[1] - 32768.0, -40);
            v[0] = radius * std::cos(angle);
            v[1] = radius * std::sin(angle);
        }
        xs.push_back(v[0]);
        ys.push_back(v[1]);
        zs.push_back(v[2]);
        CNinsert_tailpoint(in, v[0], v[1], v[2], static_cast<int>(xs.size()) * 3);
    }
    const std::size_t n = xs.size();

    Lists out;
    const int start = preset ? 7 : 0;
    if (preset) {
        CNpoint *P = CNinsert_tailpoint(out.pthead, out.pttail, 0, 0, 0, -1);
        CNnode *N = CNinsert_tailnode(out.ndhead, out.ndtail, P, 0, -1);
        CNinsert_tria(out.trhead, out.trtail, N, N, N, 0, -1);
    }
    int triaID = start;
    CNtriangulate_polygon(in, out.pthead, out.pttail, out.ndhead, out.ndtail,
                          out.trhead, out.trtail, &triaID);

    // What this call appended: everything after the preset records.
    CNpoint *firstpt = preset ? (out.pthead ? out.pthead->next : nullptr) : out.pthead;
    CNnode *firstnd = preset ? (out.ndhead ? out.ndhead->next : nullptr) : out.ndhead;
    CNtria *firsttr = preset ? (out.trhead ? out.trhead->next : nullptr) : out.trhead;
    if (preset && !(out.pthead && out.pthead->ID == -1 && out.ndhead && out.ndhead->ID == -1 &&
                    out.trhead && out.trhead->ID == -1))
        fuzzcheck::fail("the records already in the output lists were disturbed");

    int ntria = 0;
    for (CNtria *T = firsttr; T; T = T->next) ++ntria;
    if (triaID != start + ntria)
        fuzzcheck::fail("the triangle counter does not match the triangles appended");

    const Hull hull = mode == 0 ? lattice_hull(xs, ys) : Hull{};
    if (mode == 0 && hull.possible != (firstpt != nullptr))
        fuzzcheck::fail(hull.possible ? "lattice points that can be triangulated were not"
                                      : "lattice points that cannot be triangulated were");

    if (!firstpt) {
        if (firstnd || firsttr) fuzzcheck::fail("nodes or triangles without points");
    } else {
        std::size_t i = 0;
        std::set<const CNnode *> mine;
        CNnode *N = firstnd;
        for (CNpoint *P = firstpt; P; P = P->next, N = N ? N->next : nullptr, ++i) {
            if (i >= n) fuzzcheck::fail("more point copies than points");
            if (!N) fuzzcheck::fail("fewer nodes than point copies");
            const bool same = std::memcmp(&P->x, &xs[i], sizeof(double)) == 0 &&
                              std::memcmp(&P->y, &ys[i], sizeof(double)) == 0 &&
                              std::memcmp(&P->z, &zs[i], sizeof(double)) == 0;
            if (!same || P->ID != static_cast<int>(i + 1) * 3)
                fuzzcheck::fail("a point copy differs from its point");
            if (N->coord != P || N->ID != P->ID ||
                std::memcmp(&N->t, &zs[i], sizeof(double)) != 0)
                fuzzcheck::fail("a node is not on its point copy with its value");
            mine.insert(N);
        }
        if (i != n || N) fuzzcheck::fail("not one copy and one node per point");
        if (n < 4) fuzzcheck::fail("fewer than four points were triangulated");
        if (ntria == 0) fuzzcheck::fail("points were appended without any triangle");
        if (ntria > 2 * static_cast<int>(n) - 5) fuzzcheck::fail("more than 2n - 5 triangles");

        double xmin = xs[0], xmax = xs[0], ymin = ys[0], ymax = ys[0];
        for (std::size_t k = 1; k < n; ++k) {
            xmin = std::fmin(xmin, xs[k]);
            xmax = std::fmax(xmax, xs[k]);
            ymin = std::fmin(ymin, ys[k]);
            ymax = std::fmax(ymax, ys[k]);
        }
        const double r = std::fabs((xmax - xmin) / (ymax - ymin));
        const bool exact = mode != 2 && !ring && r <= 1000 && r >= 0.001;
        int id = start;
        std::set<const CNnode *> used;
        std::set<std::pair<const CNnode *, const CNnode *>> edges;
        double area2 = 0;
        for (CNtria *T = firsttr; T; T = T->next, ++id) {
            if (!mine.count(T->node1) || !mine.count(T->node2) || !mine.count(T->node3))
                fuzzcheck::fail("a triangle on a node this call did not make");
            if (T->ID != id || T->region != 0)
                fuzzcheck::fail("a triangle with the wrong ID or region");
            if (T->node1 == T->node2 || T->node2 == T->node3 || T->node1 == T->node3)
                fuzzcheck::fail("a triangle with a repeated corner");
            if (exact) {
                const CNpoint *a = T->node1->coord, *b = T->node2->coord, *c = T->node3->coord;
                const double det = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
                if (det < 0) fuzzcheck::fail("a triangle runs clockwise");
                if (mode == 0 && det == 0) fuzzcheck::fail("a triangle of zero area");
                area2 += det;
            }
            used.insert({T->node1, T->node2, T->node3});
            if (mode == 0) {
                const CNnode *c[3] = {T->node1, T->node2, T->node3};
                for (int k = 0; k < 3; ++k) {
                    if (!edges.insert({c[k], c[(k + 1) % 3]}).second)
                        fuzzcheck::fail("two triangles on one edge in the same direction");
                }
            }
        }
        if (used.size() != n) fuzzcheck::fail("a point is the corner of no triangle");
        if (mode == 0 && area2 != hull.area2)
            fuzzcheck::fail("the triangles do not cover the convex hull");
        if (mode == 0 && ntria != 2 * static_cast<int>(n) - hull.outline - 2)
            fuzzcheck::fail("not 2n - b - 2 triangles");
    }

    if (n >= 4) {
        // by default, choosing the inner point of the star-shape test afresh
        // before every scan, and by the full scan
        int nt[3] = {}, nl[3] = {}, status[3] = {};
        std::vector<int> ipt[3], ipl[3];
        for (int k = 0; k < 3; ++k) {
            cntri::Options options;
            options.eager_recentre = k == 1;
            options.full_scan = k == 2;
            status[k] = cntri::triangulate(static_cast<int>(n), xs.data(), ys.data(), nt[k],
                                           ipt[k], nl[k], ipl[k], options, nullptr);
        }
        for (int k = 0; k < 2; ++k) {
            if (status[k] != status[2])
                fuzzcheck::fail("the fast chain search and the full scan differ in status");
            if (status[k] && (nt[k] != nt[2] || nl[k] != nl[2] || ipt[k] != ipt[2] || ipl[k] != ipl[2]))
                fuzzcheck::fail("the fast chain search and the full scan differ in the triangles or the border");
        }
    }
    return 0;
}

#else
#error "fuzz_triangulate needs contour/triangulate.h"
#endif
