#include "contour/trace.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "contour/levels.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/line.h"
#include "model/node.h"
#include "model/point.h"
#include "model/rect.h"
#include "model/tria.h"

namespace {

// Values closer than this count as equal (flat cells, edges that do not
// change along their length).
constexpr double small_value = 1e-50;
// Two ends join only when their x agree within this.
constexpr double same_x = 1e-30;

// The squared distance at which two points still coincide.
double tolerance(double delta)
{
    double t = 1e-15 * delta * delta;
    // written so that a NaN delta falls back to the floor as well
    return t > 1e-50 ? t : 1e-50;
}

// The tolerance length of a dataset: its smallest extent in x, y and the
// contour range.
double contour_delta(const CNdataset *dptr)
{
    double d = std::fabs(dptr->xmax - dptr->xmin);
    double dy = std::fabs(dptr->ymax - dptr->ymin);
    double dc = std::fabs(dptr->data_property.cmax - dptr->data_property.cmin);
    if (dy < d) d = dy;
    if (dc < d) d = dc;
    return d;
}

int line_type(int linetypes, int levelid)
{
    if (linetypes == 1) return 1;
    if (linetypes == 2) return (levelid % 2 == 0) ? 1 : 3;
    switch (((levelid % 4) + 4) % 4) {
    case 0: return 1;
    case 2: return 2;
    default: return 3;
    }
}

// Cuts the edge from a to b (their z holding the corner values) at the level.
// Both interpolations start from the end nearer the level, so the two cells
// that share this edge, which walk it in opposite directions, compute the same
// point to the last bit; the join relies on it.
int plane_intsct_line(double z, const CNpoint *a, const CNpoint *b, CNpoint *p,
                      int logx, int logy, int logz)
{
    const double ta = a->z, tb = b->z;
    if ((ta > z && tb > z) || (ta < z && tb < z) || std::fabs(ta - tb) < small_value)
        return 0;

    if (!logx && !logy && !logz) {
        const double s = (z - ta) / (tb - ta);
        if (s < 0.5) {
            p->x = a->x + s * (b->x - a->x);
            p->y = a->y + s * (b->y - a->y);
        } else {
            const double s2 = (z - tb) / (ta - tb);
            p->x = b->x + s2 * (a->x - b->x);
            p->y = b->y + s2 * (a->y - b->y);
        }
        p->z = z;
        return 1;
    }

    // An axis whose two ends differ in sign (or touch 0) stays linear.
    const int mx = logx ? CNlogmode2(a->x, b->x) : 0;
    const int my = logy ? CNlogmode2(a->y, b->y) : 0;
    int mz = logz ? CNlogmode2(ta, tb) : 0;
    const double xa = CNlogabs(a->x, mx), xb = CNlogabs(b->x, mx);
    const double ya = CNlogabs(a->y, my), yb = CNlogabs(b->y, my);
    double va = CNlogabs(ta, mz), vb = CNlogabs(tb, mz);
    // Two distinct values can have the same logarithm (close large values, or
    // both under the floor of CNlog10); dividing by their zero difference
    // would put the cut at NaN, so such an edge interpolates its values
    // linearly.
    if (mz && va == vb) {
        mz = 0;
        va = ta;
        vb = tb;
    }
    const double zz = CNlogabs(z, mz);
    const double s = (zz - va) / (vb - va);
    if (s < 0.5) {
        p->x = CNinvlogabs(xa + s * (xb - xa), CNsign(a->x), mx);
        p->y = CNinvlogabs(ya + s * (yb - ya), CNsign(a->y), my);
    } else {
        const double s2 = (zz - vb) / (va - vb);
        p->x = CNinvlogabs(xb + s2 * (xa - xb), CNsign(b->x), mx);
        p->y = CNinvlogabs(yb + s2 * (ya - yb), CNsign(b->y), my);
    }
    p->z = z;
    return 1;
}

void add_piece(CNline *&linehead, CNline *&linetail, const CNpoint &p, const CNpoint &q)
{
    CNinsert_line(linehead, linetail, &p, &q);
}

// The corner point of a node with its value as z; false for a broken node.
bool corner(const CNnode *nd, CNpoint &c)
{
    if (!nd || !nd->coord) return false;
    c = *nd->coord;
    c.next = c.prev = nullptr;
    c.z = nd->t;
    return true;
}

void find_rect_intsct(double z, const CNrect *R, CNline *&linehead, CNline *&linetail,
                      double delta, int logx, int logy, int logz)
{
    if (!R || !R->node1 || !R->node2 || !R->node3 || !R->node4) return;
    const double t1 = R->node1->t, t2 = R->node2->t, t3 = R->node3->t, t4 = R->node4->t;
    if ((z < t1 && z < t2 && z < t3 && z < t4) || (z > t1 && z > t2 && z > t3 && z > t4))
        return;
    if (std::fabs(t1 - t2) < small_value && std::fabs(t2 - t3) < small_value &&
        std::fabs(t3 - t4) < small_value && std::fabs(t4 - t1) < small_value)
        return;

    CNpoint c[4];
    if (!corner(R->node1, c[0]) || !corner(R->node2, c[1]) || !corner(R->node3, c[2]) ||
        !corner(R->node4, c[3]))
        return;
    CNpoint P[4];
    int n = 0;
    for (int e = 0; e < 4; ++e)
        if (plane_intsct_line(z, &c[e], &c[(e + 1) % 4], &P[n], logx, logy, logz)) ++n;

    switch (n) {
    case 4: {
        // Below t1 the corners next to node1 are cut off, at or above it
        // node1 and the corner across from it are.
        int a0, a1, b0, b1, f1;
        if (z < t1) { a0 = 0; a1 = 1; b0 = 2; b1 = 3; f1 = 2; }
        else        { a0 = 0; a1 = 3; b0 = 1; b1 = 2; f1 = 1; }
        const int la = CNlongline(&P[a0], &P[a1], delta);
        const int lb = CNlongline(&P[b0], &P[b1], delta);
        if (la && lb) {
            add_piece(linehead, linetail, P[a0], P[a1]);
            add_piece(linehead, linetail, P[b0], P[b1]);
        } else if (la) {
            // A corner on the level made the other pair one point: the long
            // pair is the contour, not a piece running across the cell.
            add_piece(linehead, linetail, P[a0], P[a1]);
        } else if (lb) {
            add_piece(linehead, linetail, P[b0], P[b1]);
        } else {
            add_piece(linehead, linetail, P[0], P[f1]);
        }
        break;
    }
    case 3:
        if (CNlongline(&P[0], &P[1], delta)) {
            if (CNlongline(&P[1], &P[2], delta) && CNlongline(&P[2], &P[0], delta)) {
                add_piece(linehead, linetail, P[0], P[1]);
                add_piece(linehead, linetail, P[1], P[2]);
                add_piece(linehead, linetail, P[2], P[0]);
            } else {
                add_piece(linehead, linetail, P[0], P[1]);
            }
        } else if (CNlongline(&P[1], &P[2], delta)) {
            add_piece(linehead, linetail, P[1], P[2]);
        }
        break;
    case 2:
        if (CNlongline(&P[0], &P[1], delta)) add_piece(linehead, linetail, P[0], P[1]);
        break;
    case 1:
        std::fprintf(stderr, "Warning: Nonstandard No of intersections = %5d\n", n);
        break;
    default:
        break;
    }
}

void find_tria_intsct(double z, const CNtria *T, CNline *&linehead, CNline *&linetail,
                      double delta, int logx, int logy, int logz)
{
    if (!T || T->nocont) return;
    if (!T->node1 || !T->node2 || !T->node3) return;
    const double t1 = T->node1->t, t2 = T->node2->t, t3 = T->node3->t;
    if ((z < t1 && z < t2 && z < t3) || (z > t1 && z > t2 && z > t3)) return;
    if (std::fabs(t1 - t2) < small_value && std::fabs(t2 - t3) < small_value &&
        std::fabs(t3 - t1) < small_value)
        return;

    CNpoint c[3];
    if (!corner(T->node1, c[0]) || !corner(T->node2, c[1]) || !corner(T->node3, c[2]))
        return;
    CNpoint P[3];
    int n = 0;
    for (int e = 0; e < 3; ++e)
        if (plane_intsct_line(z, &c[e], &c[(e + 1) % 3], &P[n], logx, logy, logz)) ++n;

    switch (n) {
    case 3:
        if (CNlongline(&P[0], &P[1], delta)) add_piece(linehead, linetail, P[0], P[1]);
        else if (CNlongline(&P[1], &P[2], delta)) add_piece(linehead, linetail, P[1], P[2]);
        else if (CNlongline(&P[2], &P[0], delta)) add_piece(linehead, linetail, P[2], P[0]);
        break;
    case 2:
        if (CNlongline(&P[0], &P[1], delta)) add_piece(linehead, linetail, P[0], P[1]);
        break;
    case 1:
        std::fprintf(stderr, "Warning: Nonstandard No of intersections = %5d\n", n);
        break;
    default:
        break;
    }
}

// The test of the join: an end continues the curve at pt when its x agrees
// within same_x (cheap, tried first) and the two points coincide.
bool end_matches(const CNpoint &end, const CNpoint &pt, double delta)
{
    return std::fabs(end.x - pt.x) < same_x && CNlongline(&end, &pt, delta) == 0;
}

// The first piece in list order with an end that coincides with pt.
CNline *matching_line(CNline *linehead, const CNpoint *pt, double delta)
{
    for (CNline *L = linehead; L; L = L->next) {
        if (end_matches(L->pt1, *pt, delta)) return L;
        if (end_matches(L->pt2, *pt, delta)) return L;
    }
    return nullptr;
}

void insert_tailpoint(CNpoint *&pointhead, CNpoint *&pointtail, const CNpoint *pt, int ID)
{
    CNinsert_tailpoint(pointhead, pointtail, pt->x, pt->y, pt->z, ID);
}

void insert_headpoint(CNpoint *&pointhead, CNpoint *&pointtail, const CNpoint *pt, int ID)
{
    CNinsert_headpoint(pointhead, pointtail, pt->x, pt->y, pt->z, ID);
}

// The plain walk of the piece list for every step of the join. It costs
// about p^2 comparisons for p pieces and is kept as the reference that the
// index below must agree with.
class LinearJoin {
public:
    LinearJoin(CNline *&linehead, CNline *&linetail, double delta)
        : head_(linehead), tail_(linetail), delta_(delta)
    {
    }
    CNline *first() { return head_; }
    CNline *find(const CNpoint &pt) { return matching_line(head_, &pt, delta_); }
    void remove(CNline *L) { CNdelete_line(head_, tail_, L); }

private:
    CNline *&head_;
    CNline *&tail_;
    double delta_;
};

// An index of the piece ends that returns exactly the piece matching_line
// would: the first piece in list order with an end that passes the join test.
//
// Every end is filed under a cell key per axis, chosen so that any end that
// can pass the test with a point lies in the point's cell or in the one
// neighbour cell on the nearer side:
// - x: doubles at least 2^-40 in magnitude that differ are more than 1e-28
//   apart, so there only an equal x passes the x test and the key is the
//   value itself; smaller x (0.0, -0.0 and tiny values alike) fall into cells
//   of 2^-96, far wider than 1e-30.
// - y: two coinciding points are less than 1.5 r apart in y, r being the
//   square root of the tolerance; cells are a power of two above 16 r. Where
//   y is too large for such cells, its neighbours are farther apart than r
//   and the key is the value itself. With an infinite tolerance y plays no
//   part.
// Ends whose x (or, under a finite tolerance, y) is not finite never pass
// the test and are not filed.
//
// The table is open addressing with linear probing; a slot holds a 32-bit
// fingerprint of the key and the reference to one end (piece number times
// two plus the end). Pieces that are used up are cleared in the piece array;
// their slots stay, so every probe run ends at the first empty slot.
class EndIndex {
public:
    // Builds the index; throws std::bad_alloc when memory is short.
    EndIndex(CNline *&linehead, CNline *&linetail, double delta)
        : head_(linehead), tail_(linetail), delta_(delta)
    {
        for (CNline *L = linehead; L; L = L->next) pieces_.push_back(L);
        if (pieces_.size() > max_pieces) return;
        const double tol = tolerance(delta);
        all_y_ = std::isinf(tol);
        if (!all_y_) yexp_ = std::ilogb(std::sqrt(tol)) + 5;

        std::size_t size = 16;
        while (size < 4 * pieces_.size()) size *= 2;
        slots_.assign(size, 0);
        mask_ = size - 1;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            file(pieces_[i]->pt1, 2 * i);
            file(pieces_[i]->pt2, 2 * i + 1);
        }
    }

