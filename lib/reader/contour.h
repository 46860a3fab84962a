// CONTOUR (RECTGRID) blocks: a function sampled on a rectangular grid, read
// into one CN_CONTOUR dataset with its mesh and contour curves.
#pragma once

struct CNview;
struct CNplotset_property;
struct CNdataset_property;
struct CNoptval;

// Handles the text of one option line of a CONTOUR block: the limits, the
// counts, xgrid, ygrid, joincurve and binary are taken here (*binary says
// whether an array follows the line), the other pairs go to the view,
// plot-set and dataset records.
void read_gd_options(const char *text, CNview *view, CNplotset_property *pt,
                     CNdataset_property *dp, CNoptval *xmin, CNoptval *xmax, CNoptval *ymin,
                     CNoptval *ymax, CNoptval *nx, CNoptval *ny, CNoptval *xgrid,
                     CNoptval *ygrid, CNoptval *joincurve, int *binary, int verbose);

// Takes joincurve, the side of the mesh's boundary ring: high (2) or low
// (1), or a boolean (on 1, off 0). True when keyword was joincurve.
bool CNqox_take_joincurve(CNoptval *joincurve, const char *keyword, const char *value,
                          int verbose);
