/*
 * Keeps doubly linked lists of cells that point at datasets, adding at the tail and removing
 * anywhere. Removing a cell leaves its dataset alone, so one dataset can stand in several lists.
 */
#include "model/dslist.h"

#include <new>

CNdslist *CNinsert_dslist(CNdslist *&dslisthead, CNdslist *&dslisttail,
                          CNdataset *ds)
{
    CNdslist *cell = new (std::nothrow) CNdslist;
    if (cell == nullptr)
        return nullptr;
    cell->dataset = ds;
    if (dslisttail == nullptr) {
        dslisthead = cell;
        dslisttail = cell;
    } else {
        cell->prev = dslisttail;
        dslisttail->next = cell;
        dslisttail = cell;
    }
    return cell;
}

void CNdelete_dslist(CNdslist *&dslisthead, CNdslist *&dslisttail,
                     CNdslist *dslist)
{
    if (dslist == nullptr)
        return;
    // Both neighbours are saved before the cell is freed. For a sole cell both are null, which
    // leaves head and tail null.
    CNdslist *prev = dslist->prev;
    CNdslist *next = dslist->next;
    if (prev != nullptr)
        prev->next = next;
    if (next != nullptr)
        next->prev = prev;
    if (dslist == dslisthead)
        dslisthead = next;
    if (dslist == dslisttail)
        dslisttail = prev;
    delete dslist;
}

void CNdelete_dslist_list(CNdslist *&dslisthead, CNdslist *&dslisttail)
{
    // Each pass moves dslisthead on through the reference, while the cell to free was passed by
    // value and stays fixed.
    while (dslisthead != nullptr)
        CNdelete_dslist(dslisthead, dslisttail, dslisthead);
    dslisttail = nullptr;
}

int CNcount_dslists(CNdslist *dslisthead, CNdslist *)
{
    int count = 0;
    for (CNdslist *d = dslisthead; d != nullptr; d = d->next)
        ++count;
    return count;
}
