// Curves out of the suite: every curve of a dataset (the curves as read, or
// the traced contour curves with their level) as CSV rows or as GeoJSON
// LineString features, numbers in the shortest form that reads back exactly.
#pragma once

#include "writer/output.h"

struct CNcurve;
struct CNdataset;

// The level a contour dataset's curve was traced at: its ID counts the
// levels that lie strictly inside the dataset's value range, in step order.
// False for a curve of another kind of dataset or an ID of no such level.
bool CNcurve_level(const CNdataset *ds, const CNcurve *C, double *level);

// "dataset,curve,level,point,x,y,z" and the newline.
void CNexport_csv_header(CNoutput &out);
// One row per point of every curve of ds: the dataset's name (quoted when it
// holds a comma, a quote or a line end), the curve's number and the point's
// number (both from 1), the level (empty for curves that are no contours),
// x, y and z. Numbers that are not finite are written as inf, -inf or nan.
void CNexport_dataset_csv(CNoutput &out, const CNdataset *ds);

// The opening of a FeatureCollection, and its end with the newline.
void CNexport_geojson_begin(CNoutput &out);
void CNexport_geojson_end(CNoutput &out);
// One Feature per curve of ds with at least one point, each preceded by ","
// unless *first is set (which it then clears): a LineString of [x, y]
// positions, [x, y, z] for CURVE3D data (a Point for a curve of one point,
// as a LineString needs two), with the properties dataset, curve
// (its number from 1), level (null for curves that are no contours) and
// label (the curve's label, or null). A coordinate that is not finite is
// written as null, as JSON has no such number.
void CNexport_dataset_geojson(CNoutput &out, const CNdataset *ds, bool *first);
