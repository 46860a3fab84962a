// Filled bands: cells clipped between two levels, whose cut edges must lie
// exactly on the contour curves the tracer draws, and the colour map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/contstep.h"
#include "model/dataset.h"
#include "plot/bands.h"
#include "plot/colormap.h"

namespace {

// Clips cells with known areas and checks the corner count, area and values of what is left, then
// clips the cells of a whole grid and looks for every traced contour point among the cut corners.
// The index of a value's band and the colour map are tested on their own. The area comes from
// summing the cross product of each corner with the next, the last one wrapping round to the
// first; taking the absolute value makes the direction of the corners irrelevant.
double area(const CNband_corner *c, int n)
{
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
        const CNband_corner &p = c[i], &q = c[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2.0;
}

TEST(PlotBands, ClipKeepsThePartBetweenTheLevels)
{
    // Infinite ends stand for the bands below the first level and above the last one.
    const double inf = INFINITY;
    // the triangle (0,0) (1,0) (0,1) with t = x + y: the part with
    // lo <= t <= hi has area (hi^2 - lo^2) / 2 inside the triangle
    const CNband_corner tri[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
    // the unit square with t = x
    const CNband_corner sq[4] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    // For the middle band the area is (0.5625 - 0.0625) / 2 = 0.25. Below 0.5 the origin and two
    // cut points remain, three corners; above it the two cut points and the two far corners make
    // four. The last row has its lower end above its upper end and must give no corners.
    const struct {
        const char *name;
        const CNband_corner *cell;
        int n;
        double lo, hi;
        int corners;
        double area;
    } cases[] = {
        {"triangle, middle band", tri, 3, 0.25, 0.75, 4, (0.75 * 0.75 - 0.25 * 0.25) / 2},
        {"triangle, below a level", tri, 3, -inf, 0.5, 3, 0.125},
        {"triangle, above a level", tri, 3, 0.5, inf, 4, 0.5 - 0.125},
        {"triangle, band misses it", tri, 3, 2.0, 3.0, 0, 0.0},
        {"triangle, band holds it", tri, 3, -1.0, 5.0, 3, 0.5},
        {"square, a strip", sq, 4, 0.2, 0.6, 4, 0.4},
        {"square, left part", sq, 4, -inf, 0.3, 4, 0.3},
        {"square, everything", sq, 4, -inf, inf, 4, 1.0},
        {"empty band", sq, 4, 0.6, 0.2, 0, 0.0},
    };
    for (const auto &c : cases) {
        // The room is a compile-time constant for a four-cornered cell and is used for the
        // triangles too.
        CNband_corner out[CNband_room(4)];
        const int m = CNclip_band(c.cell, c.n, c.lo, c.hi, out);
        EXPECT_EQ(m, c.corners) << c.name;
        EXPECT_NEAR(m ? area(out, m) : 0.0, c.area, 1e-12) << c.name;
        // Cut corners carry a value of their own, which must stay within the band.
        for (int i = 0; i < m; ++i) {
            EXPECT_GE(out[i].t, c.lo - 1e-12) << c.name;
            EXPECT_LE(out[i].t, c.hi + 1e-12) << c.name;
        }
    }
}

TEST(PlotBands, BrokenCornersGiveNothing)
{
    // One cell has NaN as a value, the other an infinite position; the last call passes two
    // corners, too few for an area.
    const CNband_corner bad[3] = {{0, 0, NAN}, {1, 0, 1}, {0, 1, 1}};
    const CNband_corner far[3] = {{INFINITY, 0, 0}, {1, 0, 1}, {0, 1, 1}};
    CNband_corner out[CNband_room(3)];
    EXPECT_EQ(CNclip_band(bad, 3, 0, 1, out), 0);
    EXPECT_EQ(CNclip_band(far, 3, 0, 1, out), 0);
    EXPECT_EQ(CNclip_band(bad, 2, 0, 1, out), 0);
}

TEST(PlotBands, BandOfAValue)
{
    // Three levels make four bands, numbered by how many levels are at or below the value. A value
    // on a level belongs to the band above it: 1 gives 2, while 0.5 gives 1.
    const std::vector<double> levels = {0.0, 1.0, 2.0};
    const std::pair<double, int> cases[] = {{-5, 0}, {0, 1}, {0.5, 1}, {1, 2}, {1.99, 2}, {2, 3}, {9, 3}};
    for (auto [t, band] : cases) EXPECT_EQ(CNband_of(levels, t), band) << t;
}

// Frees the dataset with the model's own function, also when a failed ASSERT leaves the test
// early.
struct dataset_deleter {
    void operator()(CNdataset *d) const { CNdelete_dataset(d); }
};

// Every point of the traced contour at a level is a corner of a clipped
// cell at that level, to the last bit: the band edges and the lines drawn
// over them are one curve.
TEST(PlotBands, BandEdgesAreTheTracedContours)
{
    const int nx = 7, ny = 6;
    double *x = CNcreate_1D_double_array(nx), *y = CNcreate_1D_double_array(ny);
    double *z = CNcreate_1D_double_array(nx * ny);
    // The columns are unevenly spaced, at 0, 1.3, 3.2, 5.7 and so on, so cells differ in width.
    for (int i = 0; i < nx; ++i) x[i] = 0.3 * i * i + i;
    for (int j = 0; j < ny; ++j) y[j] = 1.7 * j;
    // x runs fastest in z: node i, j is at i + j * nx.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) z[i + j * nx] = std::sin(0.9 * i) * std::cos(0.7 * j) + 0.1 * i;
    std::unique_ptr<CNdataset, dataset_deleter> ds(
        CNget_rectilinear_contour_data("", "", x, y, z, nx, ny, 0, CN_INTERP_RECT, 0));
    ASSERT_TRUE(ds);
    const double levels[] = {-0.55, -0.1, 0.2, 0.35, 0.8};
    // The levels and the step method have to be in place before the contours are sliced from them.
    for (double l : levels) CNinsert_contstep(ds->cstephead, ds->csteptail, l);
    ds->data_property.stepmethod = CN_STEP_LEVELS;
    CNslice_contours(ds.get(), 0);

    // Holds exact coordinate pairs; a lookup has no tolerance, so a difference in the last bit
    // fails.
    std::set<std::pair<double, double>> cuts;
    for (const CNrect *r = ds->recthead; r; r = r->next) {
        const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
        CNband_corner in[4], out[CNband_room(4)];
        for (int i = 0; i < 4; ++i) in[i] = {n[i]->coord->x, n[i]->coord->y, n[i]->t};
        // With no upper limit the cell is cut at this one level only.
        for (double l : levels) {
            const int m = CNclip_band(in, 4, l, INFINITY, out);
            // The exact comparison relies on a cut corner carrying the level itself and not a
            // value interpolated back to it.
            for (int i = 0; i < m; ++i)
                if (out[i].t == l) cuts.insert({out[i].x, out[i].y});
        }
    }
    int traced = 0;
    for (const CNcurve *c = ds->curvehead; c; c = c->next)
        for (const CNpoint_data &p : c->points) {
            ++traced;
            EXPECT_TRUE(cuts.count({p.x, p.y})) << "traced point " << p.x << ", " << p.y;
        }
    // Without enough traced points the loop above would prove little or nothing.
    EXPECT_GT(traced, 20);
}

TEST(PlotColormap, PublishedEndsAndMiddle)
{
    // Values outside 0..1 take the colour of the nearer end.
    const struct {
        double t;
        int r, g, b;
    } cases[] = {
        {0.0, 0x44, 0x01, 0x54}, {0.5, 0x21, 0x91, 0x8c}, {1.0, 0xfd, 0xe7, 0x25},
        {-1.0, 0x44, 0x01, 0x54}, {2.0, 0xfd, 0xe7, 0x25},
    };
    for (const auto &c : cases) {
        const CNplot_rgb v = CNplot_colormap(c.t);
        EXPECT_EQ(std::lround(v.r * 255), c.r) << c.t;
        EXPECT_EQ(std::lround(v.g * 255), c.g) << c.t;
        EXPECT_EQ(std::lround(v.b * 255), c.b) << c.t;
    }
    // lightness grows along the map, so bands read in order in grey too
    double last = -1.0;
    // Dividing by 32 gives exact doubles from 0 to 1, both ends included.
    for (int k = 0; k <= 32; ++k) {
        const CNplot_rgb v = CNplot_colormap(k / 32.0);
        // The weights are those of relative luminance, in which green counts most and blue least.
        const double lum = 0.2126 * v.r + 0.7152 * v.g + 0.0722 * v.b;
        EXPECT_GT(lum, last) << k;
        last = lum;
    }
}

} // namespace
