#include "contour/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "contour/endindex.h"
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

// The cut of plane_intsct_line along logarithmic axes (the edge is known
// to be cut); kept out of line so that the linear cut stays small.
[[gnu::noinline]] void log_intsct(double z, const CNpiece_end *a, const CNpiece_end *b,
                                  CNpiece_end *p, int logx, int logy, int logz)
{
    const double ta = a->z, tb = b->z;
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
}

// Cuts the edge from a to b (their z holding the corner values) at the level.
// Both interpolations start from the end nearer the level, so the two cells
// that share this edge, which walk it in opposite directions, compute the same
// point to the last bit; the join relies on it.
int plane_intsct_line(double z, const CNpiece_end *a, const CNpiece_end *b, CNpiece_end *p,
                      int logx, int logy, int logz)
{
    const double ta = a->z, tb = b->z;
    if ((ta > z && tb > z) || (ta < z && tb < z) || std::fabs(ta - tb) < small_value)
        return 0;

    if (!logx && !logy && !logz) {
        // Whether s = (z - ta) / (tb - ta) is below 0.5 is told without
        // dividing: for doubles with |d1| < |d2| / 2 the quotient stays at
        // least 2^-54 below 0.5, so it never rounds up to 0.5, and otherwise
        // it is 0.5 or more (NaN and infinite values take the second branch,
        // as a NaN quotient would). The cuts taken from b so need one
        // division only.
        const double d1 = z - ta, d2 = tb - ta;
        if (std::fabs(d1) < 0.5 * std::fabs(d2)) {
            const double s = d1 / d2;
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
    log_intsct(z, a, b, p, logx, logy, logz);
    return 1;
}

// The corner of a node with its value as z; false for a broken node.
bool corner(const CNnode *nd, CNpiece_end &c)
{
    if (!nd || !nd->coord) return false;
    c = {nd->coord->x, nd->coord->y, nd->t};
    return true;
}

int longline(const CNpiece_end &a, const CNpiece_end &b, double delta)
{
    return CNlong_distance(a.x, a.y, a.z, b.x, b.y, b.z, delta);
}

// The corners of a rectangle in node order; false for a broken one.
bool rect_corners(const CNrect *R, CNpiece_end *c)
{
    return R && corner(R->node1, c[0]) && corner(R->node2, c[1]) && corner(R->node3, c[2]) &&
           corner(R->node4, c[3]);
}

// The corners of a triangle; false for a broken one or one passed over.
bool tria_corners(const CNtria *T, CNpiece_end *c)
{
    return T && !T->nocont && corner(T->node1, c[0]) && corner(T->node2, c[1]) &&
           corner(T->node3, c[2]);
}

// The pieces of a rectangle with the corners c (their z the values) at the
// level z, handed to add(p, q) in order.
template <class Add>
void cut_rect(double z, const CNpiece_end *c, double delta, int logx, int logy, int logz,
              Add &&add)
{
    const double t1 = c[0].z, t2 = c[1].z, t3 = c[2].z, t4 = c[3].z;
    if ((z < t1 && z < t2 && z < t3 && z < t4) || (z > t1 && z > t2 && z > t3 && z > t4))
        return;
    if (std::fabs(t1 - t2) < small_value && std::fabs(t2 - t3) < small_value &&
        std::fabs(t3 - t4) < small_value && std::fabs(t4 - t1) < small_value)
        return;

    // plain records: cutting a cell must not pay for initialising points
    CNpiece_end P[4];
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
        const int la = longline(P[a0], P[a1], delta);
        const int lb = longline(P[b0], P[b1], delta);
        if (la && lb) {
            add(P[a0], P[a1]);
            add(P[b0], P[b1]);
        } else if (la) {
            // A corner on the level made the other pair one point: the long
            // pair is the contour, not a piece running across the cell.
            add(P[a0], P[a1]);
        } else if (lb) {
            add(P[b0], P[b1]);
        } else {
            add(P[0], P[f1]);
        }
        break;
    }
    case 3:
        if (longline(P[0], P[1], delta)) {
            if (longline(P[1], P[2], delta) && longline(P[2], P[0], delta)) {
                add(P[0], P[1]);
                add(P[1], P[2]);
                add(P[2], P[0]);
            } else {
                add(P[0], P[1]);
            }
        } else if (longline(P[1], P[2], delta)) {
            add(P[1], P[2]);
        }
        break;
    case 2:
        if (longline(P[0], P[1], delta)) add(P[0], P[1]);
        break;
    case 1:
        std::fprintf(stderr, "Warning: Nonstandard No of intersections = %5d\n", n);
        break;
    default:
        break;
    }
}

