#include "model/pool.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {
constexpr std::size_t huge_page = 2 * 1024 * 1024;
}

void *CNpool_chunk(std::size_t bytes) noexcept
{
    if (bytes < huge_page)
        return std::aligned_alloc(64, bytes);
    void *mem = std::aligned_alloc(huge_page, (bytes + huge_page - 1) / huge_page * huge_page);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the chunk works the same.
    if (mem) madvise(mem, bytes, MADV_HUGEPAGE);
#endif
    return mem;
}
