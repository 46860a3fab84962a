// The published IDTANG as plain loops over arrays, the reference the fast
// triangulation is checked against: all-pairs closest pair, selection sort,
// the whole border scanned and rotated for each point, the whole triangle
// list scanned for each flagged line.
#pragma once

#include <string>
#include <vector>

namespace reftri {

struct Result {
    int status = 0;            // 1 triangulated; 0 failed
    std::string failure;       // "size", "identical", "collinear" when failed
    std::vector<int> ipt;      // three corners per triangle, 0-based
    std::vector<int> ipl;      // start, end, triangle per border segment
};

// With exact_third, a set the published collinearity test refuses goes on
// with the first point in insertion order that lies off the line of the
// closest pair by the exact orientation sign (the first triangle turned by
// that sign); only a set with no such point, or whose mesh from such a
// point is not sound (cntri::sound_mesh), fails as collinear.
Result published_idtang(int n, const double *x, const double *y, bool exact_third = false);

// The all-pairs closest pair (false for a pair at squared distance 0).
bool published_closest_pair(int n, const double *x, const double *y, int &a, int &b);

// The published selection sort of w: perm[j] = original index at position j.
std::vector<int> published_selection_order(const std::vector<double> &w);

} // namespace reftri
