#include "model/pool.h"

#include <cstdlib>

void *CNpool_chunk(std::size_t bytes) noexcept
{
    // No huge-page advice: measured on whole runs it lowered the median of
    // the smooth grids but let single runs take twice as long (the kernel
    // compacting memory), so the chunks are plain memory.
    return std::aligned_alloc(64, (bytes + 63) / 64 * 64);
}
