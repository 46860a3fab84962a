// Curve properties (how one curve is drawn) and global-curve properties (the
// defaults and changing ranges applied to all curves of a dataset).
#pragma once

#include <memory>
#include <string>

#include "options/strings.h"

// Curve flag bits.
constexpr int CN_CV_LINELABEL = 1 << 0;
constexpr int CN_CV_LINEWIDTH = 1 << 1;
constexpr int CN_CV_LINETYPE = 1 << 2;
constexpr int CN_CV_LINECOLOR = 1 << 3;
constexpr int CN_CV_MARKERSIZE = 1 << 4;
constexpr int CN_CV_MARKERTYPE = 1 << 5;
constexpr int CN_CV_MARKERCOLOR = 1 << 6;
constexpr int CN_CV_FILLTYPE = 1 << 7;
constexpr int CN_CV_FILLCOLOR = 1 << 8;

// Global-curve flag bits.
constexpr int CN_GC_DLINELABEL = 1 << 0;
constexpr int CN_GC_DLINEMIN = 1 << 1;
constexpr int CN_GC_DLINEMAX = 1 << 2;
constexpr int CN_GC_DLINECHANGE = 1 << 3;
constexpr int CN_GC_DLINEWIDTH = 1 << 4;
constexpr int CN_GC_DLINETYPE = 1 << 5;
constexpr int CN_GC_DLINECOLOR = 1 << 6;
constexpr int CN_GC_DMARKERMIN = 1 << 7;
constexpr int CN_GC_DMARKERMAX = 1 << 8;
constexpr int CN_GC_DMARKERCHANGE = 1 << 9;
constexpr int CN_GC_DMARKERSIZE = 1 << 10;
constexpr int CN_GC_DMARKERTYPE = 1 << 11;
constexpr int CN_GC_DMARKERCOLOR = 1 << 12;
constexpr int CN_GC_DFILLMIN = 1 << 13;
constexpr int CN_GC_DFILLMAX = 1 << 14;
constexpr int CN_GC_DFILLCHANGE = 1 << 15;
constexpr int CN_GC_DFILLTYPE = 1 << 16;
constexpr int CN_GC_DFILLCOLOR = 1 << 17;

// A value-initialised record holds the defaults.
struct CNcurve_property {
    int flag = 0;
    CNstring linelabel;
    short linewidth = 1;
    short linetype = 1;
    short linecolor = 1;
    short markersize = 1;
    short markertype = 0;
    short markercolor = 1;
    short filltype = 0;
    short fillcolor = 1;
};

// A value-initialised record holds the defaults.
struct CNgbcurve_property {
    int flag = 0;
    CNstring dlinelabel;
    short dlinemin = 1;
    short dlinemax = 10;
    short dlinechange = 0;
    short dlinewidth = 1;
    short dlinetype = 1;
    short dlinecolor = 1;
    short dmarkermin = 1;
    short dmarkermax = 13;
    short dmarkerchange = 0;
    short dmarkersize = 1;
    short dmarkertype = 0;
    short dmarkercolor = 1;
    short dfillmin = 1;
    short dfillmax = 8;
    short dfillchange = 0;
    short dfilltype = 0;
    short dfillcolor = 1;
};

// A new record with the defaults, or null when memory is exhausted.
std::unique_ptr<CNcurve_property> CNmake_curve_property();
// Frees the record and its label; cp becomes null.
void CNdelete_curve_property(std::unique_ptr<CNcurve_property> &cp);
// Releases the label (null is allowed).
void CNdelete_curve_property_fields(CNcurve_property *cp);
// Sets every field to its default (label null).
void CNset_default_curve_property(CNcurve_property *cp);
// 1 when keyword (lower case) is a curve keyword and was assigned, else 0.
int CNparse_curve_property(CNcurve_property *cp, const char *keyword, const char *value,
                           int verbose);
// Copies the items flagged in src into dest and ORs the flags.
void CNset_curve_property(CNcurve_property *dest, const CNcurve_property *src);
// Prints the record to the standard output stream.
void CNprint_curve_property(const CNcurve_property *cp);
// Appends the options that differ from the defaults as '%' lines.
void CNwrite_curve_options(std::string &out, const CNcurve_property *cp);

// Sets every field to its default (label null).
void CNset_default_gbcurve_property(CNgbcurve_property *gp);
// Releases dlinelabel (null is allowed).
void CNdelete_gbcurve_property_fields(CNgbcurve_property *gp);
// 1 when keyword (lower case) is a global-curve keyword and was assigned, else 0.
int CNparse_gbcurve_property(CNgbcurve_property *gp, const char *keyword, const char *value,
                             int verbose);
// Prints the record to the standard output stream.
void CNprint_gbcurve_property(const CNgbcurve_property *gp);
