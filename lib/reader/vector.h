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

struct CNbounds;
struct CNvector;
struct CNdataset;
class CNblock_locals;

// The VECTOR dataset of a block's vectors (bounds: their positions) with
// the block's options and curve options: the scales and the vector box it
// needs, then the options given. The box takes over the list (head and tail
// null afterwards); *dataID advances for the dataset made. Null (the list
// still the caller's, unless the box took it) when there are no vectors or
// memory ran out.
CNdataset *CNqox_make_vector_dataset(CNvector *&vectorhead, CNvector *&vectortail,
                                     const CNbounds &bounds, CNblock_locals &local,
                                     const CNcurve_property &cp, const char *filename,
                                     const char *dname, int *dataID, int verbose);
