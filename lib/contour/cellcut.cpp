// Cutting cells: edge cuts, the pieces of a cell, the table of cells per level.
#include "contour/cellcut.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "contour/levels.h"
#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/grid.h"
#include "model/node.h"
#include "model/point.h"

namespace {

// The cut of CNcut_edge along logarithmic axes (the edge is known to be
// cut); kept out of line so that the linear cut stays small.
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

// The corner of a node with its value as z; false for a broken node.
bool corner(const CNnode *nd, CNpiece_end &c)
{
    if (!nd || !nd->coord) return false;
    c = {nd->coord->x, nd->coord->y, nd->t};
    return true;
}

} // namespace

void CNcut_edge_log(double z, const CNpiece_end *a, const CNpiece_end *b, CNpiece_end *p,
                    int logx, int logy, int logz)
{
    log_intsct(z, a, b, p, logx, logy, logz);
}

bool CNrect_corners(const CNrect *R, CNpiece_end *c)
{
    return R && corner(R->node1, c[0]) && corner(R->node2, c[1]) && corner(R->node3, c[2]) &&
           corner(R->node4, c[3]);
}

bool CNtria_corners(const CNtria *T, CNpiece_end *c)
{
    return T && !T->nocont && corner(T->node1, c[0]) && corner(T->node2, c[1]) &&
           corner(T->node3, c[2]);
}

CNcell_table::CNcell_table(const CNdataset *dptr, std::vector<double> levels)
    : levels_(std::move(levels))
{
    std::sort(levels_.begin(), levels_.end());
    if (levels_.size() >= empty) throw std::bad_alloc();
    if (take_grid(dptr)) return;
    numbered_ = number_corners(dptr);
    if (!numbered_) {
        CNensure_mesh(dptr);
        corners_.clear();
        corner_ids_.clear();
        for (const CNrect *R = dptr->recthead; R; R = R->next) rects_.push_back(R);
        for (const CNtria *T = dptr->triahead; T; T = T->next) trias_.push_back(T);
    }
    nrects_ = numbered_ ? nrects_ : rects_.size();
    ncells_ = nrects_ + (numbered_ ? ntrias_ : trias_.size());
    lo_.reserve(nrects_ + (numbered_ ? ntrias_ : trias_.size()));
    hi_.reserve(lo_.capacity());
    CNpiece_end c[4];
    for (std::size_t i = 0; i < nrects_; ++i) add_range(rect(i, c) ? c : nullptr, 4);
    const std::size_t ntrias = numbered_ ? ntrias_ : trias_.size();
    for (std::size_t i = 0; i < ntrias; ++i) add_range(tria(i, c) ? c : nullptr, 3);
    // Recognising the grid is a pass over all cells; it pays when the
    // levels cut many of them (a noisy grid), not when they cut a few
    // lines through a smooth one.
    if (numbered_ && ntrias == 0 && cuts_ >= nrects_ / 8)
        grid_.recognise(corners_.data(), corners_.size(), corner_ids_.data(), nrects_);
}

