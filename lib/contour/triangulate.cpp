// Akima's triangulation of scattered points (ACM TOMS 526, the 1985
// revision of IDTANG and IDXCHG) and the polygon driver around it.
//
// The result is that of the published routine: the same triangles in the
// same order with the same corner order, and the same border list. The
// published routine compares all pairs of points, sorts by selection, scans
// the whole border for every point added and the whole triangle list for
// every flagged line; here each of those steps is done by a faster method
// that gives the same answer, ties included:
//   - closest pair: tri_closest.cpp; insertion order: tri_order.cpp;
//   - the triangles on a line: per-point lists of the triangles at a point;
//   - border segments by point: the border is a ring linked through its
//     points, each point starting at most one segment, so rotating the
//     list is moving its head;
//   - the visible chain: while the border is star-shaped about an inner
//     point O (every segment strictly counter-clockwise about O, winding
//     once; kept count of with exact orientation signs), only the segments
//     that have the new point strictly on their outer side can be visible.
//     On a convex stretch of the border those form one run, the one about
//     the segment through which the ray from O towards the new point
//     leaves. A segment off that run can only face the new point when a
//     vertex that turns the other way (which only the tolerances of the
//     published tests make) lies between it and that ray, and then the
//     facing run reaches the segment next to that vertex. So the facing
//     segments are the runs grown from the ray's segment and from the
//     segments at the turned vertices, kept in a list of their own; the
//     published transitions are read off those runs by their positions in
//     the border list, compared by angle about O. A border that is not
//     star-shaped about O sends the point to the published scan.
#include "contour/triangulate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "contour/tristeps.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"

// Fused multiply-adds would move the near-ties of the published tests.
#include "contour/fpexact.h"
#include "input/message.h"

