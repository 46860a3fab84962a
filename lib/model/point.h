// Points: the x, y, z records from which curves and meshes are built.
#pragma once

#include <vector>

// One point. A curve holds its points in one array (CNpoint_array) and never
// uses the links; the links chain the points of a dataset's mesh list.
struct CNpoint {
    int ID = 0;
    short flag = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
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
using CNpoint_array = std::vector<CNpoint>;

// Appends a point; the new element (valid until the array grows again), or
// null when memory is exhausted (array unchanged).
CNpoint *CNinsert_tailpoint(CNpoint_array &points, double x, double y, double z, int ID);
// Puts a point in front of the others (moves every point: build a curve
// from both ends in a buffer instead); the new element, or null.
CNpoint *CNinsert_headpoint(CNpoint_array &points, double x, double y, double z, int ID);
// Removes every point and returns the array's memory.
void CNdelete_point_list(CNpoint_array &points);
// Points of the array, saturating at INT_MAX.
int CNcount_points(const CNpoint_array &points);
// One "x= y= z=" line per point on the standard output stream.
void CNprint_point_list(const CNpoint_array &points);
