/*
 * Makes, links and frees triangle records held in a pool of their own type. Insertion is a make
 * followed by a link at the tail, so a triangle can also be made alone and linked or freed later.
 * Nodes are only pointed to.
 */
#include "model/tria.h"

#include "model/list.h"
#include "model/pool.h"

using TriaPool = CNpool<CNtria>;

CNtria *CNmake_tria(CNnode *nd1, CNnode *nd2, CNnode *nd3, int region, int ID)
{
    CNtria *T = TriaPool::make();
    if (!T) return nullptr;
    T->ID = ID;
    // The record stores the region in a short, so region numbers must fit that range.
    T->region = static_cast<short>(region);
    T->node1 = nd1;
    T->node2 = nd2;
    T->node3 = nd3;
    return T;
}

void CNfree_tria(CNtria *T)
{
    TriaPool::release(T);
}

CNtria *CNinsert_tria(CNtria *&triahead, CNtria *&triatail,
                      CNnode *nd1, CNnode *nd2, CNnode *nd3, int region, int ID)
{
    CNtria *T = CNmake_tria(nd1, nd2, nd3, region, ID);
    if (T) cnlist::link_tail(triahead, triatail, T);
    return T;
}

void CNdelete_tria(CNtria *&triahead, CNtria *&triatail, CNtria *T)
{
    if (!T) return;
    cnlist::unlink(triahead, triatail, T);
    TriaPool::release(T);
}

void CNdelete_tria_list(CNtria *&triahead, CNtria *&triatail)
{
    cnlist::free_all(triahead, triatail, [](CNtria *r) { TriaPool::release(r); });
}

int CNcount_trias(CNtria *triahead, CNtria *)
{
    return cnlist::count(triahead);
}
