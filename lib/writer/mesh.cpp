// Mesh blocks (points, nodes, triangles, regions and the doping quantity)
// and the quantity-only blocks of the datasets that show one quantity of a
// mesh.
#include "writer/blocks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "contour/rectmesh.h"
#include "input/message.h"
#include "model/dataset.h"
#include "options/format.h"
#include "writer/binary.h"

namespace {

// Doping is part of the mesh itself; every other quantity is written only
// by the datasets that show it.
bool is_doping(const CNquant *q)
{
    const char *s = q ? q->label.c_str() : nullptr;
    return s && (std::strcmp(s, "doping") == 0 || std::strcmp(s, "Doping") == 0);
}

// A node without its point cannot be written. A triangle is left out when
// one of its nodes is missing or left out, so that it only refers to nodes
// the block holds; counts and arrays use the same tests, so an announced
// count always matches the values that follow.
bool node_written(const CNnode *nd) { return nd && nd->coord; }
bool tria_written(const CNtria *T)
{
    return node_written(T->node1) && node_written(T->node2) && node_written(T->node3);
}
bool always(const void *) { return true; }

// The values a node value or a quantity holds, within the ten a node value
// has room for.
int stored_fields(int nfields)
{
    if (nfields < 0) return 0;
    return nfields > CN_MAX_NDVAL_FIELDS ? CN_MAX_NDVAL_FIELDS : nfields;
}

template <class R, class Keep>
int count_kept(const R *head, Keep keep)
{
    int n = 0;
    for (const R *r = head; r; r = r->next)
        if (keep(r)) ++n;
    return n;
}

// "bc 12" and the like: the tag of a binary section and its count.
void write_binary_tag(CNoutput &out, const char *tag, int n)
{
    char *p = out.reserve(CN_NUMBER_ROOM + 8);
    std::size_t len = std::strlen(tag);
    std::memcpy(p, tag, len);
    p += len;
    *p++ = ' ';
    p = CNformat_int(p, n);
    *p++ = '\n';
    out.commit(p);
}

// Returns the number of points written.
int write_points(CNoutput &out, const CNdataset *ds, int binary)
{
    const CNpoint *head = ds->pointhead;
    if (binary) {
        int n = count_kept(head, always);
        if (n == 0) return 0;
        write_binary_tag(out, "bc", n);
        CNwrite_record_array<std::int32_t>(out, head, always,
                                           [](const CNpoint *P) { return P->ID; });
        CNwrite_record_array(out, head, &CNpoint::x);
        CNwrite_record_array(out, head, &CNpoint::y);
        CNwrite_record_array(out, head, &CNpoint::z);
        out.put('\n');
        return n;
    }
    int n = 0;
    for (const CNpoint *P = head; P; P = P->next, ++n) {
        char *p = out.reserve(4 * CN_NUMBER_ROOM + 8);
        *p++ = 'c';
        *p++ = ' ';
        p = CNformat_int(p, P->ID);
        *p++ = ' ';
        *p++ = ' ';
        p = out.format_double(p, P->x);
        *p++ = ' ';
        p = out.format_double(p, P->y);
        *p++ = ' ';
        p = out.format_double(p, P->z);
        *p++ = '\n';
        out.commit(p);
    }
    return n;
}

// Returns the number of nodes written.
int write_nodes(CNoutput &out, const CNdataset *ds, int binary)
{
    const CNnode *head = ds->nodehead;
    if (binary) {
        int n = count_kept(head, node_written);
        if (n == 0) return 0;
        write_binary_tag(out, "bn", n);
        CNwrite_record_array<std::int32_t>(out, head, node_written,
                                           [](const CNnode *N) { return N->ID; });
        CNwrite_record_array<std::int32_t>(out, head, node_written,
                                           [](const CNnode *N) { return N->coord->ID; });
        out.put('\n');
        return n;
    }
    int n = 0;
    for (const CNnode *N = head; N; N = N->next) {
        if (!node_written(N)) continue;
        char *p = out.reserve(2 * CN_NUMBER_ROOM + 8);
        *p++ = 'n';
        *p++ = ' ';
        p = CNformat_int(p, N->ID);
        *p++ = ' ';
        *p++ = ' ';
        p = CNformat_int(p, N->coord->ID);
        *p++ = '\n';
        out.commit(p);
        ++n;
    }
    return n;
}

// Returns the number of triangles written.
int write_trias(CNoutput &out, const CNdataset *ds, int binary)
{
    const CNtria *head = ds->triahead;
    if (binary) {
        int n = count_kept(head, tria_written);
        if (n == 0) return 0;
        write_binary_tag(out, "bt", n);
        CNwrite_record_array<std::int32_t>(out, head, tria_written,
                                           [](const CNtria *T) { return T->ID; });
        CNwrite_record_array<std::int32_t>(out, head, tria_written,
                                           [](const CNtria *T) { return T->node1->ID; });
        CNwrite_record_array<std::int32_t>(out, head, tria_written,
                                           [](const CNtria *T) { return T->node2->ID; });
        CNwrite_record_array<std::int32_t>(out, head, tria_written,
                                           [](const CNtria *T) { return T->node3->ID; });
        CNwrite_record_array<std::int32_t>(
            out, head, tria_written, [](const CNtria *T) { return std::int32_t(T->region); });
        out.put('\n');
        return n;
    }
    int n = 0;
    for (const CNtria *T = head; T; T = T->next) {
        if (!tria_written(T)) continue;
        char *p = out.reserve(5 * CN_NUMBER_ROOM + 12);
        *p++ = 't';
        *p++ = ' ';
        p = CNformat_int(p, T->ID);
        *p++ = ' ';
        *p++ = ' ';
        p = CNformat_int(p, T->node1->ID);
        *p++ = ' ';
        p = CNformat_int(p, T->node2->ID);
        *p++ = ' ';
        p = CNformat_int(p, T->node3->ID);
        *p++ = ' ';
        *p++ = ' ';
        p = CNformat_int(p, T->region);
        *p++ = '\n';
        out.commit(p);
        ++n;
    }
    return n;
}

// Regions are always text. Labels are quoted as everywhere else in the
// file, so that '#', backslashes and quotes in them read back. Returns the
// number written.
int write_regions(CNoutput &out, const CNdataset *ds)
{
    int n = 0;
    for (const CNregion *R = ds->regionhead; R; R = R->next, ++n) {
        char *p = out.reserve(CN_NUMBER_ROOM + 4);
        *p++ = 'r';
        *p++ = ' ';
        p = CNformat_int(p, R->ID);
        *p++ = ' ';
        out.commit(p);
        out.write(CNquote_string(R->label.c_str()));
        out.put('\n');
    }
    out.put('\n');
    return n;
}

// The "q" line and the node values of one quantity; nothing for a missing
// quantity. nvalues receives the number of node values written.
void write_quantity_data(CNoutput &out, const CNquant *quant, int binary, int *nvalues)
{
    if (nvalues) *nvalues = 0;
    if (!quant) return;
    out.write("q  ");
    out.write(CNquote_string(quant->label.c_str()));
    {
        char *p = out.reserve(CN_NUMBER_ROOM + 4);
        *p++ = ' ';
        p = CNformat_int(p, quant->nfields);
        *p++ = '\n';
        out.commit(p);
    }

    const CNndval *head = quant->ndvalhead;
    int n = 0;
    if (binary) {
        n = count_kept(head, always);
        if (n > 0) {
            // The announced field count is the number of arrays that
            // follow, so a quantity claiming more than a node value holds
            // (or fewer than none) still gives a block that reads back.
            int nf = stored_fields(quant->nfields);
            char *p = out.reserve(2 * CN_NUMBER_ROOM + 8);
            *p++ = 'b';
            *p++ = 'v';
            *p++ = ' ';
            p = CNformat_int(p, n);
            *p++ = ' ';
            p = CNformat_int(p, nf);
            *p++ = '\n';
            out.commit(p);
            CNwrite_record_array<std::int32_t>(out, head, always,
                                               [](const CNndval *V) { return V->nodeID; });
            // Every node value has room for ten values (zero past its own
            // count), so field j can be read from each of them.
            for (int j = 0; j < nf; ++j)
                CNwrite_record_array<double>(out, head, always,
                                             [j](const CNndval *V) { return V->values[j]; });
        }
    } else {
        for (const CNndval *V = head; V; V = V->next, ++n) {
            int nf = stored_fields(V->nfields);
            char *p = out.reserve((CN_MAX_NDVAL_FIELDS + 1) * (CN_NUMBER_ROOM + 1) + 4);
            *p++ = 'v';
            *p++ = ' ';
            p = CNformat_int(p, V->nodeID);
            *p++ = ' ';
            for (int j = 0; j < nf; ++j) {
                p = out.format_double(p, V->values[j]);
                *p++ = ' ';
            }
            *p++ = '\n';
            out.commit(p);
        }
    }
    out.put('\n');
    if (nvalues) *nvalues = n;
}

}  // namespace

