// Cutting cells: the pieces one level cuts from a cell, and the cells it visits.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "contour/endindex.h"
#include "contour/neighbours.h"
#include "contour/rectmesh.h"
#include "model/dataset.h"
#include "model/rect.h"
#include "model/tria.h"

// Values closer than this count as equal (flat cells, edges that do not
// change along their length).
inline constexpr double CNflat_difference = 1e-50;

// Cuts the edge from a to b (their z holding the corner values) at the level
// z into p; 0 when the edge is not cut. Both interpolations start from the
// end nearer the level, so the two cells that share this edge, which walk it
// in opposite directions, compute the same point.
// The cut along logarithmic axes, out of line (the edge is known to be cut).
void CNcut_edge_log(double z, const CNpiece_end *a, const CNpiece_end *b, CNpiece_end *p,
                    int logx, int logy, int logz);
// Inline: every cell of every level cuts its four edges here.
inline int CNcut_edge(double z, const CNpiece_end *a, const CNpiece_end *b, CNpiece_end *p,
                      int logx, int logy, int logz)
{
    const double ta = a->z, tb = b->z;
    if ((ta > z && tb > z) || (ta < z && tb < z) || std::fabs(ta - tb) < CNflat_difference)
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
    CNcut_edge_log(z, a, b, p, logx, logy, logz);
    return 1;
}

// The corners of a cell record in node order, their z the node values;
// false for a broken cell or a triangle passed over.
bool CNrect_corners(const CNrect *R, CNpiece_end *c);
bool CNtria_corners(const CNtria *T, CNpiece_end *c);

// 1 when the two points are farther apart than the tolerance of delta.
inline int CNpieces_apart(const CNpiece_end &a, const CNpiece_end &b, double delta)
{
    return CNcompare_distance(a.x, a.y, a.z, b.x, b.y, b.z, delta);
}

// The cuts of a rectangle along linear axes with no corner on the level
// (nor NaN) and no flat edge across it, the common cell, without a branch
// per edge: each edge is interpolated from its end nearer the level, as
// CNcut_edge does it, bit for bit. P and E receive the cut points and their
// edges in edge order, cuts their number (0 when the level passes the cell
// by). False, nothing done, for any other cell.
inline bool CNcut_plain_rect(double z, const CNpiece_end *c, int n, int logs, CNpiece_end *P,
                             int *E, int &cuts)
{
    if (n != 4 || logs) return false;
    unsigned gt = 0, lt = 0, flat = 0;
    for (int e = 0; e < 4; ++e) {
        gt |= static_cast<unsigned>(c[e].z > z) << e;
        lt |= static_cast<unsigned>(c[e].z < z) << e;
        flat |= static_cast<unsigned>(std::fabs(c[e].z - c[(e + 1) & 3].z) < CNflat_difference)
                << e;
    }
    if ((gt | lt) != 15) return false;
    cuts = 0;
    if (gt == 0 || gt == 15) return true;
    // edge e joins corners on either side of the level
    const unsigned across = gt ^ (((gt >> 1) | (gt << 3)) & 15);
    if (across & flat) return false;
    auto cut = [&](int e) {
        const CNpiece_end &a = c[e], &b = c[(e + 1) & 3];
        const bool from_a = std::fabs(z - a.z) < 0.5 * std::fabs(b.z - a.z);
        const CNpiece_end &f = from_a ? a : b;
        const CNpiece_end &t = from_a ? b : a;
        const double s = (z - f.z) / (t.z - f.z);
        P[cuts] = {f.x + s * (t.x - f.x), f.y + s * (t.y - f.y), z};
        E[cuts++] = e;
    };
    // the level crosses two edges, or all four (a saddle)
    if (across == 15) {
        for (int e = 0; e < 4; ++e) cut(e);
    } else {
        cut(std::countr_zero(across));
        cut(3 - std::countl_zero(across << 28));
    }
    return true;
}

