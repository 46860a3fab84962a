// Filled contour bands: the part of a mesh cell whose linearly interpolated
// value lies between two levels.
#pragma once

#include <span>
#include <vector>

// A corner of a cell: its place and its value.
struct CNband_corner {
    double x = 0.0, y = 0.0, t = 0.0;
};

// Room a clipped polygon of n corners needs in CNclip_band's output.
constexpr int CNband_room(int n) { return 4 * n; }

// Clips the polygon of n corners (n >= 3) to lo <= t <= hi and writes the
// corners of the part that remains to out (room for CNband_room(n)),
// returning their count (0 when nothing remains). A cut on an edge is
// computed from the end nearer the level, as the contour tracer computes
// it, so the edge of a band lies on the traced curve of its level.
// lo may be -infinity and hi +infinity for the open outer bands.
int CNclip_band(const CNband_corner *in, int n, double lo, double hi, CNband_corner *out);

// The band of a value among the sorted levels: 0 below levels[0], k when
// levels[k-1] <= t < levels[k], levels.size() at or above the last. A value
// exactly on a level belongs to the band above it.
int CNband_of(std::span<const double> levels, double t);
