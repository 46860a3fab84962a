// Joining pieces: one level's pieces followed end to end into curves.
//
// Either by walking the piece list (the reference) or through the partners
// of the end index, into curve records or into plain arrays.
#pragma once

#include <cstddef>
#include <vector>

#include "contour/endindex.h"

struct CNline;
struct CNcurve;
struct CNcurve_property;

// The label, line type and level options of the curves of one level.
struct CNcurve_style {
    const char *label;
    int linetype;
    int levelid;
    const CNcurve_property *cprop;
};

// The curves of one level as plain arrays: curve i holds the points from
// ends[i - 1] (0 for the first) up to ends[i]. Filled by any thread, turned
// into records by the one that owns the record pools.
struct CNtraced_curves {
    std::vector<CNpiece_end> points;
    std::vector<std::size_t> ends;

    void clear()
    {
        points.clear();
        ends.clear();
    }
};

// Joins the piece list by walking it into curves appended to the curve list;
// the list is empty afterwards.
void CNjoin_by_walk(CNline *&linehead, CNline *&linetail, CNcurve *&curvehead,
                    CNcurve *&curvetail, double delta, const CNcurve_style &style);
// Joins the pieces of the finished index into curves appended to the curve
// list; stops early only when memory for the records runs out.
void CNjoin_by_index(CNend_index &index, CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                     const CNcurve_style &style);
// The same, all or nothing: false, with the curves it appended deleted
// again, when memory ran out for any curve or point of the level. Touches
// no shared state, so any thread can make the records of its own list.
bool CNjoin_whole_by_index(CNend_index &index, CNcurve *&curvehead, CNcurve *&curvetail,
                           double delta, const CNcurve_style &style);
// The same curves into plain arrays (out is cleared first); touches no
// record pool. Throws std::bad_alloc when memory is short.
void CNjoin_by_index(CNend_index &index, double delta, CNtraced_curves &out);
// Appends the curves of the arrays to the curve list, as CNjoin_by_index
// would have made them.
void CNappend_traced_curves(const CNtraced_curves &curves, CNcurve *&curvehead,
                            CNcurve *&curvetail, const CNcurve_style &style);
