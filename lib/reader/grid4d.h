// GRID4D blocks: a value sampled on a rectilinear x, y, z grid, read into
// one CN_GRID4D dataset with filled contours and its contour levels.
#pragma once

struct CNview;
struct CNplotset_property;
struct CNdataset_property;
struct CNoptval;

// Handles the text of one option line of a GRID4D block: the limits, the
// counts, xgrid, ygrid, zgrid and binary are taken here (*binary says
// whether an array follows the line), the other pairs go to the view,
// plot-set and dataset records.
void read_4dgd_options(const char *text, CNview *view, CNplotset_property *pt,
                       CNdataset_property *dp, CNoptval *xmin, CNoptval *xmax, CNoptval *ymin,
                       CNoptval *ymax, CNoptval *zmin, CNoptval *zmax, CNoptval *nx,
                       CNoptval *ny, CNoptval *nz, CNoptval *xgrid, CNoptval *ygrid,
                       CNoptval *zgrid, int *binary, int verbose);
