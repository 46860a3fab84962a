// Memory running out inside an API call: the caller gets an exception and
// keeps its process, where a converter would end its run. Each case runs in
// a child process whose address space is capped just above what it uses;
// the sanitizer builds reserve address space of their own and skip.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <plotdata/plotdata.h>

#include "model/pool.h"

namespace {

// Address space in use by this process, from /proc/self/statm.
long long mapped_bytes()
{
    FILE *fp = std::fopen("/proc/self/statm", "r");
    if (!fp)
        return -1;
    long long pages = -1;
    if (std::fscanf(fp, "%lld", &pages) != 1)
        pages = -1;
    std::fclose(fp);
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}

// Caps the soft limit of the address space at what is used plus extra;
// false when that cannot be done. The old limit is kept in old.
bool cap_address_space(long long extra, rlimit &old)
{
    const long long used = mapped_bytes();
    if (used < 0 || getrlimit(RLIMIT_AS, &old) != 0)
        return false;
    rlimit lim = old;
    lim.rlim_cur = static_cast<rlim_t>(used + extra);
    return setrlimit(RLIMIT_AS, &lim) == 0;
}

// A grid of n x n values with its coordinates.
struct BigGrid {
    explicit BigGrid(std::size_t n) : n(n), x(n), y(n), values(n * n)
    {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = y[i] = static_cast<double>(i);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = static_cast<double>(k % 7);
    }
    std::size_t n;
    std::vector<double> x, y, values;
};

// The mesh of a grid too large for the memory left: Error, and the dataset
// still gives its mesh once memory is back. Exit codes tell the step.
int mesh_beyond_memory()
{
    const BigGrid g(3000);
    plotdata::File file;
    // no levels: the tracing is not what this is about
    const plotdata::Dataset d =
        file.add_grid("big", g.values, g.n, g.n, g.x, g.y, {{"contours", "(100)"}});
    rlimit old{};
    // far less than the node array of 9 million nodes alone
    if (!cap_address_space(16 << 20, old))
        return 2;
    bool thrown = false;
    try {
        (void)d.mesh();
    } catch (const plotdata::Error &) {
        thrown = true;
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    if (!thrown)
        return 3;
    if (setrlimit(RLIMIT_AS, &old) != 0)
        return 4;
    const std::size_t nodes = d.mesh().nodes.size();
    return nodes == g.n * g.n ? 0 : 5;
}

// A grid whose copy does not fit the memory left: std::bad_alloc, and the
// File stays as it was.
int grid_copy_beyond_memory()
{
    const BigGrid g(3000);
    plotdata::File file;
    rlimit old{};
    // less than the 72 MB copy of the values
    if (!cap_address_space(16 << 20, old))
        return 2;
    bool thrown = false;
    try {
        (void)file.add_grid("big", g.values, g.n, g.n, g.x, g.y);
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    if (!thrown)
        return 3;
    return file.empty() ? 0 : 4;
}

TEST(ApiMemoryDeathTest, MeshBeyondMemoryThrowsAndKeepsTheProcess)
{
#ifdef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "the sanitizer's allocator does not honour an address space cap";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(mesh_beyond_memory()), testing::ExitedWithCode(0), "");
#endif
}

TEST(ApiMemoryDeathTest, GridCopyBeyondMemoryThrowsAndKeepsTheProcess)
{
#ifdef CN_POOL_PLAIN_NEW
    GTEST_SKIP() << "the sanitizer's allocator does not honour an address space cap";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(grid_copy_beyond_memory()), testing::ExitedWithCode(0), "");
#endif
}

} // namespace
