// The grid record of gridded data: coordinate and value arrays of a
// rectangular contour grid (x, y, values in z) or of a 4D grid (x, y, z, t).
#pragma once

struct CNslice;   // a cut of a grid; never made by the converters

// A grid owns its four arrays (made with CNcreate_1D_double_array) and frees
// them when it goes.
struct CNgrid4D {
    int ID = 0;
    double *xarray = nullptr;
    double *yarray = nullptr;
    double *zarray = nullptr;
    double *tarray = nullptr;
    int nx = 0;
    int ny = 0;
    int nz = 0;
    int nt = 0;
    double xmin = 0.0, xmax = 0.0;
    double ymin = 0.0, ymax = 0.0;
    double zmin = 0.0, zmax = 0.0;
    double tmin = 0.0, tmax = 0.0;
    CNslice *slice = nullptr;   // not owned; stays null

    CNgrid4D() = default;
    CNgrid4D(const CNgrid4D &) = delete;
    CNgrid4D &operator=(const CNgrid4D &) = delete;
    ~CNgrid4D();
};

// A new grid with every other field zero or null, or null when memory is
// exhausted.
CNgrid4D *CNmake_grid4D(int ID);
// Frees the grid and its arrays; null is ignored.
void CNdelete_grid4D(CNgrid4D *grid);
