// Drawing styles of a picture: colour indices, line types and marker types
// of the curve, annotation and vector options turned into SVG terms.
#pragma once

#include <string>

// "#rrggbb" of a colour index: 0 black, 1 to 10 a fixed palette (1 blue,
// 2 red, 3 green, 4 orange, 5 purple, 6 brown, 7 pink, 8 grey, 9 olive,
// 10 cyan), larger indices cycle through 1 to 10, negative ones are the
// white of the background.
const char *CNsvg_color(int index);

// The stroke-dasharray of a line type at a line width, empty for a solid
// line: 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 long dashes, 6 dash-dot-dot,
// 7 short dashes, larger types cycle through 2 to 7. Type 0 (or below) draws
// no line; CNsvg_has_line tells.
std::string CNsvg_dash(int linetype, double width);
bool CNsvg_has_line(int linetype);
// The stroke width of a line-width option: the option in pixels, 0 a hairline.
double CNsvg_line_width(int linewidth);

// Marker types: 0 none, 1 dot, 2 plus, 3 cross, 4 circle, 5 filled circle,
// 6 square, 7 filled square, 8 triangle, 9 filled triangle, 10 diamond,
// 11 filled diamond, 12 downward triangle, 13 filled downward triangle;
// larger types cycle through 1 to 13.
// The marker type in 0..13 that a marker option draws.
int CNsvg_marker_shape(int markertype);
// True when the shape is drawn filled.
bool CNsvg_marker_filled(int shape);
// Half the width of a marker of a marker-size option, in pixels.
double CNsvg_marker_radius(int markersize);
// Appends the path commands of one marker of the shape (1..13) centred at
// x, y with half width r.
void CNappend_svg_marker(std::string &d, int shape, double x, double y, double r);
