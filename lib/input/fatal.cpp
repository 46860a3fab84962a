#include "input/fatal.h"

namespace {
// per thread: a scope opened by one caller changes nothing for another
thread_local bool ends_process = true;
} // namespace

bool CNfatal_ends_process()
{
    return ends_process;
}

CNfatal_returns::CNfatal_returns() : previous_(ends_process)
{
    ends_process = false;
}

CNfatal_returns::~CNfatal_returns()
{
    ends_process = previous_;
}
