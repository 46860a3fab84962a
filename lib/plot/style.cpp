/*
 * Maps integer style options to colours, dashes, widths and marker shapes through small tables and
 * arithmetic. Nothing is stored between calls, and indices past the end of a palette, dash or
 * marker range wrap around.
 */
#include "plot/style.h"

namespace {

constexpr CNplot_rgb rgb(int v)
{
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

constexpr CNplot_rgb palette[] = {
    rgb(0x000000), rgb(0x1f77b4), rgb(0xd62728), rgb(0x2ca02c), rgb(0xff7f0e), rgb(0x9467bd),
    rgb(0x8c564b), rgb(0xe377c2), rgb(0x7f7f7f), rgb(0xbcbd22), rgb(0x17becf),
};

// Dash lengths of the line types 2 to 7 at width 1.
constexpr double dashes[6][6] = {
    {6, 4}, {1.5, 3}, {8, 3, 2, 3}, {12, 4}, {8, 3, 2, 3, 2, 3}, {3, 2},
};
// Used entries in each row of dashes; the rest are zero padding, so both tables must change
// together.
constexpr int dash_len[6] = {2, 2, 4, 2, 6, 2};

} // namespace

CNplot_rgb CNplot_color(int index)
{
    if (index < 0)
        return {1.0, 1.0, 1.0};
    // Black at 0 stays out of the cycle: 11 gives 1, 20 gives 10.
    if (index > 10)
        index = 1 + (index - 1) % 10;
    return palette[index];
}

CNplot_rgb CNplot_cycle_color(int k)
{
    // blue, orange, green, red, purple, ... : the first two differ most
    static constexpr int order[10] = {1, 4, 3, 2, 5, 6, 7, 8, 9, 10};
    if (k < 0) k = 0;
    return palette[order[k % 10]];
}

bool CNplot_has_line(int linetype)
{
    return linetype > 0;
}

double CNplot_line_width(int linewidth, double unit)
{
    return (linewidth <= 0 ? 0.5 : 1.5 * linewidth) * unit;
}

int CNplot_dash(int linetype, double width, double dash[6])
{
    if (linetype <= 1)
        return 0;
    // Type 8 gives row 0 again, the pattern of type 2.
    const int k = (linetype - 2) % 6;
    // the pattern grows with the line so thick dashes keep their gaps
    const double f = width > 1.0 ? width : 1.0;
    for (int i = 0; i < dash_len[k]; ++i)
        dash[i] = dashes[k][i] * f;
    return dash_len[k];
}

int CNplot_marker_shape(int markertype)
{
    if (markertype <= 0)
        return 0;
    return 1 + (markertype - 1) % 13;
}

bool CNplot_marker_filled(int shape)
{
    // From 5 on the odd shapes are the filled ones; 3 is odd too but has no area to fill, hence
    // the lower bound.
    return shape == 1 || (shape >= 5 && shape % 2 == 1);
}

double CNplot_marker_radius(int markersize, double unit)
{
    if (markersize < 1) markersize = 1;
    if (markersize > 100) markersize = 100;
    // Sizes are clamped to 1..100, so the radius runs from 4 to 152.5 units.
    return (2.5 + 1.5 * markersize) * unit;
}