// The pieces of a triangle with the corners c at the level z, handed to
// add(p, q).
template <class Add>
void cut_tria(double z, const CNpiece_end *c, double delta, int logx, int logy, int logz,
              Add &&add)
{
    const double t1 = c[0].z, t2 = c[1].z, t3 = c[2].z;
    if ((z < t1 && z < t2 && z < t3) || (z > t1 && z > t2 && z > t3)) return;
    if (std::fabs(t1 - t2) < small_value && std::fabs(t2 - t3) < small_value &&
        std::fabs(t3 - t1) < small_value)
        return;

    CNpiece_end P[3];
    int n = 0;
    for (int e = 0; e < 3; ++e)
        if (plane_intsct_line(z, &c[e], &c[(e + 1) % 3], &P[n], logx, logy, logz)) ++n;

    switch (n) {
    case 3:
        if (longline(P[0], P[1], delta)) add(P[0], P[1]);
        else if (longline(P[1], P[2], delta)) add(P[1], P[2]);
        else if (longline(P[2], P[0], delta)) add(P[2], P[0]);
        break;
    case 2:
        if (longline(P[0], P[1], delta)) add(P[0], P[1]);
        break;
    case 1:
        std::fprintf(stderr, "Warning: Nonstandard No of intersections = %5d\n", n);
        break;
    default:
        break;
    }
}

void add_line(CNline *&linehead, CNline *&linetail, const CNpiece_end &p, const CNpiece_end &q)
{
    CNpoint a, b;
    a.x = p.x;
    a.y = p.y;
    a.z = p.z;
    b.x = q.x;
    b.y = q.y;
    b.z = q.z;
    CNinsert_line(linehead, linetail, &a, &b);
}

void find_rect_intsct(double z, const CNrect *R, CNline *&linehead, CNline *&linetail,
                      double delta, int logx, int logy, int logz)
{
    CNpiece_end c[4];
    if (!rect_corners(R, c)) return;
    cut_rect(z, c, delta, logx, logy, logz,
             [&](const CNpiece_end &p, const CNpiece_end &q) { add_line(linehead, linetail, p, q); });
}

void find_tria_intsct(double z, const CNtria *T, CNline *&linehead, CNline *&linetail,
                      double delta, int logx, int logy, int logz)
{
    CNpiece_end c[3];
    if (!tria_corners(T, c)) return;
    cut_tria(z, c, delta, logx, logy, logz,
             [&](const CNpiece_end &p, const CNpiece_end &q) { add_line(linehead, linetail, p, q); });
}

CNpiece_end end_of(const CNpoint &p)
{
    return {p.x, p.y, p.z};
}

// The first piece in list order with an end that coincides with pt.
CNline *matching_line(CNline *linehead, const CNpiece_end &pt, double delta)
{
    for (CNline *L = linehead; L; L = L->next) {
        if (CNend_matches(end_of(L->pt1), pt, delta)) return L;
        if (CNend_matches(end_of(L->pt2), pt, delta)) return L;
    }
    return nullptr;
}

void insert_tailpoint(CNpoint *&pointhead, CNpoint *&pointtail, const CNpiece_end &pt, int ID)
{
    CNinsert_tailpoint(pointhead, pointtail, pt.x, pt.y, pt.z, ID);
}

void insert_headpoint(CNpoint *&pointhead, CNpoint *&pointtail, const CNpiece_end &pt, int ID)
{
    CNinsert_headpoint(pointhead, pointtail, pt.x, pt.y, pt.z, ID);
}

