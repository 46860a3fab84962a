#include "contour/endindex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

// The partners are found by filing every end, in array order, in a hash of
// keys and asking it, before filing an end, for the ends filed so far that
// match it; the test is symmetric, so each pair is met once, from its later
// end. Keys are chosen per axis so that any end that can pass the test with
// a point has the point's key or the key of the one neighbour cell on the
// nearer side:
// - x: doubles at least 2^-40 in magnitude that differ are more than 1e-28
//   apart, so there only an equal x passes the x test and the key is the
//   value's bits; smaller x (0.0, -0.0 and tiny values alike) fall into cells
//   of 2^-96, far wider than 1e-30.
// - y: two coinciding points are less than 1.5 r apart in y, r being the
//   square root of the tolerance; cells are a power of two above 16 r. Where
//   y is too large for such cells its neighbours are farther apart than r,
//   and the key is the value's bits again. Under an infinite tolerance y
//   plays no part.
// Ends whose x (or, under a finite tolerance, y) is not finite never pass
// the test and are not filed.
//
// The hash is a set of open-addressing tables with linear probing, one per
// tile of a coarse grid over the ends: a query visits the tiles that the x
// interval of +-2e-30 and the y interval of +-2 r round the point touch. The
// tile of a coordinate is a monotone function of it, so those tiles hold
// every end that can match. A slot holds the end's number and 24 bits of the
// key's hash.
//
// A link holds no partner (0), one partner end j ((j + 1) * 2), or the first
// of a chain of nodes (node number + 1) * 2 + 1.

