// Grid to mesh: the four cell layouts with and without the boundary ring,
// record order and IDs, the dataset and grid a rectangular grid becomes,
// and the grids that cannot be meshed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "contour/rectmesh.h"
#include "grid_helpers.h"
#include "model/array.h"
#include "model/dataset.h"
#include "model/pool.h"

namespace {

using gridtest::CallerArrays;
using gridtest::expect_refused;
using gridtest::array_of;

// Builds meshes from grids of a few points and compares the resulting linked lists, record by
// record, with counts, coordinates and values worked out by hand. The helper templates turn a list
// into a vector or check its numbering. A typical test builds a dataset, stops if it is null,
// inspects it and deletes it, which also releases the arrays given to it. Refusal tests expect an
// exact message. The last test runs in a child process because it lowers that process's memory
// limit for good.
template <class R>
std::vector<R *> records(R *head)
{
    std::vector<R *> out;
    for (R *r = head; r; r = r->next) out.push_back(r);
    return out;
}

// IDs 0, 1, 2, ... in list order.
template <class R>
void expect_ids_in_order(R *head, const char *what)
{
    int k = 0;
    for (R *r = head; r; r = r->next, ++k)
        if (r->ID != k) {
            ADD_FAILURE() << what << " " << k << " has ID " << r->ID;
            return;
        }
}

// Grid point (i, j) of the 3 x 2 test grid as a string, for corner checks.
std::string where(const CNnode *n)
{
    char buf[64];
    // %g keeps six significant digits, so rounding errors such as those in 2 + 0.001 do not show
    // in the compared strings; the two numbers take at most 13 characters each.
    std::snprintf(buf, sizeof buf, "(%g,%g)", n->coord->x, n->coord->y);
    return buf;
}

// The 3 x 2 grid x = 0, 1, 2; y = 0, 4; values 0..5 (value (i, j) = i + 3j).
CNdataset *grid_3x2(int joincurve, int layout, std::initializer_list<double> x = {0, 1, 2})
{
    // Fresh arrays are made on each call because the dataset takes them over and frees them.
    return CNget_rectilinear_contour_data("dir/grid.qox", "grid", array_of(x),
                                          array_of({0, 4}), array_of({0, 1, 2, 3, 4, 5}),
                                          3, 2, joincurve, layout, 7);
}

// Twice the signed area of the polygon of the nodes.
double signed_area(std::initializer_list<const CNnode *> corners)
{
    std::vector<const CNnode *> c(corners);
    double s = 0;
    for (std::size_t k = 0; k < c.size(); ++k) {
        const CNpoint *p = c[k]->coord, *q = c[(k + 1) % c.size()]->coord;
        // Positive for counterclockwise corners. The cell (0,0), (0,4), (1,4), (1,0) adds 0 - 4 -
        // 4 + 0 = -8, twice its area of 4, with the sign of a clockwise run.
        s += p->x * q->y - q->x * p->y;
    }
    return s;
}

// The grid has two cells: two triangles each make 4, and four each make 8 with one centre node per
// cell. The cell plot has (3+1)(2+1) = 12 corner points and four nodes for each of its 6 cells.
// With the ring the 12 cells give 24 or 48 triangles, the latter on 20 + 12 = 32 nodes.
TEST(RectMesh, RecordCountsPerLayout)
{
    const struct {
        int layout, joincurve;
        int points, nodes, trias, rects;
    } rows[] = {
        {0, 0, 6, 6, 0, 2},
        {1, 0, 6, 6, 4, 0},
        {2, 0, 8, 8, 8, 0},
        {3, 0, 12, 24, 0, 6},
        // the ring: 2 (2+2) + 2 3 = 14 nodes round 6, (3+1)(2+1) = 12 cells
        {0, 1, 20, 20, 0, 12},
        {1, 1, 20, 20, 24, 0},
        {2, 1, 32, 32, 48, 0},
        {0, 2, 20, 20, 0, 12},
        {0, -3, 20, 20, 0, 12},
        {3, 1, 12, 24, 0, 6},   // the cell plot has no ring
        // values not in the table mean rectangles
        {7, 0, 6, 6, 0, 2},
        {-1, 1, 20, 20, 0, 12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "layout " << row.layout << " joincurve "
                                        << row.joincurve);
        CNdataset *ds = grid_3x2(row.joincurve, row.layout);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(CNcount_points(ds->pointhead, ds->pointtail), row.points);
        EXPECT_EQ(CNcount_nodes(ds->nodehead, ds->nodetail), row.nodes);
        EXPECT_EQ(CNcount_trias(ds->triahead, ds->triatail), row.trias);
        EXPECT_EQ(CNcount_rects(ds->recthead, ds->recttail), row.rects);
        expect_ids_in_order(ds->pointhead, "point");
        expect_ids_in_order(ds->nodehead, "node");
        expect_ids_in_order(ds->triahead, "triangle");
        expect_ids_in_order(ds->recthead, "rectangle");
        for (CNpoint *P : records(ds->pointhead)) EXPECT_EQ(P->z, 0.0);
        for (CNtria *T : records(ds->triahead)) EXPECT_EQ(T->region, 0);
        CNdelete_dataset(ds);
    }
}

// Nodes run with j fastest while the value array runs with i fastest. Node 3 is therefore i = 1, j
// = 1, at (20,4), and takes the value 1 + 3 * 1 = 4.
TEST(RectMesh, GridNodesComeColumnByColumn)
{
    CNdataset *ds = grid_3x2(0, 0, {10, 20, 30});
    ASSERT_NE(ds, nullptr);
    auto nodes = records(ds->nodehead);
    auto points = records(ds->pointhead);
    ASSERT_EQ(nodes.size(), 6u);
    int k = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j, ++k) {
            SCOPED_TRACE(testing::Message() << "grid point " << i << "," << j);
            EXPECT_EQ(nodes[k]->coord, points[k]);
            EXPECT_EQ(points[k]->x, 10.0 * (i + 1));
            EXPECT_EQ(points[k]->y, 4.0 * j);
            EXPECT_EQ(nodes[k]->t, i + 3 * j);
        }
    CNdelete_dataset(ds);
}

