// Akima's triangulation on hand-worked point sets, the exchange test on its
// worked quadrilaterals, and the polygon driver: copies, nodes, triangle
// IDs, messages, the aspect correction and the progress lines.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"
#include "tri_helpers.h"

namespace {

using tritest::Pts;

// The points are numbered from 1 in the order given, and both expected texts refer to them by that
// number. The order of the triangles and of the corners within each triangle counts, because the
// texts are compared whole.
struct Worked {
    const char *name;
    std::vector<std::pair<double, double>> points;
    const char *triangles;   // 1-based, as the published routine lists them
    // Each (a,b,Tk) is a border edge from point a to point b, with the number of the triangle it
    // belongs to. The edges run counter-clockwise and chain into a closed loop: for the unit
    // square 3-1, 1-2, 2-4, 4-3.
    const char *border;
};

// Paired by index with TTIDBS_Y; index i is point i + 1 in the expected texts. Changing a digit
// here can change the expected triangles of every test that uses the set.
const double TTIDBS_X[30] = {11.16, 24.20, 19.85, 10.35, 19.72, 0.00, 20.87, 19.99, 10.28, 4.51,
                             0.00,  16.70, 6.08,  25.00, 14.90, 0.00, 9.66,  5.22,  11.77, 15.10,
                             25.00, 25.00, 14.59, 15.20, 5.23,  2.14, 0.51,  25.00, 21.67, 3.31};
const double TTIDBS_Y[30] = {1.24,  16.23, 10.72, 4.11,  1.39,  20.00, 20.00, 4.62,  15.16, 20.00,
                             4.48,  19.65, 4.58,  11.87, 3.12,  0.00,  20.00, 14.66, 10.47, 17.19,
                             3.87,  0.00,  8.71,  0.00,  10.72, 15.03, 8.37,  20.00, 14.36, 0.13};

std::vector<std::pair<double, double>> ttidbs()
{
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 30; ++i) p.emplace_back(TTIDBS_X[i], TTIDBS_Y[i]);
    return p;
}

