// The view of a dataset: eye, centre, data box, window, viewport, display
// switches and the 4x4 view transformation that follows from them.
#pragma once

#include <memory>
#include <string>

// 4x4 matrix, row i column j; points are row vectors [x y z 1] multiplied
// from the left, so translations sit in row 3.
typedef double CNmatrix[4][4];

struct CNcoord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct CNwindow {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

// Flag bits (2, 3, 4 and 12 up are not used).
constexpr int CN_VW_EYEPOS = 1 << 0;
constexpr int CN_VW_VIEWCENTER = 1 << 1;
constexpr int CN_VW_WINDOW = 1 << 5;
constexpr int CN_VW_LEFTWORLD = 1 << 6;
constexpr int CN_VW_AXISSCALE = 1 << 7;
constexpr int CN_VW_AXISLABEL = 1 << 8;
constexpr int CN_VW_AXISMOVE = 1 << 9;
constexpr int CN_VW_HIDDENLINE = 1 << 10;
constexpr int CN_VW_PAINTCUBE = 1 << 11;

// A constructed view is the default view on the box 0..1 in x, y and z.
struct CNview {
    CNview();

    int flag;
    CNcoord eyepos;
    CNcoord viewcenter;
    CNcoord upvector;
    double xmin, xmax, ymin, ymax, zmin, zmax;   // data box
    CNwindow window;
    CNwindow worldwindow;
    CNwindow viewport;
    short leftworld;
    short axisscale;
    short axislabel;
    short axismove;
    short hiddenline;
    short paintcube;
    short perspective;   // always FALSE; adds nothing to the transformation
    CNmatrix transform;
};

// A new view on the box 0..1 in x, y and z; ends the process when out of memory.
std::unique_ptr<CNview> CNcreate_view();
// Frees the view; view becomes null.
void CNdelete_view(std::unique_ptr<CNview> &view);
// Sets every field from the data box and computes the transformation.
void CNinitialize_view(CNview *view, double xmin, double xmax, double ymin, double ymax,
                       double zmin, double zmax);
// Recomputes view->transform from the other fields.
void CNcalculate_view_transfo(CNview *view);
// Fills matrix with the mapping of the window onto the viewport (z unchanged).
void CNscale_window_to_viewport(CNmatrix matrix, double wxmin, double wxmax, double wymin,
                                double wymax, double vxmin, double vxmax, double vymin,
                                double vymax);
// The point [x y z 1] * matrix, divided by its fourth coordinate.
CNcoord CNtransform_point(CNcoord point, const CNmatrix matrix);

// 1 when keyword (lower case) is a view keyword and was assigned, else 0.
// Does not recompute the transformation.
int CNparse_view_property(CNview *view, const char *keyword, const char *value, int verbose);
// Copies the items flagged in src into dest, ORs the flags and recomputes
// dest's transformation; a source with flag 0 changes nothing.
void CNset_view_property(CNview *dest, const CNview *src);
// Appends the display switches that differ from a default view as '%' lines.
void CNwrite_view_options(std::string &out, const CNview *view);
