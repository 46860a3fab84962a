/*
 * Makes mesh nodes from a pool and chains them into lists; every removal returns the record to
 * that pool, so a node must not be freed with delete.
 */
#include "model/node.h"

#include "model/list.h"
#include "model/pool.h"

using NodePool = CNpool<CNnode>;

CNnode *CNmake_node(CNpoint *coord, double t, int ID)
{
    CNnode *N = NodePool::make();
    if (!N) return nullptr;
    N->ID = ID;
    // Only the pointer is stored: the point must outlive any use of it through this node, and
    // moving the point moves the node.
    N->coord = coord;
    N->t = t;
    return N;
}

void CNfree_node(CNnode *N)
{
    NodePool::release(N);
}

CNnode *CNinsert_tailnode(CNnode *&nodehead, CNnode *&nodetail,
                          CNpoint *coord, double t, int ID)
{
    CNnode *N = CNmake_node(coord, t, ID);
    if (N) cnlist::link_tail(nodehead, nodetail, N);
    return N;
}

void CNdelete_node(CNnode *&nodehead, CNnode *&nodetail, CNnode *N)
{
    if (!N) return;
    cnlist::unlink(nodehead, nodetail, N);
    NodePool::release(N);
}

void CNdelete_node_list(CNnode *&nodehead, CNnode *&nodetail)
{
    cnlist::free_all(nodehead, nodetail, [](CNnode *r) { NodePool::release(r); });
}

int CNcount_nodes(CNnode *nodehead, CNnode *)
{
    return cnlist::count(nodehead);
}
