/*
 * Turns the integer style options of a picture into SVG colours, stroke widths, dash arrays and
 * marker paths. Large colour, line and marker numbers wrap round instead of running off a table. A
 * marker option goes through CNsvg_marker_shape first; the shape it gives is what
 * CNsvg_marker_filled and CNappend_svg_marker expect.
 */
#include "svg/style.h"

#include <cstddef>

#include "svg/text.h"

namespace {

constexpr const char *palette[] = {
    "#000000", "#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf",
};

// Dash lengths of the line types 2 to 7 at width 1.
constexpr double dashes[6][6] = {
    {6, 4}, {1.5, 3}, {8, 3, 2, 3}, {12, 4}, {8, 3, 2, 3, 2, 3}, {3, 2},
};
// Entries in use per row; the rest of a row is zero filler that must not reach the dash array.
constexpr int dash_len[6] = {2, 2, 4, 2, 6, 2};

void point(std::string &d, char cmd, double x, double y)
{
    d += cmd;
    CNappend_svg_coord(d, x);
    d += ',';
    CNappend_svg_coord(d, y);
}

} // namespace

const char *CNsvg_color(int index)
{
    if (index < 0)
        return "#ffffff";
    // Black at 0 stays outside the cycle: 11 gives 1, 20 gives 10 and 21 gives 1 again.
    if (index > 10)
        index = 1 + (index - 1) % 10;
    return palette[index];
}

bool CNsvg_has_line(int linetype)
{
    return linetype > 0;
}

double CNsvg_line_width(int linewidth)
{
    return linewidth <= 0 ? 0.5 : linewidth;
}

std::string CNsvg_dash(int linetype, double width)
{
    std::string s;
    if (linetype <= 1)
        return s;
    const int k = (linetype - 2) % 6;
    // the pattern grows with the line so thick dashes keep their gaps
    const double f = width > 1.0 ? width : 1.0;
    // Type 4 at width 2 gives "16,6,4,6".
    for (int i = 0; i < dash_len[k]; ++i) {
        if (i) s += ',';
        CNappend_svg_coord(s, dashes[k][i] * f);
    }
    return s;
}

int CNsvg_marker_shape(int markertype)
{
    if (markertype <= 0)
        return 0;
    return 1 + (markertype - 1) % 13;
}

bool CNsvg_marker_filled(int shape)
{
    // The lower bound keeps out the cross, shape 3, which is odd but encloses no area.
    return shape == 1 || (shape >= 5 && shape % 2 == 1);
}

double CNsvg_marker_radius(int markersize)
{
    // Sizes below 1 draw as size 1, a half width of 3.5.
    if (markersize < 1) markersize = 1;
    return 2.0 + 1.5 * markersize;
}

void CNappend_svg_marker(std::string &d, int shape, double x, double y, double r)
{
    switch (shape) {
    case 1:   // a dot: a small filled circle
        r *= 0.5;
        [[fallthrough]];
    case 4:
    case 5:
        // Two relative half arcs, out by 2r and back, since an arc ending where it starts draws
        // nothing.
        point(d, 'M', x - r, y);
        d += 'a'; CNappend_svg_coord(d, r); d += ','; CNappend_svg_coord(d, r);
        d += " 0 1 0 "; CNappend_svg_coord(d, 2 * r); d += ",0";
        d += 'a'; CNappend_svg_coord(d, r); d += ','; CNappend_svg_coord(d, r);
        d += " 0 1 0 "; CNappend_svg_coord(d, -2 * r); d += ",0z";
        break;
    case 2:
        point(d, 'M', x - r, y); point(d, 'L', x + r, y);
        point(d, 'M', x, y - r); point(d, 'L', x, y + r);
        break;
    case 3:
        point(d, 'M', x - r, y - r); point(d, 'L', x + r, y + r);
        point(d, 'M', x - r, y + r); point(d, 'L', x + r, y - r);
        break;
    case 6:
    case 7:
        point(d, 'M', x - r, y - r); point(d, 'L', x + r, y - r);
        point(d, 'L', x + r, y + r); point(d, 'L', x - r, y + r); d += 'z';
        break;
    case 8:
    case 9:
        // SVG's y grows downwards, so y - r is the apex at the top.
        point(d, 'M', x, y - r); point(d, 'L', x + r, y + r);
        point(d, 'L', x - r, y + r); d += 'z';
        break;
    case 10:
    case 11:
        point(d, 'M', x, y - r); point(d, 'L', x + r, y);
        point(d, 'L', x, y + r); point(d, 'L', x - r, y); d += 'z';
        break;
    case 12:
    case 13:
        point(d, 'M', x, y + r); point(d, 'L', x + r, y - r);
        point(d, 'L', x - r, y - r); d += 'z';
        break;
    default:
        break;
    }
}
