// The visiting order of a first-minimum selection sort, in O(n log n).
//
// The published routine orders the points by distance with a selection
// sort: for each position j it takes the first smallest key at or after j
// and swaps it with the key at j. That sort is not stable, so equal keys
// have to come out exactly as it leaves them. Keys are taken a value at a
// time, smallest first. While the keys of one value are placed, they do not
// move until taken: the front key is either one of them (and then it is the
// first of them) or a larger key, which goes to the slot of the key taken.
// So the keys of one value are taken in the order of their positions when
// their turn comes, and replaying the swaps keeps every position right.
#include "contour/tristeps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// The sort itself, for keys that are not all ordered (a NaN).
void plain_selection(const double *w, int count, std::vector<int> &perm)
{
    std::vector<double> key(w, w + count);
    for (int j = 0; j + 1 < count; ++j) {
        int m = j;
        double v = key[j];
        for (int k = j; k < count; ++k) {
            if (key[k] < v) {
                v = key[k];
                m = k;
            }
        }
        std::swap(perm[j], perm[m]);
        key[m] = key[j];
    }
}

} // namespace

namespace cntri {

void selection_order(const double *w, int count, std::vector<int> &perm)
{
    const std::size_t size = static_cast<std::size_t>(count);
    perm.resize(size);
    std::iota(perm.begin(), perm.end(), 0);
    if (std::any_of(w, w + count, [](double v) { return std::isnan(v); })) {
        plain_selection(w, count, perm);
        return;
    }

    std::vector<int> byvalue(size);
    std::iota(byvalue.begin(), byvalue.end(), 0);
    std::sort(byvalue.begin(), byvalue.end(), [w](int i, int j) { return w[i] < w[j]; });

    // perm: the key at each position; where: the position of each key
    std::vector<int> where(size);
    std::iota(where.begin(), where.end(), 0);
    std::vector<int> slots;
    std::size_t front = 0;
    for (std::size_t g = 0; g < size;) {
        std::size_t end = g + 1;
        while (end < size && w[byvalue[end]] == w[byvalue[g]]) ++end;
        slots.clear();
        for (std::size_t k = g; k < end; ++k) slots.push_back(where[byvalue[k]]);
        std::sort(slots.begin(), slots.end());
        for (int m : slots) {
            int taken = perm[m];
            int moved = perm[front];
            perm[front] = taken;
            perm[m] = moved;
            where[taken] = static_cast<int>(front);
            where[moved] = m;
            ++front;
        }
        g = end;
    }
}

} // namespace cntri
