/*
 * Turns one VECTOR block into a dataset of vectors, each with a position and three components.
 * CNqox_read_vector_data lets CNqox_read_block drive a VectorBlock, which gathers vectors from
 * text lines and binary arrays on one list and widens one set of bounds by their positions.
 * CNqox_make_vector_dataset then works out default scales, makes a box from the list and builds
 * the dataset, to which the options of the block are applied. Vector IDs run on through both kinds
 * of input, so the next ID is also the number of vectors.
 */
#include "reader/vector.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "input/message.h"
#include "input/numbers.h"
#include "input/stream.h"
#include "model/annotation.h"
#include "model/bounds.h"
#include "model/contstep.h"
#include "model/dataset.h"
#include "model/vector.h"
#include "options/curve_property.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/view.h"
#include "reader/block.h"
#include "reader/kelvaro.h"
#include "reader/qoxutil.h"

namespace {

// Padded to the eight characters of the %8s in the messages, so the name stands at the left of its
// column.
constexpr const char *vector_type = "VECTOR  ";

// The vectors of one VECTOR block while its lines are read.
class VectorBlock : public CNbinary_block_reader {
public:
    VectorBlock(int *lineno, int verbose)
        : CNbinary_block_reader(vector_type, verbose), lineno_(lineno) {}
    // Frees what is still on the list when the block goes out of scope, also when no dataset came
    // of it.
    ~VectorBlock() override { CNdelete_vector_list(vectorhead, vectortail); }

    CNvector *vectorhead = nullptr;
    CNvector *vectortail = nullptr;
    CNbounds bounds;

    // Vectors in the list: every vector added took the next ID.
    int count() const { return vectorID_; }

    void data_line(const char *begin, const char *end) override
    {
        if (countfailed_)
            return;
        double v[6];
        const char *p = begin;
        // Nothing is stored until all six numbers are read: a line with five fails at i = 5, is
        // reported and adds no vector. Text after the sixth number is not looked at.
        for (int i = 0; i < 6; ++i) {
            p = CNscan_double(p, end, &v[i]);
            if (!p) {
                vector_itemno_err(vector_type, *lineno_, 6, &nerrs_);
                return;
            }
        }
        // The ID advances only after a successful insertion, which keeps count() equal to the
        // length of the list. The bounds take in the position alone, so a line "0 0 0 1 1 1" adds
        // just the point 0 0 0.
        if (CNinsert_vector(vectorhead, vectortail, v[0], v[1], v[2], v[3], v[4], v[5],
                            vectorID_)) {
            ++vectorID_;
            bounds.add(v[0], v[1], v[2]);
        }
    }

private:
    // The six arrays x, y, z, vx, vy, vz of n values each. The first array
    // makes the vectors on a list of their own and the others fill them in,
    // so no array of the announced size is allocated; the vectors join the
    // block only when all six arrays were complete.
    void read_binary(CNstream *fp, long long n) override
    {
        // Owns the unfinished vectors, so that leaving the function early frees them and the
        // block's own list is not touched.
        struct Pending {
            CNvector *head = nullptr, *tail = nullptr;
            ~Pending() { CNdelete_vector_list(head, tail); }
        } got;
        bool ok = true;
        // IDs continue the block's count and must stay within an int.
        bool keep = n <= CN_QOX_MAX_ARRAY && n <= static_cast<long long>(INT_MAX) - vectorID_;
        // All six arrays are read even after a failure or with keep false, because the stream has
        // to move past their bytes before the lines that follow can be read.
        for (int axis = 0; axis < 6; ++axis) {
            // Both cur and id live outside the lambda, since one array can arrive in several
            // chunks. With n = 10000 the sink gets 8192 values and then 1808, and the second call
            // goes on where the first stopped.
            CNvector *cur = got.head;
            // A copy of the counter: if the arrays turn out incomplete, vectorID_ has not moved.
            int id = vectorID_;
            long long read = CNqox_stream_binary_doubles(fp, n, [&](const double *v, std::size_t k) {
                if (!keep || !ok)
                    return;
                for (std::size_t i = 0; i < k; ++i) {
                    if (axis == 0) {
                        if (!CNinsert_vector(got.head, got.tail, v[i], 0.0, 0.0, 0.0, 0.0, 0.0,
                                             id++)) {
                            ok = false;
                            return;
                        }
                        continue;
                    }
                    if (!cur)
                        return;
                    switch (axis) {
                    case 1: cur->y = v[i]; break;
                    case 2: cur->z = v[i]; break;
                    case 3: cur->vx = v[i]; break;
                    case 4: cur->vy = v[i]; break;
                    default: cur->vz = v[i]; break;
                    }
                    cur = cur->next;
                }
            });
            // ok is not set back to true, so one short array discards the vectors of all six.
            if (read < n || !keep) {
                CNmessage(CNseverity::error, CNchannel::err,
                          "   ***Binary read error of data array!\n");
                ok = false;
            }
        }
        if (!ok || !got.head)
            return;
        // Done only now, as y and z were still 0 after the first array and a failed read must not
        // widen the bounds.
        for (CNvector *V = got.head; V; V = V->next)
            bounds.add(V->x, V->y, V->z);
        // The cast cannot overflow, nor can the sum, because keep limited n to what is left below
        // INT_MAX.
        vectorID_ += static_cast<int>(n);
        // Joins the new list to the end of the block's list, with links in both directions; an
        // empty block simply takes over the new head.
        if (vectortail) {
            vectortail->next = got.head;
            got.head->prev = vectortail;
        } else {
            vectorhead = got.head;
        }
        vectortail = got.tail;
        // The vectors now belong to the block, so Pending must let go of them or its destructor
        // would delete them.
        got.head = got.tail = nullptr;
    }