    // False when there are too many pieces for the references of a slot.
    bool usable() const { return !slots_.empty(); }

    CNline *first()
    {
        while (next_ < pieces_.size() && !pieces_[next_]) ++next_;
        if (next_ == pieces_.size()) return nullptr;
        found_ = next_;
        return pieces_[next_];
    }

    CNline *find(const CNpoint &pt)
    {
        Cells xc, yc;
        if (!x_cells(pt.x, true, xc) || !y_cells(pt.y, true, yc)) return nullptr;
        std::size_t best = none;
        for (int i = 0; i < xc.n; ++i)
            for (int j = 0; j < yc.n; ++j) probe(xc.v[i], yc.v[j], pt, best);
        if (best == none) return nullptr;
        found_ = best;
        return pieces_[best];
    }

    // L is the piece first or find returned last.
    void remove(CNline *L)
    {
        pieces_[found_] = nullptr;
        CNdelete_line(head_, tail_, L);
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_pieces = (std::size_t{1} << 31) - 1;
    static constexpr double exact_x = 0x1p-40;
    static constexpr int x_cell_exp = 96;
    // the nearer neighbour cell is probed only this close to a cell edge
    static constexpr double edge = 0.125;
    // cell numbers are moved to below the bit patterns of the values that
    // are filed by themselves, so the two kinds of key never meet
    static constexpr std::int64_t x_cell_base = std::int64_t{1} << 58;
    static constexpr std::int64_t y_cell_base = std::int64_t{1} << 54;

    struct Cells {
        std::uint64_t v[2];
        int n;
    };

    static std::uint64_t mix(std::uint64_t h)
    {
        h ^= h >> 30;
        h *= 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 27;
        h *= 0x94d049bb133111ebULL;
        h ^= h >> 31;
        return h;
    }
    static std::uint64_t hash(std::uint64_t xk, std::uint64_t yk)
    {
        return mix(xk ^ mix(yk + 0x9e3779b97f4a7c15ULL));
    }

    // The cell of q (a value scaled by a power of two, so exactly) and, on
    // lookups near one of its edges, the neighbour across that edge.
    static void cells_of(double q, std::int64_t base, bool lookup, Cells &c)
    {
        const double f = std::floor(q);
        const std::int64_t cell = static_cast<std::int64_t>(f);
        c.v[0] = static_cast<std::uint64_t>(cell + base);
        c.n = 1;
        if (!lookup) return;
        const double frac = q - f;
        if (frac < edge) c.v[c.n++] = static_cast<std::uint64_t>(cell - 1 + base);
        else if (frac > 1.0 - edge) c.v[c.n++] = static_cast<std::uint64_t>(cell + 1 + base);
    }

    static bool x_cells(double x, bool lookup, Cells &c)
    {
        if (!std::isfinite(x)) return false;
        if (std::fabs(x) >= exact_x) {
            c.v[0] = std::bit_cast<std::uint64_t>(x);
            c.n = 1;
            return true;
        }
        cells_of(std::ldexp(x, x_cell_exp), x_cell_base, lookup, c);
        return true;
    }

    bool y_cells(double y, bool lookup, Cells &c) const
    {
        if (all_y_) {
            c.v[0] = 0;
            c.n = 1;
            return true;
        }
        if (!std::isfinite(y)) return false;
        const double q = std::ldexp(y, -yexp_);
        if (std::fabs(q) >= 0x1p52) {
            c.v[0] = std::bit_cast<std::uint64_t>(y);
            c.n = 1;
            return true;
        }
        cells_of(q, y_cell_base, lookup, c);
        return true;
    }

    void file(const CNpoint &end, std::size_t ref)
    {
        Cells xc, yc;
        if (!x_cells(end.x, false, xc) || !y_cells(end.y, false, yc)) return;
        const std::uint64_t h = hash(xc.v[0], yc.v[0]);
        std::size_t i = h & mask_;
        while (slots_[i]) i = (i + 1) & mask_;
        slots_[i] = (h & 0xffffffff00000000ULL) | (ref + 1);
    }

    void probe(std::uint64_t xk, std::uint64_t yk, const CNpoint &pt, std::size_t &best) const
    {
        const std::uint64_t h = hash(xk, yk);
        const std::uint64_t fp = h & 0xffffffff00000000ULL;
        for (std::size_t i = h & mask_; slots_[i]; i = (i + 1) & mask_) {
            const std::uint64_t s = slots_[i];
            if ((s & 0xffffffff00000000ULL) != fp) continue;
            const std::size_t ref = (s & 0xffffffffULL) - 1;
            const std::size_t piece = ref / 2;
            if (piece >= best) continue;
            const CNline *L = pieces_[piece];
            if (L && end_matches((ref & 1) ? L->pt2 : L->pt1, pt, delta_)) best = piece;
        }
    }

    CNline *&head_;
    CNline *&tail_;
    double delta_;
    std::vector<CNline *> pieces_;      // in list order; null once used
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
    bool all_y_ = false;
    int yexp_ = 0;
    std::size_t next_ = 0;              // no live piece before it
    std::size_t found_ = 0;             // the piece first or find returned last
};

// Grows the curve at its tail from end (add_to_headplot: at its head) with
// the pieces that continue it, each used up as it is taken.
template <class Join>
void add_to_tailplot(Join &join, CNpoint &end, CNcurve *C, double delta)
{
    while (CNline *L = join.find(end)) {
        // the end that does not lie on the curve's end is the new end
        end = CNlongline(&L->pt1, &end, delta) ? L->pt1 : L->pt2;
        insert_tailpoint(C->pointhead, C->pointtail, &end, 0);
        join.remove(L);
    }
}

template <class Join>
void add_to_headplot(Join &join, CNpoint &end, CNcurve *C, double delta)
{
    while (CNline *L = join.find(end)) {
        end = CNlongline(&L->pt1, &end, delta) ? L->pt1 : L->pt2;
        insert_headpoint(C->pointhead, C->pointtail, &end, 0);
        join.remove(L);
    }
}

template <class Join>
void sort_lines(Join &join, CNline *&linehead, CNline *&linetail,
                CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                const char *label, int linetype, int levelid, CNcurve_property *cprop)
{
    while (CNline *L = join.first()) {
        CNcurve *C = CNinsert_curve(curvehead, curvetail, levelid);
        if (!C) break;
        C->property.linelabel = CNcreate_string(label);
        C->property.linetype = static_cast<short>(linetype);
        C->property.linecolor = static_cast<short>(linetype);
        if (cprop && cprop->flag) CNset_curve_property(&C->property, cprop);

        insert_tailpoint(C->pointhead, C->pointtail, &L->pt1, 0);
        insert_tailpoint(C->pointhead, C->pointtail, &L->pt2, 0);
        CNpoint headend = L->pt1;
        CNpoint tailend = L->pt2;
        join.remove(L);
        add_to_tailplot(join, tailend, C, delta);
        add_to_headplot(join, headend, C, delta);
    }
    // only left over when memory ran out
    CNdelete_line_list(linehead, linetail);
}

} // namespace

