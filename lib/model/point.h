// Points: the x, y, z records from which curves and meshes are built.
#pragma once

#include <vector>

#include <plotdata/point.h>

// The fields of one point, 32 bytes: a curve holds its points as one array
// of these (CNpoint_array), with no links, since large curve files hold
// millions of them. The record is the public point type itself, so that the
// API can hand a curve's array out without a copy and without a cast.
using CNpoint_data = plotdata::Point;

// A point of a dataset's mesh list, which mesh nodes refer to: the fields
// and the links of the list.
struct CNpoint : CNpoint_data {
    CNpoint *next = nullptr;
    CNpoint *prev = nullptr;
};

// A new unlinked point, or null when memory is exhausted.
CNpoint *CNmake_point(double x, double y, double z, int ID);
// Returns a point that was made but never linked into a list.
void CNfree_point(CNpoint *P);
// Makes a point and links it after the tail; the point, or null (list unchanged).
CNpoint *CNinsert_tailpoint(CNpoint *&pointhead, CNpoint *&pointtail,
                            double x, double y, double z, int ID);
// Makes a point and links it before the head; the point, or null.
CNpoint *CNinsert_headpoint(CNpoint *&pointhead, CNpoint *&pointtail,
                            double x, double y, double z, int ID);
// Unlinks P from the list and frees it; null is ignored.
void CNdelete_point(CNpoint *&pointhead, CNpoint *&pointtail, CNpoint *P);
// Frees every point, leaving head and tail null.
void CNdelete_point_list(CNpoint *&pointhead, CNpoint *&pointtail);
// Points from the head; 0 for an empty list.
int CNcount_points(CNpoint *pointhead, CNpoint *pointtail);
// One "x= y= z=" line per point on the standard output stream.
void CNprint_point_list(CNpoint *pointhead, CNpoint *pointtail);

// The points of one curve, in drawing order. One array rather than a list:
// millions of curve points then cost no allocation and no link each.
using CNpoint_array = std::vector<CNpoint_data>;

// Appends a point; the new element (valid until the array grows again), or
// null when memory is exhausted (array unchanged).
CNpoint_data *CNinsert_tailpoint(CNpoint_array &points, double x, double y, double z, int ID);
// Puts a point in front of the others (moves every point: build a curve
// from both ends in a buffer instead); the new element, or null.
CNpoint_data *CNinsert_headpoint(CNpoint_array &points, double x, double y, double z, int ID);
// Removes every point and returns the array's memory.
void CNdelete_point_list(CNpoint_array &points);
// Points of the array, saturating at INT_MAX.
int CNcount_points(const CNpoint_array &points);
// One "x= y= z=" line per point on the standard output stream.
void CNprint_point_list(const CNpoint_array &points);
