// Text and numbers of a picture: labels repaired into valid UTF-8, and the fixed formats of coordinates and labels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends s as text that can be laid out: tabs and line ends become
// spaces, other control characters '?'; bytes that do not form valid UTF-8
// are taken as Latin-1 characters, so any label gives valid UTF-8.
void CNappend_plot_text(std::string &out, std::string_view s);

// Longest text of CNformat_plot_coord and CNformat_plot_label.
constexpr std::size_t CN_PLOT_NUMBER_ROOM = 32;

// Writes a pixel coordinate with at most two decimals and no trailing
// zeros ("12.5", "-3", "0"); values beyond +-1e7 are written as +-1e7 and
// a NaN as 0. Returns the end of the text (not terminated).
char *CNformat_plot_coord(char *p, double v);
// Writes a value for a label as printf's "%g" would; a value within 1e-12 of
// 0 relative to scale is written as "0" (tick positions made by adding steps).
char *CNformat_plot_label(char *p, double v, double scale);

// Appends a coordinate or a label number to out.
void CNappend_plot_coord(std::string &out, double v);
void CNappend_plot_label(std::string &out, double v, double scale);