int CNlogmode2(double a, double b)
{
    return ((a > 0 && b > 0) || (a < 0 && b < 0)) ? 1 : 0;
}

double CNsign(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

double CNlog_abs(double x)
{
    return CNsign(x) * CNlog10(std::fabs(x));
}

double CNlogabs(double x, int mode)
{
    return mode ? CNlog_abs(x) : x;
}

double CNinvlog_abs(double v, double s)
{
    return s * std::pow(10.0, s * v);
}

double CNinvlogabs(double v, double s, int mode)
{
    return mode ? CNinvlog_abs(v, s) : v;
}

int CNlongline(const CNpoint *pt1, const CNpoint *pt2, double delta)
{
    const double dx = pt1->x - pt2->x;
    const double dy = pt1->y - pt2->y;
    const double dz = pt1->z - pt2->z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    // a NaN distance makes the piece long: such points never coincide
    return d2 <= tolerance(delta) ? 0 : 1;
}

void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop)
{
    CNsort_lines(linehead, linetail, curvehead, curvetail, delta, label, linetype,
                 levelid, cprop, CN_JOIN_INDEXED);
}

void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop, int join)
{
    if (join != CN_JOIN_LINEAR) {
        try {
            EndIndex index(linehead, linetail, delta);
            if (index.usable()) {
                sort_lines(index, linehead, linetail, curvehead, curvetail, delta, label,
                           linetype, levelid, cprop);
                return;
            }
        } catch (const std::bad_alloc &) {
            // no room for the index: the walk below gives the same curves
        }
    }
    LinearJoin walk(linehead, linetail, delta);
    sort_lines(walk, linehead, linetail, curvehead, curvetail, delta, label, linetype,
               levelid, cprop);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop)
{
    CNfind_contour(dptr, level, levelid, cprop, CN_JOIN_INDEXED);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop,
                    int join)
{
    if (!dptr) return;
    CNdataset_property &dp = dptr->data_property;
    const double delta = contour_delta(dptr);

    CNline *linehead = nullptr, *linetail = nullptr;
    for (const CNrect *R = dptr->recthead; R; R = R->next)
        find_rect_intsct(level, R, linehead, linetail, delta, dp.logx, dp.logy, dp.logz);
    for (const CNtria *T = dptr->triahead; T; T = T->next)
        find_tria_intsct(level, T, linehead, linetail, delta, dp.logx, dp.logy, dp.logz);

    if (dp.linetypes < 1 || dp.linetypes > 3) dp.linetypes = 2;
    const int linetype = line_type(dp.linetypes, levelid);

    char label[1000];
    std::snprintf(label, sizeof label, "%.3g", level);

    CNsort_lines(linehead, linetail, dptr->curvehead, dptr->curvetail, delta, label,
                 linetype, levelid, cprop, join);
}

