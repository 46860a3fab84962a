// Tracing, the parallel driver: levels on worker threads, curves in level order.
#include "contour/trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "contour/cellcut.h"
#include "contour/endindex.h"
#include "contour/join.h"
#include "contour/levels.h"
#include "contour/neighbours.h"
#include "input/message.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/line.h"
#include "model/point.h"

namespace {

// The tolerance length of a dataset: its smallest extent in x, y and the
// contour range.
double contour_delta(const CNdataset *dptr)
{
    double d = std::fabs(dptr->xmax - dptr->xmin);
    double dy = std::fabs(dptr->ymax - dptr->ymin);
    double dc = std::fabs(dptr->data_property.cmax - dptr->data_property.cmin);
    if (dy < d) d = dy;
    if (dc < d) d = dc;
    return d;
}

int line_type(int linetypes, int levelid)
{
    if (linetypes == 1) return 1;
    if (linetypes == 2) return (levelid % 2 == 0) ? 1 : 3;
    switch (((levelid % 4) + 4) % 4) {
    case 0: return 1;
    case 2: return 2;
    default: return 3;
    }
}

void warn_single_cuts(int n)
{
    for (int i = 0; i < n; ++i)
        CNmessage(CNseverity::warning, CNchannel::err,
                  "Warning: Nonstandard No of intersections = %5d\n", 1);
}

// What cutting needs of a dataset, copied once, so that worker threads read
// nothing the main thread changes meanwhile.
struct Cutter {
    const CNdataset *dptr;
    const CNcell_table *cells;      // or null: every level visits the records
    double delta;
    double xmin, xmax, ymin, ymax;
    int logx, logy, logz;

    Cutter(const CNdataset *d, const CNcell_table *table)
        : dptr(d), cells(table), delta(contour_delta(d)), xmin(d->xmin), xmax(d->xmax),
          ymin(d->ymin), ymax(d->ymax), logx(d->data_property.logx),
          logy(d->data_property.logy), logz(d->data_property.logz)
    {
    }

    // Hands the pieces of the level to add(p, q, ep, eq, c, cell) (the
    // cell's corners and its place in its list) and counts the cells with a
    // single cut edge into single.
    template <class Add>
    void cut(double level, bool use_table, int &single, Add &&add) const
    {
        // a cell of n corners
        auto cutter_of = [&](int n) {
            return [&, n](const CNpiece_end *c, std::size_t cell) {
                single += CNcut_cell(level, c, n, delta, logx, logy, logz,
                                     [&](const CNpiece_end &p, const CNpiece_end &q, int ep,
                                         int eq) { add(p, q, ep, eq, c, cell); });
            };
        };
        auto rect = cutter_of(4);
        auto tria = cutter_of(3);
        if (use_table && cells) cells->visit(cells->rank(level), rect, tria);
        else CNvisit_cell_records(dptr, rect, tria);
    }

