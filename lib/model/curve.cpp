#include "model/curve.h"

#include "input/message.h"
#include "model/list.h"
#include "model/point.h"

#include <cstdio>
#include <new>

CNcurve::~CNcurve() = default;

CNcurve *CNmake_curve(int ID)
{
    CNcurve *C = new (std::nothrow) CNcurve;
    if (C) C->ID = ID;
    return C;
}

void CNfree_curve(CNcurve *C)
{
    delete C;
}

CNcurve *CNinsert_curve(CNcurve *&curvehead, CNcurve *&curvetail, int ID)
{
    CNcurve *C = CNmake_curve(ID);
    if (C) cnlist::link_tail(curvehead, curvetail, C);
    return C;
}

void CNdelete_curve(CNcurve *&curvehead, CNcurve *&curvetail, CNcurve *C)
{
    if (!C) return;
    // Unlinking has to come first: it reads the curve's own links to join its neighbours, and
    // those links are gone after the delete.
    cnlist::unlink(curvehead, curvetail, C);
    delete C;   // its points and its label go with it
}

void CNdelete_curve_list(CNcurve *&curvehead, CNcurve *&curvetail)
{
    cnlist::free_all(curvehead, curvetail, [](CNcurve *r) { delete r; });
}

int CNcount_curves(CNcurve *curvehead, CNcurve *)
{
    return cnlist::count(curvehead);
}

void CNprint_curve(CNcurve *C, int verbose)
{
    if (!C) return;
    CNmessage(CNseverity::info, CNchannel::out, "Curve %d:\n", C->ID);
    CNmessage(CNseverity::info, CNchannel::out, "No of points = %d\n", CNcount_points(C->points));
    if (verbose) {
        CNprint_curve_property(&C->property);
        CNprint_point_list(C->points);
    }
}

void CNprint_curve_list(CNcurve *curvehead, CNcurve *, int verbose)
{
    for (CNcurve *C = curvehead; C; C = C->next) CNprint_curve(C, verbose);
}

namespace {

// The value of position i cycling through lo..hi (bounds in either order)
// when change is on, else the lower bound.
short cycled(short a, short b, short change, long i)
{
    // Widening to long keeps hi - lo + 1 from overflowing a short, and the swap keeps that divisor
    // at 1 or more.
    long lo = a, hi = b;
    if (hi < lo) { long t = lo; lo = hi; hi = t; }
    if (!change) return static_cast<short>(lo);
    // Bounds 5 and 2 are swapped to 2..5, so position 6 gives 2 + 6 % 4 = 4.
    return static_cast<short>(lo + i % (hi - lo + 1));
}

} // namespace

void CNreset_curves(CNcurve *curvehead, CNcurve *, const CNgbcurve_property *gp, int override)
{
    if (!curvehead) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "CNreset_curves() : Error - NULL curve-list!\n");
        return;
    }
    if (!gp) {
        CNmessage(CNseverity::error, CNchannel::err, "CNreset_curves() : Error - NULL property!\n");
        return;
    }

    const int given = gp->flag;
    long i = 0;
    for (CNcurve *C = curvehead; C; C = C->next, ++i) {
        CNcurve_property &cp = C->property;
        const short line = cycled(gp->dlinemin, gp->dlinemax, gp->dlinechange, i);
        const short marker = cycled(gp->dmarkermin, gp->dmarkermax, gp->dmarkerchange, i);
        const short fill = cycled(gp->dfillmin, gp->dfillmax, gp->dfillchange, i);

        // An item is taken from the defaults when they give it and the
        // curve did not set it itself (or override says to replace it).
        auto takes = [&](int gbit, int cbit) {
            return (given & gbit) && (override || !(cp.flag & cbit));
        };

        if (takes(CN_GC_DLINELABEL, CN_CV_LINELABEL)) {
            if (C == curvehead)
                cp.linelabel = CNcreate_string(gp->dlinelabel.c_str());
            else
                cp.linelabel = nullptr;
        }

        if (takes(CN_GC_DLINEWIDTH, CN_CV_LINEWIDTH)) cp.linewidth = gp->dlinewidth;
        if (takes(CN_GC_DLINETYPE, CN_CV_LINETYPE)) cp.linetype = gp->dlinetype;
        if (takes(CN_GC_DLINECOLOR, CN_CV_LINECOLOR)) cp.linecolor = gp->dlinecolor;
        if (takes(CN_GC_DLINECHANGE, CN_CV_LINETYPE)) cp.linetype = line;
        if (takes(CN_GC_DLINECHANGE, CN_CV_LINECOLOR)) cp.linecolor = line;

        if (takes(CN_GC_DMARKERTYPE, CN_CV_MARKERTYPE)) cp.markertype = gp->dmarkertype;
        if (takes(CN_GC_DMARKERSIZE, CN_CV_MARKERSIZE)) cp.markersize = gp->dmarkersize;
        if (takes(CN_GC_DMARKERCOLOR, CN_CV_MARKERCOLOR)) cp.markercolor = gp->dmarkercolor;
        if (takes(CN_GC_DMARKERCHANGE, CN_CV_MARKERTYPE)) cp.markertype = marker;
        if (takes(CN_GC_DMARKERCHANGE, CN_CV_MARKERCOLOR)) cp.markercolor = marker;

        if (takes(CN_GC_DFILLTYPE, CN_CV_FILLTYPE)) cp.filltype = gp->dfilltype;
        if (takes(CN_GC_DFILLCOLOR, CN_CV_FILLCOLOR)) cp.fillcolor = gp->dfillcolor;
        if (takes(CN_GC_DFILLCHANGE, CN_CV_FILLTYPE)) cp.filltype = fill;
        if (takes(CN_GC_DFILLCHANGE, CN_CV_FILLCOLOR)) cp.fillcolor = fill;
    }
}
