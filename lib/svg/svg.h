// Pictures of datasets: one SVG document per dataset with its axes, labels,
// curves, contour curves, mesh, vectors and annotations.
#pragma once

#include <string>
#include <string_view>

struct CNdataset;

// Size of every picture in pixels.
constexpr int CN_SVG_WIDTH = 640;
constexpr int CN_SVG_HEIGHT = 480;

// Appends the complete SVG document (UTF-8) that draws the dataset to out.
// The text depends only on the dataset: numbers have fixed formats and
// nothing of the time or the machine goes in.
//
// CURVE3D datasets are projected through their view (eye position, view
// centre, window and the other view options) inside their data box, whose
// edges from the lowest corner carry the ticks; the plot-set log, flip and
// absolute-value options apply to the flat pictures only. 4D grids are
// drawn as the x-y plane at their middle z coordinate, cells coloured by
// value, with the contour curves of that plane at the dataset's levels.
// Filled contour styles colour each mesh cell by its mean value.
void CNdraw_dataset_svg(std::string &out, const CNdataset *ds);

// The picture name made from an input file name: its last component without
// the compressed ending the input layer reads it through (".Z", ".gz", ...)
// and then without its last extension, followed by ".svg" ("data/run.qox.gz"
// gives "run.svg"); "plot.svg" when nothing would be left.
std::string CNsvg_default_name(std::string_view input);
// The name of picture k (from 1) of several: "-k" before a final ".svg" of
// name, else at its end.
std::string CNsvg_numbered_name(std::string_view name, int k);
