// Contour steps: the ascending list of a dataset's contour levels, each with
// the curve options it is drawn with.
#pragma once

#include <string>

#include "options/curve_property.h"

struct CNdataset_property;

// One level; it owns its property's label.
struct CNcontstep {
    double value = 0.0;
    CNcurve_property property;
    CNcontstep *next = nullptr;
    CNcontstep *prev = nullptr;
};

// A new unlinked step with the default curve property, or null when memory
// is exhausted.
CNcontstep *CNmake_contstep(double value);
// Returns a step that was made but never linked into a list.
void CNfree_contstep(CNcontstep *C);
// Inserts value keeping the list strictly ascending; the new step, or null
// when value is already in the list or memory is exhausted.
CNcontstep *CNinsert_contstep(CNcontstep *&cstephead, CNcontstep *&csteptail, double value);
// Unlinks C and frees it with its label; null is ignored.
void CNdelete_contstep(CNcontstep *&cstephead, CNcontstep *&csteptail, CNcontstep *C);
// Frees every step, leaving head and tail null.
void CNdelete_contstep_list(CNcontstep *&cstephead, CNcontstep *&csteptail);
// Steps from the head; 0 for an empty list.
int CNcount_contsteps(CNcontstep *cstephead, CNcontstep *csteptail = nullptr);
// Replaces the destination list by a copy of the list from srchead.
void CNcopy_contstep_list(CNcontstep *&cstephead, CNcontstep *&csteptail,
                          CNcontstep *srchead);

// Longest level list read; longer texts are refused with a message.
constexpr int CN_MAX_CONTSTEP_SPEC = 990;

// Adds and removes steps as a level list says: numbers add
// levels, clear/new empties the list, curve options apply to every level of
// the list. A null text does nothing.
void CNparse_contstep_string(CNcontstep *&cstephead, CNcontstep *&csteptail,
                             const char *levels);
// Turns a pending contours text of dp into steps, then drops the text and
// selects the explicit level method.
void CNset_contstep_levels(CNcontstep *&cstephead, CNcontstep *&csteptail,
                           CNdataset_property *dp);
// Appends the steps as "% contours" lines, one per run of consecutive steps
// sharing their drawing options.
void CNwrite_contsteps(std::string &out, CNcontstep *cstephead, bool exact = false);
