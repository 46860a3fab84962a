// The end index: tiles of piece ends searched for their partners.
#include "contour/endindex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

// The partners are found tile by tile. The ends are sorted by count into
// the tiles of a coarse grid over the level; an end whose reach (+-2e-30 in
// x, +-2 r in y, r being the square root of the tolerance) crosses into
// other tiles is copied into those as well, marked as a guest. The tile of a
// coordinate is a monotone function of it, so the tile of any end that
// matches an end holds that end too, as a resident or a guest. Each tile is
// then searched on its own, in the cache, with a small hash of keys chosen
// per axis so that any end that can pass the test with a point has the
// point's key or the key of the one neighbour cell on the nearer side:
// - x: doubles at least 2^-40 in magnitude that differ are more than 1e-28
//   apart, so there only an equal x passes the x test and the key is the
//   value's bits; smaller x (0.0, -0.0 and tiny values alike) fall into cells
//   of 2^-96, far wider than 1e-30.
// - y: two coinciding points are less than 1.5 r apart in y; cells are a
//   power of two above 256 r. Where y is too large for such cells its
//   neighbours are farther apart than r, and the key is the value's bits
//   again. Under an infinite tolerance y plays no part.
// Ends whose x (or, under a finite tolerance, y) is not finite never pass
// the test and are not filed. A pair of ends is taken in the tile where the
// later of the two (by number) is a resident, so each pair is met once.
//

namespace {

constexpr double exact_x = 0x1p-40;
// x cells are 2^-96 wide
constexpr double x_scale = 0x1p96;
// The nearer neighbour cell is probed only this close to a cell edge. A
// point that passes the x test lies within 0.08 x cells, one that coincides
// within 1.5 r < 0.006 y cells (wide y cells spare most probes).
constexpr double x_edge = 0.125;
constexpr double y_edge = 1.0 / 128;
// cell numbers are moved below the bit patterns of the values that are
// filed by themselves, so the two kinds of key never meet
constexpr std::int64_t x_cell_base = std::int64_t{1} << 58;
constexpr std::int64_t y_cell_base = std::int64_t{1} << 54;
// beyond every x that passes the x test
constexpr double x_reach = 2e-30;
// ends per tile, on average
constexpr std::size_t per_tile = 32;
// and at most this many tiles (8 MiB of tile offsets)
constexpr std::size_t max_tiles = std::size_t{1} << 20;
// end and node numbers in a link, times two plus a mark, fit 32 bits
constexpr std::size_t max_links = std::size_t{1} << 30;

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
void cells_of(double q, std::int64_t base, double edge, bool lookup, Cells &c)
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
    cells_of(x * x_scale, x_cell_base, x_edge, lookup, c);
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
    cells_of(q, y_cell_base, y_edge, lookup, c);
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

// The position of v in tiles along one axis: t = (v / 2 - v0) s, with a
// relative error of at most 2.02 epsilon (three rounded steps, the first
// exact).
double tile_pos(double v, double v0, double s)
{
    return s == 0 ? 0 : (v * 0.5 - v0) * s;
}

// The tile of a position among n; monotone in it.
int tile_at(double t, int n)
{
    double c = t > 0 ? t : 0.0;     // also for NaN
    const double last = n - 1;
    c = c < last ? c : last;
    return static_cast<int>(c);
}

// At most n tiles over [lo, hi], and not narrower than four reaches, so
// that an end reaches into one neighbour tile at most.
int tiles_along(double lo, double hi, double reach, int n)
{
    const double fit = (hi * 0.5 - lo * 0.5) / (2 * reach);
    if (!(fit >= 2)) return 1;      // also NaN
    return fit < n ? static_cast<int>(fit) : n;
}

} // namespace

bool CNend_index::filed(const CNpiece_end &e) const
{
    return std::isfinite(e.x) && (all_y_ || std::isfinite(e.y));
}