void CNslice_contours(CNdataset *dptr, int verbose)
{
    CNslice_contours(dptr, verbose, CN_JOIN_INDEXED);
}

void CNslice_contours(CNdataset *dptr, int verbose, int join)
{
    if (!dptr) return;
    CNdataset_property &dp = dptr->data_property;

    CNdelete_curve_list(dptr->curvehead, dptr->curvetail);
    if (dp.stepmethod != CN_STEP_LEVELS)
        CNdelete_contstep_list(dptr->cstephead, dptr->csteptail);

    if (verbose) {
        const char *origin = dptr->origin.c_str();
        std::printf("\n   Taking multiple slices of the dataset\n");
        std::printf("      Dataset Information:\n");
        std::printf("      DATA ID     = %d\n", dptr->ID);
        std::printf("      Origin      = %s\n", origin ? origin : "(null)");
        std::printf("      Step Method = %d\n", dp.stepmethod);
        std::printf("      LogZ Interp = %s\n", dp.logz ? "TRUE" : "FALSE");
    }

    if (dp.stepmethod != CN_STEP_LEVELS)
        CNselect_contour_step(&dp.cmin, &dp.cmax, dp.stepmethod, &dp.cstep, &dp.nsteps,
                              dp.logzstep, dptr->cstephead, dptr->csteptail, verbose);

    if (!dptr->cstephead) std::fprintf(stderr, "Warning! No contour curves found!\n");

    int levelid = 0;
    for (CNcontstep *C = dptr->cstephead; C; C = C->next) {
        if (C->value > dptr->zmin && C->value < dptr->zmax) {
            CNfind_contour(dptr, C->value, levelid, &C->property, join);
            ++levelid;
        }
    }
}