// The reference join: the piece list walked from its head for every step,
// about p^2 comparisons for p pieces. A piece is deleted as it is taken; the
// end of a curve is its point.
class ListJoin {
public:
    using End = CNpiece_end;

    ListJoin(CNline *&linehead, CNline *&linetail, double delta)
        : head_(linehead), tail_(linetail), delta_(delta)
    {
    }
    CNline *first() const { return head_; }
    End first_end(const CNline *L, int which) const { return end_of(which ? L->pt2 : L->pt1); }
    CNline *find(const End &end) const { return matching_line(head_, end, delta_); }
    // the end of L that does not lie on the curve's end becomes the new end
    End next_end(const CNline *L, const End &end) const
    {
        const CNpiece_end p1 = end_of(L->pt1);
        return longline(p1, end, delta_) ? p1 : end_of(L->pt2);
    }
    static const CNpiece_end &point(const End &end) { return end; }
    static void start_chain(const End &) {}
    static void stepped(const End &) {}
    static void prefetch_from(const End &) {}
    void take(CNline *L) { CNdelete_line(head_, tail_, L); }

private:
    CNline *&head_;
    CNline *&tail_;
    double delta_;
};

// The library's join: the pieces in an array, continued through the
// partners the index found for their ends, which answer as the walk would.
// The end of a curve is its point and the number of the piece end it is.
class IndexJoin {
public:
    struct End {
        CNpiece_end pt;
        std::size_t k;
    };

    IndexJoin(CNend_index &index, double delta)
        : pieces_(index.pieces()), index_(index), delta_(delta)
    {
    }
    const CNpiece *first()
    {
        while (next_ < pieces_.size() && index_.taken(next_)) ++next_;
        return next_ < pieces_.size() ? &pieces_[next_] : nullptr;
    }
    End first_end(const CNpiece *P, int which) const
    {
        return {which ? P->pt2 : P->pt1, 2 * number(P) + static_cast<std::size_t>(which)};
    }
    const CNpiece *find(const End &end) const
    {
        const std::size_t m = index_.find(end.k);
        return m == CNend_index::none ? nullptr : &pieces_[m];
    }
    End next_end(const CNpiece *P, const End &end) const
    {
        if (longline(P->pt1, end.pt, delta_)) return {P->pt1, 2 * number(P)};
        return {P->pt2, 2 * number(P) + 1};
    }
    static const CNpiece_end &point(const End &end) { return end.pt; }
    void take(const CNpiece *P) { index_.take(number(P)); }

    // The pieces a curve grows by are scattered in memory, and each step
    // waits for the next. So a guess runs some steps ahead of the curve and
    // asks for their pieces early: it enters a piece through the one partner
    // of an end and leaves it through the other end, and starts again from
    // the curve's end whenever the curve went elsewhere.
    void start_chain(const End &end)
    {
        ahead_n_ = ahead_first_ = 0;
        cursor_ = end.k;
        guess_ahead();
    }
    void stepped(const End &end)
    {
        if (ahead_n_ && ahead_[ahead_first_] == end.k) {
            ahead_first_ = (ahead_first_ + 1) % depth;
            --ahead_n_;
            guess_ahead();
        } else {
            start_chain(end);
        }
    }
    // asks for the piece that most likely continues at end
    void prefetch_from(const End &end) const
    {
        const std::size_t j = index_.only_partner(end.k);
        if (j != CNend_index::none) index_.prefetch(j);
    }

private:
    static constexpr int depth = 8;

    void guess_ahead()
    {
        while (ahead_n_ < depth && cursor_ != CNend_index::none) {
            const std::size_t j = index_.only_partner(cursor_);
            if (j == CNend_index::none) {
                cursor_ = CNend_index::none;
                break;
            }
            index_.prefetch(j);
            cursor_ = j ^ 1;
            ahead_[(ahead_first_ + ahead_n_) % depth] = cursor_;
            ++ahead_n_;
        }
    }

    std::size_t number(const CNpiece *P) const
    {
        return static_cast<std::size_t>(P - pieces_.data());
    }