// The pieces that the level z cuts from a cell with n corners c (3: a
// triangle, 4: a rectangle), handed to add(p, q, ep, eq) in order, ep and
// eq the edges (from corner e to corner e + 1) that p and q were cut from. Returns 1 when the
// cell has a single cut edge (a cell that is not a proper cell at this level;
// the caller warns), else 0.
template <class Add>
int CNcut_cell(double z, const CNpiece_end *c, int n, double delta, int logx, int logy, int logz,
               Add &&add)
{
    // plain records: cutting a cell must not pay for initialising points
    CNpiece_end P[4];
    int E[4];
    int cuts = 0;
    if (!CNcut_plain_rect(z, c, n, logx | logy | logz, P, E, cuts)) {
        bool below = true, above = true, flat = true;
        for (int e = 0; e < n; ++e) {
            below = below && z < c[e].z;
            above = above && z > c[e].z;
            flat = flat && std::fabs(c[e].z - c[(e + 1) % n].z) < CNflat_difference;
        }
        if (below || above || flat) return 0;
        for (int e = 0; e < n; ++e)
            if (CNcut_edge(z, &c[e], &c[(e + 1) % n], &P[cuts], logx, logy, logz)) E[cuts++] = e;
    }
    auto apart = [&](int i, int j) { return CNpieces_apart(P[i], P[j], delta); };
    auto piece = [&](int i, int j) { add(P[i], P[j], E[i], E[j]); };

    switch (cuts) {
    case 4: {
        // Below the first corner the corners next to it are cut off, at or
        // above it that corner and the one across from it are.
        int a0, a1, b0, b1, f1;
        if (z < c[0].z) { a0 = 0; a1 = 1; b0 = 2; b1 = 3; f1 = 2; }
        else            { a0 = 0; a1 = 3; b0 = 1; b1 = 2; f1 = 1; }
        const int la = apart(a0, a1);
        const int lb = apart(b0, b1);
        // A corner on the level makes one pair a single point: the long
        // pair is then the contour, not a piece running across the cell.
        if (la) piece(a0, a1);
        if (lb) piece(b0, b1);
        if (!la && !lb) piece(0, f1);
        break;
    }
    case 3:
        if (apart(0, 1)) {
            // a rectangle whose three cuts are all apart keeps all three
            const bool all = n == 4 && apart(1, 2) && apart(2, 0);
            piece(0, 1);
            if (all) {
                piece(1, 2);
                piece(2, 0);
            }
        } else if (apart(1, 2)) {
            piece(1, 2);
        } else if (n == 3 && apart(2, 0)) {
            piece(2, 0);
        }
        break;
    case 2:
        if (apart(0, 1)) piece(0, 1);
        break;
    case 1:
        return 1;
    default:
        break;
    }
    return 0;
}

// Calls rect_fn(c, i) and tria_fn(c, i) with the corners of every usable
// cell record of the dataset and its place in its list, rectangles first,
// each in list order; a grid's mesh is built first when it waits.
template <class RectFn, class TriaFn>
void CNvisit_cell_records(const CNdataset *dptr, RectFn &&rect_fn, TriaFn &&tria_fn)
{
    CNensure_mesh(dptr);
    CNpiece_end c[4];
    std::size_t i = 0;
    for (const CNrect *R = dptr->recthead; R; R = R->next, ++i)
        if (CNrect_corners(R, c)) rect_fn(c, i);
    i = 0;
    for (const CNtria *T = dptr->triahead; T; T = T->next, ++i)
        if (CNtria_corners(T, c)) tria_fn(c, i);
}

// The cells of a mesh as every level of one slicing reads them.
//
// The corners: a grid whose rectangle mesh (without the boundary ring)
// waits is read straight from its arrays, with ranges per block of cells
// only: copying its corners would cost more than cutting them. Otherwise,
// when the nodes' IDs number the dataset's node list (as the
// meshes made from grids do) and every cell's nodes are in that list, the
// coordinates and values of the nodes are copied into one array once and a
// cell is the numbers of its corners, which is far less memory to go through
// per level than the records; otherwise the cells are kept as records.
//
// The levels: a range of ranks in the sorted levels per cell, and the union
// of those ranges per block of cells, so that a level passes over the blocks
// it cannot cut. The ranges only leave out cells that the cutting would pass
// over anyway (the level below or above all their values), so the pieces
// are the same. Once built the table is only read, by any number of threads.
class CNcell_table {
public:
    // Throws std::bad_alloc when memory is short.
    CNcell_table(const CNdataset *dptr, std::vector<double> levels);

    // The number of cells.
    std::size_t size() const { return ncells_; }

    // The rectangles as a grid, or null when they are not one (or the mesh
    // has triangles).
    const CNcell_grid *grid() const { return grid_.recognised() ? &grid_ : nullptr; }

