/*
 * Makes, links and frees rectangle records whose memory comes from a pool of their own type. A
 * record from make() has to go back through release(), not delete, because its slot normally lies
 * inside a larger chunk. Node pointers are stored as given and left alone on release.
 */
#include "model/rect.h"

#include "model/list.h"
#include "model/pool.h"

using RectPool = CNpool<CNrect>;

CNrect *CNmake_rect(CNnode *nd1, CNnode *nd2, CNnode *nd3, CNnode *nd4, int ID)
{
    CNrect *R = RectPool::make();
    if (!R) return nullptr;
    R->ID = ID;
    R->node1 = nd1;
    R->node2 = nd2;
    R->node3 = nd3;
    R->node4 = nd4;
    return R;
}

void CNfree_rect(CNrect *R)
{
    RectPool::release(R);
}

CNrect *CNinsert_rect(CNrect *&recthead, CNrect *&recttail,
                      CNnode *nd1, CNnode *nd2, CNnode *nd3, CNnode *nd4, int ID)
{
    CNrect *R = CNmake_rect(nd1, nd2, nd3, nd4, ID);
    // A failed make leaves head and tail as they were.
    if (R) cnlist::link_tail(recthead, recttail, R);
    return R;
}

void CNdelete_rect(CNrect *&recthead, CNrect *&recttail, CNrect *R)
{
    if (!R) return;
    cnlist::unlink(recthead, recttail, R);
    RectPool::release(R);
}

void CNdelete_rect_list(CNrect *&recthead, CNrect *&recttail)
{
    cnlist::free_all(recthead, recttail, [](CNrect *r) { RectPool::release(r); });
}

int CNcount_rects(CNrect *recthead, CNrect *)
{
    return cnlist::count(recthead);
}
