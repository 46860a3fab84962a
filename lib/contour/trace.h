// Contour tracing: a dataset's levels cut from its mesh and joined into curves.
#pragma once

struct CNdataset;
struct CNpoint;
struct CNline;
struct CNcurve;
struct CNcurve_property;

// How the join finds the piece that continues a curve. The index of the
// piece ends is what the library uses; the walk of the piece list costs about
// p^2 comparisons for p pieces and is kept as the reference the index agrees
// with, curve for curve and point for point.
constexpr int CN_JOIN_INDEXED = 0;
constexpr int CN_JOIN_LINEAR = 1;

// Whether the tracer traces a level of the dataset: only those strictly
// inside the values' range, numbered from 0 in level order; each traced
// curve's ID is the number of its level.
bool CNcontour_level_traced(const CNdataset *dptr, double level);

// Replaces the dataset's curves by the contour curves of its levels
// (selecting the levels first unless they were given explicitly).
void CNslice_contours(CNdataset *dptr, int verbose);
// As CNslice_contours, joining the pieces with the given CN_JOIN_* search.
void CNslice_contours(CNdataset *dptr, int verbose, int join);
// Appends the curves of one level (index levelid among the traced levels).
void CNfind_contour(CNdataset *dptr, double level, int levelid,
                    CNcurve_property *cprop);
void CNfind_contour(CNdataset *dptr, double level, int levelid,
                    CNcurve_property *cprop, int join);
// Joins every piece of the list into curves appended to the curve list;
// the piece list is empty afterwards.
void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop);
void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop, int join);
// 1 when the two points are farther apart than the tolerance of delta.
int CNlongline(const CNpoint *pt1, const CNpoint *pt2, double delta);

// Helpers for interpolation along logarithmic axes.
int CNlogmode2(double a, double b);
double CNsign(double x);
double CNlog_abs(double x);
double CNlogabs(double x, int mode);
double CNinvlog_abs(double v, double s);
double CNinvlogabs(double v, double s, int mode);
