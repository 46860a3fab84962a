// The fast number scanners must agree with the C library on every input:
// each check here runs sscanf/strtod on the same text and compares.
#include "input/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Same double, bit for bit (so -0 differs from 0 and the sign of a NaN counts).
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares CNscan_point_line with sscanf on one line; returns an empty string
// when they agree, else a description of the first difference.
std::string compare_point_line(const std::string &line, int ndouble)
{
    // Both sides start from the same filler values. sscanf reads up to the first NUL while
    // CNscan_point_line gets the full length, so on a line with a NUL inside they agree just when
    // the scanner stops there too.
    double ref[3] = {-7, -7, -7};
    int refid = -77;
    int refn = ndouble == 2 ? std::sscanf(line.c_str(), "%lf %lf %d", &ref[0], &ref[1], &refid)
                            : std::sscanf(line.c_str(), "%lf %lf %lf %d", &ref[0], &ref[1], &ref[2], &refid);
    double got[3] = {-7, -7, -7};
    int gotid = -77;
    int gotn = CNscan_point_line(line.data(), line.data() + line.size(), ndouble, got, &gotid);
    // The count includes the negative result sscanf gives when the input ends before a first
    // conversion, so "no input" and "no number" have to be told apart.
    if (refn != gotn)
        return "count " + std::to_string(gotn) + " instead of " + std::to_string(refn);
    // Items past the count were not converted and hold no meaningful value, so the loop stops at
    // refn. With a negative count it does not run.
    for (int i = 0; i < ndouble && i < refn; ++i)
        if (!same_bits(ref[i], got[i]))
            return "item " + std::to_string(i);
    // The id is the item after the doubles, so it is compared just when the count reaches ndouble
    // + 1.
    if (refn == ndouble + 1 && refid != gotid)
        return "id " + std::to_string(gotid) + " instead of " + std::to_string(refid);
    return "";
}

std::string compare_double(const std::string &text)
{
    double ref = -7;
    int used = -1;
    // %n stores the number of characters used so far and does not add to the return value, so a
    // successful conversion still returns 1.
    int refn = std::sscanf(text.c_str(), "%lf%n", &ref, &used);
    double got = -7;
    const char *q = CNscan_double(text.data(), text.data() + text.size(), &got);
    // CNscan_double reports failure with a null pointer, and this must happen exactly where sscanf
    // converts nothing.
    if ((refn == 1) != (q != nullptr))
        return q ? "converted, sscanf did not" : "failed, sscanf converted";
    if (refn == 1) {
        if (!same_bits(ref, got))
            return "value";
        // q points behind the number and is measured from the start of the text, so skipped
        // leading blanks count on both sides.
        if (q - text.data() != used)
            return "consumed " + std::to_string(q - text.data()) + " instead of " + std::to_string(used);
    }
    return "";
}

std::string compare_int(const std::string &text)
{
    // For numbers outside the range of int, such as 2147483648, no expected value is written down:
    // the scanner has to match what the C library of the test run returns.
    int ref = -7;
    int used = -1;
    int refn = std::sscanf(text.c_str(), "%d%n", &ref, &used);
    int got = -7;
    const char *q = CNscan_int(text.data(), text.data() + text.size(), &got);
    if ((refn == 1) != (q != nullptr))
        return q ? "converted, sscanf did not" : "failed, sscanf converted";
    if (refn == 1 && (ref != got || q - text.data() != used))
        return "value or length";
    return "";
}

std::string compare_strtod(const std::string &text)
{
    char *e = nullptr;
    // strtod differs from sscanf on unfinished exponents: for "1e+" it converts the 1 and stops
    // after one character. It has no failure result either; without a number it returns 0 and
    // leaves the end at the start, so value and length are compared unconditionally.
    double ref = std::strtod(text.c_str(), &e);
    double got = -7;
    const char *q = CNscan_strtod(text.data(), text.data() + text.size(), &got);
    if (!same_bits(ref, got))
        return "value";
    if (q - text.data() != e - text.c_str())
        return "length";
    return "";
}

// Numbers and near-numbers where a scanner is most likely to go wrong.
const std::vector<std::string> tricky = {
    "0", "-0", "+0", "1", "-1", "+5", "1.", ".5", "-.5", ".", "-.", "+", "-", "",
    "   ", "\t\n 12", "1e", "1e+", "1e+x", "1E-", "1ex", "1e5", "1E+05", "1e5.5", "1e1e1",
    "1..2", "1.5.5", "1.e3", "1.e", "0.e+1", "e5", "E", "0e", "00x1", "1x",
    "0x", "0X", "-0x", "0x.", "-0x.", "0xp1", "0x1p", "0x1p+", "0x1P-2", "0X1P-2", "0x.8p1",
    "0x1.8", "0x1g", "0x1e", "0xABCdef", "0x1p99999", "0x1p-99999",
    "inf", "INF", "-inf", "+Inf", "infin", "infinity", "INFINITY", "Infinityy", "infinx",
    "in", "i", "nan", "NaN", "-nan", "+nan", "nan(", "nan(12)", "nanx", "na", "n",
    "1e308", "1e309", "-1e400", "1e-320", "1e-400", "-1e-400", "2.2250738585072011e-308",
    "4.9406564584124654e-324", "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368",
    "0.1000000000000000055511151231257827021181583404541015625",
    "123456789012345678901234567890", "3.5", "2147483647", "2147483648", "-2147483648",
    "-2147483649", "4294967297", "99999999999999999999", "-99999999999999999999",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "0x10",
    "+-1", "-+1", "--1", "1,5", "1-2", "1+2", "abc", "#1",
};

