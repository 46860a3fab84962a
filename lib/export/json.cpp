/*
 * Builds JSON strings and numbers for two kinds of target, a std::string and a CNoutput. The
 * public overloads pass to one template each, and append is the one place where the targets
 * differ. A string is completed in a local buffer before it is handed over in one piece.
 */
#include "export/json.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "options/format.h"

namespace {

// Length of the UTF-8 sequence that starts s[i], or 0 when it is not a
// well-formed one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t utf8_length(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 could start only overlong forms, and F5 and up only values past
    // U+10FFFF, so they fall through to 0. cp collects the payload bits: E2 82 AC gives 2, then
    // 82, then 20AC in hex.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

template <class Out>
void append(Out &out, std::string_view s)
{
    if constexpr (std::is_same_v<Out, std::string>) out.append(s);
    else out.write(s);
}

template <class Out>
void json_string(Out &out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(s.size() + 2);
    text += '"';
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            switch (c) {
            case '\n': text += "\\n"; break;
            case '\t': text += "\\t"; break;
            case '\r': text += "\\r"; break;
            default:
                text += "\\u00";
                text += hex[c >> 4];
                text += hex[c & 0xF];
            }
            ++i;
        } else if (std::size_t n = utf8_length(s, i); n > 0) {
            text.append(s.substr(i, n));
            i += n;
        } else {
            text += "\xEF\xBF\xBD";
            // Only one byte is passed over, so scanning resumes at the next one; a cut-off E2 82
            // at the end gives two replacement characters.
            ++i;
        }
    }
    text += '"';
    append(out, text);
}

template <class Out>
void json_number(Out &out, double v)
{
    if (!std::isfinite(v)) {
        append(out, "null");
        return;
    }
    char text[CN_SHORTEST_ROOM];
    append(out, std::string_view(text, static_cast<std::size_t>(CNformat_shortest(text, v) - text)));
}

}  // namespace

void CNjson_string(std::string &out, std::string_view s) { json_string(out, s); }
void CNjson_string(CNoutput &out, std::string_view s) { json_string(out, s); }
void CNjson_number(std::string &out, double v) { json_number(out, v); }
void CNjson_number(CNoutput &out, double v) { json_number(out, v); }
