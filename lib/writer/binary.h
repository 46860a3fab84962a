// Binary arrays of the block writers: little-endian doubles and 32-bit ints
// taken from a block or from every record of a list, passed to the output
// buffer in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "writer/output.h"

// Values per reserve(): one buffer check per batch instead of one per value.
constexpr std::size_t CN_BINARY_BATCH = 512;

// Prints the binary-write message when the output, sound at the start of an
// array (failed_before false), failed while the array went out.
void CNreport_binary_failure(const CNoutput &out, bool failed_before);

// The n doubles of a block as one array; nothing for n <= 0.
void CNwrite_double_array(CNoutput &out, const double *a, int n);

// One array of T (double or std::int32_t): value(r) of every record r from
// head along next for which keep(r) holds, in list order.
template <class T, class R, class Keep, class Value>
void CNwrite_record_array(CNoutput &out, const R *head, Keep keep, Value value)
{
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, std::int32_t>);
    bool failed_before = out.failed();
    const R *r = head;
    while (r) {
        char *p = out.reserve(CN_BINARY_BATCH * sizeof(T));
        for (std::size_t k = 0; k < CN_BINARY_BATCH && r; r = r->next) {
            if (!keep(r)) continue;
            if constexpr (std::is_same_v<T, double>)
                p = CNstore_le_double(p, value(r));
            else
                p = CNstore_le_int(p, value(r));
            ++k;
        }
        out.commit(p);
    }
    CNreport_binary_failure(out, failed_before);
}

// The given double field of every record of a list, in order (the field
// may be one of a base of the record).
template <class R, class F>
void CNwrite_record_array(CNoutput &out, const R *head, double F::*field)
{
    CNwrite_record_array<double>(out, head, [](const R *) { return true; },
                                 [field](const R *r) { return r->*field; });
}

// The given double field of n records that lie one after another in memory
// (a curve's points), in order.
template <class R, class F>
void CNwrite_field_array(CNoutput &out, const R *first, std::size_t n, double F::*field)
{
    bool failed_before = out.failed();
    for (std::size_t i = 0; i < n;) {
        const std::size_t m = n - i < CN_BINARY_BATCH ? n - i : CN_BINARY_BATCH;
        char *p = out.reserve(m * sizeof(double));
        for (std::size_t k = 0; k < m; ++k) p = CNstore_le_double(p, first[i + k].*field);
        out.commit(p);
        i += m;
    }
    CNreport_binary_failure(out, failed_before);
}
