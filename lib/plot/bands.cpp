#include "plot/bands.h"

#include <algorithm>
#include <cmath>

namespace {

// The point where the edge a-b reaches the value z (a.t and b.t on either
// side of z), interpolated from the end nearer z.
CNband_corner cut(const CNband_corner &a, const CNband_corner &b, double z)
{
    const double d1 = z - a.t, d2 = b.t - a.t;
    if (std::fabs(d1) < 0.5 * std::fabs(d2)) {
        const double s = d1 / d2;
        return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), z};
    }
    const double s2 = (z - b.t) / (a.t - b.t);
    return {b.x + s2 * (a.x - b.x), b.y + s2 * (a.y - b.y), z};
}

// One pass of polygon clipping against t >= z (above) or t <= z: keeps the
// corners inside and puts a cut where an edge crosses z.
int clip(const CNband_corner *in, int n, double z, bool above, CNband_corner *out)
{
    const auto inside = [&](const CNband_corner &c) { return above ? c.t >= z : c.t <= z; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CNband_corner &a = in[i];
        const CNband_corner &b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib && a.t != b.t) out[m++] = cut(a, b, z);
    }
    return m >= 3 ? m : 0;
}

} // namespace

int CNclip_band(const CNband_corner *in, int n, double lo, double hi, CNband_corner *out)
{
    if (n < 3 || !(lo <= hi)) return 0;
    for (int i = 0; i < n; ++i)
        if (std::isnan(in[i].t) || !std::isfinite(in[i].x) || !std::isfinite(in[i].y)) return 0;
    // each pass at most doubles the corners, so the first pass writes at
    // most 2n into the second half of out and the second at most 4n from
    // its start
    CNband_corner *mid = out + 2 * n;
    int m;
    if (std::isfinite(lo)) {
        m = clip(in, n, lo, true, mid);
    } else {
        std::copy(in, in + n, mid);
        m = n;
    }
    if (m == 0) return 0;
    if (!std::isfinite(hi)) {
        std::copy(mid, mid + m, out);
        return m;
    }
    // the second pass may overwrite corners of the first, so it reads a
    // copy; m <= 2n corners fit below mid only while out has 4n of room
    CNband_corner tmp[2 * 8];
    if (m <= 16) {
        std::copy(mid, mid + m, tmp);
        return clip(tmp, m, hi, false, out);
    }
    std::vector<CNband_corner> copy(mid, mid + m);
    return clip(copy.data(), m, hi, false, out);
}

int CNband_of(std::span<const double> levels, double t)
{
    return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), t) - levels.begin());
}