    const CNhuge_vector<CNpiece> &pieces_;
    CNend_index &index_;
    double delta_;
    std::size_t next_ = 0;      // no piece before it is left
    // the guessed ends after the next steps, a ring, and where the guess is
    std::size_t ahead_[depth] = {};
    int ahead_first_ = 0, ahead_n_ = 0;
    std::size_t cursor_ = CNend_index::none;
};

// Grows the curve at its tail from end with the pieces that continue it
// (add_to_headplot: at its head), each used up as it is taken.
template <class Join>
void add_to_tailplot(Join &join, typename Join::End &end, CNcurve *C)
{
    join.start_chain(end);
    while (auto found = join.find(end)) {
        end = join.next_end(found, end);
        join.stepped(end);
        insert_tailpoint(C->pointhead, C->pointtail, Join::point(end), 0);
        join.take(found);
    }
}

template <class Join>
void add_to_headplot(Join &join, typename Join::End &end, CNcurve *C)
{
    join.start_chain(end);
    while (auto found = join.find(end)) {
        end = join.next_end(found, end);
        join.stepped(end);
        insert_headpoint(C->pointhead, C->pointtail, Join::point(end), 0);
        join.take(found);
    }
}

// The curve label, line type and level options of the curves of one level.
struct CurveStyle {
    const char *label;
    int linetype;
    int levelid;
    const CNcurve_property *cprop;
};

// Joins every piece into curves appended to the curve list; stops early
// only when memory runs out.
template <class Join>
void sort_lines(Join &join, CNcurve *&curvehead, CNcurve *&curvetail, const CurveStyle &style)
{
    while (auto first = join.first()) {
        CNcurve *C = CNinsert_curve(curvehead, curvetail, style.levelid);
        if (!C) return;
        C->property.linelabel = CNcreate_string(style.label);
        C->property.linetype = static_cast<short>(style.linetype);
        C->property.linecolor = static_cast<short>(style.linetype);
        if (style.cprop && style.cprop->flag) CNset_curve_property(&C->property, style.cprop);

        typename Join::End headend = join.first_end(first, 0);
        typename Join::End tailend = join.first_end(first, 1);
        insert_tailpoint(C->pointhead, C->pointtail, Join::point(headend), 0);
        insert_tailpoint(C->pointhead, C->pointtail, Join::point(tailend), 0);
        join.take(first);
        // the head is grown after the tail: its first piece can be on its
        // way from memory meanwhile
        join.prefetch_from(headend);
        add_to_tailplot(join, tailend, C);
        add_to_headplot(join, headend, C);
    }
}

// Joins the piece list by walking it; the list is empty afterwards.
void sort_lines_by_walk(CNline *&linehead, CNline *&linetail, CNcurve *&curvehead,
                        CNcurve *&curvetail, double delta, const CurveStyle &style)
{
    ListJoin walk(linehead, linetail, delta);
    sort_lines(walk, curvehead, curvetail, style);
    CNdelete_line_list(linehead, linetail);
}

// Joins the pieces of the finished index into curves.
void sort_lines_by_index(CNend_index &index, CNcurve *&curvehead, CNcurve *&curvetail,
                         double delta, const CurveStyle &style)
{
    IndexJoin join(index, delta);
    sort_lines(join, curvehead, curvetail, style);
}

// The cells of a mesh as every level of one slicing reads them.
//
// The corners: when the nodes' IDs number the dataset's node list (as the
// meshes made from grids do) and every cell's nodes are in that list, the
// coordinates and values of the nodes are copied into one array once and a
// cell is the numbers of its corners, which is far less memory to go through
// per level than the records; otherwise the cells are kept as records.
//
// The levels: a range of ranks in the sorted levels per cell, and the union
// of those ranges per block of cells, so that a level passes over the blocks
// it cannot cut. The ranges only leave out cells that the cutting would pass
// over anyway (the level below or above all their values), so the pieces
// are the same.
class CellTable {
public:
    // Throws std::bad_alloc when memory is short.
    CellTable(const CNdataset *dptr, std::vector<double> levels) : levels_(std::move(levels))
    {
        std::sort(levels_.begin(), levels_.end());
        if (levels_.size() >= empty) throw std::bad_alloc();
        numbered_ = number_corners(dptr);
        if (!numbered_) {
            corners_.clear();
            corner_ids_.clear();
            for (const CNrect *R = dptr->recthead; R; R = R->next) rects_.push_back(R);
            for (const CNtria *T = dptr->triahead; T; T = T->next) trias_.push_back(T);
        }
        nrects_ = numbered_ ? nrects_ : rects_.size();
        lo_.reserve(nrects_ + (numbered_ ? ntrias_ : trias_.size()));
        hi_.reserve(lo_.capacity());
        CNpiece_end c[4];
        for (std::size_t i = 0; i < nrects_; ++i) add_range(rect(i, c) ? c : nullptr, 4);
        const std::size_t ntrias = numbered_ ? ntrias_ : trias_.size();
        for (std::size_t i = 0; i < ntrias; ++i) add_range(tria(i, c) ? c : nullptr, 3);
    }