    // The pieces of the level into the index and their partners found;
    // throws std::bad_alloc when memory is short. On a grid traced along
    // linear axes only the ends near the cells' corners go through the
    // index's search; the others meet their partners across their edges.
    void cut_into_index(double level, CNend_index &index, CNneighbour_join &neighbours,
                        int &single) const
    {
        // the cut points lie within the dataset's bounds, which frame the
        // index's tiles; a level has about as many ends as the one before
        std::size_t expected = 2 * index.pieces().size();
        if (!expected) expected = 2 * (cells ? cells->size() : 4096);
        // a level cuts about one piece from a cell it crosses, and crosses
        // at most all of them
        if (cells) index.expect_pieces(cells->size());
        const CNcell_grid *grid = cells ? cells->grid() : nullptr;
        const double my = grid ? grid->margin_along_y(delta) : 0;
        const double mx = grid ? grid->margin_along_x(delta) : 0;
        if (!grid || logx || logy || logz || !(mx > 0) || !(my > 0)) {
            index.begin(delta, xmin, xmax, ymin, ymax, expected);
            cut(level, true, single,
                [&](const CNpiece_end &p, const CNpiece_end &q, int, int, const CNpiece_end *,
                    std::size_t) { index.add(p, q); });
            index.finish();
            return;
        }
        // the index holds a few ends per corner the level passes near
        index.begin(delta, xmin, xmax, ymin, ymax, expected / 16);
        neighbours.begin(*grid, delta);
        // the edge an end is paired across, or none (the border); whether
        // it lies within the margin of one of the edge's ends
        auto edge_of = [&](unsigned interior, int e) {
            return (interior >> e) & 1u ? e : CNcell_grid::no_edge;
        };
        auto near_node = [&](const CNpiece_end &p, const CNpiece_end *c, int e) {
            const CNpiece_end &a = c[e], &b = c[(e + 1) % 4];
            if (grid->along_y(e))
                return !(std::min(std::fabs(p.y - a.y), std::fabs(p.y - b.y)) > my);
            return !(std::min(std::fabs(p.x - a.x), std::fabs(p.x - b.x)) > mx);
        };
        cut(level, true, single,
            [&](const CNpiece_end &p, const CNpiece_end &q, int ep, int eq, const CNpiece_end *c,
                std::size_t cell) {
                const unsigned interior = neighbours.interior(cell);
                const int e1 = edge_of(interior, ep), e2 = edge_of(interior, eq);
                const bool f1 = e1 == CNcell_grid::no_edge || near_node(p, c, e1);
                const bool f2 = e2 == CNcell_grid::no_edge || near_node(q, c, e2);
                index.add(p, q, f1, f2);
                neighbours.add(index, e1, f1, e2, f2);
            });
        index.finish();
    }
};

// The walk: the pieces of the level as a list of line records, joined by the
// reference search.
void trace_by_walk(const Cutter &cutter, double level, CNcurve *&curvehead, CNcurve *&curvetail,
                   const CNcurve_style &style)
{
    CNline *linehead = nullptr, *linetail = nullptr;
    int single = 0;
    cutter.cut(level, false, single, [&](const CNpiece_end &p, const CNpiece_end &q, int, int,
                                         const CNpiece_end *, std::size_t) {
        CNpoint a, b;
        a.x = p.x;
        a.y = p.y;
        a.z = p.z;
        b.x = q.x;
        b.y = q.y;
        b.z = q.z;
        CNinsert_line(linehead, linetail, &a, &b);
    });
    warn_single_cuts(single);
    CNjoin_by_walk(linehead, linetail, curvehead, curvetail, cutter.delta, style);
}

// The line style of a level's curves; the label lives in the caller's buffer.
CNcurve_style level_style(CNdataset *dptr, double level, int levelid,
                          const CNcurve_property *cprop, char (&label)[1000])
{
    CNdataset_property &dp = dptr->data_property;
    if (dp.linetypes < 1 || dp.linetypes > 3) dp.linetypes = 2;
    std::snprintf(label, sizeof label, "%.3g", level);
    return {label, line_type(dp.linetypes, levelid), levelid, cprop};
}

// The curves of one level on the calling thread: the cells cut (those the
// table lets through, or all), the pieces joined with the given search.
void trace_level(CNdataset *dptr, const Cutter &cutter, double level, int levelid,
                 const CNcurve_property *cprop, int join, CNend_index &index,
                 CNneighbour_join &neighbours)
{
    char label[1000];
    const CNcurve_style style = level_style(dptr, level, levelid, cprop, label);
    if (join != CN_JOIN_LINEAR) {
        int single = 0;
        try {
            cutter.cut_into_index(level, index, neighbours, single);
            warn_single_cuts(single);
            CNjoin_by_index(index, dptr->curvehead, dptr->curvetail, cutter.delta, style);
            return;
        } catch (const std::bad_alloc &) {
            // no room for the pieces or the index: the walk gives the same
            // curves, only slower
            warn_single_cuts(single);
        }
    }
    trace_by_walk(cutter, level, dptr->curvehead, dptr->curvetail, style);
}

// Moves the list from head to tail after the curve list's tail.
void splice_curves(CNcurve *&head, CNcurve *&tail, CNcurve *&curvehead, CNcurve *&curvetail)
{
    if (!head) return;
    head->prev = curvetail;
    if (curvetail) curvetail->next = head;
    else curvehead = head;
    curvetail = tail;
    head = tail = nullptr;
}

// The number of threads to trace with: PLOTDATA_THREADS when it is a
// positive number, else one per core; never more than there are levels.
std::size_t thread_count(std::size_t levels)
{
    long n = 0;
    if (const char *s = std::getenv("PLOTDATA_THREADS"); s && *s) {
        char *end = nullptr;
        errno = 0;
        n = std::strtol(s, &end, 10);
        if (*end || errno || n < 1) n = 0;
    }
    if (n <= 0) n = static_cast<long>(std::thread::hardware_concurrency());
    n = std::clamp(n, 1L, 256L);
    return std::min(static_cast<std::size_t>(n), std::max<std::size_t>(levels, 1));
}

// One level of a threaded slicing: traced by a worker into curve records of
// its own list, which the main thread links into the dataset's in order.
struct LevelJob {
    double level;
    int levelid;
    const CNcurve_property *cprop;
    CNcurve *head = nullptr, *tail = nullptr;
    CNcurve_style style{};
    char label[1000] = {};
    int single = 0;
    bool failed = false;    // no memory: the main thread walks the level
    bool done = false;
    // What the worker's cutting and joining said: the caller's sink belongs
    // to the caller's thread, so the main thread hands it on in level order
    // around the cut warnings, where one thread tracing the levels says it.
    CNmessage_buffer cut_messages{}, join_messages{};
};

// Traces the levels on worker threads. Each worker has its own index and
// makes the curve records of its levels (fresh memory is slow to come by,
// and so comes in parallel), touching nothing shared; the main thread takes
// the levels in order as they are done and splices their lists, so the
// curves, their order and the warnings are those of one thread. Workers run
// at most a few levels ahead. False when not a single worker could be
// started (nothing done).
bool trace_threaded(CNdataset *dptr, const Cutter &cutter, std::vector<LevelJob> &jobs,
                    std::size_t nthreads)
{
    std::mutex m;
    std::condition_variable work, done;
    std::size_t next = 0, emitted = 0;
    const std::size_t ahead = 2 * nthreads;
    // the styles first: making one may set the dataset's line types right
    for (LevelJob &job : jobs)
        job.style = level_style(dptr, job.level, job.levelid, job.cprop, job.label);

    auto worker = [&] {
        // their memory serves the worker's levels
        CNend_index index;
        CNneighbour_join neighbours;
        for (;;) {
            std::unique_lock<std::mutex> lock(m);
            work.wait(lock, [&] { return next >= jobs.size() || next < emitted + ahead; });
            if (next >= jobs.size()) return;
            LevelJob &job = jobs[next++];
            lock.unlock();
            try {
                {
                    CNmessage_scope to_buffer(&job.cut_messages);
                    cutter.cut_into_index(job.level, index, neighbours, job.single);
                }
                CNmessage_scope to_buffer(&job.join_messages);
                job.failed = !CNjoin_whole_by_index(index, job.head, job.tail, cutter.delta,
                                                    job.style);
            } catch (const std::bad_alloc &) {
                job.failed = true;
                CNdelete_curve_list(job.head, job.tail);
            }
            lock.lock();
            job.done = true;
            done.notify_all();
        }
    };

    std::vector<std::thread> threads;
    try {
        threads.reserve(nthreads);
        for (std::size_t i = 0; i < nthreads; ++i) threads.emplace_back(worker);
    } catch (const std::exception &) {
        // fewer threads than asked for: those started do all the levels
    }
    if (threads.empty()) return false;

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        LevelJob &job = jobs[i];
        {
            std::unique_lock<std::mutex> lock(m);
            done.wait(lock, [&] { return job.done; });
        }
        if (!job.failed) {
            job.cut_messages.replay();
            warn_single_cuts(job.single);
            job.join_messages.replay();
            splice_curves(job.head, job.tail, dptr->curvehead, dptr->curvetail);
        } else {
            // the walk cuts the level again and says for itself what the
            // worker's attempt said
            job.cut_messages.clear();
            job.join_messages.clear();
            trace_by_walk(cutter, job.level, dptr->curvehead, dptr->curvetail, job.style);
        }
        {
            std::lock_guard<std::mutex> lock(m);
            emitted = i + 1;
        }
        work.notify_all();
    }
    for (std::thread &t : threads) t.join();
    return true;
}

} // namespace

