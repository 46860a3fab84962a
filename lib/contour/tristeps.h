// Steps of the scattered-point triangulation shared by its source files:
// the closest pair, the insertion order, the exact orientation sign and the
// triangulation driver with its test hooks.
#pragma once

#include <vector>

namespace cntri {

// The angle tolerance of the collinearity and visibility tests and the
// margin of the exchange test (squared sines).
constexpr double EPSLN = 1.0e-6;

// The closest pair of the n >= 2 points as the all-pairs scan over i < j
// finds it: the smallest squared distance (x[j]-x[i])^2 + (y[j]-y[i])^2, the
// first pair in (i, j) order among equals, a < b. False when some pair is at
// squared distance 0 (identical points); a and b are then unspecified.
// Expects finite coordinates.
bool closest_pair(int n, const double *x, const double *y, int &a, int &b);

// The order in which a selection sort that takes the first smallest
// remaining key and swaps it to the front visits the keys w[0..count): on
// return perm[j] is the original position of the key placed at position j.
// Equal keys come out in the order that sort leaves them in, which is not
// their original order.
void selection_order(const double *w, int count, std::vector<int> &perm);

// The sign of (b - a) x (c - a), exact: 1 counter-clockwise, -1 clockwise,
// 0 collinear. Exact for coordinates that are 0 or of magnitude between
// 2^-400 and 2^400 (see exact_range); elsewhere only as good as doubles.
int orient(double ax, double ay, double bx, double by, double cx, double cy);

// True when c lies in the range where orient is exact and products of two
// coordinate differences neither overflow nor underflow.
bool exact_range(double c);

// Whether the nt triangles (ipt, three corners each) of the n points with
// nl border segments form a triangulated disc lying flat: every triangle
// counter-clockwise by the exact sign, no edge used twice in one direction,
// and 2 n - nl - 2 triangles, as many as such a disc has.
bool sound_mesh(int n, const double *x, const double *y, int nt, const std::vector<int> &ipt,
                int nl);

// Test hooks of the triangulation driver.
struct Options {
    bool full_scan = false;   // find every visible border chain by the full border scan
    bool eager_recentre = false;   // choose the inner point afresh before every scan
};
struct Stats {
    long certified = 0;       // insertions whose visible chain was found from the facing runs
    long past_reflex = 0;     // of those, insertions while some border point turned right or back
    long reflex_looked_at = 0;   // border points turning right or back looked at, all insertions
    long scanned = 0;         // insertions that walked the whole border
    long recentred = 0;       // times the inner point of the star-shape test was chosen afresh
};

// idtang with hooks: the same results, messages and status.
int triangulate(int n, const double *xd, const double *yd,
                int &nt, std::vector<int> &ipt, int &nl, std::vector<int> &ipl,
                const Options &options, Stats *stats);

} // namespace cntri
