// The writer's number formatting against printf, and the checked buffer.
#include "writer/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace {

// Holds the writer's own number formatting to the C library's: CNformat_double must give the same
// characters as "%g" and CNformat_int the same as "%d". The double tests move from chosen values
// to random ones and then to the places where rounding or the choice of notation can tip over. The
// last two tests turn to CNoutput, checking that mixed writes reach the stream whole and in order,
// and that a failed write is reported.
std::string printf_g(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The string is built from the returned end pointer, so the check does not rely on a terminating
// zero in the buffer.
std::string ours_g(double v)
{
    char b[CN_NUMBER_ROOM];
    char *e = CNformat_double(b, v);
    return std::string(b, e);
}

// Copying the bytes gives any bit pattern a double can have, NaNs and subnormals included, without
// breaking the aliasing rules.
double from_bits(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(FormatDouble, MatchesPrintfOnChosenValues)
{
    const double lim_min = std::numeric_limits<double>::min();
    const double den_min = std::numeric_limits<double>::denorm_min();
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Includes exact ties, which round to the even digit: 1234565 gives 1.23456e+06 but 1234575
    // gives 1.23458e+06. Others sit where the notation changes, such as 0.0001 against 1e-05, or
    // 999999.5, which rounds up to 1e+06.
    const double table[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 10.0, 100000.0, 999999.0, 1e6,
        123456.0, 1234567.0, 1234565.0, 1234575.0, 123456.5, 123457.5,
        0.0001, 0.00001, 1e-5, 0.000123456, 0.0000123456, 1e-4 * 0.9999995,
        0.00099999949, 0.0009999995, 0.00099999951, 999999.5, 999999.49999,
        999999.50001, 9.9999995, 9.99999949, 9.99999951, 99999.95, 0.1, 0.2,
        0.3, 1.0 / 3.0, 2.0 / 3.0, 3.14159265358979, -2.718281828, 1e21, 1e22,
        1e23, 1e-17, 1e-18, 1e27, 1e28, 1e100, 1e-100, 1e300, -1e-300,
        lim_min, -lim_min, den_min, 4.9e-324, 1e-320, 2.2250738585072009e-308,
        big, -big, inf, -inf, nan, -nan, 0.15, 0.25, 0.35, 1.5e-7, 8.5e+9,
        4503599627370496.5, 9007199254740993.0, 65536.0, 4294967296.0,
        -0.000999999, 12.3456789, 99999.9, 99999.99, 999999.4, 1e5, 1e-4,
        9.5e-5, 0.000099999995, 5e-5};
    for (double v : table) {
        // The bits are part of the trace because six digits cannot tell close neighbours apart.
        SCOPED_TRACE(printf_g(v) + " (bits " +
                     std::to_string(std::bit_cast<std::uint64_t>(v)) + ")");
        EXPECT_EQ(ours_g(v), printf_g(v));
    }
}

TEST(FormatDouble, NegativeNanPrintsWithItsSign)
{
    // glibc's printf writes the sign bit of a NaN; so must we.
    double negnan = -std::numeric_limits<double>::quiet_NaN();
    // Makes sure the sign bit is really set, without which the comparisons below would test an
    // ordinary NaN.
    ASSERT_TRUE(std::signbit(negnan));
    EXPECT_EQ(ours_g(negnan), printf_g(negnan));
    EXPECT_EQ(ours_g(negnan), "-nan");
}

TEST(FormatDouble, MatchesPrintfOnRandomBitPatterns)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 gen(20261222);
    for (int i = 0; i < 2000000; ++i) {
        double v = from_bits(gen());
        std::string a = ours_g(v), b = printf_g(v);
        if (a != b) {
            ADD_FAILURE() << "bits " << std::bit_cast<std::uint64_t>(v)
                          << ": ours " << a << ", printf " << b;
            // Stops at the first mismatch; one fault in the formatter could otherwise report up to
            // two million failures.
            return;
        }
    }
}

TEST(FormatDouble, MatchesPrintfOnPlotLikeValues)
{
    // Values of the magnitudes plot data has, with many short decimals.
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> ex(-12, 12);
    for (int i = 0; i < 2000000; ++i) {
        double v = mant(gen) * std::pow(10.0, ex(gen));
        // Every third value is rounded to three decimals, so 2.71828 becomes 2.718 and its
        // trailing zeros have to be dropped.
        if (i % 3 == 0) v = std::round(v * 1000.0) / 1000.0;
        std::string a = ours_g(v), b = printf_g(v);
        if (a != b) {
            ADD_FAILURE() << "value " << b << " bits "
                          << std::bit_cast<std::uint64_t>(v) << ": ours " << a;
            return;
        }
    }
}

TEST(FormatDouble, MatchesPrintfNextToRoundingBoundaries)
{
    // d.ddddd5 x 10^e and its neighbours one and two ulps away: the cases
    // where a six-digit rounding can go either way.
    std::mt19937_64 gen(99);
    std::uniform_int_distribution<int> digits(100000, 999999);
    std::uniform_int_distribution<int> ex(-30, 30);
    for (int i = 0; i < 300000; ++i) {
        // With digits 123456 and exponent 5 this is exactly 123456.5, halfway between two
        // six-digit results. For most exponents the power or the product is inexact, so the true
        // boundary may lie beside the computed value, hence the neighbours.
        double tie = (digits(gen) + 0.5) * std::pow(10.0, ex(gen) - 5);
        double probes[] = {tie,
                           std::nextafter(tie, 0.0),
                           std::nextafter(tie, INFINITY),
                           std::nextafter(std::nextafter(tie, 0.0), 0.0),
                           std::nextafter(std::nextafter(tie, INFINITY), INFINITY),
                           -tie};
        for (double v : probes) {
            std::string a = ours_g(v), b = printf_g(v);
            if (a != b) {
                ADD_FAILURE() << "bits " << std::bit_cast<std::uint64_t>(v)
                              << ": ours " << a << ", printf " << b;
                return;
            }
        }
    }
}

TEST(FormatDouble, MatchesPrintfOnSubnormalsAndExactTies)
{
    // The smallest subnormals, starting at 4.94066e-324, have very few significant bits, yet six
    // digits must still be right.
    for (std::uint64_t bits = 1; bits < 5000; bits += 7) {
        double v = from_bits(bits);
        EXPECT_EQ(ours_g(v), printf_g(v)) << "bits " << bits;
    }
    // Integers with a 5 in the seventh digit are exact ties in binary.
    for (int n = 1000005; n < 1100000; n += 10) {
        double v = n;
        ASSERT_EQ(ours_g(v), printf_g(v)) << n;
    }
}

TEST(FormatDouble, MatchesPrintfAroundPowersOfTen)
{
    // Where the decimal exponent of a value changes, and where the fast
    // path hands over to the exact conversion.
    for (int e = -30; e <= 32; ++e) {
        double p10 = std::pow(10.0, e);
        // The factors near 9.999995 lie where rounding to six digits starts to carry into the next
        // power of ten, so the printed exponent changes with the last bits.
        for (double base : {p10, 9.999995 * p10, 9.9999949999 * p10, 9.99999500001 * p10}) {
            double v = base;
            // Four steps back and nine probes forward cover the base value and four neighbours on
            // either side.
            for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
            for (int step = 0; step < 9; ++step, v = std::nextafter(v, INFINITY)) {
                EXPECT_EQ(ours_g(v), printf_g(v)) << "bits " << std::bit_cast<std::uint64_t>(v);
                EXPECT_EQ(ours_g(-v), printf_g(-v)) << "bits " << std::bit_cast<std::uint64_t>(-v);
            }
        }
    }
}

TEST(FormatInt, MatchesPrintf)
{
    // The smallest int has no positive counterpart, so a formatter that simply negates its
    // argument would overflow on it.
    const int table[] = {0, 1, -1, 7, 10, -10, 32767, 32768, -32768, 99999,
                         1000000, std::numeric_limits<int>::max(),
                         std::numeric_limits<int>::min()};
    for (int v : table) {
        char b[CN_NUMBER_ROOM], c[32];
        std::string ours(b, CNformat_int(b, v));
        std::snprintf(c, sizeof c, "%d", v);
        EXPECT_EQ(ours, c);
    }
}

TEST(Output, KeepsEveryByteInOrderAcrossBufferFlushes)
{
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::string expected;
    {
        CNoutput out(fp);
        // A third of the capacity plus 17 means that the buffer fills up in the middle of a chunk,
        // not neatly between two writes.
        std::string chunk(CNoutput::CAPACITY / 3 + 17, 'a');
        for (int i = 0; i < 7; ++i) {
            // The differing first letter makes swapped or repeated chunks visible.
            chunk[0] = static_cast<char>('a' + i);
            out.write(chunk);
            expected += chunk;
            out.put_double(0.1 * i);
            expected += printf_g(0.1 * i);
            out.put(' ');
            expected += ' ';
            out.put_int(-i);
            expected += std::to_string(-i);
        }
        std::string huge(3 * CNoutput::CAPACITY + 5, 'z');  // longer than the buffer
        out.write(huge);
        expected += huge;
        out.put_binary_double(1.0);
        // The length is given because the bytes start with zeros, which would otherwise end the
        // string at once. They are 1.0 in little-endian order.
        expected += std::string("\0\0\0\0\0\0\xf0\x3f", 8);
        EXPECT_EQ(out.finish(), 0);
        EXPECT_FALSE(out.failed());
    }
    // Read only after finish() has pushed the buffered rest to the stream.
    EXPECT_EQ(wtest::contents(fp), expected);
    std::fclose(fp);
}

TEST(Output, ReportsAFullDevice)
{
    // This Linux device can be opened as usual but refuses each write with "no space left".
    FILE *fp = std::fopen("/dev/full", "w");
    if (!fp) GTEST_SKIP() << "no /dev/full here";
    {
        // A short text stays in the buffers until the end: finish() must
        // still see the failure.
        CNoutput out(fp);
        out.write("# \n");
        EXPECT_EQ(out.finish(), -1);
        EXPECT_TRUE(out.failed());
    }
    {
        CNoutput out(fp);
        std::string block(CNoutput::CAPACITY, 'x');
        out.write(block);
        out.write(block);
        // Two full blocks cannot both wait in the buffer, so the error has to show before finish()
        // is called, and finish() must then still report it.
        EXPECT_TRUE(out.failed());
        EXPECT_EQ(out.finish(), -1);
    }
    std::fclose(fp);
}

}  // namespace
