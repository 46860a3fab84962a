// Annotations: rectangles, lines, arrows, markers and texts attached to a
// dataset, read from '@' lines and written back as such.
#pragma once

#include <string>

#include "options/strings.h"
#include "options/view.h"

// Annotation types.
constexpr short CN_AN_NONE = 0;
constexpr short CN_AN_RECT = 1;
constexpr short CN_AN_LINE = 2;
constexpr short CN_AN_ARROW = 3;
constexpr short CN_AN_POINT = 4;
constexpr short CN_AN_TEXT = 5;

// Flag bits: the items the input gave.
constexpr int CN_AN_LINELABEL = 1 << 0;
constexpr int CN_AN_LINEWIDTH = 1 << 1;
constexpr int CN_AN_LINETYPE = 1 << 2;
constexpr int CN_AN_LINECOLOR = 1 << 3;
constexpr int CN_AN_MARKERSIZE = 1 << 4;
constexpr int CN_AN_MARKERTYPE = 1 << 5;
constexpr int CN_AN_MARKERCOLOR = 1 << 6;
constexpr int CN_AN_FILLTYPE = 1 << 7;
constexpr int CN_AN_FILLCOLOR = 1 << 8;
constexpr int CN_AN_ABSOLUTE = 1 << 9;
constexpr int CN_AN_DOCLIP = 1 << 10;

// A value-initialised record holds the defaults. Colours default to 0 here,
// unlike curve properties.
struct CNannotation_property {
    int flag = 0;
    CNstring linelabel;         // the text of a text annotation
    short linewidth = 1;
    short linetype = 1;
    short linecolor = 0;
    short markersize = 1;
    short markertype = 0;
    short markercolor = 0;
    short filltype = 0;
    short fillcolor = 0;
    short absolute = 0;
    short doclip = 1;
};

// One annotation; it owns its property's label.
struct CNannotation {
    int ID = 0;
    short type = CN_AN_NONE;
    CNcoord pt1;
    CNcoord pt2;
    CNannotation_property property;
    CNannotation *next = nullptr;
    CNannotation *prev = nullptr;
};

// A new unlinked annotation of type 0, or null when memory is exhausted.
CNannotation *CNmake_annotation(int ID);
// Returns an annotation that was made but never linked into a list.
void CNfree_annotation(CNannotation *A);
// Makes an annotation and links it after the tail; it, or null.
CNannotation *CNinsert_annotation(CNannotation *&annothead, CNannotation *&annottail, int ID);
// Insert an annotation of type rectangle, line or arrow with both points.
CNannotation *CNcreate_rect_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x1, double y1, double z1,
                                       double x2, double y2, double z2, int ID);
CNannotation *CNcreate_line_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x1, double y1, double z1,
                                       double x2, double y2, double z2, int ID);
CNannotation *CNcreate_arrow_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                        double x1, double y1, double z1,
                                        double x2, double y2, double z2, int ID);
// Inserts a point annotation at (x, y, z), marker type 4 and colour 0.
CNannotation *CNcreate_point_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                        double x, double y, double z, int ID);
// Inserts a text annotation at (x, y, z); its text is the label.
CNannotation *CNcreate_text_annotation(CNannotation *&annothead, CNannotation *&annottail,
                                       double x, double y, double z, int ID);
// Unlinks A and frees it with its label; null is ignored.
void CNdelete_annotation(CNannotation *&annothead, CNannotation *&annottail, CNannotation *A);
// Frees every annotation, leaving head and tail null.
void CNdelete_annotation_list(CNannotation *&annothead, CNannotation *&annottail);
// Annotations from the head; 0 for an empty list.
int CNcount_annotations(CNannotation *annothead, CNannotation *annottail = nullptr);
// Name of an annotation type, "No Annotation" for unknown types; never null.
const char *CNannotationtype(int type);
// Prints the annotation and its property to the standard output stream.
void CNprint_annotation(const CNannotation *A);

// Sets every field to its default (label null).
void CNset_default_annotation_property(CNannotation_property *ap);
// Copies the items flagged in src into dest and ORs the flags.
void CNset_annotation_property(CNannotation_property *dest, const CNannotation_property *src);
// Prints the property to the standard output stream.
void CNprint_annotation_property(const CNannotation_property *ap);
// 1 when keyword (lower case) is an annotation keyword and was assigned, else 0.
int CNparse_annotation_property(CNannotation_property *ap, const char *keyword,
                                const char *value, int verbose);

// Reads one annotation line whose leading '@' has been blanked («type
// key=value ...») and appends at most one annotation to the list. The
// comment of line is cut in place; at most maxlen bytes are read.
void CNparse_annotation_line(char *line, int maxlen, CNannotation *&annothead,
                             CNannotation *&annottail, int verbose);
// Appends one '@' line per annotation, naming only the items that differ
// from the default property.
void CNwrite_annotations(std::string &out, CNannotation *annothead, bool exact = false);
