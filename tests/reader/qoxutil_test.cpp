// The utilities the block readers share: counted options, binary arrays,
// number buffers and bounds adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "input/stream.h"
#include "model/array.h"
#include "reader/qoxutil.h"
#include "reader_helpers.h"

namespace {

using readertest::bytes_of;

// Each row stores one option and checks three results of the call: the return value, the count and
// the text on stderr. The return value is 0 when the option is defined and its count is above
// zero, and 1 otherwise. The count is written in both cases: an undefined option holding 5.0 still
// gives 5, and -2.5 fails with the count cut toward zero to -2, which the message then prints.
TEST(QoxCheckPoints, CountAndMessages)
{
    // Converting NaN to an integer is undefined in C++, so it needs a case of its own: the row
    // expects a count of 0 and the same message as a real zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double value;
        short defined;
        int result;
        // The 64-bit range ends near 9.22e18. So 9.21e18 must come through exactly, while 1e19 is
        // held at the largest long long and -1e300 at the smallest. The first two count as
        // success, the last as a count not above zero.
        long long count;
        const char *err;
    } rows[] = {
        {3.0, 1, 0, 3, ""},
        {3.9, 1, 0, 3, ""},
        {1e15, 1, 0, 1000000000000000LL, ""},
        {5.0, 0, 1, 5, "   warning (line  12) CURVE2D : \"npts\" has not been defined!\n"},
        {0.0, 1, 1, 0,
         "   warning (line  12) CURVE2D : No of array points is less than or equal to 0 : npts=0\n"},
        {-2.5, 1, 1, -2,
         "   warning (line  12) CURVE2D : No of array points is less than or equal to 0 : npts=-2\n"},
        {nan, 1, 1, 0,
         "   warning (line  12) CURVE2D : No of array points is less than or equal to 0 : npts=0\n"},
        // near the ends of the 64-bit range a count is still truncated, not
        // saturated, while it fits
        {9.21e18, 1, 0, 9210000000000000000LL, ""},
        {-9.21e18, 1, 1, -9210000000000000000LL,
         "   warning (line  12) CURVE2D : No of array points is less than or equal to 0 : "
         "npts=-9210000000000000000\n"},
        {1e19, 1, 0, std::numeric_limits<long long>::max(), ""},
        {-1e300, 1, 1, std::numeric_limits<long long>::min(),
         "   warning (line  12) CURVE2D : No of array points is less than or equal to 0 : "
         "npts=-9223372036854775808\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("value " + std::to_string(r.value) + " defined " + std::to_string(r.defined));
        CNoptval opt;
        opt.value = r.value;
        opt.defined = r.defined;
        // No row expects -99, so a call that leaves the count unwritten fails the comparison
        // below.
        long long count = -99;
        testing::internal::CaptureStderr();
        int result = CNqox_check_points(&opt, &count, "npts", "CURVE2D ", 12);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(count, r.count);
        EXPECT_EQ(err, r.err);
    }
}

// Three doubles take 24 bytes and the text follows at once. Reading 'r' next shows that the call
// took exactly those 24 bytes and left the stream usable for whatever comes after the array.
TEST(QoxBinaryArray, ReadsExactlyTheAnnouncedValues)
{
    std::string bytes = bytes_of({1.5, -2.0, 1e300}) + "rest";
    auto fp = CNstream::from_string(bytes);
    double *a = CNqox_read_binary_dbl_array(fp.get(), 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0], 1.5);
    EXPECT_EQ(a[1], -2.0);
    EXPECT_EQ(a[2], 1e300);
    CNfree_1D_double_array(a);
    EXPECT_EQ(fp->getc(), 'r');   // the bytes after the array are untouched
}