// Two points within the reach of each other lie less than reach_t + 4.5e-16
// |t| apart in tile positions (reach_t the reach in positions, the rest the
// rounding of both positions); twice that bound also covers the rounding of
// the bounds themselves. Tiles of the bounds taken so bracket the tile of
// every end in reach.
CNend_index::Reach CNend_index::reach(const CNpiece_end &e) const
{
    Reach r;
    const double tx = tile_pos(e.x, x0_, sx_);
    const double mx = 2 * (xreach_t_ + 4.5e-16 * std::fabs(tx));
    const int hx = tile_at(tx, ntx_);
    r.txl = tile_at(tx - mx, ntx_);
    r.txh = tile_at(tx + mx, ntx_);
    int hy = 0;
    r.tyl = r.tyh = 0;
    if (!all_y_) {
        const double ty = tile_pos(e.y, y0_, sy_);
        const double my = 2 * (yreach_t_ + 4.5e-16 * std::fabs(ty));
        hy = tile_at(ty, nty_);
        r.tyl = tile_at(ty - my, nty_);
        r.tyh = tile_at(ty + my, nty_);
    }
    r.home = static_cast<std::size_t>(hx) * static_cast<std::size_t>(nty_) +
             static_cast<std::size_t>(hy);
    return r;
}

void CNend_index::add_partner(std::size_t k, std::size_t j)
{
    std::uint32_t &l = link_[k];
    if (l == 0) {
        l = static_cast<std::uint32_t>((j + 1) << 1);
        return;
    }
    if (!(l & 1)) {
        // a second partner: the first moves into a chain
        nodes_.push_back({(l >> 1) - 1, 0});
        l = static_cast<std::uint32_t>((nodes_.size() << 1) | 1);
    }
    nodes_.push_back({j, l >> 1});
    if (nodes_.size() >= max_links) throw std::bad_alloc();
    l = static_cast<std::uint32_t>((nodes_.size() << 1) | 1);
}

void CNend_index::begin(double delta, double xlo, double xhi, double ylo, double yhi,
                        std::size_t expected)
{
    delta_ = delta;
    pieces_.clear();
    link_.clear();
    homes_.clear();
    nodes_.clear();
    const double tol = CNmeasure_tolerance(delta);
    all_y_ = std::isinf(tol);
    if (!all_y_) {
        const double r = std::sqrt(tol);
        // r lies in [1e-25, 2^512], so the scale is a normal double
        yscale_ = std::ldexp(1.0, -(std::ilogb(r) + 9));
        yreach_ = 2 * r;
    }
    const std::size_t ntiles = std::clamp<std::size_t>(expected / per_tile, 1, max_tiles);
    if (all_y_) {
        ntx_ = tiles_along(xlo, xhi, x_reach, static_cast<int>(ntiles));
        nty_ = 1;
    } else {
        const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(ntiles))));
        ntx_ = tiles_along(xlo, xhi, x_reach, side);
        nty_ = tiles_along(ylo, yhi, yreach_, side);
    }
    x0_ = xlo * 0.5;
    sx_ = tile_scale(xlo, xhi, ntx_);
    y0_ = ylo * 0.5;
    sy_ = all_y_ ? 0 : tile_scale(ylo, yhi, nty_);
    // the reaches in tile positions, rounded up
    xreach_t_ = x_reach * 0.5 * sx_ * (1 + 1e-9);
    yreach_t_ = all_y_ ? 0 : yreach_ * 0.5 * sy_ * (1 + 1e-9);
    start_.assign(static_cast<std::size_t>(ntx_) * static_cast<std::size_t>(nty_) + 1, 0);
}

void CNend_index::expect_pieces(std::size_t n)
{
    // pages of room not written to cost no memory
    if (n <= pieces_.capacity() || n >= max_links / 2) return;
    try {
        pieces_.reserve(n);
        link_.reserve(2 * n);
    } catch (const std::bad_alloc &) {
    }
}

void CNend_index::count(const CNpiece_end &e, std::size_t k)
{
    if (!filed(e)) return;
    const Reach r = reach(e);
    const bool guest = r.txl != r.txh || r.tyl != r.tyh;
    if (!guest) {
        ++start_[r.home + 1];
    } else {
        for (int tx = r.txl; tx <= r.txh; ++tx)
            for (int ty = r.tyl; ty <= r.tyh; ++ty)
                ++start_[static_cast<std::size_t>(tx) * static_cast<std::size_t>(nty_) +
                         static_cast<std::size_t>(ty) + 1];
    }
    homes_.push_back((static_cast<std::uint64_t>(k) << 32) |
                     static_cast<std::uint32_t>(r.home) | (guest ? reaching : 0));
}

