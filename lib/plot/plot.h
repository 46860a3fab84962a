// Pictures of datasets: one picture per dataset with its axes, labels,
// curves, filled contour bands and their colour bar, contour curves, mesh,
// vectors and annotations, drawn on an SVG, PDF or PNG surface.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct CNdataset;

// The kinds of picture file.
enum class CNplot_format { svg, pdf, png };

// The format named by the ending of a file name (".svg", ".pdf", ".png");
// false for any other ending.
bool CNplot_format_of(std::string_view name, CNplot_format &format);
// The ending of a format, with its dot.
const char *CNplot_ending(CNplot_format format);

// How a picture is drawn.
struct CNplot_options {
    int width = 800;       // pixels (points of a PDF page)
    int height = 600;
    // the z plane of a 4D grid, from 0; negative: the middle one
    int plane = -1;
};

// Bounds of --size.
constexpr int CN_PLOT_MIN_SIZE = 100;
constexpr int CN_PLOT_MAX_SIZE = 10000;

// Draws the dataset into fp as a picture of the format. Returns 0, or -1
// when the picture could not be made or written. A note about the picture
// that the reader should hear of (nothing to draw, a plane out of range)
// is put into warning; it stays empty otherwise.
int CNplot_dataset(const CNdataset *ds, CNplot_format format, const CNplot_options &options,
                   std::FILE *fp, std::string &warning);

// Lets go of the font map the pictures' text is laid out with (the font
// libraries' own caches stay until the process ends). Called once, after
// the last picture; drawing afterwards makes a new one.
void CNplot_release();

// The picture name made from an input file name: its last component without
// the compressed ending the input layer reads it through (".Z", ".gz", ...)
// and then without its last extension, followed by ending ("data/run.qox.gz"
// and ".png" give "run.png"); "plot" and the ending when nothing would be
// left.
std::string CNplot_default_name(std::string_view input, std::string_view ending);
// The name of picture k (from 1) of several: "-k" before a final ending of
// a picture format (".svg", ".pdf", ".png"), else at its end.
std::string CNplot_numbered_name(std::string_view name, int k);

// Where a picture puts its plot: the plot area on the page in pixels, the
// data range its axes show, and the colour bar's place. Tests and tools
// use it to find data positions in a drawn picture.
struct CNplot_frame {
    double left = 0, top = 0, width = 0, height = 0;
    double xlo = 0, xhi = 1, ylo = 0, yhi = 1;
    bool xlog = false, ylog = false, xflip = false, yflip = false;
    bool projected = false;   // a 3D picture: the axes do not map x and y
    bool colorbar = false;
    double bar_left = 0, bar_width = 0;   // the bar spans the plot's height
    int bands = 0;                        // bands of the colour bar, 0: a ramp
    // vectors: drawn length = the length the file's vscale or vlogscale
    // gives, times this factor (1 when the file gives the scale)
    double vector_factor = 1.0;
};
// The frame of the dataset's picture at the options; false for no dataset.
bool CNplot_frame_of(const CNdataset *ds, const CNplot_options &options, CNplot_frame &frame);
