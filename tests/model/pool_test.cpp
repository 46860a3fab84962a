// The record pool: slots are recycled, aligned, distinct across chunks, and
// records are really destroyed when they go back.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "model/node.h"
#include "model/point.h"
#include "model/pool.h"
#include "model/rect.h"
#include "model/tria.h"
#include "model/vector.h"

namespace {

TEST(Pool, HighVolumeRecordsStayCompact)
{
    // A curve's points lie in one array of 32-byte records, so a
    // ten-million-point curve fits in 32 bytes a point; a mesh point
    // carries its list links on top.
    EXPECT_EQ(sizeof(CNpoint_data), 32u);
    EXPECT_EQ(sizeof(CNpoint), 48u);
    EXPECT_EQ(sizeof(CNnode), 40u);
    EXPECT_EQ(sizeof(CNtria), 56u);
    EXPECT_EQ(sizeof(CNrect), 56u);
    EXPECT_EQ(sizeof(CNvector), 72u);
}

struct alignas(32) Wide {
    explicit Wide(int v) : value(v) {}
    int value;
};

int destroyed = 0;
struct Counted {
    ~Counted() { ++destroyed; }
    std::vector<int> owned = std::vector<int>(3, 7);
};

TEST(Pool, SlotsAreAlignedAndDistinctAcrossChunks)
{
    std::vector<Wide *> made;
    std::set<std::uintptr_t> seen;
    for (int k = 0; k < 70000; ++k) {   // several 1 MiB chunks of 32-byte slots
        Wide *w = CNpool<Wide>::make(k);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(w) % alignof(Wide), 0u);
        ASSERT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(w)).second);
        made.push_back(w);
    }
    for (int k = 0; k < 70000; ++k) ASSERT_EQ(made[k]->value, k);   // nothing overwritten
    for (Wide *w : made) CNpool<Wide>::release(w);
}

TEST(Pool, ReleasedRecordsAreDestroyedAndTheirSlotsReused)
{
    destroyed = 0;
    Counted *a = CNpool<Counted>::make();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->owned.size(), 3u);
    CNpool<Counted>::release(a);
    EXPECT_EQ(destroyed, 1);
    CNpool<Counted>::release(nullptr);
    EXPECT_EQ(destroyed, 1);
#ifdef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "records are plain new/delete under the address sanitizer";
#else
    Counted *b = CNpool<Counted>::make();
    EXPECT_EQ(static_cast<void *>(b), static_cast<void *>(a));   // the freed slot comes back
    CNpool<Counted>::release(b);
#endif
}

} // namespace
