#include "model/pool.h"

#include <cstdlib>

// Huge pages were tried here: asked for by advice, they made the same run
// take anywhere from a fifth to nearly twice its usual time (the system
// stalls compacting memory for them) without a better median.
void *CNpool_chunk(std::size_t bytes) noexcept
{
    return std::aligned_alloc(64, bytes);
}
