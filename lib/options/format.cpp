#include "options/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

std::string CNquote_string(const char *text)
{
    if (!text) text = "";
    const bool dquote = std::strchr(text, '"') != nullptr;
    const bool squote = std::strchr(text, '\'') != nullptr;
    const char quote = dquote && !squote ? '\'' : '"';
    std::string out(1, quote);
    for (const char *p = text; *p; ++p) {
        // the comment cut and the word splitter both honour the backslash
        if (*p == '#' || *p == '\\') out += '\\';
        out += *p;
    }
    out += quote;
    return out;
}

std::string CNquote_string_fit(const char *text, std::size_t lineroom, std::size_t wordroom)
{
    if (!text) text = "";
    // the quotes take two characters of both rooms
    const std::size_t length = std::strlen(text);
    std::size_t keep = 0, line = 2;
    while (keep < length) {
        const std::size_t need = (text[keep] == '#' || text[keep] == '\\') ? 2 : 1;
        if (line + need > lineroom || keep + 3 > wordroom) break;
        line += need;
        ++keep;
    }
    if (keep == length) return CNquote_string(text);
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::fprintf(stderr, "   warning : a label of %zu characters is cut to its first %zu to fit its line\n",
                 length, keep);
    return CNquote_string(std::string(text, keep).c_str());
}
