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

// The first piece of the cell among the pieces before `before`, or the
// first piece of a later cell. The cells looked up one row back follow the
// cells of the level in order, so a cursor moving forward finds them.
std::size_t CNneighbour_join::first_of(std::size_t cell, std::size_t before)
{
    auto cell_of = [&](std::size_t j) { return static_cast<std::size_t>(tags_[j] >> 8); };
    if (cursor_ > before || (cursor_ > 0 && cell_of(cursor_ - 1) >= cell)) {
        cursor_ = static_cast<std::size_t>(
            std::lower_bound(tags_.begin(), tags_.begin() + static_cast<std::ptrdiff_t>(before),
                             cell,
                             [](std::uint64_t t, std::size_t c) {
                                 return static_cast<std::size_t>(t >> 8) < c;
                             }) -
            tags_.begin());
        return cursor_;
    }
    while (cursor_ < before && cell_of(cursor_) < cell) ++cursor_;
    return cursor_;
}

void CNneighbour_join::link(const CNcell_grid &grid, CNend_index &index, double delta)
{
    const auto &pieces = index.pieces();
    auto point = [&](std::size_t k) -> const CNpiece_end & {
        return (k & 1) ? pieces[k >> 1].pt2 : pieces[k >> 1].pt1;
    };
    auto cell_of = [&](std::size_t j) { return static_cast<std::size_t>(tags_[j] >> 8); };
    // pairs end k (cut from edge e) with the ends of piece j cut from edge f
    auto meet = [&](std::size_t k, bool filed, std::size_t j, int f) {
        for (unsigned w = 0; w < 2; ++w) {
            const unsigned nib = static_cast<unsigned>(tags_[j] >> (4 * w)) & 15u;
            if (!(nib & 4u) || static_cast<int>(nib & 3u) != f) continue;
            // ends both in the index have been paired there
            if (filed && (nib & 8u)) continue;
            if (CNmatch_end(point(k), point(2 * j + w), delta)) index.pair(k, 2 * j + w);
        }
    };
    cursor_ = 0;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const std::size_t cell = cell_of(i);
        for (unsigned w = 0; w < 2; ++w) {
            const unsigned nib = static_cast<unsigned>(tags_[i] >> (4 * w)) & 15u;
            if (!(nib & 4u)) continue;
            const int e = static_cast<int>(nib & 3u);
            const bool filed = nib & 8u;
            const std::size_t k = 2 * i + w;
            // the pieces of the same cell before this one
            std::size_t j = i;
            while (j > 0 && cell_of(j - 1) == cell) meet(k, filed, --j, e);
            // an end is given an edge only where the edge has a cell across
            const std::size_t q = grid.across_interior(cell, e);
            if (q > cell) continue;
            const int f = grid.shared(e);
            if (q + 1 == cell) {
                // the cell before: its pieces are the ones just before
                for (; j > 0 && cell_of(j - 1) == q; --j) meet(k, filed, j - 1, f);
            } else {
                for (j = first_of(q, i); j < i && cell_of(j) == q; ++j) meet(k, filed, j, f);
            }
        }
    }
}