    // The number of cells.
    std::size_t size() const { return lo_.size(); }

    // The rank of a level among the sorted levels.
    std::uint32_t rank(double level) const
    {
        return static_cast<std::uint32_t>(
            std::lower_bound(levels_.begin(), levels_.end(), level) - levels_.begin());
    }

    // Calls rect_fn(c) and tria_fn(c) with the corners of the cells the
    // level of this rank may cut, rectangles first, each in list order.
    template <class RectFn, class TriaFn>
    void visit(std::uint32_t r, RectFn &&rect_fn, TriaFn &&tria_fn) const
    {
        const std::size_t ncells = lo_.size();
        CNpiece_end c[4];
        for (std::size_t b = 0; b * block < ncells; ++b) {
            if (r < blo_[b] || r > bhi_[b]) continue;
            const std::size_t end = std::min(ncells, (b + 1) * block);
            for (std::size_t i = b * block; i < end; ++i) {
                if (r < lo_[i] || r > hi_[i]) continue;
                if (i < nrects_) {
                    if (rect(i, c)) rect_fn(c);
                } else if (tria(i - nrects_, c)) {
                    tria_fn(c);
                }
            }
        }
    }

private:
    static constexpr std::size_t block = 64;
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t broken = empty;

    bool rect(std::size_t i, CNpiece_end *c) const
    {
        if (!numbered_) return rect_corners(rects_[i], c);
        const std::uint32_t *id = &corner_ids_[4 * i];
        if (id[0] == broken) return false;
        for (int k = 0; k < 4; ++k) c[k] = corners_[id[k]];
        return true;
    }

    bool tria(std::size_t i, CNpiece_end *c) const
    {
        if (!numbered_) return tria_corners(trias_[i], c);
        const std::uint32_t *id = &corner_ids_[4 * (nrects_ + i)];
        if (id[0] == broken) return false;
        for (int k = 0; k < 3; ++k) c[k] = corners_[id[k]];
        return true;
    }

    // Copies the nodes into corners_ by ID and the cells into corner_ids_
    // (four per cell); false when the IDs do not number the nodes.
    bool number_corners(const CNdataset *dptr)
    {
        std::size_t nnodes = 0;
        for (const CNnode *N = dptr->nodehead; N; N = N->next) ++nnodes;
        if (nnodes >= broken) return false;
        std::vector<const CNnode *> by_id(nnodes, nullptr);
        std::vector<std::uint8_t> usable(nnodes, 0);
        corners_.resize(nnodes);
        for (const CNnode *N = dptr->nodehead; N; N = N->next) {
            if (N->ID < 0 || static_cast<std::size_t>(N->ID) >= nnodes || by_id[N->ID])
                return false;
            by_id[N->ID] = N;
            usable[N->ID] = corner(N, corners_[N->ID]);
        }
        // the number of a node that is this very record, or broken
        auto id_of = [&](const CNnode *N, bool &foreign) -> std::uint32_t {
            if (!N) return broken;
            if (N->ID < 0 || static_cast<std::size_t>(N->ID) >= nnodes || by_id[N->ID] != N) {
                foreign = true;
                return broken;
            }
            return usable[N->ID] ? static_cast<std::uint32_t>(N->ID) : broken;
        };
        bool foreign = false;
        auto add_cell = [&](const CNnode *const *nodes, int n) {
            std::uint32_t id[4] = {broken, broken, broken, broken};
            bool whole = true;
            for (int k = 0; k < n; ++k) {
                id[k] = id_of(nodes[k], foreign);
                whole = whole && id[k] != broken;
            }
            if (!whole) id[0] = broken;
            corner_ids_.insert(corner_ids_.end(), id, id + 4);
        };
        nrects_ = ntrias_ = 0;
        for (const CNrect *R = dptr->recthead; R && !foreign; R = R->next, ++nrects_) {
            const CNnode *nodes[4] = {R->node1, R->node2, R->node3, R->node4};
            add_cell(nodes, 4);
        }
        for (const CNtria *T = dptr->triahead; T && !foreign; T = T->next, ++ntrias_) {
            const CNnode *nodes[3] = {T->node1, T->node2, T->node3};
            add_cell(nodes, 3);
            if (T->nocont) corner_ids_[corner_ids_.size() - 4] = broken;
        }
        return !foreign;
    }

