// Running bounds of a set of points: the six extents that datasets carry.
#pragma once

// Gathered from 1e99 and -1e99 with strict comparisons, so a set without
// points keeps the inverted start values (a reader can tell it is empty).
struct CNbounds {
    double xmin = 1e99, xmax = -1e99;
    double ymin = 1e99, ymax = -1e99;
    double zmin = 1e99, zmax = -1e99;

    // Widens the bounds to take in the point.
    void add(double x, double y, double z)
    {
        if (x < xmin) xmin = x;
        if (x > xmax) xmax = x;
        if (y < ymin) ymin = y;
        if (y > ymax) ymax = y;
        if (z < zmin) zmin = z;
        if (z > zmax) zmax = z;
    }
};
