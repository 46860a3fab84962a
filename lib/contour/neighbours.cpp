// Joining by neighbours: grid recognition and the pairing across cell edges.
#include "contour/neighbours.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Why an end well inside its edge needs no index: in such a grid a cut
// point of an edge along y has the edge's x exactly and a y between the
// edge's nodes (up to the rounding of one interpolation), and one of an edge
// along x has the edge's y exactly. So every cut point of another edge is
// either on another grid line (at least the narrowest cell away) or at a y
// of a node row, or within the y range of another edge of the same line;
// an end farther than the margin from its edge's nodes is therefore farther
// than the tolerance from all of them, and only the ends cut from its own
// edge (bit for bit the same point, by either cell) can pass the join's test.

namespace {

bool same_edge(const std::uint32_t *ids, std::size_t p, int e, std::size_t q, int f)
{
    const std::uint32_t a = ids[4 * p + e], b = ids[4 * p + (e + 1) % 4];
    const std::uint32_t c = ids[4 * q + f], d = ids[4 * q + (f + 1) % 4];
    return (a == c && b == d) || (a == d && b == c);
}

} // namespace

bool CNcell_grid::recognise(const CNpiece_end *corners, std::size_t ncorners,
                            const std::uint32_t *ids, std::size_t nrects)
{
    ncells_ = 0;
    if (nrects < 2) return false;
    for (std::size_t i = 0; i < 4 * nrects; ++i)
        if (ids[i] >= ncorners) return false;     // a broken cell
    auto at = [&](std::size_t p, int k) -> const CNpiece_end & { return corners[ids[4 * p + k]]; };

    // the turn of the corners, from the first cell
    for (int e = 0; e < 4; ++e) {
        const CNpiece_end &a = at(0, e), &b = at(0, (e + 1) % 4);
        along_y_[e] = a.x == b.x && a.y != b.y;
        if (!along_y_[e] && !(a.y == b.y && a.x != b.x)) return false;
    }
    if (along_y_[0] == along_y_[1] || along_y_[0] != along_y_[2] || along_y_[1] != along_y_[3])
        return false;

    // the side shared with the next cell, and the length of the rows
    back_ = front_ = below_ = above_ = no_edge;
    for (int e = 0; e < 4 && front_ == no_edge; ++e)
        if (same_edge(ids, 0, e, 1, (e + 2) % 4)) {
            front_ = e;
            back_ = (e + 2) % 4;
        }
    if (front_ == no_edge) return false;
    std::size_t row = 1;
    while (row < nrects && same_edge(ids, row - 1, front_, row, back_)) ++row;
    if (row < nrects) {
        if (nrects % row) return false;
        for (int e : {(front_ + 1) % 4, (front_ + 3) % 4})
            if (same_edge(ids, 0, e, row, (e + 2) % 4)) {
                above_ = e;
                below_ = (e + 2) % 4;
            }
        if (above_ == no_edge) return false;
    }
    row_ = row;

    // every cell the same turn, the same way round, its sides shared as the
    // numbering says: the grid lines are then strictly monotone
    const int ey = along_y_[0] ? 0 : 1;     // an edge along y; ey + 1 is along x
    const double sx = at(0, (ey + 2) % 4).x - at(0, ey).x;
    const double sy = at(0, (ey + 3) % 4).y - at(0, ey + 1).y;
    min_dx_ = min_dy_ = std::numeric_limits<double>::infinity();
    max_x_ = max_y_ = 0;
    for (std::size_t p = 0; p < nrects; ++p) {
        for (int e = 0; e < 4; ++e) {
            const CNpiece_end &a = at(p, e), &b = at(p, (e + 1) % 4);
            if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
            if (along_y_[e] ? a.x != b.x : a.y != b.y) return false;
            max_x_ = std::max(max_x_, std::fabs(a.x));
            max_y_ = std::max(max_y_, std::fabs(a.y));
        }
        const double dx = at(p, (ey + 2) % 4).x - at(p, ey).x;
        const double dy = at(p, (ey + 3) % 4).y - at(p, ey + 1).y;
        if (!(dx * sx > 0) || !(dy * sy > 0)) return false;
        min_dx_ = std::min(min_dx_, std::fabs(dx));
        min_dy_ = std::min(min_dy_, std::fabs(dy));
        if (p % row_ && !same_edge(ids, p - 1, front_, p, back_)) return false;
        if (p % row_ == 0 && p && same_edge(ids, p - 1, front_, p, back_)) return false;
        if (p >= row_ && !same_edge(ids, p - row_, above_, p, below_)) return false;
    }
    for (int e = 0; e < 4; ++e) shared_[e] = no_edge;
    shared_[front_] = back_;
    shared_[back_] = front_;
    if (above_ != no_edge) {
        shared_[above_] = below_;
        shared_[below_] = above_;
    }
    ncells_ = nrects;
    return true;
}

