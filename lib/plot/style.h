// Drawing styles of a picture: colour indices, line types and marker types
// of the curve, annotation and vector options turned into drawing terms.
#pragma once

// A colour with components in 0..1.
struct CNplot_rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// The colour of a colour index: 0 black, 1 to 10 a fixed palette (1 blue,
// 2 red, 3 green, 4 orange, 5 purple, 6 brown, 7 pink, 8 grey, 9 olive,
// 10 cyan), larger indices cycle through 1 to 10, negative ones are the
// white of the background.
CNplot_rgb CNplot_color(int index);
// The colour of the k-th curve (from 0) that sets no colour of its own:
// the palette from blue on, so neighbouring curves differ.
CNplot_rgb CNplot_cycle_color(int k);

// The dash lengths of a line type at a line width into dash (room for 6),
// returning their count, 0 for a solid line: 1 solid, 2 dashed, 3 dotted,
// 4 dash-dot, 5 long dashes, 6 dash-dot-dot, 7 short dashes, larger types
// cycle through 2 to 7. Type 0 (or below) draws no line; CNplot_has_line
// tells.
int CNplot_dash(int linetype, double width, double dash[6]);
bool CNplot_has_line(int linetype);
// The stroke width of a line-width option at unit pixels per point.
double CNplot_line_width(int linewidth, double unit);

// Marker types: 0 none, 1 dot, 2 plus, 3 cross, 4 circle, 5 filled circle,
// 6 square, 7 filled square, 8 triangle, 9 filled triangle, 10 diamond,
// 11 filled diamond, 12 downward triangle, 13 filled downward triangle;
// larger types cycle through 1 to 13.
// The marker type in 0..13 that a marker option draws.
int CNplot_marker_shape(int markertype);
// True when the shape is drawn filled.
bool CNplot_marker_filled(int shape);
// Half the width of a marker of a marker-size option, in pixels.
double CNplot_marker_radius(int markersize, double unit);