namespace {

using cntri::EPSLN;
constexpr int NREP = 100;   // exchange rounds per point added

// (y_c - y_a)(x_b - x_a) - (x_c - x_a)(y_b - y_a): positive when a, b, c
// turn counter-clockwise.
inline double side(const double *x, const double *y, int a, int b, int c)
{
    return (y[c] - y[a]) * (x[b] - x[a]) - (x[c] - x[a]) * (y[b] - y[a]);
}

// Whether the border segment s -> e is visible from p: p strictly on its
// outer side, and the angle s-p-e not within the tolerance of 0 or 180
// degrees.
inline bool visible(const double *x, const double *y, int s, int e, int p)
{
    double dot = (x[s] - x[p]) * (x[e] - x[p]) + (y[s] - y[p]) * (y[e] - y[p]);
    double crs = (y[e] - y[p]) * (x[s] - x[p]) - (x[e] - x[p]) * (y[s] - y[p]);
    return crs <= std::fabs(dot) * (-EPSLN);
}

// num / den as IEEE division gives it, without dividing by zero; num >= 0
// or NaN.
inline double quotient(double num, double den)
{
    if (den != 0.0) return num / den;
    if (num > 0.0) return std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

// The triangulation under construction.
class Mesh {
public:
    Mesh(int n, const double *x, const double *y, const cntri::Options &options,
         cntri::Stats *stats)
        : n_(n), x_(x), y_(y), options_(options), stats_(stats),
          inc_(static_cast<std::size_t>(n)),
          bnext_(static_cast<std::size_t>(n), -1), bprev_(static_cast<std::size_t>(n), -1),
          btri_(static_cast<std::size_t>(n), -1), reflex_at_(static_cast<std::size_t>(n), -1),
          angle_at_(static_cast<std::size_t>(n))
    {
        std::size_t ntmax = 2 * static_cast<std::size_t>(n);
        tri_.reserve(3 * ntmax);
        slot_.reserve(3 * ntmax);
        exact_ = true;
        for (int i = 0; i < n && exact_; ++i)
            exact_ = cntri::exact_range(x[i]) && cntri::exact_range(y[i]);
        if (exact_) {
            seen_.assign(static_cast<std::size_t>(n), 0);
            vis_.assign(static_cast<std::size_t>(n), 0);
        }
    }

    void start(int q1, int q2, int q3);
    void add_point(int p);
    void finish(int &nt, std::vector<int> &ipt, int &nl, std::vector<int> &ipl);

private:
    int corner(int t, int k) const { return tri_[3 * static_cast<std::size_t>(t) + k]; }
    int add_triangle(int a, int b, int c);
    void set_corners(int t, int a, int b, int c);
    void drop_incidence(int v, int at);
    int opposite(int t, int s, int e) const;
    bool two_triangles(int l1, int l2, int &A, int &B) const;

    void scan_chain(int p, int &sstart, int &send) const;
    bool star_chain(int p, int &sstart, int &send);
    bool faces(int s, int p) const { return orient(s, bnext_[s], p) < 0; }
    bool grow_run(int u, int p);
    bool list_before(int u, int w) const;
    int half_about_head(int v) const;
    void chain_ends(int ilvs, int iliv, int &sstart, int &send) const;
    void exchange_rounds();
    void retag_border(int u, int v, int t);

    int orient(int a, int b, int c) const
    {
        return cntri::orient(x_[a], y_[a], x_[b], y_[b], x_[c], y_[c]);
    }
    int orient_o(int b, int c) const
    {
        return cntri::orient(ox_, oy_, x_[b], y_[b], x_[c], y_[c]);
    }
    bool upper(int v) const { return y_[v] > oy_ || (y_[v] == oy_ && x_[v] > ox_); }
    int turn_bad(int v) const;
    int segment_bad(int v) const { return orient_o(v, bnext_[v]) <= 0 ? 1 : 0; }
    int segment_wraps(int v) const { return upper(v) && !upper(bnext_[v]) ? 1 : 0; }
    void enter_angle(int v);
    void enter_turn(int v);
    void leave_turn(int v);
    void recentre();

    const int n_;
    const double *x_;
    const double *y_;
    const cntri::Options &options_;
    cntri::Stats *stats_;

    // triangles: three corners each, and where each corner's list holds it
    std::vector<int> tri_;
    std::vector<int> slot_;
    std::vector<std::vector<int>> inc_;   // the triangles at each point

    // the border ring: the segment v -> bnext_[v] lies in triangle btri_[v]
    std::vector<int> bnext_, bprev_, btri_;
    int head_ = -1;   // start of the first segment of the published list
    int nl_ = 0;

    // Star-shape certificate, kept while exact_: the number of segments not
    // strictly counter-clockwise about the inner point O and how often the
    // border passes from the upper to the lower half-plane about O (once
    // when it winds once); and the border points that turn right or back,
    // each with its place in reflex_ (-1 when it turns left or goes straight
    // on).
    bool exact_ = false;
    double ox_ = 0.0, oy_ = 0.0;
    long segbad_ = 0;
    long wraps_ = 0;
    // border segments walked by scans since O was last chosen
    long long scan_debt_ = 0;
    // border lengths of scans before O is chosen afresh
    long long recentre_wait_ = 64;
    std::vector<int> reflex_;
    std::vector<int> reflex_at_;
    std::multimap<double, int> angle_;   // border points by angle about O
    std::vector<std::multimap<double, int>::iterator> angle_at_;

    std::vector<int> chain_;
    // the segments facing the point being added, marked by their start
    // with the stamp of that point (seen_), visible ones also in vis_
    std::vector<int> facing_;
    std::vector<unsigned> seen_, vis_;
    unsigned stamp_ = 0;
    std::vector<std::pair<int, int>> lines_, appended_;
};

int Mesh::add_triangle(int a, int b, int c)
{
    int t = static_cast<int>(tri_.size() / 3);
    for (int v : {a, b, c}) {
        tri_.push_back(v);
        slot_.push_back(static_cast<int>(inc_[v].size()));
        inc_[v].push_back(t);
    }
    return t;
}

// Removes the entry at of point v's list; the last entry fills the hole.
void Mesh::drop_incidence(int v, int at)
{
    std::vector<int> &list = inc_[v];
    int moved = list.back();
    list.pop_back();
    if (static_cast<std::size_t>(at) == list.size()) return;
    list[at] = moved;
    for (int k = 0; k < 3; ++k) {
        if (corner(moved, k) == v) {
            slot_[3 * static_cast<std::size_t>(moved) + k] = at;
            break;
        }
    }
}

void Mesh::set_corners(int t, int a, int b, int c)
{
    const std::size_t base = 3 * static_cast<std::size_t>(t);
    const int old[3] = {tri_[base], tri_[base + 1], tri_[base + 2]};
    const int oldslot[3] = {slot_[base], slot_[base + 1], slot_[base + 2]};
    const int now[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        if (old[k] != a && old[k] != b && old[k] != c) drop_incidence(old[k], oldslot[k]);
    }
    for (int k = 0; k < 3; ++k) {
        int kept = -1;
        for (int j = 0; j < 3; ++j) {
            if (old[j] == now[k]) kept = j;
        }
        if (kept >= 0) {
            slot_[base + k] = oldslot[kept];
        } else {
            slot_[base + k] = static_cast<int>(inc_[now[k]].size());
            inc_[now[k]].push_back(t);
        }
        tri_[base + k] = now[k];
    }
}

// The corner of t that is neither s nor e: the first of corners 1 and 2
// that differs from both, else corner 3.
int Mesh::opposite(int t, int s, int e) const
{
    int c1 = corner(t, 0);
    if (c1 != s && c1 != e) return c1;
    int c2 = corner(t, 1);
    if (c2 != s && c2 != e) return c2;
    return corner(t, 2);
}

// The two highest-numbered triangles with both l1 and l2 among their
// corners (the first two a scan from the last triangle down meets), A the
// higher; false when there are fewer than two.
bool Mesh::two_triangles(int l1, int l2, int &A, int &B) const
{
    int from = l1, other = l2;
    if (inc_[l2].size() < inc_[l1].size()) std::swap(from, other);
    A = B = -1;
    for (int t : inc_[from]) {
        if (corner(t, 0) != other && corner(t, 1) != other && corner(t, 2) != other) continue;
        if (t > A) {
            B = A;
            A = t;
        } else if (t > B) {
            B = t;
        }
    }
    return B >= 0;
}

int Mesh::turn_bad(int v) const
{
    int u = bprev_[v], w = bnext_[v];
    if (u == w) return 1;
    int o = orient(u, v, w);
    if (o != 0) return o < 0 ? 1 : 0;
    // collinear: going straight on is convex, turning back is not
    bool back = x_[w] != x_[v] ? (x_[u] > x_[v]) == (x_[w] > x_[v])
                               : (y_[u] > y_[v]) == (y_[w] > y_[v]);
    return back ? 1 : 0;
}

void Mesh::enter_angle(int v)
{
    angle_at_[v] = angle_.emplace(std::atan2(y_[v] - oy_, x_[v] - ox_), v);
}

void Mesh::enter_turn(int v)
{
    if (!turn_bad(v)) return;
    reflex_at_[v] = static_cast<int>(reflex_.size());
    reflex_.push_back(v);
}

void Mesh::leave_turn(int v)
{
    const int at = reflex_at_[v];
    if (at < 0) return;
    const int moved = reflex_.back();
    reflex_[at] = moved;
    reflex_at_[moved] = at;
    reflex_.pop_back();
    reflex_at_[v] = -1;
}

void Mesh::start(int q1, int q2, int q3)
{
    add_triangle(q1, q2, q3);
    bnext_[q1] = q2;
    bnext_[q2] = q3;
    bnext_[q3] = q1;
    bprev_[q2] = q1;
    bprev_[q3] = q2;
    bprev_[q1] = q3;
    btri_[q1] = btri_[q2] = btri_[q3] = 0;
    head_ = q1;
    nl_ = 3;

    ox_ = (x_[q1] + x_[q2] + x_[q3]) / 3.0;
    oy_ = (y_[q1] + y_[q2] + y_[q3]) / 3.0;
    exact_ = exact_ && cntri::exact_range(ox_) && cntri::exact_range(oy_);
    if (!exact_) return;
    for (int v : {q1, q2, q3}) {
        enter_turn(v);
        segbad_ += segment_bad(v);
        wraps_ += segment_wraps(v);
        enter_angle(v);
    }
}

// The published scan: the first segment that becomes visible after an
// invisible one (ILVS) and the first that becomes invisible after a
// visible one (ILIV), in list order from the second segment. sstart and
// send are the starts of the first visible and of the first invisible
// segment after the chain.
void Mesh::scan_chain(int p, int &sstart, int &send) const
{
    int ilvs = -1, iliv = -1;
    int v = head_;
    bool prev = visible(x_, y_, v, bnext_[v], p);
    v = bnext_[v];
    for (int k = 1; k < nl_; ++k, v = bnext_[v]) {
        bool vis = visible(x_, y_, v, bnext_[v], p);
        if (vis && !prev) {
            ilvs = v;
            if (iliv >= 0) break;
        } else if (!vis && prev) {
            iliv = v;
            if (ilvs >= 0) break;
        }
        prev = vis;
    }
    chain_ends(ilvs, iliv, sstart, send);
}

// sstart and send as the published scan takes them from ILVS and ILIV (-1
// when not found): a missing one is the head segment.
void Mesh::chain_ends(int ilvs, int iliv, int &sstart, int &send) const
{
    if (ilvs < 0 && iliv < 0) {
        // no transition: the last segment stands for the chain
        sstart = bprev_[head_];
        send = head_;
    } else {
        sstart = ilvs >= 0 ? ilvs : head_;
        send = iliv >= 0 ? iliv : head_;
    }
}

// 0 for the border points at angles about O in [0, pi) from the head
// point, 1 for those in [pi, 2 pi). No two border points share an angle
// while the border is star-shaped, so a point on the line through O and the
// head other than the head lies opposite.
int Mesh::half_about_head(int v) const
{
    return v == head_ || orient_o(head_, v) > 0 ? 0 : 1;
}

// Whether the segment starting at u comes before the one starting at w in
// the published list, which runs counter-clockwise about O from the head.
bool Mesh::list_before(int u, int w) const
{
    if (u == w) return false;
    const int hu = half_about_head(u), hw = half_about_head(w);
    if (hu != hw) return hu < hw;
    if (u == head_) return true;
    if (w == head_) return false;
    return orient_o(u, w) > 0;
}

// Marks the run of facing segments through u (which faces p and is not
// marked yet) and adds them to facing_. False when every segment faces p,
// which the published transitions would have to be counted round for.
bool Mesh::grow_run(int u, int p)
{
    seen_[u] = stamp_;
    facing_.push_back(u);
    for (int v = bprev_[u]; seen_[v] != stamp_ && faces(v, p); v = bprev_[v]) {
        seen_[v] = stamp_;
        facing_.push_back(v);
    }
    for (int v = bnext_[u]; seen_[v] != stamp_ && faces(v, p); v = bnext_[v]) {
        seen_[v] = stamp_;
        facing_.push_back(v);
    }
    return facing_.size() < static_cast<std::size_t>(nl_);
}

// The same answer as scan_chain while the border is star-shaped about O. A
// visible segment has p strictly on its outer side in exact arithmetic too
// (the tolerance dwarfs the rounding), so only the facing segments are
// tested for visibility, and the published transitions come from their
// runs. False when the border is not known to be star-shaped, or the search
// gives up; the caller then scans.
bool Mesh::star_chain(int p, int &sstart, int &send)
{
    if (segbad_ != 0 || wraps_ != 1) return false;
    if (x_[p] == ox_ && y_[p] == oy_) return false;

    // the segment whose angular sector about O holds p
    auto it = angle_.upper_bound(std::atan2(y_[p] - oy_, x_[p] - ox_));
    if (it == angle_.begin()) it = angle_.end();
    --it;
    int v = it->second;
    for (int step = 0;; ++step) {
        if (step > 64) return false;
        if (orient_o(v, p) < 0) {
            v = bprev_[v];
            continue;
        }
        if (orient_o(p, bnext_[v]) > 0) break;
        v = bnext_[v];
    }

    if (++stamp_ == 0) {
        // the stamp wrapped: forget every mark
        std::fill(seen_.begin(), seen_.end(), 0);
        std::fill(vis_.begin(), vis_.end(), 0);
        stamp_ = 1;
    }
    facing_.clear();
    if (faces(v, p) && !grow_run(v, p)) return false;
    // the runs behind the vertices that turn the other way: a segment facing
    // p beyond such a vertex, seen from the ray's segment, shares its run
    // with the segment next to the vertex
    for (int r : reflex_) {
        for (int u : {bprev_[r], r}) {
            if (seen_[u] != stamp_ && faces(u, p) && !grow_run(u, p)) return false;
        }
    }

    for (int u : facing_) {
        if (visible(x_, y_, u, bnext_[u], p)) vis_[u] = stamp_;
    }
    auto vis = [&](int u) { return vis_[u] == stamp_; };
    // the first segment (from list position 1 on) that is visible after an
    // invisible one, and the first that is invisible after a visible one
    int upseg = -1, downseg = -1;
    for (int u : facing_) {
        if (!vis(u)) continue;
        if (u != head_ && !vis(bprev_[u]) && (upseg < 0 || list_before(u, upseg))) upseg = u;
        const int w = bnext_[u];
        if (w != head_ && !vis(w) && (downseg < 0 || list_before(w, downseg))) downseg = w;
    }
    chain_ends(upseg, downseg, sstart, send);
    if (stats_ && !reflex_.empty()) {
        ++stats_->past_reflex;
        stats_->reflex_looked_at += static_cast<long>(reflex_.size());
    }
    return true;
}

// Chooses O afresh as the mean of the border points and counts the
// certificate about it. The first triangle's centroid can lie a hair from a
// border that later bends round it (points on a thin ring), so that no
// border is star-shaped about it; the mean of a grown border is deep inside.
void Mesh::recentre()
{
    double sx = 0.0, sy = 0.0;
    int v = head_;
    for (int k = 0; k < nl_; ++k, v = bnext_[v]) {
        sx += x_[v];
        sy += y_[v];
    }
    const double cx = sx / nl_, cy = sy / nl_;
    if (!cntri::exact_range(cx) || !cntri::exact_range(cy)) return;
    ox_ = cx;
    oy_ = cy;
    angle_.clear();
    segbad_ = 0;
    wraps_ = 0;
    for (int k = 0; k < nl_; ++k, v = bnext_[v]) {
        segbad_ += segment_bad(v);
        wraps_ += segment_wraps(v);
        enter_angle(v);
    }
    if (stats_) ++stats_->recentred;
}

void Mesh::add_point(int p)
{
    int sstart = -1, send = -1;
    if (exact_ && !options_.full_scan && (segbad_ != 0 || wraps_ != 1)) {
        // Scanning costs the border's length a point; taking O afresh costs
        // some 30 of those, so it is tried once the scans since the last
        // choice have cost that much more.
        // A choice that leaves the border not star-shaped doubles the wait
        // for the next, so that borders no inner point serves (thin
        // crescents) cost few choices besides their scans.
        scan_debt_ += nl_;
        if (scan_debt_ >= recentre_wait_ * nl_ || options_.eager_recentre) {
            scan_debt_ = 0;
            recentre();
            if (segbad_ == 0 && wraps_ == 1)
                recentre_wait_ = 64;
            else if (recentre_wait_ < (1LL << 40))
                recentre_wait_ *= 2;
        }
    }
    if (exact_ && !options_.full_scan && star_chain(p, sstart, send)) {
        if (stats_) ++stats_->certified;
    } else {
        scan_chain(p, sstart, send);
        if (stats_) ++stats_->scanned;
    }

    chain_.clear();
    for (int v = sstart; v != send; v = bnext_[v]) chain_.push_back(v);
    const int v1 = send;
    const std::size_t L = chain_.size();
    if (exact_) {
        for (int v : chain_) {
            leave_turn(v);
            segbad_ -= segment_bad(v);
            wraps_ -= segment_wraps(v);
        }
        leave_turn(v1);
    }

    // one new triangle per visible segment, each tested against the
    // triangle on the other side of the segment
    lines_.clear();
    int last_new = -1;
    for (std::size_t i = 0; i < L; ++i) {
        int s = chain_[i];
        int e = bnext_[s];
        int t = btri_[s];
        int nt = add_triangle(e, s, p);
        if (i == 0) btri_[s] = nt;
        if (i + 1 == L) last_new = nt;
        int o = opposite(t, s, e);
        if (idxchg(x_, y_, p, o, s, e)) {
            set_corners(t, o, s, p);
            set_corners(nt, e, o, p);
            if (i == 0) btri_[s] = t;
            if (i + 1 == L && btri_[v1] == t) btri_[v1] = nt;
            lines_.emplace_back(s, o);
            lines_.emplace_back(o, e);
        }
    }

    // the chain gives way to sstart -> p -> v1
    for (std::size_t i = 1; i < L; ++i) {
        int v = chain_[i];
        if (exact_) angle_.erase(angle_at_[v]);
        bnext_[v] = bprev_[v] = btri_[v] = -1;
    }
    bnext_[sstart] = p;
    bprev_[p] = sstart;
    bnext_[p] = v1;
    bprev_[v1] = p;
    btri_[p] = last_new;
    nl_ = nl_ - static_cast<int>(L) + 2;
    head_ = v1;
    if (exact_) {
        enter_turn(sstart);
        enter_turn(p);
        enter_turn(v1);
        segbad_ += segment_bad(sstart) + segment_bad(p);
        wraps_ += segment_wraps(sstart) + segment_wraps(p);
        enter_angle(p);
    }

    if (!lines_.empty()) exchange_rounds();
}

// The border segment between u and v, in either direction, now lies in t.
void Mesh::retag_border(int u, int v, int t)
{
    if (bnext_[u] == v) btri_[u] = t;
    if (bnext_[v] == u) btri_[v] = t;
}

void Mesh::exchange_rounds()
{
    // the published line list holds 9 n lines; past that it would write
    // out of bounds, here the rounds of this point end
    const std::size_t room = 9 * static_cast<std::size_t>(n_);
    for (int rep = 0; rep < NREP; ++rep) {
        appended_.clear();
        bool full = false;
        for (std::size_t i = 0; i < lines_.size() && !full; ++i) {
            const int l1 = lines_[i].first, l2 = lines_[i].second;
            int A, B;
            if (!two_triangles(l1, l2, A, B)) continue;
            int o1 = opposite(A, l1, l2);
            int o2 = opposite(B, l1, l2);
            if (!idxchg(x_, y_, o1, o2, l1, l2)) continue;
            set_corners(A, o1, o2, l1);
            set_corners(B, o2, o1, l2);
            retag_border(l1, o2, A);
            retag_border(l2, o1, B);
            if (lines_.size() + appended_.size() + 4 > room) {
                full = true;
                continue;
            }
            appended_.emplace_back(l1, o1);
            appended_.emplace_back(o1, l2);
            appended_.emplace_back(l2, o2);
            appended_.emplace_back(o2, l1);
        }
        if (appended_.empty() || full) break;
        lines_.swap(appended_);
    }
}

void Mesh::finish(int &nt, std::vector<int> &ipt, int &nl, std::vector<int> &ipl)
{
    // every triangle counter-clockwise; the exchanges may have left some
    // the other way round
    const std::size_t count = tri_.size() / 3;
    for (std::size_t t = 0; t < count; ++t) {
        int *c = &tri_[3 * t];
        if (side(x_, y_, c[0], c[1], c[2]) < 0.0) std::swap(c[0], c[1]);
    }
    nt = static_cast<int>(count);
    ipt = std::move(tri_);
    nl = nl_;
    ipl.clear();
    ipl.reserve(3 * static_cast<std::size_t>(nl_));
    int v = head_;
    for (int k = 0; k < nl_; ++k, v = bnext_[v]) {
        ipl.push_back(v);
        ipl.push_back(bnext_[v]);
        ipl.push_back(btri_[v]);
    }
}

int run_idtang(int n, const double *xd, const double *yd, int &nt, std::vector<int> &ipt,
               int &nl, std::vector<int> &ipl, const cntri::Options &options,
               cntri::Stats *stats)
{
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(xd[i]) || !std::isfinite(yd[i])) {
            CNmessage_text(CNseverity::error, CNchannel::err,
                           "   ***Error - an input data point is not finite\n");
            return 0;
        }
        largest = std::max({largest, std::fabs(xd[i]), std::fabs(yd[i])});
    }

