/*
 * Reads blocks of 2D or 3D curves, given as text lines or binary arrays, into a curve list and
 * wraps that list in a dataset. CNqox_read_curve_data supplies the records and calls
 * read_curve_data, which can also be used alone by a reader that only wants the curves. There
 * CNqox_read_block drives a CurveBlock, which opens a curve when its first data arrives and closes
 * it at a blank line. The block and the option parser share one curve-property record: options
 * collect in it and reach the curve only at the blank line or in finish, so finish must follow the
 * last line.
 */
#include "reader/curve.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "input/message.h"
#include "input/numbers.h"
#include "input/stream.h"
#include "model/annotation.h"
#include "model/bounds.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/point.h"
#include "options/curve_property.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/view.h"
#include "reader/block.h"
#include "reader/kelvaro.h"
#include "reader/qoxutil.h"

namespace {

// The state of one curve block while its lines are read.
class CurveBlock : public CNbinary_block_reader {
public:
    // The list ends are held by reference and cp and lineno by pointer, so all of them must
    // outlive the block.
    CurveBlock(int threeD, const char *type, int *lineno, CNcurve *&curvehead,
               CNcurve *&curvetail, CNcurve_property *cp, int verbose)
        : CNbinary_block_reader(type, verbose), nd_(threeD ? 3 : 2), type_(type),
          lineno_(lineno), head_(curvehead), tail_(curvetail), cp_(cp) {}

    // Covers the points accepted so far. With no points it keeps its starting values, so a caller
    // should check that there is a curve before using it.
    CNbounds bounds;

    // Closes the block: the open curve takes the curve options collected
    // since the last blank line.
    void finish()
    {
        // A block may end without a blank line, and its last curve would then miss its options.
        if (open_)
            CNset_curve_property(&open_->property, cp_);
    }

    void blank_line() override
    {
        // Options wait until here, so they may stand before, between or after the points of their
        // curve. If no curve is open, the options gathered so far are dropped by the reset below.
        if (open_)
            CNset_curve_property(&open_->property, cp_);
        // Only a flag is set, and the next curve is made when data arrives. Several blank lines in
        // a row therefore leave no empty curves.
        newcurve_ = true;
        open_ = nullptr;
        pointID_ = 0;
        // The shared record starts afresh, so one curve's options do not carry over to the next.
        CNdelete_curve_property_fields(cp_);
        CNset_default_curve_property(cp_);
    }

    void data_line(const char *begin, const char *end) override
    {
        // Once countfailed_ is set, text lines are skipped without a warning.
        if (countfailed_)
            return;
        // z stays 0 for a 2D curve, and that 0 goes into both the point and the bounds.
        double xyz[3] = {0.0, 0.0, 0.0};
        int id = 0;
        // A count above nd_ means that an ID followed the coordinates. Such an ID does not advance
        // pointID_: the 2D lines "1 2", "3 4 7" and "5 6" give the IDs 0, 7 and 1.
        int n = CNscan_point_line(begin, end, nd_, xyz, &id);
        if (n < nd_) {
            // A short line is reported and dropped before a curve is opened, so it cannot start
            // one.
            curve_itemno_err(type_, *lineno_, nd_, &nerrs_);
            return;
        }
        // Comes before the bounds are widened, so a point that has no curve to go to does not
        // affect them.
        if (!open_curve())
            return;
        bounds.add(xyz[0], xyz[1], xyz[2]);
        CNinsert_tailpoint(open_->points, xyz[0], xyz[1], xyz[2],
                           n > nd_ ? id : pointID_++);
    }

private:
    bool open_curve()
    {
        // While newcurve_ is false, open_ points to a curve. If the insertion fails the flag stays
        // set, so the next data tries again, and the curve ID is not used up.
        if (newcurve_) {
            open_ = CNinsert_curve(head_, tail_, curveID_);
            if (!open_)
                return false;
            ++curveID_;
            newcurve_ = false;
        }
        return true;
    }

