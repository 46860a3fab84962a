/*
 * Keeps two separate kinds of list, segments between nodes and segments between points, with the
 * same operations for both. Each kind has its own pool, as a pool's slots are sized for one record
 * type, so a record must go back to the pool it came from.
 */
#include "model/segm.h"

#include "model/list.h"
#include "model/pool.h"

using SegmPool = CNpool<CNsegm>;
using PtsegPool = CNpool<CNptseg>;

CNsegm *CNinsert_segm(CNsegm *&segmhead, CNsegm *&segmtail,
                      CNnode *nd1, CNnode *nd2, int ID)
{
    CNsegm *S = SegmPool::make();
    if (!S) return nullptr;
    S->ID = ID;
    S->n1 = nd1;
    S->n2 = nd2;
    cnlist::link_tail(segmhead, segmtail, S);
    return S;
}

void CNdelete_segm(CNsegm *&segmhead, CNsegm *&segmtail, CNsegm *S)
{
    if (!S) return;
    // Unlinking comes first, since release() destroys the record and may overwrite its bytes with
    // the pool's free-list link.
    cnlist::unlink(segmhead, segmtail, S);
    SegmPool::release(S);
}

void CNdelete_segm_list(CNsegm *&segmhead, CNsegm *&segmtail)
{
    cnlist::free_all(segmhead, segmtail, [](CNsegm *r) { SegmPool::release(r); });
}

int CNcount_segms(CNsegm *segmhead, CNsegm *)
{
    return cnlist::count(segmhead);
}

CNptseg *CNinsert_ptseg(CNptseg *&ptseghead, CNptseg *&ptsegtail,
                        CNpoint *pt1, CNpoint *pt2, int ID)
{
    CNptseg *S = PtsegPool::make();
    if (!S) return nullptr;
    S->ID = ID;
    S->p1 = pt1;
    S->p2 = pt2;
    cnlist::link_tail(ptseghead, ptsegtail, S);
    return S;
}

void CNdelete_ptseg(CNptseg *&ptseghead, CNptseg *&ptsegtail, CNptseg *S)
{
    if (!S) return;
    cnlist::unlink(ptseghead, ptsegtail, S);
    PtsegPool::release(S);
}

void CNdelete_ptseg_list(CNptseg *&ptseghead, CNptseg *&ptsegtail)
{
    // Released slots go to the pool's free list, from which later inserts are served first.
    cnlist::free_all(ptseghead, ptsegtail, [](CNptseg *r) { PtsegPool::release(r); });
}

int CNcount_ptsegs(CNptseg *ptseghead, CNptseg *)
{
    return cnlist::count(ptseghead);
}
