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
    // A string value is stripped twice on its way back into a record: of
    // these quotes by the tokenizer, then once more when it is assigned. A
    // text that begins with a quote or a parenthesis would lose it (and a
    // matching last character) there, so it gets a pair of parentheses for
    // the second strip to take.
    const bool wrap = text[0] == '"' || text[0] == '\'' || text[0] == '(';
    std::string out(1, quote);
    if (wrap) out += '(';
    for (const char *p = text; *p; ++p) {
        // the comment cut and the word splitter both honour the backslash
        if (*p == '#' || *p == '\\') out += '\\';
        out += *p;
    }
    if (wrap) out += ')';
    out += quote;
    return out;
}
