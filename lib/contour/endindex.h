// Contour piece ends: the pieces of one level as the join keeps them, the
// join's test of two points, and the index that tells, for every piece end,
// the pieces that can continue a curve there.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// A cut point of a cell edge.
struct CNpiece_end {
    double x, y, z;
};

// A piece of contour line from pt1 to pt2; the index keeps the partners of
// both ends beside them, so that one cache line holds all the join reads.
struct alignas(64) CNpiece {
    CNpiece_end pt1, pt2;
    std::uint64_t link[2];
};

// The squared distance up to which two points coincide for a tolerance
// length delta: max(1e-15 delta^2, 1e-50), the floor also for a NaN delta.
inline double CNjoin_tolerance(double delta)
{
    const double t = 1e-15 * delta * delta;
    return t > 1e-50 ? t : 1e-50;
}

// 1 when the points are farther apart than the tolerance (a NaN distance
// included), else 0. Every coincidence test of the tracing goes through here.
inline int CNlong_distance(double ax, double ay, double az, double bx, double by, double bz,
                           double delta)
{
    const double dx = ax - bx, dy = ay - by, dz = az - bz;
    return dx * dx + dy * dy + dz * dz <= CNjoin_tolerance(delta) ? 0 : 1;
}

// The join's test: end continues a curve whose end is pt when their x agree
// within 1e-30 (the cheap test, made first) and the two points coincide.
// The test is symmetric in its two points.
inline bool CNend_matches(const CNpiece_end &end, const CNpiece_end &pt, double delta)
{
    return std::fabs(end.x - pt.x) < 1e-30 &&
           CNlong_distance(end.x, end.y, end.z, pt.x, pt.y, pt.z, delta) == 0;
}

// The partners of every end of a piece array: the ends of other pieces that
// pass CNend_matches with it. End k is pt1 (k even) or pt2 (k odd) of piece
// k / 2. find answers exactly as a walk of the pieces in array order would
// for the point of end k, provided the piece of end k is already taken (the
// join only ever asks so).
class CNend_index {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Finds the partners of all ends (the links of the pieces), reusing the
    // memory of an earlier build; throws std::bad_alloc when memory is short.
    void build(std::vector<CNpiece> &pieces, double delta);

    // The first piece not taken with an end matching end k, or none.
    std::size_t find(std::size_t k) const;
    // Marks a piece as used up; find passes over it from now on.
    void take(std::size_t piece) { taken_[piece] = 1; }
    bool taken(std::size_t piece) const { return taken_[piece] != 0; }

private:
    bool filed(const CNpiece_end &e) const;
    std::size_t tile_of(double x, double y) const;
    void add_partner(std::size_t k, std::size_t j);

    std::vector<CNpiece> *pieces_ = nullptr;
    double delta_ = 0;
    std::vector<std::uint8_t> taken_;
    bool all_y_ = false;    // infinite tolerance: y plays no part
    double yscale_ = 1;     // y cells are 1 / yscale_ wide, a power of two
    double yreach_ = 0;     // beyond every coinciding y
    // tiles: a coarse grid over the ends, each with its own small hash
    // table, so that filing the ends in array order stays in a few cache
    // lines at a time
    int ntx_ = 1, nty_ = 1;
    double x0_ = 0, sx_ = 0, y0_ = 0, sy_ = 0;
    std::vector<std::uint64_t> start_;      // slot offset of each tile's table
    std::vector<std::uint64_t> slots_;
    // ends with more than one partner: chains of (end, next) nodes
    struct Node {
        std::uint64_t end;
        std::uint64_t next;
    };
    std::vector<Node> nodes_;
};
