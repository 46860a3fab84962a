/*
 * Turns a number into a colour by linear interpolation in a small table; band indices are spread
 * evenly over the same range.
 */
#include "plot/colormap.h"

#include <cmath>

namespace {

// The viridis map at t = 0, 1/8, ..., 1 (its published sample values);
// the colours between are interpolated linearly.
constexpr int nsamples = 9;
constexpr unsigned char samples[nsamples][3] = {
    {68, 1, 84},   {71, 45, 123},  {59, 82, 139}, {44, 114, 142}, {33, 145, 140},
    {40, 174, 128}, {94, 201, 98}, {173, 220, 48}, {253, 231, 37},
};

} // namespace

CNplot_rgb CNplot_colormap(double t)
{
    // NaN would slip through both clamps below and reach the integer cast.
    if (std::isnan(t))
        return {0.5, 0.5, 0.5};
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
    const double u = t * (nsamples - 1);
    int k = static_cast<int>(u);
    // At t = 1, u is 8; k held at 7 gives f = 1, so k + 1 stays in the table.
    if (k > nsamples - 2) k = nsamples - 2;
    const double f = u - k;
    const auto mix = [&](int c) {
        return (samples[k][c] + f * (samples[k + 1][c] - samples[k][c])) / 255.0;
    };
    return {mix(0), mix(1), mix(2)};
}

CNplot_rgb CNplot_band_color(int k, int n)
{
    // Also keeps n - 1 from being a zero divisor.
    if (n <= 1)
        return CNplot_colormap(0.5);
    return CNplot_colormap(static_cast<double>(k) / (n - 1));
}
