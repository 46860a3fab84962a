/*
 * Keeps the list of labelled regions, with each record taken from plain new and given back through
 * delete. Deleting a region ends its label member too, and head and tail are updated in the caller
 * through references.
 */
#include "model/region.h"

#include "model/list.h"

#include <new>

CNregion *CNinsert_region(CNregion *&regionhead, CNregion *&regiontail,
                          const char *label, int ID)
{
    CNregion *R = new (std::nothrow) CNregion;
    if (!R) return nullptr;
    R->ID = ID;
    R->label = CNcreate_string(label);
    cnlist::link_tail(regionhead, regiontail, R);
    return R;
}

void CNdelete_region(CNregion *&regionhead, CNregion *&regiontail, CNregion *region)
{
    if (!region) return;
    cnlist::unlink(regionhead, regiontail, region);
    delete region;
}

void CNdelete_region_list(CNregion *&regionhead, CNregion *&regiontail)
{
    cnlist::free_all(regionhead, regiontail, [](CNregion *r) { delete r; });
}

int CNcount_regions(CNregion *regionhead, CNregion *)
{
    return cnlist::count(regionhead);
}