    // The exchange test squares products of coordinate differences: up to
    // 64 m^4 for coordinates of magnitude up to m, which overflows from
    // m = 2^254 on and stops all exchanges; from about 2^511 on the
    // orientation sign itself turns NaN and leaves triangles clockwise. Tiny
    // points underflow likewise. Each test compares quantities of equal degree and
    // scaling by a power of two is exact, so larger points are scaled down
    // to just below 2^254, and points all below 2^-200 are scaled up to
    // below 1, which cannot overflow and only takes underflows away. All
    // other points are taken as given.
    std::vector<double> xs, ys;
    const double *x = xd, *y = yd;
    int shift = 0;
    if (largest >= 0x1p254 || (largest > 0.0 && largest < 0x1p-200)) {
        int e = 0;
        std::frexp(largest, &e);   // largest < 2^e
        shift = largest >= 0x1p254 ? 254 - e : -e;
    }
    if (shift != 0) {
        xs.resize(static_cast<std::size_t>(n));
        ys.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[i] = std::ldexp(xd[i], shift);
            ys[i] = std::ldexp(yd[i], shift);
        }
        x = xs.data();
        y = ys.data();
    }

    int a = 0, b = 1;
    if (!cntri::closest_pair(n, x, y, a, b)) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "   ***Error - 2 of the input data points are identical\n");
        return 0;
    }

    // the other points by squared distance from the midpoint of the pair
    const double xm = (x[a] + x[b]) / 2.0;
    const double ym = (y[a] + y[b]) / 2.0;
    std::vector<int> others;
    std::vector<double> dist;
    others.reserve(static_cast<std::size_t>(n) - 2);
    dist.reserve(static_cast<std::size_t>(n) - 2);
    for (int i = 0; i < n; ++i) {
        if (i == a || i == b) continue;
        others.push_back(i);
        dist.push_back((x[i] - xm) * (x[i] - xm) + (y[i] - ym) * (y[i] - ym));
    }
    std::vector<int> perm;
    cntri::selection_order(dist.data(), n - 2, perm);
    std::vector<int> order(perm.size());
    for (std::size_t j = 0; j < perm.size(); ++j) order[j] = others[perm[j]];
    std::vector<double>().swap(dist);

    // the first point that sees the pair under an angle beyond the
    // tolerance; the points skipped follow it
    std::size_t third = order.size();
    int off_line = 0;   // the exact side of the third point when the tolerance took none
    for (std::size_t j = 0; j < order.size(); ++j) {
        const int p = order[j];
        double dot = (x[a] - x[p]) * (x[b] - x[p]) + (y[a] - y[p]) * (y[b] - y[p]);
        double crs = (y[b] - y[p]) * (x[a] - x[p]) - (x[b] - x[p]) * (y[a] - y[p]);
        if (std::fabs(crs) > std::fabs(dot) * EPSLN) {
            third = j;
            break;
        }
    }
    if (third == order.size()) {
        // Every point sees the pair under an angle within the tolerance,
        // which points on a circle do when the pair is close enough, without
        // being on its line. Only when no point lies off that line exactly
        // (or the sign cannot be had exactly) are the points collinear.
        const bool exact = cntri::exact_range(x[a]) && cntri::exact_range(y[a]) &&
                           cntri::exact_range(x[b]) && cntri::exact_range(y[b]);
        for (std::size_t j = 0; exact && j < order.size(); ++j) {
            const int p = order[j];
            if (cntri::exact_range(x[p]) && cntri::exact_range(y[p]) &&
                (off_line = cntri::orient(x[a], y[a], x[b], y[b], x[p], y[p])) != 0) {
                third = j;
                break;
            }
        }
    }
    if (third == order.size()) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "   ***Error! All collinear data points\n");
        return 0;
    }
    std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(third),
                order.begin() + static_cast<std::ptrdiff_t>(third) + 1);

    Mesh mesh(n, x, y, options, stats);
    const int p3 = order[0];
    // the first triangle counter-clockwise; for a third point within the
    // tolerance of the line the rounded side may have either sign
    if (off_line != 0 ? off_line < 0 : side(x, y, a, b, p3) < 0.0)
        mesh.start(b, a, p3);
    else
        mesh.start(a, b, p3);
    for (std::size_t j = 1; j < order.size(); ++j) mesh.add_point(order[j]);
    if (off_line == 0) {
        mesh.finish(nt, ipt, nl, ipl);
        return 1;
    }
    // Started from a point within the angle tolerance of the line: on a
    // circle that gives a sound mesh, but for points on a line with one a
    // hair off it, the tolerant visibility test leaves triangles of zero
    // area over one another. Those sets stay collinear.
    int mnt = 0, mnl = 0;
    std::vector<int> mipt, mipl;
    mesh.finish(mnt, mipt, mnl, mipl);
    if (!cntri::sound_mesh(n, x, y, mnt, mipt, mnl)) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "   ***Error! All collinear data points\n");
        return 0;
    }
    nt = mnt;
    nl = mnl;
    ipt = std::move(mipt);
    ipl = std::move(mipl);
    return 1;
}

} // namespace

