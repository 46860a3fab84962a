// Dataset properties: contour levels and styles, mesh, vector and spline
// settings, identifier printing and annotation display of one dataset.
#pragma once

#include <string>

#include "options/strings.h"

// How contour levels are chosen (field stepmethod).
constexpr short CN_STEP_SIZE = 1;    // step size cstep
constexpr short CN_STEP_COUNT = 2;   // number of steps nsteps
constexpr short CN_STEP_LOG = 3;     // logzstep levels per decade
constexpr short CN_STEP_LEVELS = 4;  // explicit list contours

// Flag bits: the items the input gave.
constexpr int CN_DS_STEPMETHOD = 1 << 0;
constexpr int CN_DS_CONTOURS = 1 << 1;
constexpr int CN_DS_CSTEP = 1 << 2;
constexpr int CN_DS_NSTEPS = 1 << 3;
constexpr int CN_DS_LOGZSTEP = 1 << 4;
constexpr int CN_DS_CMAX = 1 << 5;
constexpr int CN_DS_CMIN = 1 << 6;
constexpr int CN_DS_LOGX = 1 << 7;
constexpr int CN_DS_LOGY = 1 << 8;
constexpr int CN_DS_LOGZ = 1 << 9;
constexpr int CN_DS_LINETYPES = 1 << 10;
constexpr int CN_DS_CONTSTYLE = 1 << 11;
constexpr int CN_DS_CONTLABEL = 1 << 12;
constexpr int CN_DS_CONTINTRP = 1 << 13;
constexpr int CN_DS_CONTCLIP = 1 << 14;
constexpr int CN_DS_MESHPLOT = 1 << 15;
constexpr int CN_DS_BOUNDARY = 1 << 16;
constexpr int CN_DS_FILLBND = 1 << 17;
constexpr int CN_DS_VLOG = 1 << 18;
constexpr int CN_DS_VLOGSCALE = 1 << 19;
constexpr int CN_DS_VSCALE = 1 << 20;
constexpr int CN_DS_VHEAD = 1 << 21;
constexpr int CN_DS_VTAIL = 1 << 22;
constexpr int CN_DS_SPLINE = 1 << 23;
constexpr int CN_DS_APPLYFILL = 1 << 24;
constexpr int CN_DS_PR_PTID = 1 << 25;
constexpr int CN_DS_PR_NDID = 1 << 26;
constexpr int CN_DS_PR_TRID = 1 << 27;
constexpr int CN_DS_PR_RTID = 1 << 28;
constexpr int CN_DS_PR_RGID = 1 << 29;
constexpr int CN_DS_ANNOTATE = 1 << 30;

// A value-initialised record holds the defaults.
struct CNdataset_property {
    int flag = 0;
    short contstyle = 1;            // 1 unfilled, 2 filled, 3
    short stepmethod = CN_STEP_SIZE;
    CNstring contours;              // explicit levels as text
    double cstep = 0.0;
    int nsteps = 10;
    int logzstep = 1;
    double cmax = 0.0;
    double cmin = 0.0;
    short logx = 0;
    short logy = 0;
    short logz = 0;
    short linetypes = 2;
    short contlabel = 1;
    short contintrp = 0;
    short contclip = 0;
    short meshplot = 0;
    short boundary = 1;
    short fillbnd = 0;
    short vlog = 0;
    double vlogscale = 1.0;
    double vscale = 1.0;
    short vhead = 1;
    short vtail = 0;
    short applyfill = 1;
    short spline = 0;
    short pr_ptID = 0;
    short pr_ndID = 0;
    short pr_trID = 0;
    short pr_rtID = 0;
    short pr_rgID = 0;
    short annotate = 1;
};

// Sets every field to its default (flag 0, contours null).
void CNset_default_dataset_property(CNdataset_property *dp);
// Releases contours (null is allowed).
void CNdelete_dataset_property_fields(CNdataset_property *dp);
// 1 when keyword (lower case) is a dataset keyword and was assigned, else 0.
int CNparse_dataset_property(CNdataset_property *dp, const char *keyword, const char *value,
                             int verbose);
// Copies the items flagged in src into dest and ORs the flags.
void CNset_dataset_property(CNdataset_property *dest, const CNdataset_property *src);
// Dumps every field to the standard output stream.
void CNprint_dataset_property(const CNdataset_property *dp);
// Appends the dataset options as '%' lines (explicit level lists excluded).
// With exact set, the numbers written with "%g" get the shortest digits that
// read back to them instead.
void CNwrite_dataset_options(std::string &out, const CNdataset_property *dp, bool exact = false);
// Description of a spline type; never null.
const char *CNsplinetype(int type);