// Other tests read the 30-point entry as worked[5], so new entries belong after it. In the
// near-cocircular pair the circle through the first three points is x^2 + y^2 - x - 3y = 0, which
// also passes through (0,3); delta moves the fourth point slightly inside it, and only the larger
// delta makes the diagonal 1-3 give way to 2-4.
const Worked worked[] = {
    {"unit square", {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
     "(1,2,3) (3,2,4)", "(3,1,T1) (1,2,T1) (2,4,T2) (4,3,T2)"},
    {"tie, collinear skip, two exchanges, two final flips",
     {{3, 4}, {0, 1}, {4, 2}, {2, 1}, {1, 1}},
     "(4,1,5) (1,4,3) (2,5,1)", "(2,5,T3) (5,4,T1) (4,3,T2) (3,1,T2) (1,2,T3)"},
    {"collinear skip and a rejected exchange",
     {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {2, 2}},
     "(1,2,4) (2,3,5) (4,2,5)", "(4,1,T1) (1,2,T1) (2,3,T2) (3,5,T2) (5,4,T3)"},
    {"3x3 grid", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
     "(1,2,4) (4,2,5) (5,2,3) (5,3,6) (5,6,8) (4,5,7) (7,5,8) (8,6,9)",
     "(8,7,T7) (7,4,T6) (4,1,T1) (1,2,T1) (2,3,T3) (3,6,T4) (6,9,T8) (9,8,T8)"},
    {"six points", {{3, 3}, {0, 4}, {3, 1}, {2, 0}, {0, 1}, {2, 4}},
     "(5,6,2) (1,5,3) (6,5,1) (4,3,5)",
     "(4,3,T4) (3,1,T2) (1,6,T3) (6,2,T1) (2,5,T1) (5,4,T4)"},
    {"the 30 points of the published test program", ttidbs(),
     "(12,20,29) (12,7,17) (20,12,17) (20,17,9) (20,9,19) (7,12,29) (7,29,2) (29,20,3) "
     "(29,3,14) (20,19,23) (7,2,28) (3,20,23) (3,23,8) (2,29,14) (28,2,14) (9,17,18) "
     "(9,18,25) (18,17,10) (18,10,26) (19,9,25) (23,4,15) (25,18,26) (19,25,13) (3,8,21) "
     "(8,23,15) (4,23,19) (26,10,6) (26,6,27) (25,27,13) (4,19,13) (4,13,1) (8,15,5) "
     "(14,3,21) (15,1,24) (21,8,5) (1,15,4) (27,25,26) (5,15,24) (5,24,22) (21,5,22) "
     "(27,6,11) (13,27,11) (13,30,1) (30,13,11) (24,1,30) (30,11,16) (24,30,16)",
     "(24,22,T39) (22,21,T40) (21,14,T33) (14,28,T15) (28,7,T11) (7,17,T2) (17,10,T18) "
     "(10,6,T27) (6,11,T41) (11,16,T46) (16,24,T47)"},
    {"near-cocircular, kept by the tolerance (delta 1e-5)",
     {{0, 0}, {1, 0}, {2, 1}, {0, 3 - 1e-5}},
     "(1,2,3) (1,3,4)", "(1,2,T1) (2,3,T1) (3,4,T2) (4,1,T2)"},
    {"near-cocircular, exchanged beyond the tolerance (delta 1e-4)",
     {{0, 0}, {1, 0}, {2, 1}, {0, 3 - 1e-4}},
     "(2,3,4) (1,2,4)", "(1,2,T2) (2,3,T1) (3,4,T1) (4,1,T2)"},
    {"far point within the angle tolerance of the closest pair",
     {{0, 0}, {1, 0}, {3, 3e-6}, {0, 3}},
     "(1,2,4) (4,2,3)", "(4,1,T1) (1,2,T1) (2,3,T2) (3,4,T2)"},
};

TEST(Idtang, WorkedExamplesTriangleByTriangle)
{
    for (const Worked &w : worked) {
        SCOPED_TRACE(w.name);
        Pts p;
        for (auto [x, y] : w.points) p.add(x, y);
        // Both settings must give the same lists in the same order, not merely the same set of
        // triangles.
        for (bool full_scan : {false, true}) {
            tritest::Run r = tritest::run_triangulate(p, cntri::Options{full_scan});
            ASSERT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(tritest::triangles_text(r.ipt), w.triangles);
            EXPECT_EQ(tritest::border_text(r.ipl), w.border);
            // A triangle takes three ints (its corners) and a border entry three as well (two end
            // points and a triangle), so the counts and the list lengths have to agree.
            EXPECT_EQ(r.nt * 3, static_cast<int>(r.ipt.size()));
            EXPECT_EQ(r.nl * 3, static_cast<int>(r.ipl.size()));
        }
        // The reference loops are held to the same table. If the table itself were wrong, these
        // checks would fail too, which tells a bad expectation apart from a fault in the routine
        // under test.
        reftri::Result ref = reftri::published_idtang(p.n(), p.x.data(), p.y.data());
        EXPECT_EQ(tritest::triangles_text(ref.ipt), w.triangles) << "published loops";
        EXPECT_EQ(tritest::border_text(ref.ipl), w.border) << "published loops";
    }
}

// Every test of the triangulation compares quantities of equal degree in
// the coordinates, so scaling all points by a power of two must not change
// the result, even where squared products of differences would leave the
// range of doubles (from about 2^256 up, and 2^-256 down).
TEST(Idtang, PowerOfTwoScaleLeavesTheResultAlone)
{
    // At 2^300 a product of two differences (about 2^600) still fits in a double but its square
    // does not; at 2^520 and 2^900 the single product can already overflow. On the small side,
    // 2^-300 loses the square and 2^-700 the product itself.
    for (int e : {-700, -300, 300, 520, 900}) {
        SCOPED_TRACE(e);
        Pts p;
        // ldexp changes only the exponent and these values stay in the normal range, so the scaled
        // points are exact multiples and no rounding can excuse a different result.
        for (int i = 0; i < 30; ++i) p.add(std::ldexp(TTIDBS_X[i], e), std::ldexp(TTIDBS_Y[i], e));
        for (bool full_scan : {false, true}) {
            tritest::Run r = tritest::run_triangulate(p, cntri::Options{full_scan});
            ASSERT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(tritest::triangles_text(r.ipt), worked[5].triangles);
            EXPECT_EQ(tritest::border_text(r.ipl), worked[5].border);
        }
    }
}

// Below 2^254 nothing the tests compute can overflow: points with features
// far smaller than their largest coordinate are triangulated as given.
TEST(Idtang, PointsThatCannotOverflowAreTakenAsGiven)
{
    // The fourth power of 2^250 is 2^1000, still below the limit of doubles near 2^1024. The
    // offset 2^200 in the second set is four units in the last place of 2^250, so big + 2^200
    // remains a point distinct from big.
    const double big = std::ldexp(1.0, 250), tiny = 1e-100;
    const std::vector<std::pair<double, double>> sets[] = {
        {{0, 0}, {tiny, 0}, {0, tiny}, {big, big}},
        {{big, 0}, {big + std::ldexp(1.0, 200), 0}, {big, std::ldexp(1.0, 200)}, {tiny, tiny}, {0, 0}},
    };
    for (const auto &set : sets) {
        Pts p;
        for (auto [x, y] : set) p.add(x, y);
        reftri::Result ref = reftri::published_idtang(p.n(), p.x.data(), p.y.data(), true);
        tritest::Run r = tritest::run_triangulate(p);
        // Success is not demanded here: the routine has to agree with the reference on whether and
        // how the set fails, and then on both lists.
        ASSERT_EQ(tritest::failure_kind(r), ref.failure) << p.n() << " points";
        EXPECT_EQ(r.ipt, ref.ipt);
        EXPECT_EQ(r.ipl, ref.ipl);
    }
}

TEST(Idtang, PlainEntryPointGivesTheSameResult)
{
    Pts p;
    for (int i = 0; i < 30; ++i) p.add(TTIDBS_X[i], TTIDBS_Y[i]);
    int nt = 0, nl = 0;
    std::vector<int> ipt, ipl;
    // This overload takes no Options and returns the counts and lists through its arguments.
    ASSERT_EQ(idtang(p.n(), p.x.data(), p.y.data(), nt, ipt, nl, ipl), 1);
    // The counts fit together: a mesh over n points with nl border edges has 2n - nl - 2
    // triangles, here 60 - 11 - 2 = 47.
    EXPECT_EQ(nt, 47);
    EXPECT_EQ(nl, 11);
    EXPECT_EQ(tritest::triangles_text(ipt), worked[5].triangles);
}

// P3-P4 is the diagonal in place and P1-P2 the one that could replace it. An expected 1 means the
// exchange is to be made, 0 that P3-P4 stays.
struct Quad {
    const char *name;
    std::vector<std::pair<double, double>> points;
    int i1, i2, i3, i4;   // 1-based, as in the worked examples
    int expected;
};

TEST(Idxchg, WorkedQuadrilaterals)
{
    const Quad quads[] = {
        {"unit square: all four squared sines 0.5, D = 0", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 4, 1, 2, 3, 0},
        {"D about 0.0326", {{3, 4}, {0, 1}, {4, 2}, {2, 1}, {1, 1}}, 1, 5, 3, 2, 1},
        {"D about 0.0492", {{3, 4}, {0, 1}, {4, 2}, {2, 1}, {1, 1}}, 4, 1, 3, 5, 1},
        {"U3 = 0: three corners collinear", {{3, 4}, {0, 1}, {4, 2}, {2, 1}, {1, 1}}, 2, 4, 5, 1, 0},
        {"D = 0.1", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {2, 2}}, 5, 2, 3, 4, 1},
        {"D = -0.1, the exchange just made is not undone", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {2, 2}}, 5, 1, 2, 4, 0},
        {"cocircular: D = 0", {{0, 0}, {1, 0}, {2, 1}, {0, 3}}, 4, 2, 3, 1, 0},
        {"D about 6e-7, within the tolerance", {{0, 0}, {1, 0}, {2, 1}, {0, 3 - 1e-5}}, 4, 2, 3, 1, 0},
        {"D about 6e-6, beyond the tolerance", {{0, 0}, {1, 0}, {2, 1}, {0, 3 - 1e-4}}, 4, 2, 3, 1, 1},
        {"sliver angle: convex but D about -0.1", {{0, 0}, {1, 0}, {3, 3e-6}, {0, 3}}, 3, 1, 2, 4, 0},
        {"P1 = P2", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 4, 4, 2, 3, 0},
        {"not convex: P3 and P4 on one side of P1-P2", {{-1, 1}, {-1, -1}, {0, 0}, {4, 0}}, 1, 2, 3, 4, 0},
    };
    for (const Quad &q : quads) {
        Pts p;
        for (auto [x, y] : q.points) p.add(x, y);
        // idxchg takes indices from 0, while the table counts from 1.
        EXPECT_EQ(idxchg(p.x.data(), p.y.data(), q.i1 - 1, q.i2 - 1, q.i3 - 1, q.i4 - 1), q.expected)
            << q.name;
    }
}