bool CNcontour_level_traced(const CNdataset *dptr, double level)
{
    return level > dptr->zmin && level < dptr->zmax;
}

int CNlongline(const CNpoint *pt1, const CNpoint *pt2, double delta)
{
    return CNcompare_distance(pt1->x, pt1->y, pt1->z, pt2->x, pt2->y, pt2->z, delta);
}

void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop)
{
    CNsort_lines(linehead, linetail, curvehead, curvetail, delta, label, linetype,
                 levelid, cprop, CN_JOIN_INDEXED);
}

void CNsort_lines(CNline *&linehead, CNline *&linetail,
                  CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                  const char *label, int linetype, int levelid,
                  CNcurve_property *cprop, int join)
{
    const CNcurve_style style{label, linetype, levelid, cprop};
    if (join != CN_JOIN_LINEAR) {
        try {
            // the bounds of the pieces frame the tiles
            const double inf = std::numeric_limits<double>::infinity();
            double xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
            std::size_t n = 0;
            for (const CNline *L = linehead; L; L = L->next, ++n)
                for (const CNpoint *P : {&L->pt1, &L->pt2}) {
                    if (std::isfinite(P->x)) {
                        xlo = std::min(xlo, P->x);
                        xhi = std::max(xhi, P->x);
                    }
                    if (std::isfinite(P->y)) {
                        ylo = std::min(ylo, P->y);
                        yhi = std::max(yhi, P->y);
                    }
                }
            CNend_index index;
            index.begin(delta, xlo, xhi, ylo, yhi, 2 * n);
            for (const CNline *L = linehead; L; L = L->next)
                index.add({L->pt1.x, L->pt1.y, L->pt1.z}, {L->pt2.x, L->pt2.y, L->pt2.z});
            index.finish();
            CNdelete_line_list(linehead, linetail);
            CNjoin_by_index(index, curvehead, curvetail, delta, style);
            return;
        } catch (const std::bad_alloc &) {
            // the list is still whole: the walk below gives the same curves
        }
    }
    CNjoin_by_walk(linehead, linetail, curvehead, curvetail, delta, style);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop)
{
    CNfind_contour(dptr, level, levelid, cprop, CN_JOIN_INDEXED);
}

