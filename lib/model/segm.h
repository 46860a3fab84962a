// Node segments and point segments: two-ended pieces a dataset can carry.
// Nothing in the converters fills these lists; they are counted in summaries.
#pragma once

struct CNnode;
struct CNpoint;

// A segment between two nodes (not owned).
struct CNsegm {
    int ID = 0;
    short flag = 0;
    CNnode *n1 = nullptr;
    CNnode *n2 = nullptr;
    CNsegm *next = nullptr;
    CNsegm *prev = nullptr;
};

// A segment between two points (not owned).
struct CNptseg {
    int ID = 0;
    short flag = 0;
    CNpoint *p1 = nullptr;
    CNpoint *p2 = nullptr;
    CNptseg *next = nullptr;
    CNptseg *prev = nullptr;
};

// Makes a node segment and links it after the tail; the segment, or null.
CNsegm *CNinsert_segm(CNsegm *&segmhead, CNsegm *&segmtail,
                      CNnode *nd1, CNnode *nd2, int ID);
// Unlinks S and frees it, never its nodes; null is ignored.
void CNdelete_segm(CNsegm *&segmhead, CNsegm *&segmtail, CNsegm *S);
// Frees every node segment, leaving head and tail null.
void CNdelete_segm_list(CNsegm *&segmhead, CNsegm *&segmtail);
// Node segments from the head; 0 for an empty list.
int CNcount_segms(CNsegm *segmhead, CNsegm *segmtail);

// Makes a point segment and links it after the tail; the segment, or null.
CNptseg *CNinsert_ptseg(CNptseg *&ptseghead, CNptseg *&ptsegtail,
                        CNpoint *pt1, CNpoint *pt2, int ID);
// Unlinks S and frees it, never its points; null is ignored.
void CNdelete_ptseg(CNptseg *&ptseghead, CNptseg *&ptsegtail, CNptseg *S);
// Frees every point segment, leaving head and tail null.
void CNdelete_ptseg_list(CNptseg *&ptseghead, CNptseg *&ptsegtail);
// Point segments from the head; 0 for an empty list.
int CNcount_ptsegs(CNptseg *ptseghead, CNptseg *ptsegtail);
