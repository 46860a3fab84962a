// CONTCURVE blocks: polygons turned into triangles on copies of their
// corners, the polygons that give none, bounds, options, levels and the
// traced curves, binary corners, and the reader's status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "input/stream.h"
#include "model/annotation.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/point.h"
#include "model/pool.h"
#include "model/tria.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/view.h"
#include "reader/kelvaro.h"
#include "reader_helpers.h"

namespace {
// Records of the mesh that cannot be made. Points, nodes and triangles come
// from plain nothrow new in sanitizer builds (model/pool.h); this file
// replaces that allocation for the whole test binary and, while armed,
// counts or fails the allocations of their sizes only (a failed view
// allocation would end the process, and a view is larger).
bool counting = false;
long counted = 0;
long fail_at = -1;   // the allocation of a record size to fail, counting from 0
bool record_size(std::size_t size)
{
    return size == sizeof(CNpoint) || size == sizeof(CNnode) || size == sizeof(CNtria);
}
} // namespace

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if ((counting || fail_at >= 0) && record_size(size)) {
        if (fail_at >= 0 && counted == fail_at) {
            ++counted;
            return nullptr;
        }
        ++counted;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    ::operator delete(p);
}

namespace {

using readertest::bytes_of;
using readertest::curves_of;
using readertest::Pt;
using readertest::read_qox;

const char *const head = "$ DATA=CONTCURVE NAME=p\n";

// A node as read back: its point, value and ID.
struct Nd {
    Pt point;
    double t;
    int id;
    bool operator==(const Nd &o) const { return point == o.point && t == o.t && id == o.id; }
};

std::ostream &operator<<(std::ostream &os, const Nd &n)
{
    return os << "[" << n.point << " t=" << n.t << " #" << n.id << "]";
}

// A triangle as read back: its corners as positions in the node list, its
// region and ID.
struct Tr {
    int a, b, c;
    int region;
    int id;
    bool operator==(const Tr &o) const
    {
        return a == o.a && b == o.b && c == o.c && region == o.region && id == o.id;
    }
};

std::ostream &operator<<(std::ostream &os, const Tr &t)
{
    return os << "<" << t.a << " " << t.b << " " << t.c << " r" << t.region << " #" << t.id
              << ">";
}

struct Mesh {
    std::vector<Pt> points;
    std::vector<Nd> nodes;
    std::vector<Tr> trias;
};

// The mesh of a dataset. Every node must stand on a point of the dataset's
// point list and every triangle corner must be a node of its node list.
Mesh mesh_of(const CNdataset *ds)
{
    Mesh m;
    std::vector<const CNpoint *> points;
    std::vector<const CNnode *> nodes;
    for (const CNpoint *P = ds->pointhead; P; P = P->next) {
        points.push_back(P);
        m.points.push_back({P->x, P->y, P->z, P->ID});
    }
    for (const CNnode *N = ds->nodehead; N; N = N->next) {
        nodes.push_back(N);
        bool owned = false;
        for (const CNpoint *P : points)
            owned = owned || P == N->coord;
        EXPECT_TRUE(owned) << "node " << N->ID << " on a point outside the list";
        m.nodes.push_back({{N->coord->x, N->coord->y, N->coord->z, N->coord->ID}, N->t, N->ID});
    }
    auto index = [&](const CNnode *N) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == N)
                return static_cast<int>(i);
        ADD_FAILURE() << "triangle corner outside the node list";
        return -1;
    };
    for (const CNtria *T = ds->triahead; T; T = T->next)
        m.trias.push_back({index(T->node1), index(T->node2), index(T->node3), T->region, T->ID});
    return m;
}

std::string out_of(const std::string &between, int datasets)
{
    return "\nReading QOX data from file \"dir/data.qox\" : \n"
           "\n   Reading CONTCURVE data...(line 1)\n" +
           between + "Found " + std::to_string(datasets) + " datasets.\n";
}

