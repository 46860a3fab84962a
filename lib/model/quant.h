// Quantities of a mesh and their node values: per-node fields attached to a
// mesh dataset.
#pragma once

#include "options/strings.h"

// Node values hold at most this many values.
constexpr int CN_MAX_NDVAL_FIELDS = 10;

// The values of one quantity at one node.
struct CNndval {
    int nodeID = 0;             // ID of the node the values belong to
    short nfields = 0;          // values used
    double values[CN_MAX_NDVAL_FIELDS] = {};
    CNndval *next = nullptr;
    CNndval *prev = nullptr;
};

// One quantity: a label and its node values, which it owns.
struct CNquant {
    int ID = 0;
    short nfields = 0;          // values per node
    CNstring label;
    CNndval *ndvalhead = nullptr;
    CNndval *ndvaltail = nullptr;
    CNquant *next = nullptr;
    CNquant *prev = nullptr;

    CNquant() = default;
    CNquant(const CNquant &) = delete;
    CNquant &operator=(const CNquant &) = delete;
    ~CNquant();
};

// Makes a node value with the first nfields of values (all 0 when values is
// null) and links it after the tail; null when nfields is outside 0..10 or
// memory is exhausted (list unchanged).
CNndval *CNinsert_ndval(CNndval *&ndvalhead, CNndval *&ndvaltail, int nodeID,
                        const double *values, int nfields);
// Unlinks and frees the node value; null is ignored.
void CNdelete_ndval(CNndval *&ndvalhead, CNndval *&ndvaltail, CNndval *ndval);
// Frees every node value, leaving head and tail null.
void CNdelete_ndval_list(CNndval *&ndvalhead, CNndval *&ndvaltail);
// Node values from the head; 0 for an empty list.
int CNcount_ndvals(CNndval *ndvalhead, CNndval *ndvaltail);

// Makes a quantity with a copy of label (may be null) and no node values and
// links it after the tail; the quantity, or null (list unchanged).
CNquant *CNinsert_quant(CNquant *&quanthead, CNquant *&quanttail,
                        const char *label, int nfields, int ID);
// Unlinks the quantity and frees it with its label and node values.
void CNdelete_quant(CNquant *&quanthead, CNquant *&quanttail, CNquant *quant);
// Frees every quantity, leaving head and tail null.
void CNdelete_quant_list(CNquant *&quanthead, CNquant *&quanttail);
// Quantities from the head; 0 for an empty list.
int CNcount_quants(CNquant *quanthead, CNquant *quanttail);
