// Typed arrays: layout, zero-length blocks and the fatal bounds checks;
// grids own their arrays.
#include <gtest/gtest.h>

#include <climits>

#include "model/array.h"
#include "model/grid.h"
#include "model/node.h"
#include "model/point.h"

namespace {

// The setters take the address of the value, and both setters and getters take the length, since a
// plain pointer carries no size to check the index against.
TEST(TypedArray, StoresAndReadsBackEveryElement)
{
    const int n = 5;
    int *ia = CNcreate_1D_int_array(n);
    double *da = CNcreate_1D_double_array(n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(CNget_1D_int_array_value(ia, i, n), 0);    // blocks start zeroed
        // Gives -7, 3, 13, 23, 33, so a negative value is stored as well.
        int iv = 10 * i - 7;
        double dv = 0.5 * i;
        CNset_1D_int_array_value(ia, i, n, &iv);
        CNset_1D_double_array_value(da, i, n, &dv);
    }
    EXPECT_EQ(CNget_1D_int_array_value(ia, n - 1, n), 33);
    // 0.5 * 4 is exact in binary, so comparing with plain equality is sound.
    EXPECT_EQ(CNget_1D_double_array_value(da, n - 1, n), 2.0);
    CNfree_1D_int_array(ia);
    CNfree_1D_double_array(da);
}

// Element (i, j) lies at i * ny + j. With ny = 4, (1, 0) is at 4 and (2, 3) at 11, which the raw
// indexing below confirms.
TEST(TypedArray, PointerArraysRunTheSecondIndexFastest)
{
    const int nx = 3, ny = 4;
    CNpoint **pa = CNcreate_pointptr_array(nx, ny);
    CNnode **na = CNcreate_nodeptr_array(nx, ny);
    // Twelve objects for 3 x 4 entries, so each entry gets a distinct address and a swapped index
    // shows up.
    CNpoint pts[12];
    CNnode nds[12];
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            EXPECT_EQ(CNget_pointptr_array_value(pa, i, j, nx, ny), nullptr);
            CNpoint *p = &pts[i * ny + j];
            CNnode *q = &nds[i * ny + j];
            CNset_pointptr_array_value(pa, i, j, nx, ny, &p);
            CNset_nodeptr_array_value(na, i, j, nx, ny, &q);
        }
    EXPECT_EQ(pa[11], CNget_pointptr_array_value(pa, 2, 3, nx, ny));
    EXPECT_EQ(pa[11], &pts[11]);
    EXPECT_EQ(pa[4], &pts[4]);
    EXPECT_EQ(CNget_pointptr_array_value(pa, 1, 0, nx, ny), &pts[4]);
    EXPECT_EQ(na[4], CNget_nodeptr_array_value(na, 1, 0, nx, ny));
    EXPECT_EQ(na[11], &nds[11]);
    // Frees the table of pointers and not what they point to; the points and nodes are local
    // arrays here.
    CNfree_pointptr_array(pa);
    CNfree_nodeptr_array(na);
}

// Such a block is still a non-null pointer that must be freed, so callers need no special case for
// an empty array.
TEST(TypedArray, EmptyAndNegativeLengthsGiveBlocksWithoutElements)
{
    for (int n : {0, -1, INT_MIN}) {
        SCOPED_TRACE(n);
        int *ia = CNcreate_1D_int_array(n);
        double *da = CNcreate_1D_double_array(n);
        // The bad length is the first dimension here and the second one in the node array.
        CNpoint **pa = CNcreate_pointptr_array(n, 4);
        CNnode **na = CNcreate_nodeptr_array(4, n);
        EXPECT_NE(ia, nullptr);
        EXPECT_NE(da, nullptr);
        EXPECT_NE(pa, nullptr);
        EXPECT_NE(na, nullptr);
        CNfree_1D_int_array(ia);
        CNfree_1D_double_array(da);
        CNfree_pointptr_array(pa);
        CNfree_nodeptr_array(na);
    }
    int *ia = CNcreate_1D_int_array(0);
    // With length 0 even index 0 is outside. The access runs in a child process, so this process
    // goes on and still frees the block.
    EXPECT_EXIT(CNget_1D_int_array_value(ia, 0, 0), testing::ExitedWithCode(255),
                "^Int Element \\[0\\] is out of bounds!\n$");
    CNfree_1D_int_array(ia);
}