// What CNtriangulate_polygon appended, with its messages.
struct Polygon {
    CNpoint_array in;
    CNpoint *phead = nullptr, *ptail = nullptr;
    CNnode *nhead = nullptr, *ntail = nullptr;
    CNtria *thead = nullptr, *ttail = nullptr;
    // Goes in as the ID for the first new triangle and comes back as the next one to use.
    int triaID = 0;
    std::string out, err;

    Polygon() = default;
    // The destructor frees the lists through raw pointers, so a copy would free them a second
    // time.
    Polygon(const Polygon &) = delete;
    Polygon &operator=(const Polygon &) = delete;
    ~Polygon()
    {
        // Triangles point at nodes and nodes at points. Freeing in this order means no remaining
        // record refers to one already gone.
        CNdelete_tria_list(thead, ttail);
        CNdelete_node_list(nhead, ntail);
        CNdelete_point_list(phead, ptail);
    }
    void add(double x, double y, double z, int id)
    {
        CNinsert_tailpoint(in, x, y, z, id);
    }
    void run()
    {
        // Capturing starts just before the call and ends just after it, so out and err hold the
        // text of this one run only.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CNtriangulate_polygon(in, phead, ptail, nhead, ntail, thead, ttail, &triaID);
        std::fflush(stdout);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
    }
};

