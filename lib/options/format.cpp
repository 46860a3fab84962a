#include "options/format.h"

#include <cmath>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "input/message.h"
#include "options/tokenizer.h"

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

void CNappend_fixed_real(std::string &out, const char *prefix, double v)
{
    // "%f" of a finite double needs at most 317 characters, "%g" 13
    char fixed[400];
    char general[32];
    std::snprintf(fixed, sizeof fixed, "%f", v);
    std::snprintf(general, sizeof general, "%g", v);
    const char *text = fixed;
    if (std::isfinite(v)) {
        const double ef = std::fabs(std::strtod(fixed, nullptr) - v);
        const double eg = std::fabs(std::strtod(general, nullptr) - v);
        if (!(ef <= eg))
            text = general;
    }
    out.append(prefix);
    out.append(text);
    out.push_back('\n');
}

char *CNformat_shortest(char *p, double v)
{
    // every double fits, so the conversion cannot run short
    return std::to_chars(p, p + CN_SHORTEST_ROOM, v).ptr;
}

void CNappend_real(std::string &out, const char *fmt, double v, bool exact)
{
    if (!exact || std::strstr(fmt, "%g") == nullptr) {
        CNappend_printf(out, fmt, v);
        return;
    }
    for (const char *f = fmt; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == '%') {
            out += '%';
            ++f;
        } else if (f[0] == '%' && f[1] == 'g') {
            char text[CN_SHORTEST_ROOM];
            out.append(text, CNformat_shortest(text, v));
            ++f;
        } else {
            out += *f;
        }
    }
}

namespace {

// Whether the word splitter (CNgetwords2) reads open + text + close, followed
// by a blank and more text, as one word that ends with close: no separator
// outside quotes or parentheses before it, and none open after it. This is
// the splitter's own walk over quotes, parentheses and depth; the escapes
// the writer adds for '#' and '\\' only keep those two characters as they
// are.
bool one_word(char open, std::string_view text, char close)
{
    bool inquote = false;
    char closing = 0;
    long depth = 0;
    auto step = [&](char c) {
        switch (c) {
        case ' ': case '\t': case '\n': case '[': case ']': case ':': case ',':
            // a newline ends a word even inside quotes
            return inquote && c != '\n';
        case '"': case '\'':
            if (!inquote) {
                inquote = true;
                closing = c;
            } else if (c == closing) {
                inquote = false;
            }
            return true;
        case '(':
            if (!inquote) {
                inquote = true;
                closing = ')';
                depth = 0;
            } else {
                ++depth;
            }
            return true;
        case ')':
            if (inquote && closing == ')' && depth == 0)
                inquote = false;
            else
                --depth;
            return true;
        default:
            return true;
        }
    };
    if (!step(open)) return false;
    for (char c : text)
        if (!step(c)) return false;
    return step(close) && !inquote;
}

// The closing character of a word that starts with c, when CNstrip_keyword
// strips such a word; 0 when it leaves it alone.
char closing_of(char c)
{
    return c == '"' || c == '\'' ? c : c == '(' ? ')' : 0;
}

// What the word holds between its enclosing pair. A string value is
// stripped twice on its way back into a record: of its enclosing pair by the
// tokenizer, then once more when it is assigned. A text that begins with a
// quote or a parenthesis would lose it (and a matching last character)
// there, so it gets a pair of parentheses for the second strip to take.
std::string inner_text(std::string_view text)
{
    if (text.empty() || !closing_of(text.front())) return std::string(text);
    std::string inner(1, '(');
    inner += text;
    inner += ')';
    return inner;
}

// The enclosing pair that reads inner back whole, or 0 when there is none:
// double quotes, or single ones when inner holds a double quote and no
// single quote, as long as that reads back; else the other quotes; else
// parentheses (inside them both quote characters are plain text).
char enclosing(std::string_view inner)
{
    const bool dquote = inner.find('"') != std::string_view::npos;
    const bool squote = inner.find('\'') != std::string_view::npos;
    const char first = dquote && !squote ? '\'' : '"';
    const char second = first == '"' ? '\'' : '"';
    if (one_word(first, inner, first)) return first;
    if (one_word(second, inner, second)) return second;
    if (one_word('(', inner, ')')) return '(';
    return 0;
}

} // namespace

std::string CNquote_string(const char *text)
{
    if (!text) text = "";
    std::string_view kept(text);
    std::string inner = inner_text(kept);
    char open = enclosing(inner);
    if (!open) {
        // Mixed quotes and parentheses that no enclosing pair keeps in one
        // word (or a newline): the longest start that one keeps, lest the
        // rest be read as words of their own, such as further options.
        std::size_t keep = kept.size();
        do {
            --keep;
            while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
            inner = inner_text(kept.substr(0, keep));
            open = enclosing(inner);
        } while (!open);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "   warning : a label that no quoting reads back whole is cut to its first %zu "
                  "characters\n",
                  keep);
    }
    std::string out(1, open);
    for (char c : inner) {
        // the comment cut and the word splitter both honour the backslash
        if (c == '#' || c == '\\') out += '\\';
        out += c;
    }
    out += closing_of(open);
    return out;
}

std::string CNquote_string_fit(const char *text, std::size_t lineroom, std::size_t wordroom)
{
    if (!text) text = "";
    // the quotes take two characters of both rooms, and a pair of its own
    // for a first character that stripping would take two more
    const std::size_t length = std::strlen(text);
    const std::size_t pairs = closing_of(text[0]) ? 4 : 2;
    std::size_t keep = 0, line = pairs;
    while (keep < length) {
        const std::size_t need = (text[keep] == '#' || text[keep] == '\\') ? 2 : 1;
        if (line + need > lineroom || keep + 1 + pairs > wordroom) break;
        line += need;
        ++keep;
    }
    if (keep == length) return CNquote_string(text);
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    CNmessage(CNseverity::warning, CNchannel::err,
              "   warning : a label of %zu characters is cut to its first %zu to fit its line\n",
              length, keep);
    return CNquote_string(std::string(text, keep).c_str());
}

void CNappend_label_option(std::string &out, const char *key, const char *text)
{
    if (!text) return;
    const std::size_t room = CN_OPTION_TEXT_MAX - 2 - std::strlen(key);
    out += "% ";
    out += key;
    out += CNquote_string_fit(text, room, CN_MAX_WORDLEN);
    out += '\n';
}
