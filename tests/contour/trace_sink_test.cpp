// Tracing on worker threads with a sink installed by the caller: the
// caller's sink gets the messages of every level, in the order one thread
// gives them, and the terminal gets nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "input/message.h"
#include "model/array.h"
#include "model/curve.h"
#include "trace_helpers.h"

namespace {

class Threads {
public:
    explicit Threads(const char *n) { setenv("PLOTDATA_THREADS", n, 1); }
    ~Threads() { unsetenv("PLOTDATA_THREADS"); }
};

// Every piece as "severity channel text".
class Recorder : public CNmessage_sink {
public:
    void message(CNseverity severity, CNchannel channel, std::string_view text) override
    {
        static const char *const names[] = {"info", "warning", "error"};
        pieces.push_back(std::string(names[static_cast<int>(severity)]) +
                         (channel == CNchannel::out ? " out " : " err ") + std::string(text));
    }
    std::vector<std::string> pieces;
};

TEST(TraceSinkTest, WorkersMessagesReachTheCallersSinkInLevelOrder)
{
    // a wavy grid in which some cells have a corner on the level 0 and a
    // neighbour a hair above it: they cut a single edge and are warned about
    ctest::Grid g;
    const int nx = 40, ny = 30;
    for (int i = 0; i < nx; ++i) g.x.push_back(i);
    for (int j = 0; j < ny; ++j) g.y.push_back(j);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) g.v.push_back(std::sin(0.7 * i) * std::cos(0.5 * j));
    for (int k = 0; k + 1 < nx * ny; k += 37) {
        g.v[k] = 0;
        g.v[k + 1] = 1e-60;
    }
    auto copy = [](const std::vector<double> &v) {
        double *a = CNcreate_1D_double_array(static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) a[i] = v[i];
        return a;
    };
    // rectangle and triangle records, and a grid whose mesh waits, which
    // the workers cut straight from its arrays
    // the grid's arrays must say and trace what its rectangle records do
    std::vector<std::string> rect_messages;
    std::string rect_curves;
    for (const char *kind : {"rectangles", "triangles", "grid arrays"}) {
        SCOPED_TRACE(kind);
        const std::string k = kind;
        ctest::Dataset ds =
            k == "grid arrays"
                ? ctest::Dataset(CNget_rectilinear_contour_grid("grid.qox", "grid", copy(g.x),
                                                                copy(g.y), copy(g.v), nx, ny, 0,
                                                                ctest::RECTS, 0))
                : ctest::grid_dataset(g, k == "rectangles" ? ctest::RECTS : ctest::TRIAS);
        ASSERT_TRUE(ds);
        ASSERT_EQ(ds->pending_mesh, k == "grid arrays");
        std::vector<std::string> reference;
        std::string reference_curves;
        for (const char *threads : {"1", "2", "3", "8"}) {
            SCOPED_TRACE(std::string("PLOTDATA_THREADS=") + threads);
            Threads count(threads);
            // levels chosen by step, so that the choice is reported too
            ds->data_property.stepmethod = CN_STEP_COUNT;
            ds->data_property.nsteps = 12;
            ds->data_property.cmin = -1;
            ds->data_property.cmax = 1;
            ds->data_property.cstep = 0.25;     // reported, the same for every kind
            Recorder r;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            {
                CNmessage_scope scope(&r);
                CNslice_contours(ds.get(), 1);
            }
            std::fflush(stdout);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            const std::string curves = ctest::exact_curves_text(ds.get());
            if (reference.empty()) {
                reference = r.pieces;
                reference_curves = curves;
                int single = 0;
                for (const std::string &p : reference)
                    if (p == "warning err Warning: Nonstandard No of intersections =     1\n")
                        ++single;
                EXPECT_GT(single, 0);
            }
            EXPECT_EQ(r.pieces, reference);
            EXPECT_EQ(curves, reference_curves);
        }
        if (k == "rectangles") {
            rect_messages = reference;
            rect_curves = reference_curves;
        } else if (k == "grid arrays") {
            EXPECT_EQ(reference, rect_messages);
            EXPECT_EQ(reference_curves, rect_curves);
        }
    }
}

} // namespace