TEST(QoxBinaryArray, LongArrayReadInChunks)
{
    // 200000 values make 1.6 million bytes. Each value differs from the others and i * 0.25 has no
    // rounding, so a chunk that is lost, repeated or put in the wrong place breaks the exact
    // comparison.
    std::vector<double> v(200000);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = double(i) * 0.25;
    auto fp = CNstream::from_string(bytes_of(v));
    double *a = CNqox_read_binary_dbl_array(fp.get(), static_cast<long long>(v.size()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<double>(a, a + v.size()), v);
    CNfree_1D_double_array(a);
}

// Two kinds of failure are kept apart by their messages: a call refused before reading (no stream,
// or a count of 0 or less) and an input that ends before the announced count. Both return null.
// The count 3000000000 does not fit a 32-bit int; narrowed, it would typically turn negative and
// give the "Invalid size" message instead of the read error.
TEST(QoxBinaryArray, FailuresGiveNullAndTheirMessage)
{
    struct Row {
        const char *what;
        std::string input;   // "<null>" for no stream
        long long n;
        const char *err;
    } rows[] = {
        {"null stream", "<null>", 3, "Error - Cannot read from NULL file/pipe!\n"},
        {"zero count", bytes_of({1.0}), 0, "Error - Invalid size (npts=0)\n"},
        {"negative count", bytes_of({1.0}), -4, "Error - Invalid size (npts=-4)\n"},
        {"short array", bytes_of({1.0, 2.0}), 3, "   ***Binary read error of data array!\n"},
        {"partial value", bytes_of({1.0}) + "abc", 2, "   ***Binary read error of data array!\n"},
        {"short long array", bytes_of(std::vector<double>(70000, 1.0)), 100000,
         "   ***Binary read error of data array!\n"},
        // A count no input could back must not be allocated up front.
        {"huge count", bytes_of({1.0, 2.0}), 1000000000000000LL,
         "   ***Binary read error of data array!\n"},
        {"count beyond int", bytes_of({1.0, 2.0}), 3000000000LL,
         "   ***Binary read error of data array!\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // For the "<null>" row this stays empty, so fp.get() hands a null pointer to the reader.
        std::unique_ptr<CNstream> fp;
        if (r.input != "<null>")
            fp = CNstream::from_string(r.input);
        testing::internal::CaptureStderr();
        double *a = CNqox_read_binary_dbl_array(fp.get(), r.n);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(err, r.err);
        // EXPECT_EQ lets the test go on after a mismatch, so an array returned against expectation
        // is still freed here.
        if (a)
            CNfree_1D_double_array(a);
    }
}

// The same arrays from a plain file (whose size bounds the array), a pipe
// (where the array grows with the data) and memory, each after a text line
// already read into the stream's buffer: the values, the byte after them,
// and the failure when the count is more than the input holds.
TEST(QoxBinaryArray, FilesPipesAndMemoryGiveTheSameArrays)
{
    // The values rise in steps of 0.5 and are exact in a double, so vectors can be compared with
    // ==. The whole array is 2.4 million bytes, far more than a pipe usually holds at once.
    std::vector<double> big(300000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = double(i) * 0.5 - 7.0;
    struct Row {
        const char *what;
        std::vector<double> values;
        long long n;   // the count announced
        bool ok;
    } rows[] = {
        {"three values", {1.5, -2.0, 1e300}, 3, true},
        {"more than the first room, grown twice", big, static_cast<long long>(big.size()), true},
        {"first values of a longer array", big, 70000, true},
        {"one value short", {1.0, 2.0}, 3, false},
        {"large count, small input", big, 1000000000LL, false},
    };
    // This line is consumed as plain bytes and its npts is not interpreted; the count passed to
    // the reader is r.n. It is 21 characters long, so the array starts at an offset that is no
    // multiple of 8, with part of it possibly buffered already.
    const std::string text = "% BINARY=True npts=3\n";
    for (const Row &r : rows) {
        const std::string bytes = text + bytes_of(r.values) + "rest";
        for (const char *source : {"file", "pipe", "memory"}) {
            SCOPED_TRACE(std::string(r.what) + ", " + source);
            std::unique_ptr<CNstream> fp;
            std::thread writer;
            std::string path;
            if (std::string(source) == "file") {
                path = testing::TempDir() + "qoxutil_binary.bin";
                FILE *f = std::fopen(path.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
                // Closing flushes the data to disk before the file is opened again; otherwise the
                // reader could see a shorter file and fail for the wrong reason.
                std::fclose(f);
                fp = CNstream::from_fd(open(path.c_str(), O_RDONLY), 0, path.c_str());
            } else if (std::string(source) == "pipe") {
                int fds[2];
                ASSERT_EQ(pipe(fds), 0);
                // The pipe needs a second thread because write blocks once the pipe is full.
                // Writing the large rows from this thread would hang, as nobody would be reading
                // yet.
                writer = std::thread([fd = fds[1], &bytes] {
                    std::size_t at = 0;
                    while (at < bytes.size()) {
                        // write may accept fewer bytes than offered, so the loop goes on from
                        // where the last call stopped.
                        ssize_t w = write(fd, bytes.data() + at, bytes.size() - at);
                        if (w <= 0) break;
                        at += static_cast<std::size_t>(w);
                    }
                    // The reader sees the end of the input when the write end is closed. Without
                    // this the rows that ask for too many values would wait forever.
                    close(fd);
                });
                fp = CNstream::from_fd(fds[0], 0, "pipe");
            } else {
                fp = CNstream::from_string(bytes, 1000);
            }
            // Taking the text byte by byte moves the stream to the first byte of the array, as a
            // block reader would have done after its option line.
            for (char c : text) ASSERT_EQ(fp->getc(), static_cast<unsigned char>(c));
            testing::internal::CaptureStderr();
            double *a = CNqox_read_binary_dbl_array(fp.get(), r.n);
            std::string err = testing::internal::GetCapturedStderr();
            if (r.ok) {
                ASSERT_NE(a, nullptr);
                // The row announcing 70000 of 300000 values must return the first 70000, so the
                // comparison stops at r.n and not at the end of values.
                EXPECT_EQ(std::vector<double>(a, a + r.n),
                          std::vector<double>(r.values.begin(), r.values.begin() + r.n));
                EXPECT_EQ(err, "");
                // the input goes on right after the array
                if (static_cast<std::size_t>(r.n) == r.values.size())
                    EXPECT_EQ(fp->getc(), 'r');
                else
                    EXPECT_EQ(fp->getc(), 0);   // the low byte of 34993.0, the next value
            } else {
                EXPECT_EQ(a, nullptr);
                EXPECT_EQ(err, "   ***Binary read error of data array!\n");
                EXPECT_EQ(fp->getc(), EOF);   // everything there was taken
            }
            if (a)
                CNfree_1D_double_array(a);
            // The rest of the input is drained before the close. In the 70000 row 230000 values
            // are still to come, and a writer blocked on a full pipe would not finish, so the join
            // below would hang.
            char rest[4096];
            while (fp->read(rest, sizeof rest) > 0) {
            }
            fp->close();
            // A thread was started for the pipe source alone. It must be joined before its object
            // is destroyed, since destroying a joinable std::thread ends the program.
            if (writer.joinable()) writer.join();
            if (!path.empty()) std::remove(path.c_str());
        }
    }
}

// The last argument is both input and output: it holds the number of values already stored, new
// ones go behind them, and it returns the new total. With capacity 4 and 2 values stored, "7 8 9"
// fills slots 2 and 3 and the 9 is dropped. A word counts by its longest numeric start, so "1e"
// gives 1, "1.5e+3x" gives 1500 and the hexadecimal "0x10" gives 16.
TEST(QoxReadLine, AppendsNumbersUpToCapacity)
{
    std::string words150;
    std::vector<double> values150;
    for (int i = 0; i < 150; ++i) {
        words150 += std::to_string(i) + " ";
        values150.push_back(i);
    }
    struct Row {
        std::string line;
        int capacity;
        int start;   // values already in the buffer
        std::vector<double> expect;
    } rows[] = {
        {"1 2.5 -3e2\n", 10, 0, {1, 2.5, -300}},
        {"1 abc 4\n", 10, 0, {1, 0, 4}},      // a word that is no number gives 0
        {"x=1,y=2\n", 10, 0, {0, 1, 0, 2}},   // '=' and ',' separate words
        {"1 2 3 4 5\n", 3, 0, {1, 2, 3}},     // values beyond capacity dropped
        {"7 8 9\n", 4, 2, {-1, -1, 7, 8}},
        {"0x10 1e 1.5e+3x\n", 10, 0, {16, 1, 1500}},
        {"\n", 10, 0, {}},
        {words150 + "\n", 200, 0, values150},   // every word of the line counts
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line.substr(0, 40));
        // The -1 filling stands for values stored earlier; the row that starts at 2 expects both
        // of them unchanged.
        std::vector<double> buf(static_cast<std::size_t>(r.capacity), -1.0);
        int n = r.start;
        CNqox_read_line(r.line.c_str(), buf.data(), r.capacity, &n);
        EXPECT_EQ(n, static_cast<int>(r.expect.size()));
        // Cutting the buffer to the returned count leaves the unused slots out of the comparison.
        buf.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(buf, r.expect);
    }
}

// The destination holds 1 of 3 values, so there is room for two: 1 and 2 move over, then 3, 4 and
// 5 slide to the front of the buffer and its count drops from 5 to 3. Both counts are updated
// through their pointers, which lets a caller repeat the call with the same buffer.
TEST(QoxFilterArray, MovesWhatFitsAndKeepsTheRestInOrder)
{
    double buf[5] = {1, 2, 3, 4, 5};
    int nbuf = 5;
    double *dest = CNcreate_1D_double_array(3);
    dest[0] = 9;
    int ndest = 1;
    CNqox_filter_array(buf, &nbuf, dest, &ndest, 3);
    EXPECT_EQ(ndest, 3);
    EXPECT_EQ(std::vector<double>(dest, dest + 3), (std::vector<double>{9, 1, 2}));
    EXPECT_EQ(nbuf, 3);
    EXPECT_EQ(std::vector<double>(buf, buf + 3), (std::vector<double>{3, 4, 5}));

    // a full destination takes nothing
    CNqox_filter_array(buf, &nbuf, dest, &ndest, 3);
    EXPECT_EQ(nbuf, 3);
    EXPECT_EQ(ndest, 3);
    CNfree_1D_double_array(dest);
}

// Inverted pairs are swapped, and a flat axis is widened around its value by half the smallest
// extent among the axes that are not flat. With x 0 to 10 and y 0 to 4, a flat z at 0 becomes -2
// to 2; with x alone to go by, a flat y at 3 becomes -2 to 8. When all three are flat, each gets
// 5e-6 on either side.
TEST(QoxAdjustBoundaries, SwapsAndWidensDegenerateAxes)
{
    struct Row {
        const char *what;
        double in[6];    // xmin xmax ymin ymax zmin zmax
        double out[6];
    } rows[] = {
        {"inverted x swapped", {2, 1, 0, 4, 0, 3}, {1, 2, 0, 4, 0, 3}},
        {"all flat", {0, 0, 0, 0, 0, 0}, {-5e-6, 5e-6, -5e-6, 5e-6, -5e-6, 5e-6}},
        {"flat z: half the smaller extent", {0, 10, 0, 4, 0, 0}, {0, 10, 0, 4, -2, 2}},
        {"flat y and z: half of x", {0, 10, 3, 3, 0, 0}, {0, 10, -2, 8, -5, 5}},
        {"nothing flat", {-1, 1, -2, 2, -3, 3}, {-1, 1, -2, 2, -3, 3}},
        {"never-updated bounds", {1e99, -1e99, 1e99, -1e99, 1e99, -1e99},
         {-1e99, 1e99, -1e99, 1e99, -1e99, 1e99}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        double b[6];
        // The call changes the six bounds in place, so it works on a copy and the row stays as the
        // reference.
        std::copy(std::begin(r.in), std::end(r.in), b);
        CNqox_adjust_boundaries(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(b[i], r.out[i]) << "bound " << i;
    }
}

} // namespace
