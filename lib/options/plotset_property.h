// Plotset properties: the plot-level options of a dataset (labels, axes,
// ticks, ranging, scaling, view ranges) with their keyword table.
#pragma once

#include <string>

#include "options/strings.h"

// Flag bits: the items the input gave.
constexpr int CN_PS_LABELS = 1 << 0;   // all six labels share this bit
constexpr int CN_PS_GRID = 1 << 1;
constexpr int CN_PS_XFLIP = 1 << 2;
constexpr int CN_PS_YFLIP = 1 << 3;
constexpr int CN_PS_XABS = 1 << 4;
constexpr int CN_PS_YABS = 1 << 5;
constexpr int CN_PS_ZABS = 1 << 6;
constexpr int CN_PS_XLOG = 1 << 7;
constexpr int CN_PS_YLOG = 1 << 8;
constexpr int CN_PS_ZLOG = 1 << 9;
constexpr int CN_PS_XTICKS = 1 << 10;
constexpr int CN_PS_YTICKS = 1 << 11;
constexpr int CN_PS_ZTICKS = 1 << 12;
constexpr int CN_PS_XAUTORANGE = 1 << 13;
constexpr int CN_PS_YAUTORANGE = 1 << 14;
constexpr int CN_PS_ZAUTORANGE = 1 << 15;
constexpr int CN_PS_EQUALSCALE = 1 << 16;
constexpr int CN_PS_FITPAGE = 1 << 17;
constexpr int CN_PS_XYRATIO = 1 << 18;
constexpr int CN_PS_XSCALE = 1 << 19;
constexpr int CN_PS_YSCALE = 1 << 20;
constexpr int CN_PS_ZSCALE = 1 << 21;
constexpr int CN_PS_VXMIN = 1 << 22;
constexpr int CN_PS_VXMAX = 1 << 23;
constexpr int CN_PS_VYMIN = 1 << 24;
constexpr int CN_PS_VYMAX = 1 << 25;
constexpr int CN_PS_VZMIN = 1 << 26;
constexpr int CN_PS_VZMAX = 1 << 27;
constexpr int CN_PS_OVERLAY = 1 << 28;
constexpr int CN_PS_SIDELABEL = 1 << 29;

// A value-initialised record holds the defaults.
struct CNplotset_property {
    int flag = 0;
    CNstring xlabel;
    CNstring ylabel;
    CNstring zlabel;
    CNstring toplabel;
    CNstring comment;
    CNstring subtitle;
    short grid = 0;
    short xflip = 0;
    short yflip = 0;
    short xabs = 0;
    short yabs = 0;
    short zabs = 0;
    short xlog = 0;
    short ylog = 0;
    short zlog = 0;
    short xticks = 4;
    short yticks = 4;
    short zticks = 4;
    short xautorange = 1;
    short yautorange = 1;
    short zautorange = 1;
    short equalscale = 0;
    short fitpage = 1;
    double xyratio = 0.75;
    double xscale = 1.0;
    double yscale = 1.0;
    double zscale = 1.0;
    short overlay = 1;
    short sidelabel = 1;
    double vxmin = 0.0;
    double vxmax = 1.0;
    double vymin = 0.0;
    double vymax = 1.0;
    double vzmin = 0.0;
    double vzmax = 1.0;
    // Plot limits of the plotting side: no keyword, never written, always merged.
    double pxmin = 0.0;
    double pxmax = 1.0;
    double pymin = 0.0;
    double pymax = 1.0;
    double pzmin = 0.0;
    double pzmax = 1.0;
};

// Sets every field to its default (flag 0, labels null).
void CNset_default_plotset_property(CNplotset_property *pt);
// Releases the six labels (null is allowed).
void CNdelete_plotset_property_fields(CNplotset_property *pt);
// 1 when keyword (lower case) is a plotset keyword and was assigned, else 0.
int CNparse_plotset_property(CNplotset_property *pt, const char *keyword, const char *value,
                             int verbose);
// Copies the items flagged in src into dest and ORs the flags.
void CNset_plotset_property(CNplotset_property *dest, const CNplotset_property *src);
// Copies the non-null labels of src when src has the label bit.
void CNset_plotset_titles(CNplotset_property *dest, const CNplotset_property *src);
// Appends the options that differ from the defaults as '%' lines. The
// plot range of the first grid_axes axes (x, y, z) is written as vxmin ...,
// for a block that reads xmin ... of those axes as its grid limits.
// With exact set, the numbers written with "%g" get the shortest digits that
// read back to them instead.
void CNwrite_plotset_options(std::string &out, const CNplotset_property *pt, int grid_axes = 0,
                             bool exact = false);
// Dumps every field to the standard output stream.
void CNprint_plotset_property(const CNplotset_property *pt);
