#include "options/format.h"

#include <cstdarg>
#include <cstdio>

void CNappend_printf(std::string &out, const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0) {
        const auto len = static_cast<std::size_t>(n);
        if (len < sizeof buf) {
            out.append(buf, len);
        } else {
            // long labels: format straight into the string's new tail
            const std::size_t old = out.size();
            out.resize(old + len + 1);
            std::vsnprintf(out.data() + old, len + 1, fmt, again);
            out.resize(old + len);
        }
    }
    va_end(again);
}
