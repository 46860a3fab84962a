// VECTOR blocks: one vector per data line or binary record, gathered into
// the vector box of one CN_VECTOR dataset.
#pragma once

struct CNview;
struct CNplotset_property;
struct CNdataset_property;
struct CNcurve_property;
struct CNoptval;

// Handles the text of one option line of a VECTOR block: npts and binary
// are taken here (*binary says whether arrays follow), the other pairs go to
// the view, plot-set, dataset and curve records.
void read_vector_options(const char *type, const char *text, CNview *view,
                         CNplotset_property *pt, CNdataset_property *dp, CNcurve_property *cp,
                         CNoptval *npts, int *binary, int verbose);

// Warns that a data line held fewer than nitems numbers.
void vector_itemno_err(const char *type, int lineno, int nitems, int *nerrs);
