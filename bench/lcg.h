// The fixed linear congruential sequence of the input generators: the same
// numbers on every machine, so a generated file depends only on its
// arguments.
#pragma once

#include <cstdint>

struct Lcg {
    std::uint64_t s;
    double next()   // in [0, 1)
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
};
