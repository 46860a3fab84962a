#include "input/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_xdigit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// True when [p, end) begins with the lower-case word w, ignoring case.
bool starts_with_word(const char *p, const char *end, const char *w)
{
    for (; *w; ++w, ++p)
        if (p == end || lower(*p) != *w)
            return false;
    return true;
}

// strtod on a copy of [p, q): the slow path for the forms from_chars does not
// take (out-of-range values, which strtod turns into HUGE_VAL or a denormal).
double strtod_copy(const char *p, const char *q)
{
    std::string text(p, q);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

const char *CNskip_space(const char *p, const char *end)
{
    while (p < end && is_space(*p))
        ++p;
    return p;
}

const char *CNscan_double(const char *p, const char *end, double *value)
{
    p = CNskip_space(p, end);
    const char *const start = p;
    if (p == end || *p == '\0')
        return nullptr;

    bool neg = false;
    if (*p == '-' || *p == '+') {
        neg = *p == '-';
        ++p;
        if (p == end)
            return nullptr;
    }
    const char *const unsigned_start = p;

    // Plain decimal numbers: from_chars takes the valid number, and scanf
    // would consume beyond it only an exponent letter left without digits
    // (with its sign). Hex numbers and out-of-range values take the full
    // scan below.
    if ((is_digit(*p) || *p == '.') && !(p[0] == '0' && p + 1 < end && lower(p[1]) == 'x')) {
        double v = 0.0;
        auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc()) {
            const char *q = r.ptr;
            bool had_exponent = false;
            for (const char *c = p; c < q; ++c)
                if (lower(*c) == 'e')
                    had_exponent = true;
            if (!had_exponent && q < end && lower(*q) == 'e') {
                ++q;
                if (q < end && (*q == '+' || *q == '-'))
                    ++q;
            }
            *value = neg ? -v : v;
            return q;
        }
        if (r.ec == std::errc::invalid_argument)
            return nullptr;
    }

    // "nan" is taken as three letters (no parenthesised payload), "inf" may
    // go on to "infinity", but once the fourth letter is an 'i' the whole
    // word must follow or the conversion fails.
    if (lower(*p) == 'n') {
        if (!starts_with_word(p, end, "nan"))
            return nullptr;
        double nan = std::numeric_limits<double>::quiet_NaN();
        *value = neg ? -nan : nan;
        return p + 3;
    }
    if (lower(*p) == 'i') {
        if (!starts_with_word(p, end, "inf"))
            return nullptr;
        const char *q = p + 3;
        if (q < end && lower(*q) == 'i') {
            if (!starts_with_word(q, end, "inity"))
                return nullptr;
            q += 5;
        }
        double inf = HUGE_VAL;
        *value = neg ? -inf : inf;
        return q;
    }

    // Collect the longest run that could still be the start of a number,
    // following the scanf rules: digits (hex digits before the exponent of a
    // hex number), one decimal point, one exponent letter once a digit has
    // been seen, a sign right after the exponent letter.
    bool hex = false;
    bool got_digit = false;
    if (*p == '0') {
        ++p;
        if (p < end && lower(*p) == 'x') {
            hex = true;
            ++p;
        } else {
            got_digit = true;
        }
    }
    const char *const mant = hex ? p : unsigned_start;
    const char expch = hex ? 'p' : 'e';
    bool got_dot = false;
    bool got_e = false;
    bool exp_digit = false;
    const char *epos = nullptr;
    for (; p < end; ++p) {
        char c = *p;
        if (is_digit(c)) {
            got_digit = true;
            if (got_e)
                exp_digit = true;
        } else if (hex && !got_e && is_xdigit(c)) {
            got_digit = true;
        } else if (got_e && p - 1 == epos && (c == '-' || c == '+')) {
            // sign of the exponent, right after its letter
        } else if (got_digit && !got_e && lower(c) == expch) {
            got_e = true;
            got_dot = true;
            epos = p;
        } else if (!got_dot && c == '.') {
            got_dot = true;
        } else {
            break;
        }
    }
    const char *const consumed = p;

    // A bare "0x" is no number; neither is a run without any digit.
    if (hex && consumed == mant)
        return nullptr;
    if (!got_digit && !hex)
        return nullptr;

    // An exponent letter without digits is consumed but not converted.
    const char *valid = (got_e && !exp_digit) ? epos : consumed;
    double v = 0.0;
    if (hex) {
        if (!got_digit) {
            v = 0.0; // "0x." converts as the "0" before the x
        } else {
            auto r = std::from_chars(mant, valid, v, std::chars_format::hex);
            if (r.ec != std::errc() || r.ptr != valid) {
                *value = strtod_copy(start, valid);
                return consumed;
            }
        }
    } else {
        auto r = std::from_chars(mant, valid, v, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != valid) {
            *value = strtod_copy(start, valid);
            return consumed;
        }
    }
    *value = neg ? -v : v;
    return consumed;
}

const char *CNscan_int(const char *p, const char *end, int *value)
{
    p = CNskip_space(p, end);
    if (p == end)
        return nullptr;
    bool neg = false;
    if (*p == '-' || *p == '+') {
        neg = *p == '-';
        ++p;
    }
    if (p == end || !is_digit(*p))
        return nullptr;
    // Accumulate the magnitude, saturating as strtol does at LONG_MIN and
    // LONG_MAX; the store into an int then keeps the low 32 bits.
    const std::uint64_t limit = neg ? std::uint64_t(LONG_MAX) + 1 : std::uint64_t(LONG_MAX);
    std::uint64_t mag = 0;
    bool over = false;
    for (; p < end && is_digit(*p); ++p) {
        unsigned d = unsigned(*p - '0');
        if (!over) {
            if (mag > (limit - d) / 10)
                over = true;
            else
                mag = mag * 10 + d;
        }
    }
    if (over)
        mag = limit;
    std::uint64_t bits = neg ? (~mag + 1) : mag;
    *value = static_cast<int>(static_cast<std::uint32_t>(bits));
    return p;
}

int CNscan_point_line(const char *p, const char *end, int ndouble, double *xyz, int *id)
{
    int count = 0;
    for (int i = 0; i <= ndouble; ++i) {
        p = CNskip_space(p, end);
        if (p == end || *p == '\0')
            return count == 0 ? -1 : count;
        const char *q = (i < ndouble) ? CNscan_double(p, end, &xyz[i]) : CNscan_int(p, end, id);
        if (!q)
            return count;
        ++count;
        p = q;
    }
    return count;
}

const char *CNscan_strtod(const char *p, const char *end, double *value)
{
    const char *q = CNskip_space(p, end);
    const char *const start = q;
    bool neg = false;
    if (q < end && (*q == '+' || *q == '-')) {
        neg = *q == '-';
        ++q;
    }
    bool hexform = q + 1 < end && q[0] == '0' && lower(q[1]) == 'x';
    if (q < end && (is_digit(*q) || *q == '.') && !hexform) {
        double v = 0.0;
        auto r = std::from_chars(q, end, v, std::chars_format::general);
        if (r.ec == std::errc()) {
            *value = neg ? -v : v;
            return r.ptr;
        }
        if (r.ec == std::errc::invalid_argument) {
            *value = 0.0;
            return p;
        }
    }
    if (start == end) {
        *value = 0.0;
        return p;
    }
    std::string text(start, end);
    char *e = nullptr;
    double v = std::strtod(text.c_str(), &e);
    if (e == text.c_str()) {
        *value = 0.0;
        return p;
    }
    *value = v;
    return start + (e - text.c_str());
}