    void add_range(const CNpiece_end *c, int n)
    {
        std::uint32_t lo = empty, hi = 0;
        if (c) {
            double tmin = c[0].z, tmax = c[0].z;
            bool nan = false;
            for (int i = 0; i < n; ++i) {
                nan = nan || std::isnan(c[i].z);
                tmin = std::min(tmin, c[i].z);
                tmax = std::max(tmax, c[i].z);
            }
            if (nan) {
                // comparisons with NaN reject nothing: every level may cut
                lo = 0;
                hi = empty - 1;
            } else {
                // the levels from the first at or above tmin to the last at
                // or below tmax
                const auto first = std::lower_bound(levels_.begin(), levels_.end(), tmin);
                const auto last = std::upper_bound(levels_.begin(), levels_.end(), tmax);
                if (first < last) {
                    lo = static_cast<std::uint32_t>(first - levels_.begin());
                    hi = static_cast<std::uint32_t>(last - levels_.begin() - 1);
                }
            }
        }
        if (lo_.size() % block == 0) {
            blo_.push_back(empty);
            bhi_.push_back(0);
        }
        lo_.push_back(lo);
        hi_.push_back(hi);
        blo_.back() = std::min(blo_.back(), lo);
        bhi_.back() = std::max(bhi_.back(), hi);
    }

    std::vector<double> levels_;
    bool numbered_ = false;
    CNhuge_vector<CNpiece_end> corners_;        // by node ID
    CNhuge_vector<std::uint32_t> corner_ids_;   // four per cell
    std::size_t nrects_ = 0, ntrias_ = 0;
    std::vector<const CNrect *> rects_;         // when the nodes are not numbered
    std::vector<const CNtria *> trias_;
    CNhuge_vector<std::uint32_t> lo_, hi_;      // per cell, rectangles first
    std::vector<std::uint32_t> blo_, bhi_;      // per block of cells
};