void CNend_index::grow(const CNpiece_end &pt1, const CNpiece_end &pt2)
{
    // an end's number has to fit a link
    if (2 * pieces_.size() + 2 >= max_links) throw std::bad_alloc();
    pieces_.push_back({pt1, pt2});
    link_.push_back(0);
    link_.push_back(0);
}

void CNend_index::add(const CNpiece_end &pt1, const CNpiece_end &pt2)
{
    grow(pt1, pt2);
    const std::size_t k = 2 * (pieces_.size() - 1);
    count(pt1, k);
    count(pt2, k + 1);
}

void CNend_index::add(const CNpiece_end &pt1, const CNpiece_end &pt2, bool file1, bool file2)
{
    grow(pt1, pt2);
    const std::size_t k = 2 * (pieces_.size() - 1);
    if (file1) count(pt1, k);
    if (file2) count(pt2, k + 1);
}

void CNend_index::finish()
{
    // the links grew with the pieces and may hold partners already paired
    taken_.assign(pieces_.size(), 0);
    const std::size_t tiles = start_.size() - 1;
    for (std::size_t t = 1; t <= tiles; ++t) start_[t] += start_[t - 1];

    // the ends into their tiles, in the order of their numbers
    records_.resize(start_[tiles]);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (const std::uint64_t filed_end : homes_) {
        const std::size_t k = static_cast<std::size_t>(filed_end >> 32);
        const std::uint32_t home = static_cast<std::uint32_t>(filed_end);
        const CNpiece_end &e = (k & 1) ? pieces_[k >> 1].pt2 : pieces_[k >> 1].pt1;
        if (!(home & reaching)) {
            records_[fill_[home]++] = static_cast<std::uint64_t>(k) << 1;
            continue;
        }
        const Reach r = reach(e);
        for (int tx = r.txl; tx <= r.txh; ++tx)
            for (int ty = r.tyl; ty <= r.tyh; ++ty) {
                const std::size_t t = static_cast<std::size_t>(tx) * static_cast<std::size_t>(nty_) +
                                      static_cast<std::size_t>(ty);
                records_[fill_[t]++] = (static_cast<std::uint64_t>(k) << 1) | (t != r.home);
            }
    }
    for (std::size_t t = 0; t < tiles; ++t) search_tile(start_[t], start_[t + 1]);
}

void CNend_index::search_tile(std::size_t first, std::size_t last)
{
    const std::size_t n = last - first;
    if (n < 2) return;
    // record numbers within a tile are kept in 32 bits
    if (n >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const std::size_t size = std::bit_ceil(2 * n);
    const std::size_t mask = size - 1;
    table_.assign(size, 0);
    hashes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t ref = records_[first + i];
        const CNpiece_end &e = end(static_cast<std::size_t>(ref >> 1));
        Cells xc{}, yc{};
        x_cells(e.x, true, xc);
        y_cells(e.y, true, all_y_, yscale_, yc);
        std::uint64_t h[4];
        int nh = 0;
        for (int a = 0; a < xc.n; ++a)
            for (int b = 0; b < yc.n; ++b) h[nh++] = key_hash(xc.v[a], yc.v[b]);

        // the ends before it in this tile that match it; the probe run of
        // its own key ends at the slot it is filed in
        std::size_t free_slot = 0;
        for (int q = 0; q < nh; ++q) {
            std::size_t s = h[q] & mask;
            for (; table_[s]; s = (s + 1) & mask) {
                const std::size_t j = table_[s] - 1;
                if (hashes_[j] == h[q]) meet(ref, e, records_[first + j]);
            }
            if (q == 0) free_slot = s;
        }
        hashes_[i] = h[0];
        table_[free_slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void CNend_index::meet(std::uint64_t later, const CNpiece_end &pt, std::uint64_t earlier)
{
    const std::size_t a = static_cast<std::size_t>(later >> 1);
    const std::size_t b = static_cast<std::size_t>(earlier >> 1);
    // the other end of its own piece is never asked for, and a pair counts
    // in the tile where its later end is resident
    if ((a >> 1) == (b >> 1) || (later & 1)) return;
    if (CNmatch_end(pt, end(b), delta_)) {
        add_partner(a, b);
        add_partner(b, a);
    }
}

std::size_t CNend_index::find(std::size_t k) const
{
    const std::uint32_t l = link_[k];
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
