// The end index: for every piece end, the pieces that can continue a curve there.
//
// Also the pieces of one level as the join keeps them and the join's test of
// two points.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// An allocator for the large arrays of the tracing: plain memory aligned to
// cache lines (64 bytes), so that a piece never straddles more lines than it
// must.
template <class T>
struct CNhuge_allocator {
    using value_type = T;

    CNhuge_allocator() = default;
    template <class U>
    CNhuge_allocator(const CNhuge_allocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T) / 2) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        const std::size_t align = alignof(T) > 64 ? alignof(T) : 64;
        void *p = std::aligned_alloc(align, (bytes + align - 1) / align * align);
        if (!p) throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t) noexcept { std::free(p); }

    template <class U>
    bool operator==(const CNhuge_allocator<U> &) const noexcept { return true; }
};

template <class T>
using CNhuge_vector = std::vector<T, CNhuge_allocator<T>>;

// A cut point of a cell edge.
struct CNpiece_end {
    double x, y, z;
};

// A piece of contour line from pt1 to pt2.
struct CNpiece {
    CNpiece_end pt1, pt2;
};

// The squared distance up to which two points coincide for a tolerance
// length delta: max(1e-15 delta^2, 1e-50), the floor also for a NaN delta.
inline double CNmeasure_tolerance(double delta)
{
    const double t = 1e-15 * delta * delta;
    return t > 1e-50 ? t : 1e-50;
}

// 1 when the points are farther apart than the tolerance (a NaN distance
// included), else 0. Every coincidence test of the tracing goes through here.
inline int CNcompare_distance(double ax, double ay, double az, double bx, double by, double bz,
                              double delta)
{
    const double dx = ax - bx, dy = ay - by, dz = az - bz;
    return dx * dx + dy * dy + dz * dz <= CNmeasure_tolerance(delta) ? 0 : 1;
}

// The join's test: end continues a curve whose end is pt when their x agree
// within 1e-30 (the cheap test, made first) and the two points coincide.
// The test is symmetric in its two points.
inline bool CNmatch_end(const CNpiece_end &end, const CNpiece_end &pt, double delta)
{
    return std::fabs(end.x - pt.x) < 1e-30 &&
           CNcompare_distance(end.x, end.y, end.z, pt.x, pt.y, pt.z, delta) == 0;
}

// The pieces of one level and the partners of their ends: the ends of
// other pieces that pass CNmatch_end with them. End k is pt1 (k even) or
// pt2 (k odd) of piece k / 2. find answers exactly as a walk of the pieces
// in order would for the point of end k, provided the piece of end k is
// already taken (the join only ever asks so).
//
// A level goes begin, add for every piece, finish; the memory of one level
// is reused by the next.
class CNend_index {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Starts a level with the tolerance length delta. The ends are filed in
    // tiles over the frame [xlo, xhi] x [ylo, yhi] sized for about expected
    // ends: any frame, even a NaN one, gives the same partners; one near
    // the bounds of the ends files them fastest.
    void begin(double delta, double xlo, double xhi, double ylo, double yhi,
               std::size_t expected);
    // Room for about this many pieces, asked for before a level's first
    // piece so that the arrays are not grown and copied on the way; no
    // room is no error (they grow as needed).
    void expect_pieces(std::size_t n);
    // Appends a piece; throws std::bad_alloc when memory is short.
    void add(const CNpiece_end &pt1, const CNpiece_end &pt2);
    // Appends a piece whose ends are filed only as asked: an end not filed
    // gets the partners that pair() gives it, and is nobody's partner here.
    void add(const CNpiece_end &pt1, const CNpiece_end &pt2, bool file1, bool file2);
    // Finds the partners of all ends; throws std::bad_alloc when memory is
    // short.
    void finish();

    const CNhuge_vector<CNpiece> &pieces() const { return pieces_; }
    // The first piece not taken with an end matching end k, or none.
    std::size_t find(std::size_t k) const;
    // The one partner of end k, or none when it has none or several; the
    // join guesses its way ahead with it.
    std::size_t only_partner(std::size_t k) const
    {
        const std::uint32_t l = link_[k];
        return (l && !(l & 1)) ? (l >> 1) - 1 : none;
    }
    // Asks the memory system for the piece of end k, while the join is busy
    // elsewhere.
    void prefetch(std::size_t k) const
    {
        const char *p = reinterpret_cast<const char *>(&pieces_[k >> 1]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + sizeof(CNpiece) - 1);
    }
    // Makes ends a and b partners of each other (ends matched outside the
    // index), any time after their pieces were added; throws std::bad_alloc
    // when memory is short.
    void pair(std::size_t a, std::size_t b)
    {
        add_partner(a, b);
        add_partner(b, a);
    }
    // Marks a piece as used up; find passes over it from now on.
    void take(std::size_t piece) { taken_[piece] = 1; }
    bool taken(std::size_t piece) const { return taken_[piece] != 0; }

private:
    // The tiles an end reaches, and its own.
    struct Reach {
        std::size_t home;
        int txl, txh, tyl, tyh;
    };
    struct Node {
        std::uint64_t end;
        std::uint64_t next;
    };

    void grow(const CNpiece_end &pt1, const CNpiece_end &pt2);
    bool filed(const CNpiece_end &e) const;
    Reach reach(const CNpiece_end &e) const;
    void count(const CNpiece_end &e, std::size_t k);
    void search_tile(std::size_t first, std::size_t last);
    void meet(std::uint64_t later, const CNpiece_end &pt, std::uint64_t earlier);
    const CNpiece_end &end(std::size_t k) const
    {
        return (k & 1) ? pieces_[k >> 1].pt2 : pieces_[k >> 1].pt1;
    }
    void add_partner(std::size_t k, std::size_t j);

    CNhuge_vector<CNpiece> pieces_;
    // per end: no partner (0), one partner end j ((j + 1) * 2), or the first
    // of a chain of nodes ((node number + 1) * 2 + 1); 32 bits keep the
    // array small enough to stay in the cache while the join runs
    CNhuge_vector<std::uint32_t> link_;
    double delta_ = 0;
    CNhuge_vector<std::uint8_t> taken_;
    bool all_y_ = false;    // infinite tolerance: y plays no part
    double yscale_ = 1;     // y cells are 1 / yscale_ wide, a power of two
    double yreach_ = 0;     // beyond every coinciding y
    // tiles: a coarse grid over the ends, searched one at a time
    int ntx_ = 1, nty_ = 1;
    double x0_ = 0, sx_ = 0, y0_ = 0, sy_ = 0;
    double xreach_t_ = 0, yreach_t_ = 0;
    std::vector<std::uint64_t> start_;      // first record of each tile
    // the home tile of each end, marked when its reach crosses into others
    static constexpr std::uint32_t reaching = std::uint32_t{1} << 31;
    // per filed end, in the order of the ends: its number (high 32 bits)
    // and its home tile with the mark
    CNhuge_vector<std::uint64_t> homes_;
    std::vector<std::uint64_t> fill_;
    // the ends of each tile: the end's number times two, plus 1 for a guest
    // (an end resident in a neighbour tile whose reach comes in)
    CNhuge_vector<std::uint64_t> records_;
    // the hash of the tile being searched: record numbers and their keys
    std::vector<std::uint32_t> table_;
    std::vector<std::uint64_t> hashes_;
    // ends with more than one partner: chains of (end, next) nodes
    std::vector<Node> nodes_;
};
