// Scattered-point triangulation: the points of a contour polygon turned
// into a triangle mesh by Akima's triangulation (ACM TOMS 526, revised 1985).
#pragma once

#include <vector>

#include "model/point.h"

struct CNpoint;
struct CNnode;
struct CNtria;

// Triangulates the points of the input array in the plane and appends a copy
// of every point, a node on each copy (value z) and the triangles over those
// nodes (region 0, IDs from *triaID, corners counter-clockwise). On failure
// a message goes to the standard error stream and nothing is appended.
void CNtriangulate_polygon(const CNpoint_array &points,
                           CNpoint *&Pointhead, CNpoint *&Pointtail,
                           CNnode *&Nodehead, CNnode *&Nodetail,
                           CNtria *&Triahead, CNtria *&Triatail,
                           int *triaID);

// Akima's IDTANG on the n points (xd[i], yd[i]): 1 with the nt triangles in
// ipt (three point numbers 0..n-1 each, counter-clockwise, in the order the
// published routine lists them) and the nl border segments in ipl (start,
// end, triangle index), or 0 with a message when the points cannot be
// triangulated.
int idtang(int n, const double *xd, const double *yd,
           int &nt, std::vector<int> &ipt, int &nl, std::vector<int> &ipl);

// Akima's IDXCHG: 1 when the diagonal i3-i4 of the quadrilateral with the
// opposite corners i1 and i2 should become i1-i2 under the max-min angle
// criterion (the smallest angle at the new diagonal must win by more than
// 1e-6 in squared sine), else 0.
int idxchg(const double *x, const double *y, int i1, int i2, int i3, int i4);