namespace cntri {

bool sound_mesh(int n, const double *x, const double *y, int nt, const std::vector<int> &ipt,
                int nl)
{
    if (static_cast<long long>(nt) != 2LL * n - nl - 2) return false;
    std::vector<unsigned long long> edges;
    edges.reserve(3 * static_cast<std::size_t>(nt));
    for (int t = 0; t < nt; ++t) {
        const int *c = &ipt[3 * static_cast<std::size_t>(t)];
        if (cntri::orient(x[c[0]], y[c[0]], x[c[1]], y[c[1]], x[c[2]], y[c[2]]) <= 0)
            return false;
        for (int k = 0; k < 3; ++k) {
            edges.push_back(static_cast<unsigned long long>(c[k]) << 32 |
                            static_cast<unsigned>(c[(k + 1) % 3]));
        }
    }
    std::sort(edges.begin(), edges.end());
    return std::adjacent_find(edges.begin(), edges.end()) == edges.end();
}

int triangulate(int n, const double *xd, const double *yd, int &nt, std::vector<int> &ipt,
                int &nl, std::vector<int> &ipl, const Options &options, Stats *stats)
{
    if (n <= 3) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "   ***Error - input parameter ndp out of range\n");
        return 0;
    }
    if (n > 49) {
        CNmessage(CNseverity::info, CNchannel::out, "   Trying to triangulate %d points\n", n);
        CNmessage_text(CNseverity::info, CNchannel::out,
                       "   Hmmm...  This may take some time...\n");
    }
    int status = 0;
    try {
        status = run_idtang(n, xd, yd, nt, ipt, nl, ipl, options, stats);
    } catch (const std::bad_alloc &) {
        CNmessage_text(CNseverity::error, CNchannel::err, "   ***Malloc error!\n");
        return 0;
    }
    if (status && n > 49)
        CNmessage(CNseverity::info, CNchannel::out, "   Done!  Found %d triangles\n", nt);
    return status;
}

} // namespace cntri