    // The x, y (and z) arrays of n values each. The x values go straight
    // into an array of points of its own, y and z are filled in place, and
    // the points join the curve only when every array was complete. The
    // array is reserved once for what the input can still hold (n points
    // and no more when all of them are there), or grows geometrically where
    // that is not known, so a count in the file never costs more memory
    // than the data that arrives.
    void read_binary(CNstream *fp, long long n) override
    {
        // Kept apart from the curve until all arrays are in, so a broken read leaves the curve's
        // points as they were.
        CNpoint_array pts;
        bool ok = true;
        // Above the limit the arrays are still read through, but their values are discarded.
        bool keep = n <= CN_QOX_MAX_ARRAY;
        if (keep && n > 0) {
            // A negative result means that the remaining size is not known, and nothing is
            // reserved then.
            const long long left = CNqox_known_bytes_left(fp);
            if (left >= 0) {
                // A point takes 8 bytes for each of its coordinates. With 1600 bytes left, a 2D
                // block has room for 1600 / 16 = 100 points, so a count of 1000000 in the file
                // reserves only 100.
                const long long fit = left / (8LL * nd_);
                try {
                    pts.reserve(static_cast<std::size_t>(std::min(n, fit)));
                } catch (const std::exception &) {
                    // appending below grows the array step by step instead
                }
            }
        }
        // The arrays follow one another: first all x, then all y, then all z. A failure does not
        // end the loop, as that would leave the later arrays unread in the stream.
        for (int axis = 0; axis < nd_; ++axis) {
            // Counts the values of this axis stored so far. It lives outside the callback because
            // the values arrive in chunks.
            std::size_t at = 0;
            long long got = CNqox_stream_binary_doubles(fp, n, [&](const double *v, std::size_t k) {
                if (!keep || !ok)
                    return;
                if (axis == 0) {
                    // appended here rather than through CNinsert_tailpoint, so
                    // the loop over a chunk stays one inlined loop
                    try {
                        for (std::size_t i = 0; i < k; ++i) {
                            CNpoint_data &p = pts.emplace_back();
                            p.ID = static_cast<int>(at++);
                            p.x = v[i];
                        }
                    } catch (const std::exception &) {
                        ok = false;
                    }
                    return;
                }
                // Limits the chunk to the points that the x array created. With 100 points, at =
                // 96 and k = 8, only 100 - 96 = 4 values are stored. The inner min keeps the
                // unsigned subtraction from wrapping.
                const std::size_t m = std::min(k, pts.size() - std::min(at, pts.size()));
                CNpoint_data *p = pts.data() + at;
                if (axis == 1)
                    for (std::size_t i = 0; i < m; ++i) p[i].y = v[i];
                else
                    for (std::size_t i = 0; i < m; ++i) p[i].z = v[i];
                at += m;
            });
            // One short array spoils the whole set, since its points would lack a coordinate.
            if (got < n || !keep) {
                CNmessage(CNseverity::error, CNchannel::err,
                          "   ***Binary read error of data array!\n");
                ok = false;
            }
        }
        // ok is tested first, so a failed read does not open a curve.
        if (!ok || !open_curve())
            return;
        for (const CNpoint_data &p : pts)
            bounds.add(p.x, p.y, p.z);
        // A curve without points takes over the array without copying it. One that already has
        // points, from text lines or earlier arrays, gets the new ones appended.
        if (open_->points.empty()) {
            open_->points = std::move(pts);
            return;
        }
        try {
            open_->points.insert(open_->points.end(), pts.begin(), pts.end());
        } catch (const std::exception &) {
            CNmessage(CNseverity::error, CNchannel::err,
                      "   ***Binary read error of data array!\n");
        }
    }

    const int nd_;
    const char *type_;
    int *lineno_;
    // The caller's own list: curves are appended to it while reading and outlive this object.
    CNcurve *&head_;
    CNcurve *&tail_;
    CNcurve_property *cp_;
    // True at the start and after a blank line, until a curve has been made.
    bool newcurve_ = true;
    int curveID_ = 0;
    int pointID_ = 0;
    int nerrs_ = 0;
    // The curve that receives points, owned by the list, or null between curves.
    CNcurve *open_ = nullptr;
};

} // namespace

void curve_itemno_err(const char *type, int lineno, int nitems, int *nerrs)
{
    // The two messages form one output line, as the first has no line break. nerrs may be null
    // when the caller keeps no count.
    CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, type);
    CNmessage(CNseverity::warning, CNchannel::err, "need %d items\n", nitems);
    if (nerrs)
        ++*nerrs;
}

void read_cv_options(const char *type, const char *text, CNview *view, CNplotset_property *pt,
                     CNdataset_property *dp, CNcurve_property *cp, CNgbcurve_property *gp,
                     CNoptval *npts, int *binary, int verbose)
{
    *binary = 0;
    CNbinary_option_reader own(type, npts, binary, verbose);
    CNqox_parse_options(text, own,
                        {.view = view, .plot = pt, .data = dp, .gbcurve = gp, .curve = cp},
                        verbose);
}