struct BoundsCase {
    const char *name;
    // A plain function pointer, to which a lambda without captures converts.
    void (*access)();
    // A regular expression for the child's stderr, so the brackets are escaped; the anchors rule
    // out extra output.
    const char *message;
};

// Globals, because the lambdas in the table have no captures. The sizes match the bounds passed: 4
// elements, and 6 for 2 x 3.
int ints[4];
double doubles[4];
CNpoint *points[6];
CNnode *nodes[6];

// Each index needs its own check. In a 2 x 3 array, column 3 of row 0 would land at offset 3 and
// column -1 of row 1 at offset 2, both inside the six elements, so a test of the offset alone
// would miss them.
const BoundsCase bounds_cases[] = {
    {"int set at n", [] { int v = 1; CNset_1D_int_array_value(ints, 4, 4, &v); },
     "^Int Element \\[4\\] is out of bounds!\n$"},
    {"int get at -1", [] { CNget_1D_int_array_value(ints, -1, 4); },
     "^Int Element \\[-1\\] is out of bounds!\n$"},
    {"double set at n", [] { double v = 1; CNset_1D_double_array_value(doubles, 4, 4, &v); },
     "^Double Element \\[4\\] is out of bounds!\n$"},
    {"double get at -1", [] { CNget_1D_double_array_value(doubles, -1, 4); },
     "^Double Element \\[-1\\] is out of bounds!\n$"},
    {"point row past nx", [] { CNget_pointptr_array_value(points, 2, 0, 2, 3); },
     "^Error: \\[2\\]\\[0\\]-th array element is inaccessible\n$"},
    {"point column past ny", [] { CNpoint *p = nullptr; CNset_pointptr_array_value(points, 0, 3, 2, 3, &p); },
     "^Error: \\[0\\]\\[3\\]-th array element is inaccessible\n$"},
    {"node negative row", [] { CNget_nodeptr_array_value(nodes, -1, 1, 2, 3); },
     "^Error: \\[-1\\]\\[1\\]-th array element is inaccessible\n$"},
    {"node negative column", [] { CNnode *q = nullptr; CNset_nodeptr_array_value(nodes, 1, -1, 2, 3, &q); },
     "^Error: \\[1\\]\\[-1\\]-th array element is inaccessible\n$"},
    // The smallest int as a dimension: "nx - 1" must not be formed.
    {"point array of INT_MIN rows", [] { CNget_pointptr_array_value(points, 0, 0, INT_MIN, 3); },
     "^Error: \\[0\\]\\[0\\]-th array element is inaccessible\n$"},
    {"node array of INT_MIN columns", [] { CNget_nodeptr_array_value(nodes, 1, 0, 2, INT_MIN); },
     "^Error: \\[1\\]\\[0\\]-th array element is inaccessible\n$"},
};

TEST(TypedArrayDeathTest, OutOfBoundsAccessEndsTheProcess)
{
    // The threadsafe style starts the test binary afresh for the child instead of going on from a
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const BoundsCase &row : bounds_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(row.access(), testing::ExitedWithCode(255), row.message);
    }
}

// If the count were reduced to 32 bits, INT_MAX times INT_MAX would leave 1, and a block for a
// single pointer would be handed out.
TEST(TypedArrayDeathTest, AnImpossibleBlockIsOutOfMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 2^31 x 2^31 pointers cannot be had; the product itself must not wrap
    // into a small block.
    EXPECT_EXIT(CNcreate_pointptr_array(INT_MAX, INT_MAX), testing::ExitedWithCode(255),
                "^Out of memory\n$");
}

// A new grid has no arrays and zero sizes; arrays attached later belong to the grid and go with
// it.
TEST(Grid, StartsEmptyAndFreesItsArrays)
{
    CNgrid4D *g = CNmake_grid4D(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->xarray, nullptr);
    EXPECT_EQ(g->tarray, nullptr);
    EXPECT_EQ(g->nx, 0);
    EXPECT_EQ(g->nt, 0);
    EXPECT_EQ(g->tmax, 0.0);
    EXPECT_EQ(g->slice, nullptr);
    g->nx = 3;
    g->xarray = CNcreate_1D_double_array(g->nx);
    // The matching count is not set here, so deletion has to go by the pointer and not by the
    // size.
    g->zarray = CNcreate_1D_double_array(9);
    CNdelete_grid4D(g);   // the sanitizer run sees a leak if the arrays stay
}

} // namespace
