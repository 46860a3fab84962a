// Mesh nodes: a point (not owned) with the value t at that point.
#pragma once

struct CNpoint;

struct CNnode {
    int ID = 0;
    short flag = 0;
    CNpoint *coord = nullptr;   // not owned
    double t = 0.0;
    CNnode *next = nullptr;
    CNnode *prev = nullptr;
};

// A new unlinked node, or null when memory is exhausted.
CNnode *CNmake_node(CNpoint *coord, double t, int ID);
// Returns a node that was made but never linked into a list.
void CNfree_node(CNnode *N);
// Makes a node and links it after the tail; the node, or null (list unchanged).
CNnode *CNinsert_tailnode(CNnode *&nodehead, CNnode *&nodetail,
                          CNpoint *coord, double t, int ID);
// Unlinks N and frees it, never its point; null is ignored.
void CNdelete_node(CNnode *&nodehead, CNnode *&nodetail, CNnode *N);
// Frees every node (not their points), leaving head and tail null.
void CNdelete_node_list(CNnode *&nodehead, CNnode *&nodetail);
// Nodes from the head; 0 for an empty list.
int CNcount_nodes(CNnode *nodehead, CNnode *nodetail);
