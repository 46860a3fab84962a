#include "writer/output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Powers of ten that a double holds exactly: multiplying or dividing by one
// of them rounds once.
constexpr double exact_pow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int max_exact_pow10 = 22;

char *format_double_exact(char *p, double v)
{
    // CN_NUMBER_ROOM covers every "%g" text, so this cannot run short.
    return std::to_chars(p, p + CN_NUMBER_ROOM, v, std::chars_format::general, 6).ptr;
}

// Six significant digits of a > 0 as an integer in [100000, 999999] and the
// decimal exponent of the first digit, when a multiplication by an exact
// power of ten decides them beyond doubt; false where only the exact
// conversion can (far exponents, subnormals, values next to a tie).
bool six_digits(double a, std::uint32_t &digits, int &exp10)
{
    // a lies in [2^b, 2^(b+1)) with b its unbiased binary exponent;
    // subnormals (exponent field 0) go the exact way.
    int field = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff);
    if (field == 0) return false;
    int b = field - 1023;
    // floor(b * log10(2)), exact for |b| < 1024; it is floor(log10(a)) or
    // one less.
    int e = (b * 78913) >> 18;
    double scaled = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 2) return false;
        int k = 5 - e;
        if (k > max_exact_pow10 || k < -max_exact_pow10) return false;
        scaled = k >= 0 ? a * exact_pow10[k] : a / exact_pow10[-k];
        if (scaled >= 1e6) { ++e; continue; }
        if (scaled < 1e5) return false;  // product rounded across 1e5
        break;
    }
    // scaled < 2^20, so it is within 2^-34 of the exact product, and its
    // fraction is computed exactly. Close to one half the rounding
    // direction is not known here.
    auto whole = static_cast<std::uint32_t>(scaled);
    double frac = scaled - whole;
    if (std::fabs(frac - 0.5) < 1e-9) return false;
    if (frac > 0.5) ++whole;
    if (whole == 1000000) { whole = 100000; ++e; }
    digits = whole;
    exp10 = e;
    return true;
}

}  // namespace

char *CNformat_double(char *p, double v)
{
    if (v == 0 || !std::isfinite(v)) return format_double_exact(p, v);
    std::uint32_t n;
    int x;
    if (!six_digits(std::fabs(v), n, x)) return format_double_exact(p, v);

    char d[6];
    for (int i = 5; i >= 0; --i) { d[i] = static_cast<char>('0' + n % 10); n /= 10; }
    int len = 6;  // significant digits left once trailing zeros are dropped
    while (len > 1 && d[len - 1] == '0') --len;

    if (v < 0) *p++ = '-';
    if (x < -4 || x >= 6) {
        *p++ = d[0];
        if (len > 1) {
            *p++ = '.';
            for (int i = 1; i < len; ++i) *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        int ax = x < 0 ? -x : x;  // at most 27 here, so two digits
        *p++ = static_cast<char>('0' + ax / 10);
        *p++ = static_cast<char>('0' + ax % 10);
    } else if (x >= 0) {
        int i = 0;
        for (; i <= x; ++i) *p++ = d[i];
        if (len > x + 1) {
            *p++ = '.';
            for (; i < len; ++i) *p++ = d[i];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int z = -x - 1; z > 0; --z) *p++ = '0';
        for (int i = 0; i < len; ++i) *p++ = d[i];
    }
    return p;
}

char *CNformat_int(char *p, int v)
{
    return std::to_chars(p, p + CN_NUMBER_ROOM, v).ptr;
}

CNoutput::CNoutput(FILE *fp) : fp_(fp), buf_(new char[CAPACITY]) {}

CNoutput::~CNoutput()
{
    // finish() is the checked path; this only keeps bytes from being lost
    // when a caller returns early.
    if (len_) flush();
}

bool CNoutput::flush()
{
    if (!failed_ && len_ && std::fwrite(buf_.get(), 1, len_, fp_) != len_)
        failed_ = true;
    len_ = 0;
    return !failed_;
}

int CNoutput::finish()
{
    flush();
    if (!failed_ && (std::fflush(fp_) != 0 || std::ferror(fp_))) failed_ = true;
    return failed_ ? -1 : 0;
}

void CNoutput::write_long(const char *s, std::size_t n)
{
    while (n) {
        if (len_ == CAPACITY) flush();
        std::size_t m = CAPACITY - len_ < n ? CAPACITY - len_ : n;
        std::memcpy(buf_.get() + len_, s, m);
        len_ += m;
        s += m;
        n -= m;
    }
}