    // The rank of a level among the sorted levels.
    std::uint32_t rank(double level) const;

    // Calls rect_fn(c, i) and tria_fn(c, i) with the corners of the cells
    // the level of this rank may cut and their places in their lists,
    // rectangles first, each in list order.
    template <class RectFn, class TriaFn>
    void visit(std::uint32_t r, RectFn &&rect_fn, TriaFn &&tria_fn) const
    {
        if (gz_) {
            visit_grid(r, rect_fn);
            return;
        }
        const std::size_t ncells = lo_.size();
        CNpiece_end c[4];
        for (std::size_t b = 0; b * block < ncells; ++b) {
            if (r < blo_[b] || r > bhi_[b]) continue;
            const std::size_t end = std::min(ncells, (b + 1) * block);
            for (std::size_t i = b * block; i < end; ++i) {
                if (r < lo_[i] || r > hi_[i]) continue;
                if (i < nrects_) {
                    if (rect(i, c)) rect_fn(c, i);
                } else if (tria(i - nrects_, c)) {
                    tria_fn(c, i - nrects_);
                }
            }
        }
    }

private:
    static constexpr std::size_t block = 64;
    // the grid's blocks are shorter: without a range per cell, a level
    // cuts every cell of a block it passes through
    static constexpr std::size_t grid_block = 16;

    // The cells of a grid whose rectangle mesh waits, read from its arrays:
    // cell p is grid cell (i, j) with p = i (ny - 1) + j, its corners (i, j),
    // (i, j + 1), (i + 1, j + 1), (i + 1, j), as the mesh would number them.
    template <class RectFn>
    void visit_grid(std::uint32_t r, RectFn &rect_fn) const
    {
        const std::size_t rows = gny_ - 1;
        const std::size_t nblocks = blo_.size();
        CNpiece_end c[4];
        for (std::size_t b = 0; b < nblocks; ++b) {
            if (r < blo_[b] || r > bhi_[b]) continue;
            std::size_t p = b * grid_block;
            const std::size_t end = std::min(ncells_, p + grid_block);
            std::size_t i = p / rows, j = p % rows;
            for (; p < end; ++p) {
                const double *z0 = gz_ + i + j * gnx_;
                const double *z1 = z0 + gnx_;
                c[0] = {gx_[i], gy_[j], z0[0]};
                c[1] = {gx_[i], gy_[j + 1], z1[0]};
                c[2] = {gx_[i + 1], gy_[j + 1], z1[1]};
                c[3] = {gx_[i + 1], gy_[j], z0[1]};
                rect_fn(c, p);
                if (++j == rows) {
                    j = 0;
                    ++i;
                }
            }
        }
    }
    bool take_grid(const CNdataset *dptr);
    void add_block_range(double tmin, double tmax, bool nan);
    // The ranks of the levels in [tmin, tmax] (all of them when nan): lo > hi
    // when there are none.
    void rank_range(double tmin, double tmax, bool nan, std::uint32_t &lo,
                    std::uint32_t &hi) const;
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t broken = empty;

    bool rect(std::size_t i, CNpiece_end *c) const;
    bool tria(std::size_t i, CNpiece_end *c) const;
    bool number_corners(const CNdataset *dptr);
    void add_range(const CNpiece_end *c, int n);

    std::vector<double> levels_;
    bool numbered_ = false;
    CNhuge_vector<CNpiece_end> corners_;        // by node ID
    CNhuge_vector<std::uint32_t> corner_ids_;   // four per cell
    std::size_t nrects_ = 0, ntrias_ = 0;
    std::vector<const CNrect *> rects_;         // when the nodes are not numbered
    std::vector<const CNtria *> trias_;
    CNhuge_vector<std::uint32_t> lo_, hi_;      // per cell, rectangles first
    std::vector<std::uint32_t> blo_, bhi_;      // per block of cells
    std::size_t cuts_ = 0;      // the cells the levels may cut, summed over the levels
    std::size_t ncells_ = 0;
    // the arrays of a grid read directly (gz_ null otherwise)
    const double *gx_ = nullptr, *gy_ = nullptr, *gz_ = nullptr;
    std::size_t gnx_ = 0, gny_ = 0;
    CNcell_grid grid_;
};
