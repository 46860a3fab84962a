// Vectors: lengths, the signed log, the default scale and the vector box.
#include <gtest/gtest.h>

#include <cmath>

#include "model/vector.h"

namespace {

// Checks the vector functions on linked lists that CNinsert_vector builds from a null head and
// tail pair. The default scale is table driven: each row spreads its vectors over a box and
// compares the result with a worked value. The length, log and box tests use a few hand-picked
// vectors instead. A list is freed by the test that built it, through CNdelete_vector_list, or
// through CNdelete_vectorbox once a box has taken it over.
struct ScaleCase {
    const char *name;
    int n;                      // vectors, spread evenly over the box
    double x0, x1, y0, y1, z0, z1;
    double vlenmax;
    double expected;
};

// The expected values include a final division by vlenmax. The first row has extents 10, 5 and a
// flat 0, so 0.3 * 5 / sqrt(100) = 0.15, and 0.15 / 2 = 0.075. The last row has one usable extent
// of 8, so 0.2 * 8 / 4 = 0.4, and 0.4 / 2 = 0.2.
const ScaleCase scale_cases[] = {
    {"one flat extent: 0.3 x smaller extent / sqrt(n)", 100, 0, 10, 0, 5, 2, 2, 2.0, 0.075},
    {"one extent only: 0.2 x extent / n", 8, 0, 4, 1, 1, 0, 0, 1.0, 0.1},
    {"the extent may run downwards", 8, 0, 0, 4, 0, 0, 0, 1.0, 0.1},
    {"no flat extent: 0.3 x smallest / n^0.33", 27, 0, 9, 0, 3, 0, 6, 1.0,
     0.3 * 3 / std::pow(27.0, 0.33)},
    {"all extents flat: the longest keeps its length", 5, 1, 1, 2, 2, 3, 3, 4.0, 1.0},
    {"longest length 0 gives 0", 8, 0, 4, 0, 0, 0, 0, 0.0, 0.0},
    {"extents below 1e-50 count as flat", 4, 0, 1e-51, 0, 8, 0, 1e-60, 2.0, 0.2},
};

TEST(VectorScale, FollowsTheExtentCases)
{
    for (const ScaleCase &row : scale_cases) {
        SCOPED_TRACE(row.name);
        CNvector *h = nullptr, *t = nullptr;
        for (int k = 0; k < row.n; ++k) {
            // Runs from 0 to 1 so that both box corners get a vector; a single vector would
            // otherwise divide by zero.
            double f = row.n > 1 ? double(k) / (row.n - 1) : 0.0;
            CNinsert_vector(h, t, row.x0 + f * (row.x1 - row.x0), row.y0 + f * (row.y1 - row.y0),
                            row.z0 + f * (row.z1 - row.z0), 1, 0, 0, k);
        }
        EXPECT_DOUBLE_EQ(CNdefault_vector_scale(h, t, row.x0, row.x1, row.y0, row.y1, row.z0,
                                                row.z1, row.vlenmax),
                         row.expected);
        CNdelete_vector_list(h, t);
    }
}

// An empty list gives 1 even though the box has real extents and the longest length is 3.
TEST(VectorScale, NoVectorsGiveOne)
{
    CNvector *h = nullptr, *t = nullptr;
    EXPECT_EQ(CNdefault_vector_scale(h, t, 0, 10, 0, 10, 0, 10, 3.0), 1.0);
}

TEST(VectorLength, LongestAndShortestNonZero)
{
    CNvector *h = nullptr, *t = nullptr;
    EXPECT_EQ(CNmax_vector(h), 0.0);
    // With no non-zero length to report, the minimum falls back to 1e-30 rather than 0.
    EXPECT_EQ(CNmin_vector(h), 1e-30);
    CNinsert_vector(h, t, 0, 0, 0, 0, 0, 0, 1);
    CNinsert_vector(h, t, 0, 0, 0, 0, 0, 0, 2);
    EXPECT_EQ(CNmax_vector(h), 0.0);    // all of length 0
    EXPECT_EQ(CNmin_vector(h), 1e-30);
    CNinsert_vector(h, t, 0, 0, 0, 3, 4, 0, 3);
    CNinsert_vector(h, t, 0, 0, 0, 0, -1, 2, 4);
    // Its square is 1e-120, so it counts as zero length and must not become the minimum.
    CNinsert_vector(h, t, 0, 0, 0, 1e-60, 0, 0, 5);   // squared length below 1e-99
    EXPECT_DOUBLE_EQ(CNmax_vector(h), 5.0);
    EXPECT_DOUBLE_EQ(CNmin_vector(h), std::sqrt(5.0));
    CNdelete_vector_list(h, t);
}

// The result is the sign of v times log10 of its magnitude, so -1000 gives -3; magnitudes up to 1
// give 0.
TEST(VectorLog, KeepsTheSignAndFlattensBelowOne)
{
    const struct { double v, expected; } rows[] = {
        {0.5, 0.0}, {-0.5, 0.0}, {0.0, 0.0}, {1.0, 0.0}, {100.0, 2.0}, {-1000.0, -3.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.v);
        EXPECT_DOUBLE_EQ(CNveclog10(row.v), row.expected);
    }
}

TEST(VectorBox, TakesOverTheListWithDrawingDefaults)
{
    CNvector *h = nullptr, *t = nullptr;
    CNinsert_vector(h, t, 1, 2, 3, 4, 5, 6, 7);
    CNinsert_vector(h, t, 0, 0, 0, 1, 0, 0, 8);
    // Saved first, because CNmake_vectorbox sets h and t to null.
    CNvector *first = h, *last = t;
    CNvectorbox *box = CNmake_vectorbox(h, t, 0.5, 8.75, 12);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(h, nullptr);      // the box owns the vectors now
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(box->vectorhead, first);
    EXPECT_EQ(box->vectortail, last);
    EXPECT_EQ(box->ID, 12);
    EXPECT_EQ(box->vlenmin, 0.5);
    EXPECT_EQ(box->vlenmax, 8.75);
    EXPECT_EQ(box->linetype, 1);
    EXPECT_EQ(box->linecolor, 0);
    EXPECT_EQ(box->linewidth, 1);
    EXPECT_EQ(box->markertype, 4);
    EXPECT_EQ(box->markercolor, 0);
    EXPECT_EQ(first->vz, 6);
    EXPECT_EQ(first->flag, 0);
    CNdelete_vectorbox(box);    // frees the vectors too
}

} // namespace