TEST(NumberScan, SingleConversionsAgreeWithTheCLibrary)
{
    // The texts go through the three scanners alike, whether or not they suit them. As an int,
    // "1.5.5" must give 1 with one character used.
    for (const std::string &t : tricky) {
        SCOPED_TRACE("text \"" + t + "\"");
        EXPECT_EQ(compare_double(t), "");
        EXPECT_EQ(compare_int(t), "");
        EXPECT_EQ(compare_strtod(t), "");
    }
}

TEST(NumberScan, DataLinesAgreeWithTheCLibrary)
{
    // The last two lines are built with an explicit length of 6 so that the NUL inside them stays
    // part of the string.
    const std::vector<std::string> lines = {
        "1 2", "1 2 3", "1 2 3.5", "1 2 3.5 4", "1 2 7\n", " 1\t2  -3 \n", "1", "1 ", "", " \n",
        "x 1 2", "1 x 2", "1 2 x", "1-2 3", "1.5.5 2", "1e 2", "1e+ 2 3", "0x 1 2", "1 2 -",
        "1 2 +4", "1 2 0x10", "1 2 99999999999999999999", "nan inf -3", "-nan -inf 5",
        "infin 1 2", "1 2 3 4 5", "1,2,3", "1 2 3\r\n", "1\v2\f3", "5 6 # comment",
        std::string("1 2\0 3", 6), std::string("1\0 2 3", 6),
    };
    for (const std::string &l : lines) {
        SCOPED_TRACE("line \"" + l + "\"");
        // The same line means different things in the two forms: "1 2 3.5" gives two doubles and
        // the id 3 in 2D, but three doubles and no id in 3D.
        EXPECT_EQ(compare_point_line(l, 2), "");
        EXPECT_EQ(compare_point_line(l, 3), "");
    }
}

// These expectations are written out instead of taken from sscanf. The result 3 counts two doubles
// and the id; the id conversion takes the 3 of "3.5" and leaves ".5" unread.
TEST(NumberScan, PointLineGivesTheIdOfATruncatedNumber)
{
    double xyz[3];
    int id = -1;
    const std::string line = "1 2 3.5\n";
    ASSERT_EQ(CNscan_point_line(line.data(), line.data() + line.size(), 2, xyz, &id), 3);
    EXPECT_EQ(xyz[0], 1.0);
    EXPECT_EQ(xyz[1], 2.0);
    EXPECT_EQ(id, 3);
}

// Lines built at random from pieces of numbers, signs, letters and
// separators; a fixed seed keeps failures reproducible.
TEST(NumberScan, RandomLinesAgreeWithTheCLibrary)
{
    // The single blank is listed three times to make separators more frequent. The pieces 308,
    // 309, 400 and -324 can follow an exponent letter and so reach the limits of double.
    const std::vector<std::string> pieces = {
        "0", "1", "7", "9", "12", "000", "123456789", ".", ".", "e", "E", "e-", "E+", "+", "-",
        "x", "0x", "0X", "p", "P", "p-", "a", "f", "F", "inf", "infinity", "nan", "i", "n",
        "308", "309", "400", "-324", " ", " ", " ", "\t", "  ", "\n", ",", "#", "z",
    };
    // The standard fixes the sequence of mt19937 but not how uniform_int_distribution maps it, so
    // the same seed repeats the same lines with the same standard library.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> len(0, 12);
    int failures = 0;
    // The loop gives up after ten failing lines, which keeps the output readable when a scanner is
    // broken in general.
    for (int n = 0; n < 200000 && failures < 10; ++n) {
        std::string line;
        for (int k = len(rng); k > 0; --k)
            line += pieces[pick(rng)];
        // The checks run until one finds a difference, so a line is reported at most once.
        std::string diff = compare_point_line(line, 2);
        if (diff.empty())
            diff = compare_point_line(line, 3);
        if (diff.empty())
            diff = compare_double(line);
        if (diff.empty())
            diff = compare_strtod(line);
        if (!diff.empty()) {
            ++failures;
            ADD_FAILURE() << "line \"" << line << "\": " << diff;
        }
    }
}

// Random finite doubles written in "%.17g" and in hex must read back exactly.
TEST(NumberScan, RandomValuesReadBackExactly)
{
    std::mt19937_64 rng(7);
    char text[64];
    for (int n = 0; n < 100000; ++n) {
        // Random bit patterns spread the values over the whole exponent range, including subnormal
        // numbers, which random values from an interval would hardly reach.
        std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // An exponent field of all ones means infinity or NaN, about one pattern in 2048.
        if (!std::isfinite(v))
            continue;
        // Seventeen digits and the hex form identify a double exactly, while %g rounds to six
        // digits. That still works here because compare_double checks against sscanf on the same
        // text, not against v. The longest of these texts has 24 characters, so the buffer of 64
        // is ample.
        for (const char *fmt : {"%.17g", "%a", "%g"}) {
            int len = std::snprintf(text, sizeof text, fmt, v);
            std::string s(text, std::size_t(len));
            std::string diff = compare_double(s);
            if (!diff.empty()) {
                ADD_FAILURE() << "text \"" << s << "\": " << diff;
                // One failure ends the test, unlike the random lines above, which collect up to
                // ten.
                return;
            }
        }
    }
}

} // namespace