int read_curve_data(CNstream *fp, int *lineno, std::string &header, int threeD, const char *type,
                    CNcurve *&curvehead, CNcurve *&curvetail, double *xmin, double *xmax,
                    double *ymin, double *ymax, double *zmin, double *zmax,
                    CNannotation *&annothead, CNannotation *&annottail, CNview *view,
                    CNplotset_property *pt, CNdataset_property *dp, CNcurve_property *cp,
                    CNcontstep *&cstephead, CNcontstep *&csteptail, int verbose)
{
    // Options meant for all curves of the block gather here, wherever in the block they stand.
    CNgbcurve_property gp;
    CurveBlock block(threeD, type, lineno, curvehead, curvetail, cp, verbose);
    const CNblock_records records{.view = view, .plot = pt, .data = dp, .gbcurve = &gp,
                                  .curve = cp, .cstephead = &cstephead, .csteptail = &csteptail,
                                  .annothead = &annothead, .annottail = &annottail};

    int status = CNqox_read_block(fp, lineno, header, block, records, verbose);
    // Has to run before the block-wide options are applied below, so that the last curve already
    // has its own options by then.
    block.finish();
    *xmin = block.bounds.xmin;
    *xmax = block.bounds.xmax;
    *ymin = block.bounds.ymin;
    *ymax = block.bounds.ymax;
    *zmin = block.bounds.zmin;
    *zmax = block.bounds.zmax;

    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "   Read %d curve(s)\n",
                  CNcount_curves(curvehead, curvetail));
        for (CNcurve *C = curvehead; C; C = C->next)
            CNmessage(CNseverity::info, CNchannel::out, "      Curve #%2d : %4d points\n", C->ID,
                      CNcount_points(C->points));
    }
    // Done after reading because it works on the complete list.
    if (gp.flag)
        CNreset_curves(curvehead, curvetail, &gp, 0);
    CNdelete_gbcurve_property_fields(&gp);
    return status == 1 ? 1 : -1;
}

int CNqox_read_curve_data(int threeD, CNdataset *&dataset, int *dataID, const char *dname,
                          const char *filename, CNstream *fp, int *lineno, std::string &header,
                          int verbose)
{
    // The trailing blank fills the name to the eight columns of the %8s in the messages.
    const char *type = threeD ? "CURVE3D " : "CURVE2D ";
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading %s data...(line %d)\n", type,
              *lineno);
    dataset = nullptr;

    CNblock_locals local;
    CNcurve_property cp;

    // The curves not handed to a dataset are freed on the way out.
    struct Curves {
        CNcurve *head = nullptr, *tail = nullptr;
        ~Curves() { CNdelete_curve_list(head, tail); }
    } curves;

    // Left unset here because read_curve_data stores all six, even for a block without points.
    double xmin, xmax, ymin, ymax, zmin, zmax;
    int status = read_curve_data(fp, lineno, header, threeD, type, curves.head, curves.tail,
                                 &xmin, &xmax, &ymin, &ymax, &zmin, &zmax, local.annothead,
                                 local.annottail, local.view.get(), &local.pt, &local.dp, &cp,
                                 local.cstephead, local.csteptail, verbose);

    CNdataset *ds = nullptr;
    // A block without any curve makes no dataset and ends in the format error below.
    if (curves.head) {
        // The plot-set range is applied last, so it has the final say over limits that come from
        // the data.
        CNqox_adjust_boundaries(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
        CNqox_apply_plot_range(&local.pt, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
        // The same limits are passed twice, so both ranges of the new dataset start out equal.
        ds = CNmake_dataset(filename, dname, threeD ? CN_CURVE3D : CN_CURVE2D, xmin, xmax, ymin,
                            ymax, zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax, *dataID);
        if (ds) {
            ++*dataID;
            ds->curvehead = curves.head;
            ds->curvetail = curves.tail;
            // Disarms the guard: its destructor would otherwise free the curves that the dataset
            // now holds.
            curves.head = curves.tail = nullptr;
            local.hand_over(ds);
            if (verbose)
                CNprint_dataset(ds, 0);
        }
    }

    if (ds)
        CNmessage(CNseverity::info, CNchannel::out, "   %8s : Read %d curves\n", type,
                  CNcount_curves(ds->curvehead, ds->curvetail));
    else
        CNmessage(CNseverity::error, CNchannel::out,
                  "   %8s : Format error - couldn't read data!\n", type);
    dataset = ds;
    // Already reduced to 1 or -1 by read_curve_data, and returned whether or not a dataset was
    // made.
    return status;
}

int CNqox_read_curve2D_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno, std::string &header,
                            int verbose)
{
    return CNqox_read_curve_data(0, dataset, dataID, dname, filename, fp, lineno, header, verbose);
}

int CNqox_read_curve3D_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno, std::string &header,
                            int verbose)
{
    return CNqox_read_curve_data(1, dataset, dataID, dname, filename, fp, lineno, header, verbose);
}
