// Triangles of a mesh: three nodes (not owned) and a region number.
#pragma once

struct CNnode;

struct CNtria {
    int ID = 0;
    short flag = 0;
    short region = 0;
    short nocont = 0;           // non-zero: contour tracing passes over it
    CNnode *node1 = nullptr;
    CNnode *node2 = nullptr;
    CNnode *node3 = nullptr;
    CNtria *next = nullptr;
    CNtria *prev = nullptr;
};

// A new unlinked triangle, or null when memory is exhausted.
CNtria *CNmake_tria(CNnode *nd1, CNnode *nd2, CNnode *nd3, int region, int ID);
// Returns a triangle that was made but never linked into a list.
void CNfree_tria(CNtria *T);
// Makes a triangle and links it after the tail; the triangle, or null.
CNtria *CNinsert_tria(CNtria *&triahead, CNtria *&triatail,
                      CNnode *nd1, CNnode *nd2, CNnode *nd3, int region, int ID);
// Unlinks T and frees it, never its nodes; null is ignored.
void CNdelete_tria(CNtria *&triahead, CNtria *&triatail, CNtria *T);
// Frees every triangle, leaving head and tail null.
void CNdelete_tria_list(CNtria *&triahead, CNtria *&triatail);
// Triangles from the head; 0 for an empty list.
int CNcount_trias(CNtria *triahead, CNtria *triatail);