void CNfind_contour(CNdataset *dptr, double level, int levelid, CNcurve_property *cprop,
                    int join)
{
    if (!dptr) return;
    CNend_index index;
    CNneighbour_join neighbours;
    trace_level(dptr, Cutter(dptr, nullptr), level, levelid, cprop, join, index, neighbours);
}

void CNslice_contours(CNdataset *dptr, int verbose)
{
    CNslice_contours(dptr, verbose, CN_JOIN_INDEXED);
}

void CNslice_contours(CNdataset *dptr, int verbose, int join)
{
    if (!dptr) return;
    CNdataset_property &dp = dptr->data_property;

    CNdelete_curve_list(dptr->curvehead, dptr->curvetail);
    if (dp.stepmethod != CN_STEP_LEVELS)
        CNdelete_contstep_list(dptr->cstephead, dptr->csteptail);

    if (verbose) {
        const char *origin = dptr->origin.c_str();
        CNmessage(CNseverity::info, CNchannel::out, "\n   Taking multiple slices of the dataset\n");
        CNmessage(CNseverity::info, CNchannel::out, "      Dataset Information:\n");
        CNmessage(CNseverity::info, CNchannel::out, "      DATA ID     = %d\n", dptr->ID);
        CNmessage(CNseverity::info, CNchannel::out, "      Origin      = %s\n",
                  origin ? origin : "(null)");
        CNmessage(CNseverity::info, CNchannel::out, "      Step Method = %d\n", dp.stepmethod);
        CNmessage(CNseverity::info, CNchannel::out, "      LogZ Interp = %s\n",
                  dp.logz ? "TRUE" : "FALSE");
    }

    if (dp.stepmethod != CN_STEP_LEVELS)
        CNselect_contour_step(&dp.cmin, &dp.cmax, dp.stepmethod, &dp.cstep, &dp.nsteps,
                              dp.logzstep, dptr->cstephead, dptr->csteptail, verbose);

    if (!dptr->cstephead)
        CNmessage(CNseverity::warning, CNchannel::err, "Warning! No contour curves found!\n");

    auto traced = [dptr](const CNcontstep *C) { return CNcontour_level_traced(dptr, C->value); };
    // One pass over the cells tells which levels can cut each (each block
    // of cells, on a grid read from its arrays), so that a level visits only
    // the cells it may cut.
    std::unique_ptr<CNcell_table> cells;
    std::vector<LevelJob> jobs;
    if (join != CN_JOIN_LINEAR) {
        try {
            std::vector<double> levels;
            int levelid = 0;
            for (const CNcontstep *C = dptr->cstephead; C; C = C->next)
                if (traced(C)) {
                    levels.push_back(C->value);
                    jobs.push_back({C->value, levelid++, &C->property, {}});
                }
            cells = std::make_unique<CNcell_table>(dptr, std::move(levels));
        } catch (const std::bad_alloc &) {
            cells.reset();      // every level visits every cell record
            jobs.clear();
        }
    }
    const Cutter cutter(dptr, cells.get());

    const std::size_t nthreads = cells ? thread_count(jobs.size()) : 1;
    if (nthreads > 1 && trace_threaded(dptr, cutter, jobs, nthreads)) return;

    // their memory serves every level
    CNend_index index;
    CNneighbour_join neighbours;
    int levelid = 0;
    for (CNcontstep *C = dptr->cstephead; C; C = C->next) {
        if (traced(C)) {
            trace_level(dptr, cutter, C->value, levelid, &C->property, join, index, neighbours);
            ++levelid;
        }
    }
}
