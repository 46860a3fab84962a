// What a dataset holds, in brief: its type, name, counts, bounds, contour
// levels and the options that differ from their defaults; as text lines or
// as a JSON object.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CNdataset;

struct CNdataset_summary {
    std::string type;          // the block type a QOX file names it by
    std::string name;          // the dataset's label (made up from the file
                               // name for an unnamed block)
    bool has_label = false;    // a toplabel was given
    std::string label;         // the toplabel
    long long curves = 0;      // curves read, or the traced contour curves
    long long points = 0;      // points of those curves, or of a mesh
    long long triangles = 0;
    long long rectangles = 0;
    long long vectors = 0;
    int grid_axes = 0;         // 0 without a grid, 2 (nx, ny) or 3 (nx, ny, nz)
    int nx = 0, ny = 0, nz = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    std::vector<double> levels;  // contour levels, in order
    // keyword and value of every option that differs from its default, as
    // the writer would write it
    std::vector<std::pair<std::string, std::string>> options;
};

CNdataset_summary CNsummarize_dataset(CNdataset *ds);

// Indented text lines, numbers in the shortest exact form.
void CNsummary_text(std::string &out, const CNdataset_summary &s);
// One JSON object (no newline at its end); numbers that are not finite are
// null.
void CNsummary_json(std::string &out, const CNdataset_summary &s);