// Takes the arrays of a grid whose plain rectangle mesh waits, with the
// ranges of its blocks of cells; false when the grid is read otherwise.
bool CNcell_table::take_grid(const CNdataset *dptr)
{
    const CNgrid4D *g = dptr->grid.get();
    if (!dptr->pending_mesh || dptr->pending_interp != CN_INTERP_RECT ||
        dptr->pending_joincurve != 0 || !g || !g->xarray || !g->yarray || !g->zarray ||
        g->nx < 2 || g->ny < 2 ||
        static_cast<long long>(g->nz) < static_cast<long long>(g->nx) * g->ny)
        return false;
    gx_ = g->xarray;
    gy_ = g->yarray;
    gnx_ = static_cast<std::size_t>(g->nx);
    gny_ = static_cast<std::size_t>(g->ny);
    const std::size_t rows = gny_ - 1;
    ncells_ = nrects_ = (gnx_ - 1) * rows;
    blo_.reserve((ncells_ + grid_block - 1) / grid_block);
    bhi_.reserve(blo_.capacity());
    // the cells in the order of their numbers, a block at a time
    std::size_t i = 0, j = 0;
    for (std::size_t p = 0; p < ncells_; p += grid_block) {
        const std::size_t end = std::min(ncells_, p + grid_block);
        double tmin = g->zarray[i + j * gnx_], tmax = tmin;
        bool nan = false;
        for (std::size_t q = p; q < end; ++q) {
            const double *z0 = g->zarray + i + j * gnx_;
            for (const double v : {z0[0], z0[1], z0[gnx_], z0[gnx_ + 1]}) {
                nan = nan || std::isnan(v);
                tmin = std::min(tmin, v);
                tmax = std::max(tmax, v);
            }
            if (++j == rows) {
                j = 0;
                ++i;
            }
        }
        add_block_range(tmin, tmax, nan);
    }
    gz_ = g->zarray;
    grid_.recognise_grid(gx_, gnx_, gy_, gny_);
    return true;
}

// The ranks a block of values in [tmin, tmax] may be cut at, appended.
void CNcell_table::add_block_range(double tmin, double tmax, bool nan)
{
    std::uint32_t lo, hi;
    rank_range(tmin, tmax, nan, lo, hi);
    blo_.push_back(lo);
    bhi_.push_back(hi);
}

void CNcell_table::rank_range(double tmin, double tmax, bool nan, std::uint32_t &lo,
                              std::uint32_t &hi) const
{
    lo = empty;
    hi = 0;
    if (nan) {
        // comparisons with NaN reject nothing: every level may cut
        lo = 0;
        hi = empty - 1;
        return;
    }
    // the levels from the first at or above tmin to the last at or below tmax
    const auto first = std::lower_bound(levels_.begin(), levels_.end(), tmin);
    const auto last = std::upper_bound(levels_.begin(), levels_.end(), tmax);
    if (first < last) {
        lo = static_cast<std::uint32_t>(first - levels_.begin());
        hi = static_cast<std::uint32_t>(last - levels_.begin() - 1);
    }
}

std::uint32_t CNcell_table::rank(double level) const
{
    return static_cast<std::uint32_t>(std::lower_bound(levels_.begin(), levels_.end(), level) -
                                      levels_.begin());
}

bool CNcell_table::rect(std::size_t i, CNpiece_end *c) const
{
    if (!numbered_) return CNrect_corners(rects_[i], c);
    const std::uint32_t *id = &corner_ids_[4 * i];
    if (id[0] == broken) return false;
    for (int k = 0; k < 4; ++k) c[k] = corners_[id[k]];
    return true;
}

bool CNcell_table::tria(std::size_t i, CNpiece_end *c) const
{
    if (!numbered_) return CNtria_corners(trias_[i], c);
    const std::uint32_t *id = &corner_ids_[4 * (nrects_ + i)];
    if (id[0] == broken) return false;
    for (int k = 0; k < 3; ++k) c[k] = corners_[id[k]];
    return true;
}

// Copies the nodes into corners_ by ID and the cells into corner_ids_ (four
// per cell); false when the IDs do not number the nodes.
bool CNcell_table::number_corners(const CNdataset *dptr)
{
    // a grid whose mesh waits: the numbers straight from the arrays
    if (dptr->pending_mesh)
        return CNnumber_grid_mesh(dptr, corners_, corner_ids_, nrects_, ntrias_);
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

void CNcell_table::add_range(const CNpiece_end *c, int n)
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
        rank_range(tmin, tmax, nan, lo, hi);
    }
    if (lo_.size() % block == 0) {
        blo_.push_back(empty);
        bhi_.push_back(0);
    }
    lo_.push_back(lo);
    hi_.push_back(hi);
    if (lo <= hi) cuts_ += std::min<std::size_t>(hi - lo + 1, levels_.size());
    blo_.back() = std::min(blo_.back(), lo);
    bhi_.back() = std::max(bhi_.back(), hi);
}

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
