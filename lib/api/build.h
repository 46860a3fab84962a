// The API's builders: datasets made from arrays with the block readers'
// option handling, shared by File's builders and contour().
#pragma once

#include <functional>

#include "api/access.h"

class CNblock_reader;
struct CNblock_records;
struct CNdataset_property;
struct CNcontstep;
struct CNmesh_lists;

namespace plotdata {

// Hands every pair to the reader's own keywords and the records, each as a
// pair of its own option line (a contours list becomes steps after each).
void apply_options(const Options &options, CNblock_reader &own, const CNblock_records &records);

// Sets what a caller fixes itself (levels, layout) over the options, before
// the grid is made.
using GridPreset = std::function<void(CNdataset_property &dp, CNcontstep *&cstephead,
                                      CNcontstep *&csteptail)>;

// A gridded CONTOUR dataset of copies of the arrays (checked here), traced,
// appended to file.
Dataset build_grid(File &file, const std::string &name, std::span<const double> values,
                   std::size_t nx, std::size_t ny, std::span<const double> x,
                   std::span<const double> y, const Options &options,
                   const MessageHandler &handler, const GridPreset &preset);

// The library's polygon triangulation of the points (z empty: 0), node k on
// point k with ID k; no triangles (and the library's message) when it fails.
void triangulate_points(std::span<const double> x, std::span<const double> y,
                        std::span<const double> z, CNmesh_lists &lists);

} // namespace plotdata