int idtang(int n, const double *xd, const double *yd,
           int &nt, std::vector<int> &ipt, int &nl, std::vector<int> &ipl)
{
    return cntri::triangulate(n, xd, yd, nt, ipt, nl, ipl, cntri::Options{}, nullptr);
}

int idxchg(const double *x, const double *y, int i1, int i2, int i3, int i4)
{
    const double x1 = x[i1], y1 = y[i1], x2 = x[i2], y2 = y[i2];
    const double x3 = x[i3], y3 = y[i3], x4 = x[i4], y4 = y[i4];
    // twice the areas of P1P2P3 and P1P2P4 (signed); the quadrilateral must
    // be strictly convex
    double u3 = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
    double u4 = (y1 - y4) * (x2 - x4) - (x1 - x4) * (y2 - y4);
    if (u3 * u4 <= 0.0) return 0;
    double u1 = (y3 - y1) * (x4 - x1) - (x3 - x1) * (y4 - y1);
    double u2 = (y4 - y2) * (x3 - x2) - (x4 - x2) * (y3 - y2);
    double d13 = (x1 - x3) * (x1 - x3) + (y1 - y3) * (y1 - y3);
    double d14 = (x4 - x1) * (x4 - x1) + (y4 - y1) * (y4 - y1);
    double d34 = (x3 - x4) * (x3 - x4) + (y3 - y4) * (y3 - y4);
    double d24 = (x2 - x4) * (x2 - x4) + (y2 - y4) * (y2 - y4);
    double d23 = (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2);
    double d12 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    // squared sines of the smaller angle at the ends of each diagonal
    double s1 = quotient(u1 * u1, d34 * std::max(d13, d14));
    double s2 = quotient(u2 * u2, d34 * std::max(d24, d23));
    double s3 = quotient(u3 * u3, d12 * std::max(d23, d13));
    double s4 = quotient(u4 * u4, d12 * std::max(d14, d24));
    double d = std::min(s3, s4) - std::min(s1, s2);
    return d > EPSLN ? 1 : 0;
}