// Corner order is part of what is checked, because the two triangles of a split cell run in
// opposite directions: the first two listed have doubled areas -4 and 4. The fold check in a later
// test relies on this.
TEST(RectMesh, CellCornerOrders)
{
    const struct {
        int layout;
        std::vector<std::vector<std::string>> cells;
    } rows[] = {
        {0, {{"(0,0)", "(0,4)", "(1,4)", "(1,0)"}, {"(1,0)", "(1,4)", "(2,4)", "(2,0)"}}},
        // split along the diagonal from (i, j+1) to (i+1, j)
        {1, {{"(0,0)", "(0,4)", "(1,0)"}, {"(1,4)", "(0,4)", "(1,0)"},
             {"(1,0)", "(1,4)", "(2,0)"}, {"(2,4)", "(1,4)", "(2,0)"}}},
        {2, {{"(0,0)", "(1,0)", "(0.5,2)"}, {"(1,0)", "(1,4)", "(0.5,2)"},
             {"(1,4)", "(0,4)", "(0.5,2)"}, {"(0,4)", "(0,0)", "(0.5,2)"},
             {"(1,0)", "(2,0)", "(1.5,2)"}, {"(2,0)", "(2,4)", "(1.5,2)"},
             {"(2,4)", "(1,4)", "(1.5,2)"}, {"(1,4)", "(1,0)", "(1.5,2)"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "layout " << row.layout);
        CNdataset *ds = grid_3x2(0, row.layout);
        ASSERT_NE(ds, nullptr);
        // Each of these layouts fills just one of the two lists, so both can go into one vector,
        // and a stray record of the other kind shows as an extra cell.
        std::vector<std::vector<std::string>> got;
        for (CNrect *R : records(ds->recthead))
            got.push_back({where(R->node1), where(R->node2), where(R->node3), where(R->node4)});
        for (CNtria *T : records(ds->triahead))
            got.push_back({where(T->node1), where(T->node2), where(T->node3)});
        EXPECT_EQ(got, row.cells);
        CNdelete_dataset(ds);
    }
}

TEST(RectMesh, CentreNodesFollowTheGridWithTheMeanValue)
{
    // Uneven values so that a wrong corner in the mean shows.
    CNdataset *ds = CNget_rectilinear_contour_data(
        "f", "l", array_of({0, 1, 3}), array_of({0, 4}), array_of({1, 2, 40, 8, 16, 100}),
        3, 2, 0, CN_INTERP_TRIA4, 0);
    ASSERT_NE(ds, nullptr);
    auto nodes = records(ds->nodehead);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[6]->ID, 6);
    EXPECT_EQ(nodes[6]->coord->x, 0.5);
    EXPECT_EQ(nodes[6]->coord->y, 2.0);
    // The mean is 6.75 here and 39.5 for the second cell. Dividing by 4 is exact in binary, so an
    // equality test will do.
    EXPECT_EQ(nodes[6]->t, (1 + 2 + 8 + 16) / 4.0);
    EXPECT_EQ(nodes[7]->coord->x, 2.0);
    EXPECT_EQ(nodes[7]->t, (2 + 40 + 16 + 100) / 4.0);
    auto trias = records(ds->triahead);
    ASSERT_EQ(trias.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(trias[k]->node3, nodes[6 + k / 4]) << "triangle " << k;
    CNdelete_dataset(ds);
}

// The ring starts with a left and a right node for each of the 2 + 2 rows from bottom to top, 8 in
// all, then has a bottom and a top node for each of the 3 columns, 6 more.
TEST(RectMesh, RingOrderAndValue)
{
    // dx = 1, dy = 4: the ring lies 0.001 outside.
    const char *const expected[] = {
        "(-0.001,-0.001)", "(2.001,-0.001)", "(-0.001,0)", "(2.001,0)",
        "(-0.001,4)", "(2.001,4)", "(-0.001,4.001)", "(2.001,4.001)",
        "(0,-0.001)", "(0,4.001)", "(1,-0.001)", "(1,4.001)", "(2,-0.001)", "(2,4.001)",
    };
    // Setting 2 gives the ring the largest grid value, 5; the other nonzero settings give 0, which
    // here is also the smallest.
    const struct { int joincurve; double value; } rows[] = {{1, 0}, {2, 5}, {-4, 0}, {3, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "joincurve " << row.joincurve);
        CNdataset *ds = grid_3x2(row.joincurve, CN_INTERP_RECT);
        ASSERT_NE(ds, nullptr);
        auto nodes = records(ds->nodehead);
        ASSERT_EQ(nodes.size(), 20u);
        for (int k = 0; k < 14; ++k) {
            EXPECT_EQ(where(nodes[6 + k]), expected[k]) << "ring node " << k;
            EXPECT_EQ(nodes[6 + k]->t, row.value) << "ring node " << k;
        }
        // The first cell is the ring corner (0, 0) .. (1, 1).
        CNrect *R = ds->recthead;
        EXPECT_EQ(where(R->node1), "(-0.001,-0.001)");
        EXPECT_EQ(where(R->node2), "(-0.001,0)");
        EXPECT_EQ(where(R->node3), "(0,0)");
        EXPECT_EQ(where(R->node4), "(0,-0.001)");
        CNdelete_dataset(ds);
    }
}

// Reversing an axis must turn the offset round with it: an offset subtracted from the first
// coordinate regardless would put the ring inside for x = 2, 1, 0.
TEST(RectMesh, RingLiesOutsideForDescendingAxes)
{
    const struct {
        std::initializer_list<double> x, y;
    } rows[] = {
        {{0, 1, 2}, {0, 4}},
        {{2, 1, 0}, {0, 4}},
        {{0, 1, 2}, {4, 0}},
        {{2, 1, 0}, {4, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "x from " << *row.x.begin() << ", y from "
                                        << *row.y.begin());
        for (int layout : {CN_INTERP_RECT, CN_INTERP_TRIA2}) {
            CNdataset *ds = CNget_rectilinear_contour_data(
                "f", "l", array_of(row.x), array_of(row.y), array_of({0, 1, 2, 3, 4, 5}),
                3, 2, 1, layout, 0);
            ASSERT_NE(ds, nullptr);
            auto nodes = records(ds->nodehead);
            ASSERT_EQ(nodes.size(), 20u);
            for (std::size_t k = 6; k < nodes.size(); ++k) {
                const CNpoint *p = nodes[k]->coord;
                const double ox = std::fmin(std::fabs(p->x - 0), std::fabs(p->x - 2));
                const double oy = std::fmin(std::fabs(p->y - 0), std::fabs(p->y - 4));
                const bool outside_x = p->x < 0 || p->x > 2;
                const bool outside_y = p->y < 0 || p->y > 4;
                EXPECT_TRUE(outside_x || outside_y) << "ring node " << k << " " << where(nodes[k]);
                // The ring's corner nodes lie outside on both axes and have to pass both checks.
                // The tolerance covers rounding, as 2.001 - 2 is not exactly 0.001.
                if (outside_x) {
                    EXPECT_NEAR(ox, 0.001, 1e-12) << "ring node " << k;
                }
                if (outside_y) {
                    EXPECT_NEAR(oy, 0.001, 1e-12) << "ring node " << k;
                }
            }
            // A ring on the wrong side folds the edge cells over.
            double sign = 0;
            auto check = [&](double a, int id) {
                EXPECT_NE(a, 0.0) << "cell " << id;
                // The first cell sets the sign for the rest, since reversing one axis mirrors the
                // whole mesh and turns every sign round. A zero area leaves the sign unset and
                // fails both checks.
                if (sign == 0) sign = a;
                EXPECT_GT(a * sign, 0.0) << "cell " << id << " is folded";
            };
            for (CNrect *R : records(ds->recthead))
                check(signed_area({R->node1, R->node2, R->node3, R->node4}), R->ID);
            // Odd IDs are the second halves of the split cells, which run the other way, so their
            // sign is turned before the comparison. This needs IDs that start at 0 with both
            // halves adjacent.
            for (CNtria *T : records(ds->triahead))
                check(signed_area({T->node1, T->node2, T->node3}) * (T->ID % 2 ? -1 : 1), T->ID);
            CNdelete_dataset(ds);
        }
    }
}

// Each cell has four nodes of its own on corner points shared with its neighbours, which lets the
// value jump at an edge. With x = 0, 1, 3 the third corner column is at (1 + 3) / 2 = 2.
TEST(RectMesh, CellPlotHasFlatCellsOnSharedCorners)
{
    CNdataset *ds = CNget_rectilinear_contour_data(
        "f", "l", array_of({0, 1, 3}), array_of({0, 4}), array_of({0, 1, 2, 3, 4, 5}),
        3, 2, 1, CN_INTERP_RECT2, 0);
    ASSERT_NE(ds, nullptr);
    // Corners: first coordinate, midpoints, last coordinate; i outer.
    const double cx[] = {0, 0.5, 2, 3}, cy[] = {0, 2, 4};
    auto points = records(ds->pointhead);
    ASSERT_EQ(points.size(), 12u);
    for (int i = 0, k = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j, ++k) {
            EXPECT_EQ(points[k]->x, cx[i]) << "corner " << i << "," << j;
            EXPECT_EQ(points[k]->y, cy[j]) << "corner " << i << "," << j;
        }
    auto corner = [&](int i, int j) { return points[i * 3 + j]; };
    auto nodes = records(ds->nodehead);
    auto rects = records(ds->recthead);
    ASSERT_EQ(nodes.size(), 24u);
    ASSERT_EQ(rects.size(), 6u);
    for (int i = 0, c = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j, ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << i << "," << j);
            // Nodes come in blocks of four per cell: cell (1,1) is c = 3, uses nodes 12 to 15 and
            // has the value 1 + 3 = 4 on all of them.
            CNnode *const *n = &nodes[4 * c];
            EXPECT_EQ(n[0]->coord, corner(i, j));
            EXPECT_EQ(n[1]->coord, corner(i, j + 1));
            EXPECT_EQ(n[2]->coord, corner(i + 1, j));
            EXPECT_EQ(n[3]->coord, corner(i + 1, j + 1));
            for (int k = 0; k < 4; ++k) EXPECT_EQ(n[k]->t, i + 3 * j);
            EXPECT_EQ(rects[c]->node1, n[0]);
            EXPECT_EQ(rects[c]->node2, n[1]);
            // The rectangle takes the fourth node before the third so that its corners go round
            // the cell; in storage order two of its sides would cross.
            EXPECT_EQ(rects[c]->node3, n[3]);
            EXPECT_EQ(rects[c]->node4, n[2]);
        }
    CNdelete_dataset(ds);
}

TEST(RectilinearContour, DatasetKeepsTheGridAndItsBounds)
{
    // The smallest x and both extremes of z sit inside their arrays, so bounds read off the ends
    // would be wrong: x would give 2 to 3 instead of 1 to 3.
    double *x = array_of({3, 1, 2});
    double *y = array_of({-1, -5});
    double *z = array_of({4, -2, 9, 0, 1, 1});
    CNdataset *ds = CNget_rectilinear_contour_data("dir/f.qox", "name", x, y, z, 3, 2, 0,
                                                   CN_INTERP_RECT, 12);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->datatype, CN_CONTOUR);
    EXPECT_EQ(ds->ID, 12);
    EXPECT_STREQ(ds->origin.c_str(), "dir/f.qox");
    EXPECT_STREQ(ds->label.c_str(), "name");
    gridtest::expect_bounds(ds, {1, 3, -5, -1, -2, 9});
    ASSERT_NE(ds->grid, nullptr);
    gridtest::expect_grid(*ds->grid, {x, y, z, nullptr, 3, 2, 6, 0, {1, 3, -5, -1, -2, 9}});
    CNdelete_dataset(ds);   // frees the arrays with the grid
}

// The step is close to a tenth of the range but rounded: 20 - (-3) = 23 gives 2.3 and a step of 2.
// A constant grid has range 0 and must get step 0.
TEST(RectilinearContour, ContourDefaultsFromTheValueRange)
{
    const struct {
        std::initializer_list<double> values;
        double cmin, cmax, cstep;
    } rows[] = {
        {{0, 1, 2, 3, 4, 5}, 0, 5, 0.5},
        {{3, 3, 3, 3, 3, 3}, 3, 3, 0},
        {{-3, 20, 0, 0, 0, 0}, -3, 20, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "cmin " << row.cmin << " cmax " << row.cmax);
        CNdataset *ds = CNget_rectilinear_contour_data("f", "l", array_of({0, 1, 2}),
                                                       array_of({0, 1}), array_of(row.values),
                                                       3, 2, 0, 0, 0);
        ASSERT_NE(ds, nullptr);
        gridtest::expect_contour_defaults(ds, row.cmin, row.cmax, row.cstep);
        CNdelete_dataset(ds);
    }
}

// The arrays are checked in the order x, y, z and only the first missing one is named, as the row
// with none of them shows.
TEST(RectilinearContour, RefusesMissingArrays)
{
    const struct {
        bool x, y, z;
        const char *message;
    } rows[] = {
        {false, true, true, "Error! NULL x-array!\n"},
        {true, false, true, "Error! NULL y-array!\n"},
        {true, true, false, "Error! NULL z-array!\n"},
        {false, false, false, "Error! NULL x-array!\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        CallerArrays a(row.x ? array_of({0, 1}) : nullptr, row.y ? array_of({0, 1}) : nullptr,
                       row.z ? array_of({1, 2, 3, 4}) : nullptr);
        expect_refused(
            [&] { return CNget_rectilinear_contour_data("f", "l", a.x, a.y, a.z, 2, 2, 1, 0, 0); },
            row.message);
    }
}

// Counts have to stay within INT_MAX, 2147483647. 50000 squared is 2.5e9 and too large at once.
// 40000 squared is 1.6e9 and fits, but four nodes per cell make 6.4e9, and a centre node per cell
// brings the nodes to about 3.2e9. 35000 squared is 1.225e9, and two triangles per cell make about
// 2.45e9.
TEST(RectilinearContour, RefusesGridsWhoseCountsDoNotFit)
{
    // The arrays are far shorter than the sizes claim: a refused grid must
    // be refused before any of them is read.
    const struct {
        int nx, ny, layout, joincurve;
        const char *message;
    } rows[] = {
        {0, 2, 0, 0, "Error! Invalid grid size 0 x 2!\n"},
        {2, 0, 1, 1, "Error! Invalid grid size 2 x 0!\n"},
        {-3, -1, 0, 0, "Error! Invalid grid size -3 x -1!\n"},
        {INT_MIN, 2, 0, 0, "Error! Invalid grid size -2147483648 x 2!\n"},
        {50000, 50000, 0, 0, "Error! Grid of 50000 x 50000 points is too large!\n"},
        {INT_MAX, INT_MAX, 0, 0,
         "Error! Grid of 2147483647 x 2147483647 points is too large!\n"},
        // nx * ny fits, the node array with its margin does not
        {INT_MAX - 1, 1, 0, 0, "Error! Grid of 2147483646 x 1 points is too large!\n"},
        // the grid fits, the records of the layout do not
        {40000, 40000, CN_INTERP_RECT2, 0, "Error! Grid of 40000 x 40000 points is too large!\n"},
        {40000, 40000, CN_INTERP_TRIA4, 1, "Error! Grid of 40000 x 40000 points is too large!\n"},
        {35000, 35000, CN_INTERP_TRIA2, 0, "Error! Grid of 35000 x 35000 points is too large!\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.nx << " x " << row.ny << " layout " << row.layout);
        CallerArrays a(array_of({0, 1}), array_of({0, 1}), array_of({1, 2, 3, 4}));
        expect_refused(
            [&] {
                return CNget_rectilinear_contour_data("f", "l", a.x, a.y, a.z, row.nx, row.ny,
                                                      row.joincurve, row.layout, 0);
            },
            row.message);
    }
}

// An axis with one coordinate has no spacing. The ring offset is then a thousandth of the other
// axis's spacing, 0.002 for y = 0, 2, 4, and 0.001 when neither has one. A 1 x 3 grid has no cells
// by itself, but the ring makes (1 + 1)(3 + 1) = 8.
TEST(RectilinearContour, SingleCoordinateAxes)
{
    const struct {
        std::initializer_list<double> x, y;
        int joincurve, layout;
        int nodes, cells;
        double offset;   // distance of the ring from the data
    } rows[] = {
        {{5}, {0, 2, 4}, 0, CN_INTERP_RECT, 3, 0, 0},
        {{5}, {0, 2, 4}, 1, CN_INTERP_RECT, 3 + 2 * 5 + 2, 2 * 4, 0.002},
        {{0, 3, 6}, {7}, 2, CN_INTERP_TRIA2, 3 + 2 * 3 + 6, 2 * 4 * 2, 0.003},
        {{5}, {7}, 1, CN_INTERP_RECT, 1 + 2 * 3 + 2, 4, 0.001},
        {{5}, {7}, 1, CN_INTERP_TRIA4, 1 + 2 * 3 + 2 + 4, 4 * 4, 0.001},
        {{5}, {0, 2, 4}, 1, CN_INTERP_RECT2, 4 * 3, 3, 0},
    };
    for (const auto &row : rows) {
        const int nx = static_cast<int>(row.x.size()), ny = static_cast<int>(row.y.size());
        SCOPED_TRACE(testing::Message() << nx << " x " << ny << " joincurve " << row.joincurve
                                        << " layout " << row.layout);
        double *z = CNcreate_1D_double_array(nx * ny);
        for (int k = 0; k < nx * ny; ++k) z[k] = k;
        CNdataset *ds = CNget_rectilinear_contour_data("f", "l", array_of(row.x),
                                                       array_of(row.y), z, nx, ny,
                                                       row.joincurve, row.layout, 0);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(CNcount_nodes(ds->nodehead, ds->nodetail), row.nodes);
        EXPECT_EQ(CNcount_rects(ds->recthead, ds->recttail) +
                      CNcount_trias(ds->triahead, ds->triatail),
                  row.cells);
        const double x0 = *row.x.begin(), x1 = *(row.x.end() - 1);
        const double y0 = *row.y.begin(), y1 = *(row.y.end() - 1);
        // An infinite or NaN coordinate from an absent spacing would otherwise go unseen in the
        // rows without a ring, where the distance loop does not run.
        for (CNpoint *P : records(ds->pointhead))
            ASSERT_TRUE(std::isfinite(P->x) && std::isfinite(P->y)) << "point " << P->ID;
        // The ring nodes follow the grid nodes.
        const int ring = row.offset == 0 ? 0 : 2 * (ny + 2) + 2 * nx;
        auto nodes = records(ds->nodehead);
        for (int k = nx * ny; k < nx * ny + ring; ++k) {
            const CNpoint *P = nodes[k]->coord;
            // The largest overshoot past any side. For data at x = 5, the node (5.002,2) gives
            // 0.002 in x and -2 in y, so the x side decides.
            const double out = std::fmax(std::fmax(x0 - P->x, P->x - x1),
                                         std::fmax(y0 - P->y, P->y - y1));
            EXPECT_NEAR(out, row.offset, 1e-12) << "ring node " << k;
        }
        CNdelete_dataset(ds);
    }
}

TEST(PartitionRectilinear, AppendsToListsAndRefusesShortValueArrays)
{
    double x[] = {0, 1, 2}, y[] = {0, 4}, z[] = {0, 1, 2, 3, 4, 5};
    CNpoint *ph = nullptr, *pt = nullptr;
    CNnode *nh = nullptr, *nt = nullptr;
    CNtria *th = nullptr, *tt = nullptr;
    CNrect *rh = nullptr, *rt = nullptr;
    // The lists start with a record numbered 100, so that appending can be told from replacing.
    CNpoint *P = CNinsert_tailpoint(ph, pt, 9, 9, 9, 100);
    CNinsert_tailnode(nh, nt, P, 9, 100);

    testing::internal::CaptureStderr();
    // Claims 5 values where 3 * 2 = 6 are needed. The message and the untouched lists are what
    // shows the refusal.
    CNpartition_rectilinear_data(ph, pt, nh, nt, th, tt, rh, rt, x, 3, 0, 2, y, 2, 0, 4,
                                 z, 5, 0, 5, CN_INTERP_RECT, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error! The z-array holds 5 values, the grid needs 3 x 2!\n");
    EXPECT_EQ(ph, pt);
    EXPECT_EQ(nh, nt);
    EXPECT_EQ(rh, nullptr);

    CNpartition_rectilinear_data(ph, pt, nh, nt, th, tt, rh, rt, x, 3, 0, 2, y, 2, 0, 4,
                                 z, 6, 0, 5, CN_INTERP_TRIA2, 0);
    EXPECT_EQ(ph, P);
    EXPECT_EQ(CNcount_points(ph, pt), 7);
    EXPECT_EQ(CNcount_nodes(nh, nt), 7);
    EXPECT_EQ(CNcount_trias(th, tt), 4);
    // A conversion counts its own records from 0.
    EXPECT_EQ(ph->next->ID, 0);
    EXPECT_EQ(nt->ID, 5);
    EXPECT_EQ(th->ID, 0);
    // Triangles go before the nodes they point to, and nodes before their points. The arrays are
    // on the stack and stay with the caller.
    CNdelete_tria_list(th, tt);
    CNdelete_node_list(nh, nt);
    CNdelete_point_list(ph, pt);
}

TEST(TriangularContour, TakesTheTriangleList)
{
    CNtria *th = nullptr, *tt = nullptr;
    // The triangles have no corners, so the bounds can only come from the arguments.
    CNinsert_tria(th, tt, nullptr, nullptr, nullptr, 0, 0);
    CNinsert_tria(th, tt, nullptr, nullptr, nullptr, 0, 1);
    CNdataset *ds = CNget_triangular_contour_data("dir/p.qox", "poly", 0, 2, -1, 1, 10, 30,
                                                  th, tt, 4);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->datatype, CN_CONTOUR);
    EXPECT_EQ(ds->ID, 4);
    EXPECT_EQ(ds->triahead, th);
    EXPECT_EQ(ds->triatail, tt);
    EXPECT_EQ(ds->grid, nullptr);
    EXPECT_EQ(ds->xmax, 2);
    EXPECT_EQ(ds->plot_property.vymin, -1);
    gridtest::expect_contour_defaults(ds, 10, 30, 2);
    CNdelete_dataset(ds);
}

// Address space in use by this process, from /proc/self/statm.
long long address_space_bytes()
{
    FILE *fp = std::fopen("/proc/self/statm", "r");
    long long pages = 0;
    if (!fp) return -1;
    if (std::fscanf(fp, "%lld", &pages) != 1) pages = -1;
    std::fclose(fp);
    // The first field of statm counts pages, so 1000 pages of 4096 bytes make 4096000. A result of
    // -1 means the size could not be read.
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}

// In a child process whose address space is capped just above what it
// uses: meshing a grid needing far more memory gives null, takes back the
// records it made, and leaves the arrays to the caller.
int mesh_under_memory_cap()
{
    const int n = 1500;
    double *x = CNcreate_1D_double_array(n);
    double *y = CNcreate_1D_double_array(n);
    double *z = CNcreate_1D_double_array(n * n);
    for (int i = 0; i < n; ++i) x[i] = y[i] = i;
    for (int k = 0; k < n * n; ++k) z[k] = k % 7;
    // Measured after the arrays exist, so that the cap leaves its 64 MB for the mesh alone.
    const long long used = address_space_bytes();
    if (used < 0) return 2;
    // Room for the node array (18 MB) and a part of the records (300 MB).
    const rlim_t cap = static_cast<rlim_t>(used) + (64u << 20);
    // The hard limit is lowered too, so an unprivileged process cannot lift the cap again and it
    // holds for every later step.
    rlimit lim{cap, cap};
    if (setrlimit(RLIMIT_AS, &lim) != 0) return 3;
    CNdataset *ds = CNget_rectilinear_contour_data("f", "l", x, y, z, n, n, 1,
                                                   CN_INTERP_TRIA2, 0);
    if (ds) return 4;
    // the arrays were not freed with the dataset
    if (x[n - 1] != n - 1 || z[n * n - 1] != (n * n - 1) % 7) return 5;
    // Lists given to the partition come back as they were.
    CNpoint *ph = nullptr, *pt = nullptr;
    CNnode *nh = nullptr, *nt = nullptr;
    CNtria *th = nullptr, *tt = nullptr;
    CNrect *rh = nullptr, *rt = nullptr;
    // One record in each list shows whether the rollback stops at what was there before; emptying
    // the lists would lose it.
    CNpoint *P = CNinsert_tailpoint(ph, pt, 0, 0, 0, 0);
    CNnode *N = CNinsert_tailnode(nh, nt, P, 0, 0);
    CNpartition_rectilinear_data(ph, pt, nh, nt, th, tt, rh, rt, x, n, 0, n - 1, y, n, 0,
                                 n - 1, z, n * n, 0, 6, CN_INTERP_RECT, 0);
    if (ph != P || pt != P || nh != N || nt != N || th || rh) return 6;
    // The records taken back are free for the next mesh, under the same cap.
    ds = CNget_rectilinear_contour_data("f", "l", array_of({0, 1, 2}), array_of({0, 1}),
                                        array_of({0, 1, 2, 3, 4, 5}), 3, 2, 1,
                                        CN_INTERP_TRIA2, 0);
    if (!ds || CNcount_trias(ds->triahead, ds->triatail) != 24) return 7;
    CNdelete_dataset(ds);
    CNdelete_node_list(nh, nt);
    CNdelete_point_list(ph, pt);
    // Both attempts failed, so these arrays never passed to a dataset and have to be freed here.
    CNfree_1D_double_array(x);
    CNfree_1D_double_array(y);
    CNfree_1D_double_array(z);
    return 0;
}

TEST(RectilinearContourDeathTest, ExhaustedMemoryGivesNull)
{
#ifdef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "the sanitizer's allocator does not return null";
#else
    // In this style the child starts the test binary afresh instead of going on from a fork, so
    // memory kept by earlier tests does not count as room for the mesh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child with the returned value, without running exit handlers or static
    // destructors under the cap.
    EXPECT_EXIT(std::_Exit(mesh_under_memory_cap()), testing::ExitedWithCode(0), "");
#endif
}

} // namespace