// Twice the signed area of a triangle of the mesh: positive when its
// corners run counter-clockwise.
double turn(const Mesh &m, const Tr &t)
{
    const Pt &a = m.nodes[static_cast<std::size_t>(t.a)].point;
    const Pt &b = m.nodes[static_cast<std::size_t>(t.b)].point;
    const Pt &c = m.nodes[static_cast<std::size_t>(t.c)].point;
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(ContcurveBlock, PolygonsBecomeTriangles)
{
    struct Row {
        const char *what;
        std::string body;
        std::vector<Nd> nodes;   // the points are the nodes' points, in order
        std::vector<Tr> trias;
        std::string between;     // stdout between the reading and the found lines
    } rows[] = {
        {"two triangles: copies of the corners in order, node values z, node IDs counted",
         "0 0 1\n1 0 2 7\n0 1 3\n\n5 5 4\n6 5 5\n5 6 6\n",
         {{{0, 0, 1, 0}, 1, 0},
          {{1, 0, 2, 7}, 2, 1},
          {{0, 1, 3, 1}, 3, 2},
          {{5, 5, 4, 0}, 4, 3},
          {{6, 5, 5, 1}, 5, 4},
          {{5, 6, 6, 2}, 6, 5}},
         {{0, 1, 2, 0, 0}, {3, 4, 5, 0, 1}},
         "   CONTCURV : Read 2 triangles\n"},
        {"a triangle keeps the order given, clockwise too", "0 0 1\n0 1 2\n1 0 3\n",
         {{{0, 0, 1, 0}, 1, 0}, {{0, 1, 2, 1}, 2, 1}, {{1, 0, 3, 2}, 3, 2}},
         {{0, 1, 2, 0, 0}},
         "   CONTCURV : Read 1 triangles\n"},
        {"a square is triangulated; its nodes carry the point IDs",
         "0 0 0\n1 0 1\n1 1 2 9\n0 1 3\n",
         {{{0, 0, 0, 0}, 0, 0}, {{1, 0, 1, 1}, 1, 1}, {{1, 1, 2, 9}, 2, 9}, {{0, 1, 3, 2}, 3, 2}},
         {{0, 1, 2, 0, 0}, {0, 2, 3, 0, 1}},
         "   CONTCURV : Read 2 triangles\n"},
        {"triangle IDs run on across polygons; short polygons are dropped",
         "0 0 1\n1 0 1\n0 1 1\n\n4 4 4\n\n0 0 0\n1 0 1\n1 1 2\n0 1 3\n\n7 7 7\n8 8 8\n\n"
         "2 2 5\n3 2 5\n2 3 5\n",
         {{{0, 0, 1, 0}, 1, 0},
          {{1, 0, 1, 1}, 1, 1},
          {{0, 1, 1, 2}, 1, 2},
          {{0, 0, 0, 0}, 0, 0},
          {{1, 0, 1, 1}, 1, 1},
          {{1, 1, 2, 2}, 2, 2},
          {{0, 1, 3, 3}, 3, 3},
          {{2, 2, 5, 0}, 5, 3},
          {{3, 2, 5, 1}, 5, 4},
          {{2, 3, 5, 2}, 5, 5}},
         {{0, 1, 2, 0, 0}, {3, 4, 5, 0, 1}, {3, 5, 6, 0, 2}, {7, 8, 9, 0, 3}},
         "Warning! Cannot contour 1-sided polygon\n"
         "Warning! Cannot contour 2-sided polygon\n"
         "   CONTCURV : Read 4 triangles\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(head + r.body);
        ASSERT_EQ(res.datasets.size(), 1u) << res.out << res.err;
        const CNdataset *ds = res.datasets[0].get();
        EXPECT_EQ(ds->datatype, CN_CONTOUR);
        EXPECT_FALSE(ds->grid);
        EXPECT_EQ(ds->recthead, nullptr);
        Mesh m = mesh_of(ds);
        std::vector<Pt> points;
        for (const Nd &n : r.nodes)
            points.push_back(n.point);
        EXPECT_EQ(m.points, points);
        EXPECT_EQ(m.nodes, r.nodes);
        EXPECT_EQ(m.trias, r.trias);
        EXPECT_EQ(res.out, out_of(r.between, 1));
        EXPECT_EQ(res.err, "");
        EXPECT_EQ(res.dataID, 1);
    }
}

TEST(ContcurveBlock, TriangulatedPolygonsRunCounterClockwise)
{
    auto res = read_qox(std::string(head) +
                        "0 0 0\n2 0 1\n3 2 2\n1 3 3\n-1 1 4\n\n0 0 0\n0 1 1\n1 1 2\n1 0 3\n");
    ASSERT_EQ(res.datasets.size(), 1u);
    Mesh m = mesh_of(res.datasets[0].get());
    ASSERT_EQ(m.trias.size(), 5u);   // 3 for the pentagon, 2 for the square
    for (const Tr &t : m.trias) {
        SCOPED_TRACE(testing::PrintToString(t));
        EXPECT_GT(turn(m, t), 0);
    }
}

TEST(ContcurveBlock, NoTriangleMakesNoDataset)
{
    struct Row {
        const char *what;
        std::string body;
        std::string between;
        std::string err;
    } rows[] = {
        {"a lone 2-point polygon", "0 0 1\n1 1 2\n",
         "Warning! Cannot contour 2-sided polygon\n", ""},
        {"options only", "% cstep=1\n", "", ""},
        {"a square on one vertical line", "0 0 0\n0 1 1\n0 2 2\n0 3 3\n", "",
         "***Error! All collinear points!\n***Error! Triangulation failed!\n"},
        {"a closed outline repeats its first corner", "0 0 0\n1 0 1\n1 1 2\n0 0 0\n", "",
         "   ***Error - 2 of the input data points are identical\n"
         "   ***Error! Triangulation failed!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // the block after it is still read
        auto res = read_qox(head + r.body + "$ DATA=CURVE2D\n1 2\n");
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(res.datasets[0]->datatype, CN_CURVE2D);
        EXPECT_EQ(res.datasets[0]->ID, 0);
        EXPECT_EQ(res.out, out_of(r.between + "   CONTCURV : Format error - couldn't read data!\n"
                                              "\n   Reading CURVE2D  data...(line " +
                                      std::to_string(2 + std::count(r.body.begin(), r.body.end(),
                                                                    '\n')) +
                                      ")\n   CURVE2D  : Read 1 curves\n",
                                  1));
        EXPECT_EQ(res.err, r.err);
    }
}

// A polygon that cannot be triangulated adds nothing; the others keep their
// triangles and the IDs run on without a gap.
TEST(ContcurveBlock, FailingPolygonBesideGoodOnes)
{
    auto res = read_qox(std::string(head) +
                        "0 0 0\n1 0 1\n0 1 2\n\n"
                        "0 0 0\n1 1 1\n2 2 2\n3 3 3\n\n"   // all on y = x
                        "5 5 1\n6 5 2\n6 6 3\n5 5 1\n\n"   // closed outline
                        "0 0 0\n1 0 1\n1 1 2\n0 1 3\n");
    ASSERT_EQ(res.datasets.size(), 1u);
    Mesh m = mesh_of(res.datasets[0].get());
    EXPECT_EQ(m.nodes.size(), 7u);
    ASSERT_EQ(m.trias.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.trias[static_cast<std::size_t>(i)].id, i);
    EXPECT_EQ(res.err, "   ***Error! All collinear data points\n"
                       "   ***Error! Triangulation failed!\n"
                       "   ***Error - 2 of the input data points are identical\n"
                       "   ***Error! Triangulation failed!\n");
    EXPECT_EQ(res.out, out_of("   CONTCURV : Read 3 triangles\n", 1));
}

// The data bounds are the extremes of every corner read, dropped polygons
// included, neither widened nor replaced by plot ranges; the contour range
// and step default to the values' range unless the block gives them.
TEST(ContcurveBlock, BoundsAndContourRange)
{
    struct Row {
        const char *what;
        std::string body;
        double bounds[6];
        double cmin, cmax, cstep;
    } rows[] = {
        {"corners of a dropped polygon count", "0 0 0\n2 0 5\n0 3 1\n\n-4 9 -1\n",
         {-4, 2, 0, 9, -1, 5}, -1, 5, 0.6},
        {"plot ranges leave the data bounds", "% xmin=-10 ymax=40 zmin=-3\n0 0 0\n2 0 5\n0 3 1\n",
         {0, 2, 0, 3, 0, 5}, 0, 5, 0.5},
        {"equal values", "0 0 2\n1 0 2\n0 1 2\n", {0, 1, 0, 1, 2, 2}, 2, 2, 0},
        {"block options replace the defaults", "% cstep=1 cmin=-8 cmax=0\n0 0 0\n2 0 5\n0 3 1\n",
         {0, 2, 0, 3, 0, 5}, -8, 0, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(head + r.body);
        ASSERT_EQ(res.datasets.size(), 1u);
        const CNdataset *ds = res.datasets[0].get();
        const double got[6] = {ds->xmin, ds->xmax, ds->ymin, ds->ymax, ds->zmin, ds->zmax};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], r.bounds[i]) << "bound " << i;
        EXPECT_EQ(ds->data_property.cmin, r.cmin);
        EXPECT_EQ(ds->data_property.cmax, r.cmax);
        EXPECT_DOUBLE_EQ(ds->data_property.cstep, r.cstep);
    }
    auto res = read_qox(std::string(head) + "% xmin=-10\n0 0 0\n2 0 5\n0 3 1\n");
    ASSERT_EQ(res.datasets.size(), 1u);
    EXPECT_EQ(res.datasets[0]->plot_property.vxmin, -10);
    EXPECT_EQ(res.datasets[0]->xmin, 0);
}

// The level 1 on the triangle with values 0, 2, 2 is the segment from
// (1, 0) to (0, 1).
TEST(ContcurveBlock, ExplicitLevelsAreTraced)
{
    auto res = read_qox(std::string(head) + "% contours=(1 7)\n0 0 0\n2 0 2\n0 2 2\n");
    ASSERT_EQ(res.datasets.size(), 1u);
    const CNdataset *ds = res.datasets[0].get();
    EXPECT_EQ(ds->data_property.stepmethod, CN_STEP_LEVELS);
    std::vector<double> steps;
    for (const CNcontstep *C = ds->cstephead; C; C = C->next)
        steps.push_back(C->value);
    EXPECT_EQ(steps, (std::vector<double>{1, 7}));
    // 7 lies outside the values and is not traced
    auto curves = curves_of(ds);
    ASSERT_EQ(curves.size(), 1u);
    std::set<std::pair<double, double>> ends;
    for (const Pt &p : curves[0]) {
        EXPECT_EQ(p.z, 1);
        ends.insert({p.x, p.y});
    }
    EXPECT_EQ(ends, (std::set<std::pair<double, double>>{{1, 0}, {0, 1}}));
}

TEST(ContcurveBlock, DefaultLevelsAreTracedInsideTheValues)
{
    // values 0 to 10: the step 1 from 0, so no level but the extremes meets
    // a corner
    auto res = read_qox(std::string(head) + "0 0 0\n4 0 4.5\n4 4 10\n0 4 6.5\n");
    ASSERT_EQ(res.datasets.size(), 1u);
    const CNdataset *ds = res.datasets[0].get();
    EXPECT_EQ(ds->data_property.cstep, 1);
    std::vector<double> steps;
    for (const CNcontstep *C = ds->cstephead; C; C = C->next)
        steps.push_back(C->value);
    EXPECT_EQ(steps, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // every level strictly between the extremes gives one curve
    std::vector<double> traced;
    for (const CNcurve *C = ds->curvehead; C; C = C->next) {
        ASSERT_FALSE(C->points.empty());
        for (const CNpoint_data &P : C->points)
            EXPECT_EQ(P.z, C->points.front().z);
        traced.push_back(C->points.front().z);
    }
    EXPECT_EQ(traced, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The view, plot-set and dataset options and the annotations go to the
// dataset; the curve options of the polygons have no effect.
TEST(ContcurveBlock, OptionsAndAnnotations)
{
    const std::string body = "0 0 0\n2 0 2\n0 2 2\n";
    auto plain = read_qox(std::string(head) + "% toplabel=\"Depth\" cstep=0.5\n" + body);
    auto coloured = read_qox(std::string(head) +
                             "% toplabel=\"Depth\" cstep=0.5 linecolor=2 dlinetype=3\n"
                             "@ arrow x1=0 y1=0 x2=1 y2=1\n" +
                             body);
    ASSERT_EQ(plain.datasets.size(), 1u);
    ASSERT_EQ(coloured.datasets.size(), 1u);
    const CNdataset *a = plain.datasets[0].get();
    const CNdataset *b = coloured.datasets[0].get();
    EXPECT_STREQ(b->plot_property.toplabel.c_str(), "Depth");
    EXPECT_EQ(b->data_property.cstep, 0.5);
    EXPECT_EQ(a->annothead, nullptr);
    ASSERT_NE(b->annothead, nullptr);
    EXPECT_EQ(b->annothead, b->annottail);
    EXPECT_EQ(curves_of(a), curves_of(b));
    ASSERT_NE(a->curvehead, nullptr);
    for (const CNcurve *C = a->curvehead, *D = b->curvehead; C && D; C = C->next, D = D->next) {
        EXPECT_EQ(C->property.linecolor, D->property.linecolor);
        EXPECT_EQ(C->property.linetype, D->property.linetype);
        EXPECT_STREQ(C->property.linelabel.c_str(), D->property.linelabel.c_str());
    }
    EXPECT_EQ(coloured.err, "");
}

// Bad lines, options and binary announcements are warned about as in a
// curve block, naming the block CONTCURVE; the closing line keeps its
// eight-character CONTCURV.
TEST(ContcurveBlock, BadLinesNameTheBlock)
{
    const std::string triangle = "0 0 0\n1 0 1\n0 1 2\n";
    struct Row {
        const char *what;
        std::string body;
        std::size_t trias;
        std::string err;
    } rows[] = {
        {"a corner of two numbers is skipped", "0 0\n" + triangle, 1,
         "   warning (line   2) CONTCURVE: need 3 items\n"},
        {"binary without npts: the corners after it are ignored", "% binary\n" + triangle, 0,
         "   warning (line   2) CONTCURVE: \"npts\" has not been defined!\n"},
        {"binary with npts=0", "% npts=0 binary\n" + triangle, 0,
         "   warning (line   2) CONTCURVE: No of array points is less than or equal to 0 : "
         "npts=0\n"},
        {"an option nobody takes", "% frobnicate=1\n" + triangle, 1,
         "   warning : Invalid option \"frobnicate=1\"\n"},
        {"short binary corners add nothing",
         triangle + "\n% binary npts=2\n" + bytes_of({4, 5}), 1,
         "   ***Binary read error of data array!\n   ***Binary read error of data array!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(head + r.body);
        EXPECT_EQ(res.err, r.err);
        if (r.trias == 0) {
            EXPECT_TRUE(res.datasets.empty());
            EXPECT_EQ(res.out, out_of("   CONTCURV : Format error - couldn't read data!\n", 0));
            continue;
        }
        ASSERT_EQ(res.datasets.size(), 1u);
        EXPECT_EQ(mesh_of(res.datasets[0].get()).trias.size(), r.trias);
        EXPECT_EQ(res.out, out_of("   CONTCURV : Read 1 triangles\n", 1));
    }
}

TEST(ContcurveBinary, ArraysAreCornersOfThePolygon)
{
    const std::vector<double> x = {0, 1, 1, 0}, y = {0, 0, 1, 1}, z = {0, 1, 2, 3};
    struct Row {
        const char *what;
        std::string body;
        std::vector<Pt> points;
        std::size_t trias;
    } rows[] = {
        {"a square of binary corners", "% binary npts=4\n" + bytes_of(x) + bytes_of(y) +
                                           bytes_of(z) + "\n",
         {{0, 0, 0, 0}, {1, 0, 1, 1}, {1, 1, 2, 2}, {0, 1, 3, 3}}, 2},
        {"binary corners join the open polygon",
         "5 5 5\n6 5 6\n% binary npts=2\n" + bytes_of({6, 5}) + bytes_of({6, 6}) +
             bytes_of({7, 8}) + "\n",
         {{5, 5, 5, 0}, {6, 5, 6, 1}, {6, 6, 7, 0}, {5, 6, 8, 1}}, 2},
        {"a short array adds nothing",
         "0 0 0\n1 0 1\n0 1 2\n\n% binary npts=4\n" + bytes_of(x) + bytes_of(y),
         {{0, 0, 0, 0}, {1, 0, 1, 1}, {0, 1, 2, 2}}, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto res = read_qox(head + r.body);
        ASSERT_EQ(res.datasets.size(), 1u) << res.out << res.err;
        Mesh m = mesh_of(res.datasets[0].get());
        EXPECT_EQ(m.points, r.points);
        EXPECT_EQ(m.trias.size(), r.trias);
    }
}

// The reader's status: 1 at a header line (in the header buffer), -1 at
// the end of the input; the ID counter advances for the dataset made.
TEST(ContcurveBlock, StatusAndIdCounter)
{
    struct Row {
        const char *what;
        std::string text;
        int status;
        bool made;
    } rows[] = {
        {"header line", "0 0 0\n1 0 1\n0 1 2\n$ DATA=CURVE2D\n", 1, true},
        {"end of input", "0 0 0\n1 0 1\n0 1 2\n", -1, true},
        {"no dataset, header line", "0 0 0\n$ DATA=CURVE2D\n", 1, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto fp = CNstream::from_string(r.text);
        CNdataset *ds = nullptr;
        int id = 5;
        int lineno = 0;
        std::string header;
        testing::internal::CaptureStdout();
        int status = CNqox_read_contcurve_data(ds, &id, "p", "f.qox", fp.get(), &lineno, header, 0);
        std::string out = testing::internal::GetCapturedStdout();
        readertest::DatasetPtr owned(ds);
        EXPECT_EQ(status, r.status);
        if (r.status == 1) {
            EXPECT_EQ(header.substr(0, std::strlen("  DATA=CURVE2D")), "  DATA=CURVE2D");
        }
        EXPECT_EQ(ds != nullptr, r.made) << out;
        EXPECT_EQ(id, r.made ? 6 : 5);
        if (ds) {
            EXPECT_EQ(ds->ID, 5);
            EXPECT_STREQ(ds->label.c_str(), "p");
            EXPECT_STREQ(ds->origin.c_str(), "f.qox");
        }
    }
}

TEST(ContcurveBlock, VerboseListsThePolygonsAndTheDataset)
{
    auto res = read_qox(std::string(head) + "0 0 0\n1 0 1\n0 1 2\n\n0 0 0\n1 0 1\n1 1 2\n0 1 3\n",
                        "dir/data.qox", 1);
    ASSERT_EQ(res.datasets.size(), 1u);
    EXPECT_NE(res.out.find("   Read 2 curve(s)\n      Curve # 0 :    3 points\n"
                           "      Curve # 1 :    4 points\n"),
              std::string::npos);
    EXPECT_NE(res.out.find("   Taking multiple slices of the dataset\n"), std::string::npos);
    EXPECT_NE(res.out.find("   CONTCURV : Read 3 triangles\n"), std::string::npos);
}

// Whichever point, node or triangle cannot be made, while the polygons are
// read or while they are turned into triangles: the triangles made stand on
// nodes and points of the dataset (mesh_of checks that), their IDs run on
// without a gap, and nothing leaks (the sanitizer build checks that).
TEST(ContcurveBlock, RecordThatCannotBeMade)
{
#ifndef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "records come from pool chunks in this build";
#else
    static_assert(sizeof(CNview) != sizeof(CNpoint) && sizeof(CNview) != sizeof(CNnode) &&
                  sizeof(CNview) != sizeof(CNtria));
    const std::string text = std::string(head) +
                             "0 0 0\n1 0 1\n0 1 2\n\n"
                             "0 0 0\n1 0 1\n1 1 2\n0 1 3\n\n"
                             "5 5 0\n6 5 1\n5 6 2\n";
    counted = 0;
    counting = true;
    auto all = read_qox(text);
    counting = false;
    const long total = counted;
    ASSERT_EQ(all.datasets.size(), 1u);
    EXPECT_EQ(mesh_of(all.datasets[0].get()).trias.size(), 4u);
    ASSERT_GT(total, 10);   // read points, copies, nodes, triangles, traced curves
    for (long k = 0; k < total; ++k) {
        SCOPED_TRACE("record allocation " + std::to_string(k) + " fails");
        counted = 0;
        fail_at = k;
        auto res = read_qox(text);
        fail_at = -1;
        if (res.datasets.empty())
            continue;
        Mesh m = mesh_of(res.datasets[0].get());
        EXPECT_LE(m.trias.size(), 4u);
        for (std::size_t i = 0; i < m.trias.size(); ++i)
            EXPECT_EQ(m.trias[i].id, static_cast<int>(i));
        EXPECT_NE(res.out.find("   CONTCURV : Read " + std::to_string(m.trias.size()) +
                               " triangles\n"),
                  std::string::npos);
    }
#endif
}

} // namespace