void CNtriangulate_polygon(const CNpoint_array &points,
                           CNpoint *&Pointhead, CNpoint *&Pointtail,
                           CNnode *&Nodehead, CNnode *&Nodetail,
                           CNtria *&Triahead, CNtria *&Triatail,
                           int *triaID)
{
    const std::size_t count = points.size();
    if (count <= 3) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "Error - triangulation requires 4 or more points!\n");
        return;
    }
    // point numbers and the up to 2n triangles must stay within int
    if (count > static_cast<std::size_t>(INT_MAX / 3)) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "Error - insufficent space for work arrays!\n");
        return;
    }
    const int n = static_cast<int>(count);

    std::vector<double> xd, yd;
    std::vector<CNnode *> nodes;
    try {
        xd.resize(count);
        yd.resize(count);
        nodes.resize(count);
    } catch (const std::bad_alloc &) {
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "Error - insufficent space for work arrays!\n");
        return;
    }

    double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
    std::size_t i = 0;
    for (const CNpoint_data &P : points) {
        xd[i] = P.x;
        yd[i] = P.y;
        if (P.x < xmin) xmin = P.x;
        if (P.x > xmax) xmax = P.x;
        if (P.y < ymin) ymin = P.y;
        if (P.y > ymax) ymax = P.y;
        ++i;
    }
    if (xmin == xmax || ymin == ymax) {
        CNmessage_text(CNseverity::error, CNchannel::err, "***Error! All collinear points!\n");
        CNmessage_text(CNseverity::error, CNchannel::err, "***Error! Triangulation failed!\n");
        return;
    }

    // the angle tolerances depend on the scaling; extreme aspect ratios are
    // evened out for the triangulation only
    const double ratio = std::fabs((xmax - xmin) / (ymax - ymin));
    if (ratio > 1000.0 || ratio < 0.001) {
        for (double &v : yd) v *= ratio;
    }

    int nt = 0, nl = 0;
    std::vector<int> ipt, ipl;
    if (!idtang(n, xd.data(), yd.data(), nt, ipt, nl, ipl)) {
        CNmessage_text(CNseverity::error, CNchannel::err, "   ***Error! Triangulation failed!\n");
        return;
    }

    // Append; a record that cannot be made takes back everything this call
    // appended.
    CNpoint *const oldpoint = Pointtail;
    CNnode *const oldnode = Nodetail;
    CNtria *const oldtria = Triatail;
    const int oldID = *triaID;
    auto take_back = [&]() {
        while (Triatail != oldtria) CNdelete_tria(Triahead, Triatail, Triatail);
        while (Nodetail != oldnode) CNdelete_node(Nodehead, Nodetail, Nodetail);
        while (Pointtail != oldpoint) CNdelete_point(Pointhead, Pointtail, Pointtail);
        *triaID = oldID;
        CNmessage_text(CNseverity::error, CNchannel::err,
                       "Error - insufficent space for work arrays!\n");
    };
    i = 0;
    for (const CNpoint_data &P : points) {
        CNpoint *copy = CNinsert_tailpoint(Pointhead, Pointtail, P.x, P.y, P.z, P.ID);
        CNnode *node = copy ? CNinsert_tailnode(Nodehead, Nodetail, copy, P.z, P.ID) : nullptr;
        if (!node) {
            take_back();
            return;
        }
        nodes[i++] = node;
    }
    for (int k = 0; k < nt; ++k) {
        const int a = ipt[3 * static_cast<std::size_t>(k)];
        const int b = ipt[3 * static_cast<std::size_t>(k) + 1];
        const int c = ipt[3 * static_cast<std::size_t>(k) + 2];
        if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) {
            CNmessage_text(CNseverity::warning, CNchannel::err,
                           "   Warning! Array element out of bounds!\n");
            continue;
        }
        // the counter saturates rather than overflow
        const int id = *triaID;
        if (!CNinsert_tria(Triahead, Triatail, nodes[a], nodes[b], nodes[c], 0, id)) {
            take_back();
            return;
        }
        if (*triaID < INT_MAX) ++*triaID;
    }
}
