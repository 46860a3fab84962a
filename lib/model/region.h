// Regions of a mesh: numbered, labelled areas that triangles refer to by
// their region number.
#pragma once

#include "options/strings.h"

struct CNregion {
    int ID = 0;
    CNstring label;
    CNregion *next = nullptr;
    CNregion *prev = nullptr;
};

// Makes a region with a copy of label (may be null) and links it after the
// tail; the region, or null (list unchanged).
CNregion *CNinsert_region(CNregion *&regionhead, CNregion *&regiontail,
                          const char *label, int ID);
// Unlinks the region and frees it with its label; null is ignored.
void CNdelete_region(CNregion *&regionhead, CNregion *&regiontail, CNregion *region);
// Frees every region, leaving head and tail null.
void CNdelete_region_list(CNregion *&regionhead, CNregion *&regiontail);
// Regions from the head; 0 for an empty list.
int CNcount_regions(CNregion *regionhead, CNregion *regiontail);
