// Dataset lists: chains of cells that refer to datasets without owning them.
#pragma once

struct CNdataset;

// One cell of a dataset list; deleting a cell never frees its dataset.
struct CNdslist {
    short flag = 0;                 // work mark of the writer's list preparation
    CNdataset *dataset = nullptr;   // not owned
    CNdslist *next = nullptr;
    CNdslist *prev = nullptr;
};

// Appends a cell for ds after the tail; the new cell, or null when it could
// not be allocated (the list is then unchanged).
CNdslist *CNinsert_dslist(CNdslist *&dslisthead, CNdslist *&dslisttail,
                          CNdataset *ds);
// Unlinks and frees the cell (not its dataset); a null cell is ignored.
void CNdelete_dslist(CNdslist *&dslisthead, CNdslist *&dslisttail,
                     CNdslist *dslist);
// Frees every cell of the list, leaving head and tail null.
void CNdelete_dslist_list(CNdslist *&dslisthead, CNdslist *&dslisttail);
// Number of cells counted from the head; 0 for an empty list.
int CNcount_dslists(CNdslist *dslisthead, CNdslist *dslisttail);
