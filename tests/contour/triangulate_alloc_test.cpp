// A record that cannot be made while the polygon's results are appended:
// everything appended by the call is taken back. Records come from plain
// nothrow new in sanitizer builds (model/pool.h), which this file can make
// fail on demand; release builds take them from pool chunks and skip.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include "contour/triangulate.h"
#include "model/node.h"
#include "model/point.h"
#include "model/pool.h"
#include "model/tria.h"

namespace {
// -1: never fail; k >= 0: the nothrow allocation after k more succeeds fails
int fail_in = -1;
}

// Every nothrow allocation of this test binary passes here; it behaves as
// the standard one unless a test arms fail_in.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (fail_in == 0) {
        fail_in = -1;
        return nullptr;
    }
    if (fail_in > 0) --fail_in;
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

TEST(TriangulatePolygon, FailedRecordTakesBackWhatTheCallAppended)
{
#ifndef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "records come from pool chunks in this build";
#else
    // unit square: 4 copies, 4 nodes and 2 triangles, 10 records
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1) + " fails");
        CNpoint_array in;
        CNinsert_tailpoint(in, 0, 0, 0, 1);
        CNinsert_tailpoint(in, 1, 0, 1, 2);
        CNinsert_tailpoint(in, 0, 1, 2, 3);
        CNinsert_tailpoint(in, 1, 1, 3, 4);
        CNpoint *ph = nullptr, *pt = nullptr;
        CNnode *nh = nullptr, *nt = nullptr;
        CNtria *th = nullptr, *tt = nullptr;
        // records already in the lists stay
        CNpoint *keep = CNinsert_tailpoint(ph, pt, 5, 5, 5, 50);
        CNnode *keepnode = CNinsert_tailnode(nh, nt, keep, 5, 50);
        CNtria *keeptria = CNinsert_tria(th, tt, keepnode, keepnode, keepnode, 0, 3);
        int id = 4;

        testing::internal::CaptureStderr();
        fail_in = k;
        CNtriangulate_polygon(in, ph, pt, nh, nt, th, tt, &id);
        fail_in = -1;
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(err, "Error - insufficent space for work arrays!\n");
        EXPECT_EQ(ph, keep);
        EXPECT_EQ(pt, keep);
        EXPECT_EQ(nh, keepnode);
        EXPECT_EQ(nt, keepnode);
        EXPECT_EQ(th, keeptria);
        EXPECT_EQ(tt, keeptria);
        EXPECT_EQ(keep->next, nullptr);
        EXPECT_EQ(keepnode->next, nullptr);
        EXPECT_EQ(keeptria->next, nullptr);
        EXPECT_EQ(id, 4);
        CNdelete_tria_list(th, tt);
        CNdelete_node_list(nh, nt);
        CNdelete_point_list(ph, pt);
    }
#endif
}

} // namespace
