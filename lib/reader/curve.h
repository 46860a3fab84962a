// Curve block reading (CURVE2D, CURVE3D, and the polygons of CONTCURVE
// blocks, which are read as 3D curves).
#pragma once

#include <string>

class CNstream;
struct CNview;
struct CNplotset_property;
struct CNdataset_property;
struct CNgbcurve_property;
struct CNcurve_property;
struct CNcurve;
struct CNcontstep;
struct CNannotation;
struct CNoptval;

// Reads the lines of a curve block into the curve list, the bounds, the
// annotation list, the option records and the contour-step list. Returns 1
// when it stopped at a header line (now in header, "$" blanked), else -1.
int read_curve_data(CNstream *fp, int *lineno, std::string &header, int threeD,
                    const char *type, CNcurve *&curvehead, CNcurve *&curvetail,
                    double *xmin, double *xmax, double *ymin, double *ymax,
                    double *zmin, double *zmax,
                    CNannotation *&annothead, CNannotation *&annottail,
                    CNview *view, CNplotset_property *pt, CNdataset_property *dp,
                    CNcurve_property *cp, CNcontstep *&cstephead, CNcontstep *&csteptail,
                    int verbose);

// Handles the text of one option line of a curve block: npts and binary are
// taken here (*binary says whether arrays follow), the rest goes to the
// option records.
void read_cv_options(const char *type, const char *text, CNview *view,
                     CNplotset_property *pt, CNdataset_property *dp, CNcurve_property *cp,
                     CNgbcurve_property *gp, CNoptval *npts, int *binary, int verbose);

// Warns that a data line held fewer than nitems numbers.
void curve_itemno_err(const char *type, int lineno, int nitems, int *nerrs);
