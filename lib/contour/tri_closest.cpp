// The closest pair of the points, with the result and the tie rule of the
// all-pairs scan, in O(n log n).
#include "contour/tristeps.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

// Fused multiply-adds would move the ties of the squared distances.
#include "contour/fpexact.h"

namespace {

// The squared distance of the published scan, always with i < j.
inline double dist2(const double *x, const double *y, int i, int j)
{
    if (i > j) std::swap(i, j);
    return (x[j] - x[i]) * (x[j] - x[i]) + (y[j] - y[i]) * (y[j] - y[i]);
}

// The best pair so far. A pair replaces it when nearer, or equally near and
// earlier in (i, j) order: the all-pairs scan keeps the first of equals.
struct Best {
    const double *x;
    const double *y;
    double d2;
    int a = 0;
    int b = 1;

    // False when the two points are at squared distance 0.
    bool offer(int i, int j)
    {
        if (i > j) std::swap(i, j);
        double e = dist2(x, y, i, j);
        if (e == 0.0) return false;
        if (e < d2 || (e == d2 && (i < a || (i == a && j < b)))) {
            d2 = e;
            a = i;
            b = j;
        }
        return true;
    }
};

// Every pair left out below has a squared x or y difference above the best
// squared distance. Rounding is monotonic, so its squared distance, which is
// at least the rounded square of either difference, is above it too: the
// result is exact, ties included.

// A plane sweep in x with the active points ordered by y: O(n log n) for
// any input.
bool sweep(const double *x, const double *y, const std::vector<int> &byx, Best &best)
{
    std::set<std::pair<double, int>> active;
    std::size_t left = 0;
    for (std::size_t q = 0; q < byx.size(); ++q) {
        int j = byx[q];
        while (left < q) {
            int i = byx[left];
            double dx = x[j] - x[i];
            if (dx * dx <= best.d2) break;
            active.erase({y[i], i});
            ++left;
        }
        auto from = active.lower_bound({y[j], -1});
        for (auto it = from; it != active.end(); ++it) {
            double dy = it->first - y[j];
            if (dy * dy > best.d2) break;
            if (!best.offer(it->second, j)) return false;
        }
        for (auto it = from; it != active.begin();) {
            --it;
            double dy = y[j] - it->first;
            if (dy * dy > best.d2) break;
            if (!best.offer(it->second, j)) return false;
        }
        active.insert({y[j], j});
    }
    return true;
}

} // namespace

namespace cntri {

bool closest_pair(int n, const double *x, const double *y, int &a, int &b)
{
    Best best{x, y, dist2(x, y, 0, 1)};
    if (best.d2 == 0.0) return false;

    std::vector<int> byx(static_cast<std::size_t>(n));
    std::iota(byx.begin(), byx.end(), 0);
    std::sort(byx.begin(), byx.end(), [x](int i, int j) { return x[i] < x[j]; });

    // Scattered points leave only a few others within the best distance in
    // x, so a backward walk over the x order is quickest. Points stacked on
    // a few vertical lines would make it quadratic: past a budget of steps,
    // the sweep with the y order takes over (from the best pair so far).
    long long budget = 32LL * n + 1024;
    bool swept = false;
    for (std::size_t q = 1; q < byx.size() && !swept; ++q) {
        int j = byx[q];
        for (std::size_t r = q; r-- > 0;) {
            int i = byx[r];
            double dx = x[j] - x[i];
            if (dx * dx > best.d2) break;
            if (--budget < 0) {
                swept = true;
                break;
            }
            double dy = y[j] - y[i];
            if (dy * dy > best.d2) continue;
            if (!best.offer(i, j)) return false;
        }
    }
    if (swept && !sweep(x, y, byx, best)) return false;
    a = best.a;
    b = best.b;
    return true;
}

} // namespace cntri