void write_mesh_data(CNoutput &out, CNdataset *ds, const char *type, int binary, int verbose)
{
    CNensure_mesh(ds);
    CNwrite_block_head(out, ds, std::string(), type);
    CNwrite_block_annotations(out, ds);
    int npoints = write_points(out, ds, binary);
    int nnodes = write_nodes(out, ds, binary);
    int ntrias = write_trias(out, ds, binary);
    int nregions = write_regions(out, ds);
    int nquants = 0;
    for (const CNquant *Q = ds->quanthead; Q; Q = Q->next) {
        if (!is_doping(Q)) continue;
        int nvalues = 0;
        write_quantity_data(out, Q, binary, &nvalues);
        nquants = 1;
        break;
    }
    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "   Printed %s data with ", type);
        CNmessage(CNseverity::info, CNchannel::out, " %d points", npoints);
        CNmessage(CNseverity::info, CNchannel::out, " %d nodes", nnodes);
        CNmessage(CNseverity::info, CNchannel::out, " %d triangles", ntrias);
        CNmessage(CNseverity::info, CNchannel::out, " %d regions", nregions);
        CNmessage(CNseverity::info, CNchannel::out, " %d quantities\n", nquants);
    }
}

void write_quant_data(CNoutput &out, CNdataset *ds, const char *type, int binary, int verbose)
{
    if (!ds->parent || !ds->quant || is_doping(ds->quant)) return;
    CNwrite_block_head(out, ds, std::string(), type);
    CNwrite_block_annotations(out, ds);
    int nvalues = 0;
    write_quantity_data(out, ds->quant, binary, &nvalues);
    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "   Printed %s data with ", type);
        CNmessage(CNseverity::info, CNchannel::out, " 1 quantity %d node-values\n", nvalues);
    }
}
