// The number stream of the grid blocks: the fast line scanner against the
// word-splitting reader it stands in for, and the arrays that grow as
// numbers arrive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/array.h"
#include "reader/gridstream.h"
#include "reader/qoxutil.h"

namespace {

// What a line leaves in the buffer and on the standard error stream.
struct Scan {
    std::vector<double> values;
    std::string err;
};

Scan scan_with(bool fast, const std::string &line, int capacity, int start)
{
    std::vector<double> buf(static_cast<std::size_t>(capacity), -1.0);
    int n = start;
    testing::internal::CaptureStderr();
    if (fast)
        CNqox_scan_line(line.data(), line.data() + line.size(), buf.data(), capacity, &n);
    else
        CNqox_read_line(line.c_str(), buf.data(), capacity, &n);
    Scan s;
    s.err = testing::internal::GetCapturedStderr();
    buf.resize(static_cast<std::size_t>(n));
    s.values = buf;
    return s;
}

std::string numbers_line(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::to_string(i) + " ";
    return s + "\n";
}

// count one-digit numbers with one blank between them: the most numbers a
// line of 2 * count - 1 characters can hold
std::string digits_line(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::to_string(i % 10) + (i + 1 < count ? " " : "\n");
    return s;
}

TEST(GridScanLine, SameNumbersAndMessagesAsTheWordReader)
{
    struct Row {
        std::string line;
        int capacity;
        int start;
    } rows[] = {
        {"1 2.5 -3e2\n", 100, 0},
        {"\t 1\t\t2   3\n", 100, 0},
        {"1 abc 4 -\n", 100, 0},
        {"x=1,y=2:3[4]5\n", 100, 0},
        {"0x10 1e 1.5e+3x inf nan -.5 +.5e-1\n", 100, 0},
        {"1 2 3\r\n", 100, 0},
        {"\"1 2\" 3 '4 5' 6\n", 100, 0},     // quoted words
        {"(1 2) 3\n", 100, 0},
        {"1\\ 2 3\\\n", 100, 0},             // escapes
        {"1 2 3 4 5\n", 3, 0},                // beyond the capacity
        {"7 8 9\n", 4, 2},                    // after earlier numbers
        {"7 8 9\n", 4, 4},                    // a full buffer takes nothing
        {numbers_line(99), 100, 0},
        {numbers_line(150), 100, 0},          // more words than the capacity
        {numbers_line(150), 100, 60},
        {numbers_line(150), 200, 0},          // every word of the line counts
        {digits_line(CN_LINE_NUMBERS - 1), CN_GRID_NUMBERS, 0},
        {digits_line(CN_LINE_NUMBERS - 2) + " '9'\n", CN_GRID_NUMBERS, 0},
        {digits_line(CN_LINE_NUMBERS - 1), CN_GRID_NUMBERS, CN_GRID_NUMBERS - 2000},
        {"1 " + std::string(999, '5') + " 2\n", 100, 0},
        {"1 " + std::string(1200, '5') + " 2\n", 100, 0},   // a word the splitter cuts
        {"", 100, 0},
        {"\n", 100, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line.substr(0, 60) + " capacity " + std::to_string(r.capacity) +
                     " start " + std::to_string(r.start));
        Scan want = scan_with(false, r.line, r.capacity, r.start);
        Scan got = scan_with(true, r.line, r.capacity, r.start);
        ASSERT_EQ(got.values.size(), want.values.size());
        for (std::size_t i = 0; i < want.values.size(); ++i) {
            // NaN compares unequal to itself: compare the bytes
            EXPECT_EQ(std::memcmp(&got.values[i], &want.values[i], sizeof(double)), 0)
                << "value " << i << ": " << got.values[i] << " vs " << want.values[i];
        }
        EXPECT_EQ(got.err, want.err);
    }
}

TEST(GridScanLine, RangeEndsTheLine)
{
    // the text after the range is not part of the line
    const char text[] = "1 2 3 4";
    double buf[10];
    int n = 0;
    CNqox_scan_line(text, text + 3, buf, 10, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
}

TEST(GridZeroFill, AnyGridUpToTheBoundAtLeastHalfReadAbove)
{
    struct Row {
        long long total, found;
        bool allowed;
    } rows[] = {
        {6, 4, true},
        {16777216, 0, true},
        {16777216, 1, true},
        {16777217, 1, false},
        {16777217, 8388608, false},
        {16777217, 8388609, true},
        {16777218, 8388609, true},
        {16777219, 8388609, false},
        {2147483647, 1073741823, false},
        {2147483647, 1073741824, true},
        {2147483647, 2147483647, true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CNqox_may_zero_fill(r.total, r.found), r.allowed)
            << r.found << " of " << r.total;

    // the bound of the meshed grids
    const Row meshed[] = {
        {1048576, 1, true},
        {1048577, 1, false},
        {1048577, 524289, true},
        {16777216, 1, false},
    };
    for (const Row &r : meshed)
        EXPECT_EQ(CNqox_may_zero_fill(r.total, r.found, CN_MESHED_GRID_FILL_FREE), r.allowed)
            << r.found << " of " << r.total << " meshed";
}

// Feeds count numbers 0, 1, 2, ... to the array, k per "line".
void feed(CNgrid_array &a, int count, int k, double *buf, int *nbuf)
{
    for (int v = 0; v < count;) {
        for (int i = 0; i < k && v < count && *nbuf < CN_GRID_NUMBERS; ++i)
            buf[(*nbuf)++] = v++;
        a.fill(buf, nbuf);
    }
}

TEST(GridArray, GrowsAsValuesArriveAndStopsAtItsSize)
{
    const int size = 100000;
    CNgrid_array a;
    EXPECT_FALSE(a.started());
    a.start(size);
    EXPECT_TRUE(a.started());
    EXPECT_FALSE(a.done());
    double buf[CN_GRID_NUMBERS];
    int nbuf = 0;
    feed(a, size - 3, 7, buf, &nbuf);
    EXPECT_EQ(a.count(), size - 3);
    EXPECT_EQ(nbuf, 0);
    // five more: three fit, two stay in the buffer in their order
    for (double v : {10.0, 11.0, 12.0, 13.0, 14.0})
        buf[nbuf++] = v;
    a.fill(buf, &nbuf);
    EXPECT_TRUE(a.done());
    EXPECT_EQ(a.count(), size);
    ASSERT_EQ(nbuf, 2);
    EXPECT_EQ(buf[0], 13);
    EXPECT_EQ(buf[1], 14);
    a.fill(buf, &nbuf);   // a full array takes nothing
    EXPECT_EQ(nbuf, 2);
    for (int i : {0, 1, 4095, 4096, 65537, size - 4})
        EXPECT_EQ(a.value(i), i) << i;
    EXPECT_EQ(a.value(size - 1), 12);
}

TEST(GridArray, ReleaseGivesExactlyTheLengthAsked)
{
    struct Row {
        int size;
        int fed;
        int asked;
    } rows[] = {
        {5, 5, 5},       // complete: its own block
        {5, 3, 5},       // short: zeros after the values
        {5, 5, 8},       // the count grew after the array was made
        {8, 6, 4},       // the count shrank
        {10000, 20, 10000},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.size) + " " + std::to_string(r.fed) + " " +
                     std::to_string(r.asked));
        CNgrid_array a;
        a.start(r.size);
        double buf[CN_GRID_NUMBERS];
        int nbuf = 0;
        feed(a, r.fed, 3, buf, &nbuf);
        double *out = a.release(r.asked);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < r.asked; ++i)
            EXPECT_EQ(CNget_1D_double_array_value(out, i, r.asked), i < r.fed ? i : 0) << i;
        EXPECT_FALSE(a.started());
        CNfree_1D_double_array(out);
    }
}

TEST(GridArray, TakesABinaryArrayWhole)
{
    CNgrid_array a;
    a.start(10);
    double buf[CN_GRID_NUMBERS] = {1, 2};
    int nbuf = 2;
    a.fill(buf, &nbuf);
    double *block = CNcreate_1D_double_array(3);
    for (int i = 0; i < 3; ++i)
        block[i] = 7 + i;
    a.take(block, 3);   // replaces what was read as text
    EXPECT_TRUE(a.done());
    EXPECT_EQ(a.size(), 3);
    double *out = a.release(3);
    EXPECT_EQ(out, block);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{7, 8, 9}));
    CNfree_1D_double_array(out);
}

} // namespace
