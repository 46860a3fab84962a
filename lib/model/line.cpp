/*
 * Keeps lists of line pieces whose records come from a pool and go back to it, each holding its
 * end points by value.
 */
#include "model/line.h"

#include "model/list.h"
#include "model/pool.h"

using LinePool = CNpool<CNline>;

namespace {

// A line holding copies of both points; null when memory is exhausted.
CNline *make_line(const CNpoint *pt1, const CNpoint *pt2)
{
    CNline *L = LinePool::make();
    if (!L) return nullptr;
    // The whole point is copied, links included, so next and prev inside pt1 and pt2 still refer
    // to the source list and must not be followed.
    L->pt1 = *pt1;
    L->pt2 = *pt2;
    return L;
}

} // namespace

CNline *CNinsert_line(CNline *&linehead, CNline *&linetail,
                      const CNpoint *pt1, const CNpoint *pt2)
{
    // Checked before make_line, which dereferences both pointers.
    if (!pt1 || !pt2) return nullptr;
    CNline *L = make_line(pt1, pt2);
    if (L) cnlist::link_tail(linehead, linetail, L);
    return L;
}

void CNdelete_line(CNline *&linehead, CNline *&linetail, CNline *L)
{
    if (!L) return;
    cnlist::unlink(linehead, linetail, L);
    LinePool::release(L);
}

void CNdelete_line_list(CNline *&linehead, CNline *&linetail)
{
    cnlist::free_all(linehead, linetail, [](CNline *r) { LinePool::release(r); });
}

int CNcount_lines(CNline *linehead, CNline *)
{
    return cnlist::count(linehead);
}