bool CNcell_grid::recognise_grid(const double *x, std::size_t nx, const double *y,
                                 std::size_t ny)
{
    ncells_ = 0;
    if (nx < 3 || ny < 3) return false;
    // finite and strictly monotone lines; the narrowest step and the
    // largest magnitude of each
    auto line = [](const double *v, std::size_t n, double &min_step, double &max_abs) {
        const double s = v[1] - v[0];
        min_step = std::numeric_limits<double>::infinity();
        max_abs = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (!std::isfinite(v[k])) return false;
            max_abs = std::max(max_abs, std::fabs(v[k]));
            if (k + 1 < n) {
                const double d = v[k + 1] - v[k];
                if (!(d * s > 0)) return false;
                min_step = std::min(min_step, std::fabs(d));
            }
        }
        return true;
    };
    if (!line(x, nx, min_dx_, max_x_) || !line(y, ny, min_dy_, max_y_)) return false;
    // edges 0 and 2 run along y; cell p + 1 lies across edge 1, p + ny - 1
    // across edge 2
    along_y_[0] = along_y_[2] = true;
    along_y_[1] = along_y_[3] = false;
    front_ = 1;
    back_ = 3;
    above_ = 2;
    below_ = 0;
    for (int e = 0; e < 4; ++e) shared_[e] = (e + 2) % 4;
    row_ = ny - 1;
    ncells_ = (nx - 1) * (ny - 1);
    return true;
}

// Two tolerances plus the rounding of an interpolation: see the top of the
// file. Cells narrower than two tolerances leave no end to the grid.
double CNcell_grid::margin_along_y(double delta) const
{
    const double r = std::sqrt(CNmeasure_tolerance(delta));
    if (!recognised() || !std::isfinite(r) || !(min_dx_ > 2 * r) || !(min_dy_ > 2 * r)) return 0;
    return 2 * r + 1e-14 * max_y_;
}

double CNcell_grid::margin_along_x(double delta) const
{
    const double r = std::sqrt(CNmeasure_tolerance(delta));
    if (!recognised() || !std::isfinite(r) || !(min_dx_ > 2 * r) || !(min_dy_ > 2 * r)) return 0;
    return 2 * r + 1e-14 * max_x_;
}

void CNneighbour_join::begin(const CNcell_grid &grid, double delta)
{
    grid_ = &grid;
    delta_ = delta;
    row_ = grid.row();
    front_ = grid.front();
    above_ = grid.above();
    cell_ = npos;
    col_ = 0;
    for (Slot &s : front_slots_) s = Slot();
    for (Slot &s : own_) s = Slot();
    below_ = Slot();
    // a slot per place in a row, at most 8 bytes per cell of the grid
    above_slots_.assign(above_ == no_edge ? 0 : row_, Slot());
}

void CNneighbour_join::meet(CNend_index &index, std::size_t k, int e, bool filed)
{
    const auto &pieces = index.pieces();
    auto point = [&](std::size_t j) -> const CNpiece_end & {
        return (j & 1) ? pieces[j >> 1].pt2 : pieces[j >> 1].pt1;
    };
    const CNpiece_end &pt = point(k);
    auto meet_slot = [&](const Slot &s, std::size_t cell) {
        if (s.cell != cell) return;
        for (const std::uint32_t v : s.end) {
            if (!v) break;
            const std::size_t j = (v - 1) >> 1;
            // ends both in the index are paired there
            if (filed && ((v - 1) & 1)) continue;
            if (CNmatch_end(pt, point(j), delta_)) index.pair(k, j);
        }
    };
    // the ends of the same edge by the pieces of this cell before
    Slot &own = own_slot(e);
    meet_slot(own, cell_);
    // and by the cell across, when it came before this one
    const std::size_t q = grid_->across_interior(cell_, e);
    if (q < cell_) {
        const int f = grid_->shared(e);
        meet_slot(f == front_ ? front_slots_[q & 1] : below_, q);
    }
    if (own.cell != cell_) own = Slot{cell_, {0, 0}};
    const std::uint32_t v = static_cast<std::uint32_t>((k << 1) | (filed ? 1u : 0u)) + 1;
    if (!own.end[0]) own.end[0] = v;
    else own.end[1] = v;
}
