/*
 * Passes a block of doubles to the output batch by batch and reports a failure only for the array
 * during which it first showed.
 */
#include "input/message.h"
#include "writer/binary.h"

#include <cstdio>

void CNreport_binary_failure(const CNoutput &out, bool failed_before)
{
    if (!failed_before && out.failed())
        CNmessage(CNseverity::error, CNchannel::err, "   ***Binary write error of data array!\n");
}

void CNwrite_double_array(CNoutput &out, const double *a, int n)
{
    bool failed_before = out.failed();
    for (int i = 0; i < n;) {
        char *p = out.reserve(CN_BINARY_BATCH * sizeof(double));
        // For n = 1000 the batches hold 512 and 488 values.
        for (std::size_t k = 0; k < CN_BINARY_BATCH && i < n; ++k, ++i) {
            p = CNstore_le_double(p, a[i]);
        }
        out.commit(p);
    }
    CNreport_binary_failure(out, failed_before);
}
