#include "plot/text.h"

#include <charconv>
#include <cmath>

namespace {

// Appends the code point c (below 0x110000, no surrogate) in UTF-8.
void append_utf8(std::string &out, unsigned c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the valid UTF-8 sequence of a non-ASCII lead byte at s[i], with
// its code point in *cp; 0 when the bytes there are no valid sequence
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t utf8_sequence(std::string_view s, std::size_t i, unsigned *cp)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned lead = b(0);
    std::size_t n;
    unsigned c;
    unsigned lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2; c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3; c = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4; c = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned x = b(k);
        if (k == 1 ? (x < lo || x > hi) : (x < 0x80 || x > 0xBF))
            return 0;
        c = (c << 6) | (x & 0x3F);
    }
    *cp = c;
    return n;
}

} // namespace

void CNappend_plot_text(std::string &out, std::string_view s)
{
    out.reserve(out.size() + s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch < 0x80) {
            switch (ch) {
            case '\t': case '\n': case '\r': out += ' '; break;
            default: out += ch < 0x20 || ch == 0x7F ? '?' : static_cast<char>(ch); break;
            }
            ++i;
            continue;
        }
        unsigned cp = 0;
        const std::size_t n = utf8_sequence(s, i, &cp);
        if (n == 0) {
            // a stray byte: read as Latin-1, where C1 controls have no glyph
            append_utf8(out, ch < 0xA0 ? '?' : ch);
            ++i;
        } else {
            // the two non-characters, which no font draws
            if (cp == 0xFFFE || cp == 0xFFFF)
                append_utf8(out, 0xFFFD);
            else
                out.append(s.substr(i, n));
            i += n;
        }
    }
}

char *CNformat_plot_coord(char *p, double v)
{
    if (std::isnan(v))
        v = 0.0;
    if (v > 1e7) v = 1e7;
    if (v < -1e7) v = -1e7;
    // round to hundredths first, so -0.001 gives "0" and not "-0"
    double r = std::round(v * 100.0) / 100.0;
    if (r == 0.0)
        r = 0.0;
    char *end = std::to_chars(p, p + CN_PLOT_NUMBER_ROOM, r, std::chars_format::fixed, 2).ptr;
    // drop trailing zeros of the fraction and a bare point
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    return end;
}

char *CNformat_plot_label(char *p, double v, double scale)
{
    if (std::isfinite(v) && std::isfinite(scale) && std::fabs(v) <= 1e-12 * std::fabs(scale))
        v = 0.0;
    if (v == 0.0)
        v = 0.0;   // no "-0"
    if (std::isnan(v)) {
        *p++ = 'n'; *p++ = 'a'; *p++ = 'n';
        return p;
    }
    if (std::isinf(v)) {
        if (v < 0) *p++ = '-';
        *p++ = 'i'; *p++ = 'n'; *p++ = 'f';
        return p;
    }
    return std::to_chars(p, p + CN_PLOT_NUMBER_ROOM, v, std::chars_format::general, 6).ptr;
}

void CNappend_plot_coord(std::string &out, double v)
{
    char buf[CN_PLOT_NUMBER_ROOM];
    out.append(buf, CNformat_plot_coord(buf, v));
}

void CNappend_plot_label(std::string &out, double v, double scale)
{
    char buf[CN_PLOT_NUMBER_ROOM];
    out.append(buf, CNformat_plot_label(buf, v, scale));
}
