// Curves: a list of points drawn with one curve property, and the spreading
// of a dataset's global curve defaults over its curves.
#pragma once

#include "model/point.h"
#include "options/curve_property.h"

// A curve owns its points (one array) and its property's label.
struct CNcurve {
    int ID = 0;
    short flag = 0;
    CNcurve_property property;
    CNpoint_array points;
    CNcurve *next = nullptr;
    CNcurve *prev = nullptr;

    CNcurve() = default;
    CNcurve(const CNcurve &) = delete;
    CNcurve &operator=(const CNcurve &) = delete;
    ~CNcurve();
};

// A new unlinked curve with the default property, or null when memory is
// exhausted.
CNcurve *CNmake_curve(int ID);
// Returns a curve (and its points) that was made but never linked into a list.
void CNfree_curve(CNcurve *C);
// Makes a curve and links it after the tail; the curve, or null (list unchanged).
CNcurve *CNinsert_curve(CNcurve *&curvehead, CNcurve *&curvetail, int ID);
// Unlinks C and frees it with its points and label; null is ignored.
void CNdelete_curve(CNcurve *&curvehead, CNcurve *&curvetail, CNcurve *C);
// Frees every curve, leaving head and tail null.
void CNdelete_curve_list(CNcurve *&curvehead, CNcurve *&curvetail);
// Curves from the head; 0 for an empty list.
int CNcount_curves(CNcurve *curvehead, CNcurve *curvetail);

// "Curve %d:" and the point count; with verbose also the property and points.
void CNprint_curve(CNcurve *C, int verbose);
// CNprint_curve for every curve of the list.
void CNprint_curve_list(CNcurve *curvehead, CNcurve *curvetail, int verbose);

// Applies the global curve defaults given in gp to every curve of the list.
// A curve keeps the items it set itself unless override is non-zero.
void CNreset_curves(CNcurve *curvehead, CNcurve *curvetail,
                    const CNgbcurve_property *gp, int override);