    // A pointer rather than a number, so that a warning shows the line the reader has reached by
    // then.
    int *lineno_;
    int vectorID_ = 0;
    int nerrs_ = 0;
};

} // namespace

void vector_itemno_err(const char *type, int lineno, int nitems, int *nerrs)
{
    CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, type);
    CNmessage(CNseverity::warning, CNchannel::err, "need %d items\n", nitems);
    if (nerrs)
        ++*nerrs;
}

// The binary flag is cleared on entry, so afterwards it tells about this text alone. The count in
// npts is not reset and can carry over from an earlier call.
void read_vector_options(const char *type, const char *text, CNview *view,
                         CNplotset_property *pt, CNdataset_property *dp, CNcurve_property *cp,
                         CNoptval *npts, int *binary, int verbose)
{
    *binary = 0;
    CNbinary_option_reader own(type, npts, binary, verbose);
    CNqox_parse_options(text, own, {.view = view, .plot = pt, .data = dp, .curve = cp}, verbose);
}

CNdataset *CNqox_make_vector_dataset(CNvector *&vectorhead, CNvector *&vectortail,
                                     const CNbounds &bounds, CNblock_locals &local,
                                     const CNcurve_property &cp, const char *filename,
                                     const char *dname, int *dataID, int verbose)
{
    // Until it is moved into the dataset the box is owned here, so it is freed if CNmake_dataset
    // fails.
    std::unique_ptr<CNvectorbox> box;
    double vscale = 1.0, vlogscale = 1.0;
    double xmin = bounds.xmin, xmax = bounds.xmax;
    double ymin = bounds.ymin, ymax = bounds.ymax;
    double zmin = bounds.zmin, zmax = bounds.zmax;
    if (vectorhead) {
        double vmax = CNmax_vector(vectorhead);
        double vmin = CNmin_vector(vectorhead);
        if (verbose) {
            CNmessage(CNseverity::info, CNchannel::out, "   Max magnitude = %g\n", vmax);
            CNmessage(CNseverity::info, CNchannel::out, "   Min magnitude = %g\n", vmin);
        }
        // The scales are computed from the bounds of the data; the plot range replaces these
        // bounds only further down and has no effect on the scales.
        vscale = CNdefault_vector_scale(vectorhead, vectortail, xmin, xmax, ymin,
                                        ymax, zmin, zmax, vmax);
        vlogscale = CNdefault_vector_scale(vectorhead, vectortail, xmin, xmax, ymin,
                                           ymax, zmin, zmax, CNveclog10(vmax));
        box.reset(CNmake_vectorbox(vectorhead, vectortail, vmin, vmax, 0));
        if (!box)
            CNmessage(CNseverity::error, CNchannel::err, "Error! Couldn't create a vector box!\n");
    }

    CNdataset *ds = nullptr;
    if (box) {
        // Only the limits that were given change: data from 0 to 10 in x with a vxmin of 2 gives 2
        // to 10. The result serves as both sets of ranges in the dataset.
        CNqox_apply_plot_range(&local.pt, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
        ds = CNmake_dataset(filename, dname, CN_VECTOR, xmin, xmax, ymin, ymax, zmin, zmax,
                            xmin, xmax, ymin, ymax, zmin, zmax, *dataID);
    }
    if (ds) {
        // Advanced only after success, so a block that gives no dataset uses up no number.
        ++*dataID;
        ds->vecbox = std::move(box);
        // The computed scales are defaults: a vscale or vlogscale given in
        // the block comes with its flag and replaces them in the merge.
        ds->data_property.vscale = vscale;
        ds->data_property.vlogscale = vlogscale;
        local.hand_over(ds);
        // The local box is empty after the move, so the pointer is taken from the dataset.
        CNvectorbox *vb = ds->vecbox.get();
        // A property without its flag was not given in the block, and the box keeps the value it
        // was made with.
        if (cp.flag & CN_CV_LINETYPE) vb->linetype = cp.linetype;
        if (cp.flag & CN_CV_LINECOLOR) vb->linecolor = cp.linecolor;
        if (cp.flag & CN_CV_LINEWIDTH) vb->linewidth = cp.linewidth;
        if (cp.flag & CN_CV_MARKERTYPE) vb->markertype = cp.markertype;
        if (cp.flag & CN_CV_MARKERCOLOR) vb->markercolor = cp.markercolor;
        if (verbose)
            CNprint_dataset(ds, 0);
    }
    return ds;
}

int CNqox_read_vector_data(CNdataset *&dataset, int *dataID, const char *dname,
                           const char *filename, CNstream *fp, int *lineno, std::string &header,
                           int verbose)
{
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading VECTOR data...(line %d)\n", *lineno);
    dataset = nullptr;

    CNblock_locals local;
    CNcurve_property cp;

    VectorBlock block(lineno, verbose);
    CNblock_records records = local.records();
    // The curve record is not part of local, so it is hooked in by hand; both must outlive the
    // read, which writes through these pointers.
    records.curve = &cp;

    int status = CNqox_read_block(fp, lineno, header, block, records, verbose);

    int nvectors = block.count();
    if (verbose) CNmessage(CNseverity::info, CNchannel::out, "   Read %d vector(s)\n", nvectors);

    CNdataset *ds = CNqox_make_vector_dataset(block.vectorhead, block.vectortail, block.bounds,
                                              local, cp, filename, dname, dataID, verbose);

    // Runs with or without a dataset, and only after the box has taken its line and marker values
    // from cp.
    CNdelete_curve_property_fields(&cp);

    if (ds) {
        CNmessage(CNseverity::info, CNchannel::out, "   VECTOR   : Read %d vectors\n", nvectors);
        CNmessage(CNseverity::info, CNchannel::out, "            : Vector scale factor = %g\n",
                  ds->data_property.vscale);
    } else {
        CNmessage(CNseverity::error, CNchannel::out,
                  "   VECTOR   : Format error - couldn't read data!\n");
    }
    dataset = ds;
    // The status does not depend on the dataset: a block without vectors still returns 1 when
    // another header line follows, and the reading goes on. Any other status becomes -1 and ends
    // it.
    return status == 1 ? 1 : -1;
}