namespace {

constexpr double exact_x = 0x1p-40;
// x cells are 2^-96 wide
constexpr double x_scale = 0x1p96;
// the nearer neighbour cell is probed only this close to a cell edge
constexpr double edge = 0.125;
// cell numbers are moved below the bit patterns of the values that are
// filed by themselves, so the two kinds of key never meet
constexpr std::int64_t x_cell_base = std::int64_t{1} << 58;
constexpr std::int64_t y_cell_base = std::int64_t{1} << 54;
// beyond every x that passes the x test
constexpr double x_reach = 2e-30;
// ends per tile, on average
constexpr std::size_t per_tile = 32;
constexpr int fp_bits = 24;
constexpr std::uint64_t fp_mask = (std::uint64_t{1} << fp_bits) - 1;

struct Cells {
    std::uint64_t v[2];
    int n;
};

std::uint64_t key_hash(std::uint64_t xk, std::uint64_t yk)
{
    std::uint64_t h = xk * 0x9e3779b97f4a7c15ULL + yk;
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

// The cell of q, a coordinate scaled exactly by a power of two with
// |q| < 2^58, and on lookups near one of its edges the neighbour across it.
void cells_of(double q, std::int64_t base, bool lookup, Cells &c)
{
    std::int64_t cell = static_cast<std::int64_t>(q);   // toward zero
    if (static_cast<double>(cell) > q) --cell;          // so: floor
    c.v[0] = static_cast<std::uint64_t>(cell + base);
    c.n = 1;
    if (!lookup) return;
    const double frac = q - static_cast<double>(cell);
    if (frac < edge) c.v[c.n++] = static_cast<std::uint64_t>(cell - 1 + base);
    else if (frac > 1.0 - edge) c.v[c.n++] = static_cast<std::uint64_t>(cell + 1 + base);
}

bool x_cells(double x, bool lookup, Cells &c)
{
    if (!std::isfinite(x)) return false;
    if (std::fabs(x) >= exact_x) {
        c.v[0] = std::bit_cast<std::uint64_t>(x);
        c.n = 1;
        return true;
    }
    cells_of(x * x_scale, x_cell_base, lookup, c);
    return true;
}

bool y_cells(double y, bool lookup, bool all_y, double yscale, Cells &c)
{
    if (all_y) {
        c.v[0] = 0;
        c.n = 1;
        return true;
    }
    if (!std::isfinite(y)) return false;
    // a power-of-two scale: exact, or rounded into the same cells near 0
    const double q = y * yscale;
    if (!(std::fabs(q) < 0x1p52)) {
        c.v[0] = std::bit_cast<std::uint64_t>(y);
        c.n = 1;
        return true;
    }
    cells_of(q, y_cell_base, lookup, c);
    return true;
}

// n tiles per unit of the halved coordinate over [lo, hi] (halved, so that
// the width of any finite range stays finite); 0 puts everything in tile 0.
double tile_scale(double lo, double hi, int n)
{
    const double w = hi * 0.5 - lo * 0.5;
    if (n <= 1 || !(w > 0)) return 0;
    const double s = n / w;
    return std::isfinite(s) ? s : 0;
}

// The tile of v along one axis; monotone in v.
int tile_along(double v, double v0, double s, int n)
{
    const double t = (v * 0.5 - v0) * s;
    if (!(t > 0)) return 0;
    if (t >= n - 1) return n - 1;
    return static_cast<int>(t);
}

} // namespace

bool CNend_index::filed(const CNpiece_end &e) const
{
    return std::isfinite(e.x) && (all_y_ || std::isfinite(e.y));
}

std::size_t CNend_index::tile_of(double x, double y) const
{
    const int tx = tile_along(x, x0_, sx_, ntx_);
    const int ty = all_y_ ? 0 : tile_along(y, y0_, sy_, nty_);
    return static_cast<std::size_t>(tx) * static_cast<std::size_t>(nty_) +
           static_cast<std::size_t>(ty);
}

void CNend_index::add_partner(std::size_t k, std::size_t j)
{
    std::uint64_t &l = (*pieces_)[k >> 1].link[k & 1];
    if (l == 0) {
        l = (static_cast<std::uint64_t>(j) + 1) << 1;
        return;
    }
    if (!(l & 1)) {
        // a second partner: the first moves into a chain
        nodes_.push_back({(l >> 1) - 1, 0});
        l = (static_cast<std::uint64_t>(nodes_.size()) << 1) | 1;
    }
    nodes_.push_back({j, l >> 1});
    l = (static_cast<std::uint64_t>(nodes_.size()) << 1) | 1;
}

void CNend_index::build(std::vector<CNpiece> &pieces, double delta)
{
    pieces_ = &pieces;
    delta_ = delta;
    // an end's number has to fit a slot beside the fingerprint
    if (pieces.size() >= (std::size_t{1} << (62 - fp_bits))) throw std::bad_alloc();
    taken_.assign(pieces.size(), 0);
    nodes_.clear();
    const double tol = CNjoin_tolerance(delta);
    all_y_ = std::isinf(tol);
    if (!all_y_) {
        const double r = std::sqrt(tol);
        // r lies in [1e-25, 2^512], so the scale is a normal double
        yscale_ = std::ldexp(1.0, -(std::ilogb(r) + 5));
        yreach_ = 2 * r;
    }

    const std::size_t nends = 2 * pieces.size();
    auto end_at = [&](std::size_t k) -> const CNpiece_end & {
        return (k & 1) ? pieces[k >> 1].pt2 : pieces[k >> 1].pt1;
    };

    // the tiles cover the ends that can match at all
    const double inf = std::numeric_limits<double>::infinity();
    double xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
    std::size_t nfiled = 0;
    for (CNpiece &P : pieces) {
        P.link[0] = P.link[1] = 0;
        for (const CNpiece_end *e : {&P.pt1, &P.pt2}) {
            if (!filed(*e)) continue;
            ++nfiled;
            xlo = std::min(xlo, e->x);
            xhi = std::max(xhi, e->x);
            if (!all_y_) {
                ylo = std::min(ylo, e->y);
                yhi = std::max(yhi, e->y);
            }
        }
    }
    const std::size_t ntiles = std::max<std::size_t>(1, nfiled / per_tile);
    if (all_y_) {
        ntx_ = static_cast<int>(std::min<std::size_t>(ntiles, std::size_t{1} << 22));
        nty_ = 1;
    } else {
        ntx_ = nty_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(ntiles))), 1, 4096);
    }
    x0_ = y0_ = sx_ = sy_ = 0;
    if (nfiled) {
        x0_ = xlo * 0.5;
        sx_ = tile_scale(xlo, xhi, ntx_);
        if (!all_y_) {
            y0_ = ylo * 0.5;
            sy_ = tile_scale(ylo, yhi, nty_);
        }
    }

    // each tile's table: a power of two at least twice its count
    const std::size_t tiles = static_cast<std::size_t>(ntx_) * static_cast<std::size_t>(nty_);
    start_.assign(tiles + 1, 0);
    for (std::size_t k = 0; k < nends; ++k) {
        const CNpiece_end &e = end_at(k);
        if (filed(e)) ++start_[tile_of(e.x, e.y) + 1];
    }
    for (std::size_t t = 1; t <= tiles; ++t) {
        const std::uint64_t n = start_[t];
        start_[t] = start_[t - 1] + (n ? std::bit_ceil(2 * n) : 0);
    }
    // Each table is cleared just before its first use rather than all at
    // once: the ends come tile by tile, so a table is still in the cache
    // when it is filled.
    slots_.resize(start_[tiles]);
    std::uint64_t cleared = 0;
    auto ready = [&](std::size_t tile) {
        const std::uint64_t end = start_[tile + 1];
        if (end > cleared) {
            std::memset(&slots_[cleared], 0, (end - cleared) * sizeof(std::uint64_t));
            cleared = end;
        }
    };

    for (std::size_t k = 0; k < nends; ++k) {
        const CNpiece_end &e = end_at(k);
        Cells xc, yc;
        if (!filed(e) || !x_cells(e.x, true, xc) || !y_cells(e.y, true, all_y_, yscale_, yc))
            continue;
        std::uint64_t h[4];
        int nh = 0;
        for (int i = 0; i < xc.n; ++i)
            for (int j = 0; j < yc.n; ++j) h[nh++] = key_hash(xc.v[i], yc.v[j]);

        // The ends filed before that match this one. The probe run of the
        // own key in the own tile ends at the slot this end is filed in.
        const std::size_t own_tile = tile_of(e.x, e.y);
        std::uint64_t free_slot = 0;
        const int txl = tile_along(e.x - x_reach, x0_, sx_, ntx_);
        const int txh = tile_along(e.x + x_reach, x0_, sx_, ntx_);
        int tyl = 0, tyh = 0;
        if (!all_y_) {
            tyl = tile_along(e.y - yreach_, y0_, sy_, nty_);
            tyh = tile_along(e.y + yreach_, y0_, sy_, nty_);
        }
        for (int tx = txl; tx <= txh; ++tx)
            for (int ty = tyl; ty <= tyh; ++ty) {
                const std::size_t tile = static_cast<std::size_t>(tx) * static_cast<std::size_t>(nty_) +
                                         static_cast<std::size_t>(ty);
                const std::uint64_t base = start_[tile];
                const std::uint64_t size = start_[tile + 1] - base;
                if (!size) continue;
                ready(tile);
                const std::uint64_t mask = size - 1;
                for (int q = 0; q < nh; ++q) {
                    const std::uint64_t fp = h[q] >> (64 - fp_bits);
                    std::uint64_t i = h[q] & mask;
                    for (; slots_[base + i]; i = (i + 1) & mask) {
                        const std::uint64_t s = slots_[base + i];
                        if ((s & fp_mask) != fp) continue;
                        const std::size_t j = static_cast<std::size_t>((s >> fp_bits) - 1);
                        // the other end of its own piece is never asked for
                        if ((j >> 1) == (k >> 1)) continue;
                        if (CNend_matches(end_at(j), e, delta)) {
                            add_partner(k, j);
                            add_partner(j, k);
                        }
                    }
                    if (q == 0 && tile == own_tile) free_slot = base + i;
                }
            }
        // the own tile lies within the tiles probed (the tile of a
        // coordinate is monotone), so free_slot was set
        slots_[free_slot] = ((static_cast<std::uint64_t>(k) + 1) << fp_bits) | (h[0] >> (64 - fp_bits));
    }
}

std::size_t CNend_index::find(std::size_t k) const
{
    const std::uint64_t l = (*pieces_)[k >> 1].link[k & 1];
    if (l == 0) return none;
    if (!(l & 1)) {
        const std::size_t piece = static_cast<std::size_t>(((l >> 1) - 1) >> 1);
        return taken_[piece] ? none : piece;
    }
    std::size_t best = none;
    for (std::uint64_t n = l >> 1; n; n = nodes_[n - 1].next) {
        const std::size_t piece = static_cast<std::size_t>(nodes_[n - 1].end >> 1);
        if (piece < best && !taken_[piece]) best = piece;
    }
    return best;
}
