// Text and numbers inside an SVG document: XML escaping with repair of
// bytes that are not UTF-8, and the fixed formats of coordinates and labels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends s as XML character data that is also safe inside a quoted
// attribute: & < > " ' become entities; control characters that XML does
// not allow become '?'; bytes that do not form valid UTF-8 are taken as
// Latin-1 characters, so any label gives a well-formed document.
void CNappend_xml_text(std::string &out, std::string_view s);

// Longest text of CNformat_svg_coord and CNformat_svg_label.
constexpr std::size_t CN_SVG_NUMBER_ROOM = 32;

// Writes a pixel coordinate with at most two decimals and no trailing
// zeros ("12.5", "-3", "0"); values beyond +-1e7 are written as +-1e7 and
// a NaN as 0. Returns the end of the text (not terminated).
char *CNformat_svg_coord(char *p, double v);
// Writes a value for a label as printf's "%g" would; a value within 1e-12 of
// 0 relative to scale is written as "0" (tick positions made by adding steps).
char *CNformat_svg_label(char *p, double v, double scale);

// Appends a coordinate or a label number to out.
void CNappend_svg_coord(std::string &out, double v);
void CNappend_svg_label(std::string &out, double v, double scale);