// The curves of one level: the cells cut (those the filter lets through,
// or all), the pieces joined with the given search.
void trace_level(CNdataset *dptr, double level, int levelid, const CNcurve_property *cprop,
                 int join, const CellTable *cells, CNend_index &index)
{
    CNdataset_property &dp = dptr->data_property;
    const double delta = contour_delta(dptr);
    const int logx = dp.logx, logy = dp.logy, logz = dp.logz;

    if (dp.linetypes < 1 || dp.linetypes > 3) dp.linetypes = 2;
    char label[1000];
    std::snprintf(label, sizeof label, "%.3g", level);
    const CurveStyle style{label, line_type(dp.linetypes, levelid), levelid, cprop};

    if (join != CN_JOIN_LINEAR) {
        try {
            // the cut points lie within the dataset's bounds, which frame the
            // index's tiles; a level has about as many ends as the one before
            std::size_t expected = 2 * index.pieces().size();
            if (!expected) expected = 2 * (cells ? cells->size() : 4096);
            index.begin(delta, dptr->xmin, dptr->xmax, dptr->ymin, dptr->ymax, expected);
            auto add = [&](const CNpiece_end &p, const CNpiece_end &q) { index.add(p, q); };
            auto rect = [&](const CNpiece_end *c) { cut_rect(level, c, delta, logx, logy, logz, add); };
            auto tria = [&](const CNpiece_end *c) { cut_tria(level, c, delta, logx, logy, logz, add); };
            if (cells) {
                cells->visit(cells->rank(level), rect, tria);
            } else {
                CNpiece_end c[4];
                for (const CNrect *R = dptr->recthead; R; R = R->next)
                    if (rect_corners(R, c)) rect(c);
                for (const CNtria *T = dptr->triahead; T; T = T->next)
                    if (tria_corners(T, c)) tria(c);
            }
            index.finish();
            sort_lines_by_index(index, dptr->curvehead, dptr->curvetail, delta, style);
            return;
        } catch (const std::bad_alloc &) {
            // no room for the pieces or the index: the walk gives the same
            // curves, only slower
        }
    }

    CNline *linehead = nullptr, *linetail = nullptr;
    for (const CNrect *R = dptr->recthead; R; R = R->next)
        find_rect_intsct(level, R, linehead, linetail, delta, logx, logy, logz);
    for (const CNtria *T = dptr->triahead; T; T = T->next)
        find_tria_intsct(level, T, linehead, linetail, delta, logx, logy, logz);
    sort_lines_by_walk(linehead, linetail, dptr->curvehead, dptr->curvetail, delta, style);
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
    return CNlong_distance(pt1->x, pt1->y, pt1->z, pt2->x, pt2->y, pt2->z, delta);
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
    const CurveStyle style{label, linetype, levelid, cprop};
    if (join != CN_JOIN_LINEAR) {
        try {
            // the bounds of the pieces frame the tiles
            const double inf = std::numeric_limits<double>::infinity();
            double xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
            std::size_t n = 0;
            for (const CNline *L = linehead; L; L = L->next, ++n)
                for (const CNpoint *P : {&L->pt1, &L->pt2}) {
                    if (std::isfinite(P->x)) {
                        xlo = std::min(xlo, P->x);
                        xhi = std::max(xhi, P->x);
                    }
                    if (std::isfinite(P->y)) {
                        ylo = std::min(ylo, P->y);
                        yhi = std::max(yhi, P->y);
                    }
                }
            CNend_index index;
            index.begin(delta, xlo, xhi, ylo, yhi, 2 * n);
            for (const CNline *L = linehead; L; L = L->next)
                index.add(end_of(L->pt1), end_of(L->pt2));
            index.finish();
            CNdelete_line_list(linehead, linetail);
            sort_lines_by_index(index, curvehead, curvetail, delta, style);
            return;
        } catch (const std::bad_alloc &) {
            // the list is still whole: the walk below gives the same curves
        }
    }
    sort_lines_by_walk(linehead, linetail, curvehead, curvetail, delta, style);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop)
{
    CNfind_contour(dptr, level, levelid, cprop, CN_JOIN_INDEXED);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop,
                    int join)
{
    if (!dptr) return;
    CNend_index index;
    trace_level(dptr, level, levelid, cprop, join, nullptr, index);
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

    auto traced = [dptr](const CNcontstep *C) {
        return C->value > dptr->zmin && C->value < dptr->zmax;
    };
    // One pass over the cells takes their corners and tells which levels
    // can cut each, so that a level visits only the cells it may cut.
    std::unique_ptr<CellTable> cells;
    if (join != CN_JOIN_LINEAR) {
        try {
            std::vector<double> levels;
            for (const CNcontstep *C = dptr->cstephead; C; C = C->next)
                if (traced(C)) levels.push_back(C->value);
            cells = std::make_unique<CellTable>(dptr, std::move(levels));
        } catch (const std::bad_alloc &) {
            cells.reset();      // every level visits every cell record
        }
    }

    CNend_index index;      // its memory serves every level
    int levelid = 0;
    for (CNcontstep *C = dptr->cstephead; C; C = C->next) {
        if (traced(C)) {
            trace_level(dptr, C->value, levelid, &C->property, join, cells.get(), index);
            ++levelid;
        }
    }
}
