/*
 * Builds and tears down lists of quantities and of the node values hanging from them. Both record
 * types come from plain new and go back through delete, so deleting a quantity runs its
 * destructor, which frees its node values as well. The caller holds head and tail, which are
 * passed by reference wherever a list can change.
 */
#include "model/quant.h"

#include "model/list.h"

#include <new>

CNquant::~CNquant()
{
    CNdelete_ndval_list(ndvalhead, ndvaltail);
}

CNndval *CNinsert_ndval(CNndval *&ndvalhead, CNndval *&ndvaltail, int nodeID,
                        const double *values, int nfields)
{
    // The bound protects the copy below, which writes into a fixed array: 10 values fit, 11 are
    // refused before anything is allocated.
    if (nfields < 0 || nfields > CN_MAX_NDVAL_FIELDS) return nullptr;
    CNndval *V = new (std::nothrow) CNndval;
    if (!V) return nullptr;
    V->nodeID = nodeID;
    V->nfields = static_cast<short>(nfields);
    // Entries that are not copied keep the 0 of the member initialiser.
    if (values)
        for (int k = 0; k < nfields; ++k) V->values[k] = values[k];
    cnlist::link_tail(ndvalhead, ndvaltail, V);
    return V;
}

void CNdelete_ndval(CNndval *&ndvalhead, CNndval *&ndvaltail, CNndval *ndval)
{
    if (!ndval) return;
    cnlist::unlink(ndvalhead, ndvaltail, ndval);
    delete ndval;
}

void CNdelete_ndval_list(CNndval *&ndvalhead, CNndval *&ndvaltail)
{
    cnlist::free_all(ndvalhead, ndvaltail, [](CNndval *r) { delete r; });
}

int CNcount_ndvals(CNndval *ndvalhead, CNndval *)
{
    return cnlist::count(ndvalhead);
}

CNquant *CNinsert_quant(CNquant *&quanthead, CNquant *&quanttail,
                        const char *label, int nfields, int ID)
{
    CNquant *Q = new (std::nothrow) CNquant;
    if (!Q) return nullptr;
    Q->ID = ID;
    Q->nfields = static_cast<short>(nfields);
    Q->label = CNcreate_string(label);
    cnlist::link_tail(quanthead, quanttail, Q);
    return Q;
}

void CNdelete_quant(CNquant *&quanthead, CNquant *&quanttail, CNquant *quant)
{
    if (!quant) return;
    // Must come before the delete, after which the record's links may no longer be read.
    cnlist::unlink(quanthead, quanttail, quant);
    delete quant;
}

void CNdelete_quant_list(CNquant *&quanthead, CNquant *&quanttail)
{
    cnlist::free_all(quanthead, quanttail, [](CNquant *r) { delete r; });
}

int CNcount_quants(CNquant *quanthead, CNquant *)
{
    return cnlist::count(quanthead);
}