// Twice the signed area in the x-y plane, positive when the corners run counter-clockwise: (0,0),
// (1,0), (0,1) gives 1 * 1 - 0 * 0 = 1. It reads the coordinates the nodes point at, so it judges
// the triangles on the points as output.
double area2(const CNtria *T)
{
    const CNpoint *a = T->node1->coord, *b = T->node2->coord, *c = T->node3->coord;
    return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

TEST(TriangulatePolygon, UnitSquareCopiesNodesAndCounterClockwiseTriangles)
{
    Polygon g;
    g.add(0, 0, 0, 10);
    g.add(1, 0, 1, 11);
    g.add(0, 1, 2, 12);
    g.add(1, 1, 3, 13);
    // output lists that already hold records keep them in front
    CNpoint *old = CNinsert_tailpoint(g.phead, g.ptail, 9, 9, 9, 99);
    // A start other than 0 shows that numbering continues from the caller's counter: the two
    // triangles get 7 and 8, and 9 is left for the next.
    g.triaID = 7;
    g.run();
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(g.out, "");
    ASSERT_EQ(CNcount_points(g.phead, g.ptail), 5);
    ASSERT_EQ(g.phead, old);
    // The copies start behind the record that was already there, while the node list was empty and
    // starts at its head.
    const CNpoint *P = old->next;
    const CNnode *N = g.nhead;
    for (int i = 0; i < 4; ++i, P = P->next, N = N->next) {
        ASSERT_NE(P, nullptr);
        ASSERT_NE(N, nullptr);
        EXPECT_EQ(P->ID, 10 + i);
        EXPECT_EQ(P->z, i);
        // The node must refer to the appended copy itself, not to the input point or an equal one;
        // its t takes the z of the point.
        EXPECT_EQ(N->coord, P);
        EXPECT_EQ(N->t, i);
        EXPECT_EQ(N->ID, 10 + i);
    }
    // The loop walked four nodes, so a null pointer here proves there is no fifth.
    EXPECT_EQ(N, nullptr);
    ASSERT_EQ(CNcount_trias(g.thead, g.ttail), 2);
    // (1,2,3) and (3,2,4) of the published routine
    const int corners[2][3] = {{10, 11, 12}, {12, 11, 13}};
    int k = 0;
    for (const CNtria *T = g.thead; T; T = T->next, ++k) {
        EXPECT_EQ(T->ID, 7 + k);
        EXPECT_EQ(T->region, 0);
        EXPECT_EQ(T->node1->ID, corners[k][0]);
        EXPECT_EQ(T->node2->ID, corners[k][1]);
        EXPECT_EQ(T->node3->ID, corners[k][2]);
        EXPECT_GT(area2(T), 0.0);
    }
    EXPECT_EQ(g.triaID, 9);
}

TEST(TriangulatePolygon, TakesEveryPointOfTheArrayInOrder)
{
    Polygon g;
    g.add(0, 0, 0, 1);
    g.add(1, 0, 0, 2);
    g.add(0, 1, 0, 3);
    g.add(1, 1, 0, 4);
    g.add(0.5, 2, 0, 5);   // the last element counts as much as the first
    g.run();
    EXPECT_EQ(g.err, "");
    ASSERT_EQ(CNcount_points(g.phead, g.ptail), 5);
    int id = 1;
    // IDs were given as 1 to 5 in input order, so this checks both that no point is missing and
    // that the order is kept.
    for (const CNpoint *P = g.phead; P; P = P->next) EXPECT_EQ(P->ID, id++);
    // five corners of a convex pentagon: three triangles
    EXPECT_EQ(CNcount_trias(g.thead, g.ttail), 3);
}

TEST(TriangulatePolygon, TriangleCounterStopsAtTheLargestInt)
{
    Polygon g;
    g.add(0, 0, 0, 1);
    g.add(1, 0, 0, 2);
    g.add(0, 1, 0, 3);
    g.add(1, 1, 0, 4);
    // With two triangles the first takes INT_MAX - 1 and the second INT_MAX. One more increment
    // would overflow a signed int, which is undefined behaviour, so the counter has to stay at
    // INT_MAX.
    g.triaID = INT_MAX - 1;
    g.run();
    ASSERT_EQ(CNcount_trias(g.thead, g.ttail), 2);
    EXPECT_EQ(g.thead->ID, INT_MAX - 1);
    EXPECT_EQ(g.ttail->ID, INT_MAX);
    EXPECT_EQ(g.triaID, INT_MAX);
}

TEST(TriangulatePolygon, FailuresAppendNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        // In the last case the width is 1e300 and the height about 1e88, a ratio near 1e212.
        // Multiplying y = 1e98 by it gives about 1e310, beyond the largest double, so the check
        // for finite values must also see the scaled coordinates.
        std::vector<std::pair<double, double>> points;
        // Compared exactly, spaces included. Points on a line parallel to an axis have no extent
        // in one direction and get a message of their own without the leading spaces; a slanted
        // line has both extents and is reported with the other wording.
        const char *err;
    } cases[] = {
        {"three points", {{0, 0}, {1, 0}, {0, 1}},
         "Error - triangulation requires 4 or more points!\n"},
        {"no points", {}, "Error - triangulation requires 4 or more points!\n"},
        {"five points, one repeated", {{0, 0}, {2, 0}, {1, 1}, {2, 0}, {0, 2}},
         "   ***Error - 2 of the input data points are identical\n"
         "   ***Error! Triangulation failed!\n"},
        {"closed outline", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         "   ***Error - 2 of the input data points are identical\n"
         "   ***Error! Triangulation failed!\n"},
        {"on a vertical line", {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
         "***Error! All collinear points!\n***Error! Triangulation failed!\n"},
        {"on a horizontal line", {{0, 5}, {1, 5}, {3, 5}, {2, 5}},
         "***Error! All collinear points!\n***Error! Triangulation failed!\n"},
        {"on the line y = x", {{0, 0}, {1, 1}, {3, 3}, {2, 2}},
         "   ***Error! All collinear data points\n   ***Error! Triangulation failed!\n"},
        {"a NaN coordinate", {{0, 0}, {1, 0}, {nan, 1}, {0, 1}},
         "   ***Error - an input data point is not finite\n   ***Error! Triangulation failed!\n"},
        {"an infinite coordinate", {{0, 0}, {1, 0}, {1, inf}, {0, 1}},
         "   ***Error - an input data point is not finite\n   ***Error! Triangulation failed!\n"},
        {"finite, but infinite once y is scaled",
         {{0, 1e98}, {1e300, 1e98}, {0, 1.0000000001e98}, {5e299, 1.00000000005e98}},
         "   ***Error - an input data point is not finite\n   ***Error! Triangulation failed!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Polygon g;
        int id = 0;
        for (auto [x, y] : c.points) g.add(x, y, 1.0, id++);
        // A value other than 0, so that both a reset and an increment on the failure path would
        // show.
        g.triaID = 5;
        g.run();
        EXPECT_EQ(g.err, c.err);
        EXPECT_EQ(g.out, "");
        // The output lists started empty, so null heads mean that not even the copied points were
        // left behind.
        EXPECT_EQ(g.phead, nullptr);
        EXPECT_EQ(g.nhead, nullptr);
        EXPECT_EQ(g.thead, nullptr);
        EXPECT_EQ(g.triaID, 5);
    }
}

// Random points over x in [0, 10000] and y in [0, 1] (r = 10000).
Pts flat_cloud(unsigned seed, int n, double width, double height)
{
    Pts p;
    // A linear congruential generator in 64 bits. Unsigned arithmetic wraps by definition, so a
    // seed gives the same sequence of values on every run.
    unsigned long long s = seed;
    auto next = [&s]() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 53 bits and the divisor is 2^53, so each value is an exact
        // double in [0, 1) and 1 itself never occurs.
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < n; ++i) p.add(next() * width, next() * height);
    return p;
}

// Reads node IDs as point indices from 0, the form triangles_text expects. This holds only if the
// caller added the points with IDs 0, 1, 2 and so on.
std::string polygon_triangles(const Polygon &g)
{
    std::vector<int> ipt;
    for (const CNtria *T = g.thead; T; T = T->next) {
        ipt.push_back(T->node1->ID);
        ipt.push_back(T->node2->ID);
        ipt.push_back(T->node3->ID);
    }
    return tritest::triangles_text(ipt);
}

// Scaling y by r = width / height makes both extents equal to the width: for r = 10000 y grows
// from [0, 1] to [0, 10000], for r = 1/10000 it shrinks from [0, 10000] to [0, 1]. The row at
// exactly 1000 pins the limit as exclusive.
TEST(TriangulatePolygon, ExtremeAspectRatiosAreEvenedOutForTheTriangulationOnly)
{
    struct Case {
        const char *name;
        double width, height;
        bool scaled;
    } cases[] = {
        {"r = 10000: y scaled", 10000.0, 1.0, true},
        {"r = 1/10000: y scaled", 1.0, 10000.0, true},
        {"r = 1000 exactly: left alone", 1000.0, 1.0, false},
        {"r = 2: left alone", 2.0, 1.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pts p = flat_cloud(7, 40, c.width, c.height);
        // the extents of the cloud, to make the ratio exact
        p.add(0, 0);
        // The generated values stay below 1, so without this corner the extents would fall short
        // of the nominal width and height and the ratio would miss 1000.
        p.add(c.width, c.height);
        Polygon g;
        // The ID equals the index, as polygon_triangles needs, and z = i / 2 is exact and
        // different for each point, so a mixed-up node shows.
        for (int i = 0; i < p.n(); ++i) g.add(p.x[i], p.y[i], i * 0.5, i);
        g.run();
        ASSERT_EQ(g.err, "");

        const double r = c.width / c.height;
        Pts scaled = p;
        // Uses the same r on the same coordinates as the driver is expected to, because the
        // triangles are compared as text and near ties could turn on rounding.
        for (double &v : scaled.y) v *= r;
        tritest::Run plain = tritest::run_triangulate(p);
        tritest::Run even = tritest::run_triangulate(scaled);
        // the two triangulations differ, so the comparison tells them apart
        ASSERT_NE(tritest::triangles_text(plain.ipt), tritest::triangles_text(even.ipt));
        EXPECT_EQ(polygon_triangles(g), tritest::triangles_text(c.scaled ? even.ipt : plain.ipt));

        int i = 0;
        for (const CNnode *N = g.nhead; N; N = N->next, ++i) {
            // The output has to carry the coordinates as given, even in the rows where the
            // triangulation worked on scaled ones.
            EXPECT_EQ(N->coord->x, p.x[i]);
            EXPECT_EQ(N->coord->y, p.y[i]);
            EXPECT_EQ(N->t, i * 0.5);
        }
        EXPECT_EQ(i, p.n());
        // Multiplying y by a positive factor keeps the sign of an area, so triangles found on the
        // scaled points stay counter-clockwise on the original ones.
        for (const CNtria *T = g.thead; T; T = T->next) EXPECT_GT(area2(T), 0.0);
    }
}

TEST(TriangulatePolygon, ProgressLinesFromFiftyPoints)
{
    // The two sizes sit on either side of the limit: 49 points print nothing, 50 print all three
    // lines.
    for (int n : {49, 50}) {
        SCOPED_TRACE(n);
        Pts p = flat_cloud(3, n, 10.0, 10.0);
        Polygon g;
        for (int i = 0; i < n; ++i) g.add(p.x[i], p.y[i], 0.0, i);
        g.run();
        EXPECT_EQ(g.err, "");
        const int nt = CNcount_trias(g.thead, g.ttail);
        ASSERT_GT(nt, 0);
        std::string expected;
        if (n == 50) {
            expected = "   Trying to triangulate 50 points\n"
                       "   Hmmm...  This may take some time...\n"
                       "   Done!  Found " + std::to_string(nt) + " triangles\n";
        }
        EXPECT_EQ(g.out, expected);
    }
}

TEST(TriangulatePolygon, ProgressLinesPrecedeAFailure)
{
    Polygon g;
    for (int i = 0; i < 60; ++i) g.add(i % 10, i / 10, 0.0, i);
    // The loop fills a grid of 10 by 6 points, where (3,2) is already point 23, so this one is a
    // duplicate with a different ID.
    g.add(3, 2, 0.0, 60);
    g.run();
    // The first two lines are out before the failure is found; the line with the triangle count
    // must not follow.
    EXPECT_EQ(g.out, "   Trying to triangulate 61 points\n   Hmmm...  This may take some time...\n");
    EXPECT_EQ(g.err, "   ***Error - 2 of the input data points are identical\n"
                     "   ***Error! Triangulation failed!\n");
    EXPECT_EQ(g.phead, nullptr);
}

// Sets the angle tolerance refuses although a point lies off the line of
// the closest pair. Points on a circle give a sound mesh (every triangle
// counter-clockwise in exact arithmetic, no edge twice in one direction);
// points on a line with one a hair off it would give triangles of zero area
// over one another, and stay refused as collinear.
TEST(Idtang, PointOffTheLineTriangulatesOnlyIntoASoundMesh)
{
    struct Row {
        const char *what;
        std::vector<std::pair<double, double>> points;
        bool ok;
    };
    // Gives m evenly spaced points from the origin, then the odd point last: line_and(10, 1, 0, 5,
    // 1e-5) is (0,0) to (9,0) and then (5, 1e-5), eleven points in all.
    auto line_and = [](int m, double dx, double dy, double px, double py) {
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < m; ++i) v.emplace_back(i * dx, i * dy);
        v.emplace_back(px, py);
        return v;
    };
    auto circle = [](int m) {
        std::vector<std::pair<double, double>> v;
        // Stops before a full turn, since i = m would come back to the first point and nearly
        // repeat it.
        for (int i = 0; i < m; ++i) {
            const double a = 6.283185307179586 * i / m;
            v.emplace_back(std::cos(a), std::sin(a));
        }
        return v;
    };
    const Row rows[] = {
        {"axis, one point 1e-5 above its middle", line_and(10, 1, 0, 5, 1e-5), true},
        {"axis, one point 1e-12 above its middle", line_and(10, 1, 0, 5, 1e-12), false},
        {"axis, one point 1e-5 above, past its end", line_and(10, 1, 0, 20, 1e-5), false},
        {"diagonal, one point 1e-9 off", line_and(12, 1, 1, 5, 5 + 1e-9), false},
        {"2000 points on a circle", circle(2000), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Pts p;
        for (auto [x, y] : row.points) p.add(x, y);
        tritest::Run r = tritest::run_triangulate(p);
        if (!row.ok) {
            EXPECT_EQ(r.status, 0);
            // Searches for the line instead of comparing the whole text, so other messages around
            // it do not matter.
            EXPECT_NE(r.err.find("   ***Error! All collinear data points\n"), std::string::npos);
            continue;
        }
        ASSERT_EQ(r.status, 1) << r.err;
        // Directed edges seen so far. Two counter-clockwise neighbours run along their shared edge
        // in opposite directions, so a second insert of the same direction means triangles that
        // overlap.
        std::set<std::pair<int, int>> edges;
        for (int t = 0; t < r.nt; ++t) {
            const int *c = &r.ipt[3 * static_cast<std::size_t>(t)];
            EXPECT_EQ(cntri::orient(p.x[c[0]], p.y[c[0]], p.x[c[1]], p.y[c[1]], p.x[c[2]],
                                    p.y[c[2]]), 1) << "triangle " << t;
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(edges.emplace(c[k], c[(k + 1) % 3]).second) << "triangle " << t;
        }
        // The count for a mesh without holes that uses all points. A point left out would lower
        // the number of triangles by two and break the equation, which the edge and orientation
        // checks alone would not notice.
        EXPECT_EQ(r.nt, 2 * p.n() - r.nl - 2);
    }
}

// Called directly, the routine rejects three points with its own range message; the polygon driver
// words the same limit differently.
TEST(Idtang, TooFewPoints)
{
    Pts p;
    p.add(0, 0);
    p.add(1, 0);
    p.add(0, 1);
    tritest::Run r = tritest::run_triangulate(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "   ***Error - input parameter ndp out of range\n");
}

} // namespace
