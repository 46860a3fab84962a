// Rectangles of a mesh: four nodes (not owned) in order round the rectangle.
#pragma once

struct CNnode;

struct CNrect {
    int ID = 0;
    short flag = 0;
    CNnode *node1 = nullptr;
    CNnode *node2 = nullptr;
    CNnode *node3 = nullptr;
    CNnode *node4 = nullptr;
    CNrect *next = nullptr;
    CNrect *prev = nullptr;
};

// A new unlinked rectangle, or null when memory is exhausted.
CNrect *CNmake_rect(CNnode *nd1, CNnode *nd2, CNnode *nd3, CNnode *nd4, int ID);
// Returns a rectangle that was made but never linked into a list.
void CNfree_rect(CNrect *R);
// Makes a rectangle and links it after the tail; the rectangle, or null.
CNrect *CNinsert_rect(CNrect *&recthead, CNrect *&recttail,
                      CNnode *nd1, CNnode *nd2, CNnode *nd3, CNnode *nd4, int ID);
// Unlinks R and frees it, never its nodes; null is ignored.
void CNdelete_rect(CNrect *&recthead, CNrect *&recttail, CNrect *R);
// Frees every rectangle, leaving head and tail null.
void CNdelete_rect_list(CNrect *&recthead, CNrect *&recttail);
// Rectangles from the head; 0 for an empty list.
int CNcount_rects(CNrect *recthead, CNrect *recttail);
