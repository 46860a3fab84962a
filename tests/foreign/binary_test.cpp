// The binary forms of the zentra and morvik readers through their entry
// points: counts, interleaved coordinates, bounds, and the short reads that
// end the process (zentra) or yield no dataset (morvik).

#include "foreign_helpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Little-endian IEEE-754 bytes of the values, as the files hold them.
std::string doubles(std::initializer_list<double> values)
{
    // Eight bytes per value with nothing between them, so tests can join lists with + and cut a
    // value in the middle with substr.
    std::string out;
    for (double v : values) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        // Shifting puts the low byte first whatever the host's byte order: 1.0 is
        // 0x3FF0000000000000 and gives six zero bytes, then f0 and 3f.
        for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    }
    return out;
}

// A scratch file removed when the test ends.
class ScratchFile {
public:
    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow. After a failed mkstemp the test is marked as failed and nothing is written.
    explicit ScratchFile(const std::string &bytes)
    {
        // Must be a writable array: mkstemp puts the final name over the X characters, so path_ is
        // copied from it only after the call.
        char name[] = "/tmp/foreign_binary_XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path_ = name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            close(fd);
        }
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

TEST(ForeignBinary, ZentraCurvesAndBounds)
{
    // Six bounds and the curve count 2, then each curve as its point count and x, y, z triples:
    // (0,1,2) and (3,4,5) in the first, (-1,0.5,7) in the second.
    std::string bytes = doubles({-1, 4, -2, 5, -3, 6, 2}) + doubles({2, 0, 1, 2, 3, 4, 5}) +
                        doubles({1.9, -1, 0.5, 7});
    ScratchFile file(bytes);
    CaptureStderr();
    DatasetPtr ds = read_file(Format::zentra, file.path(), 1);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->datatype, CN_CURVE3D);
    std::vector<CNcurve *> cv = curves_of(ds.get());
    ASSERT_EQ(cv.size(), 2u);
    EXPECT_EQ(cv[1]->ID, 1);
    std::vector<const CNpoint_data *> p0 = points_of(cv[0]);
    ASSERT_EQ(p0.size(), 2u);
    EXPECT_EQ((std::vector<double>{p0[1]->x, p0[1]->y, p0[1]->z}), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(p0[1]->ID, 1);
    ASSERT_EQ(points_of(cv[1]).size(), 1u); // 1.9 points truncate to 1
    // These come from the three points and differ from the header's range, which must survive
    // unchanged in plot_range below.
    EXPECT_EQ(data_bounds(ds.get()), (std::vector<double>{-1, 3, 0.5, 4, 2, 7}));
    EXPECT_EQ(plot_range(ds.get()), (std::vector<double>{-1, 4, -2, 5, -3, 6}));
    EXPECT_EQ(ds->plot_property.flag & PLOT_RANGE_BITS, PLOT_RANGE_BITS);
    EXPECT_EQ(cv[0]->property.flag, 0);
}

TEST(ForeignBinary, MorvikCurvesAndBounds)
{
    // Four bounds and the curve count 1, then the point count 3 and the x, y pairs (0,0), (1,1)
    // and (2,4).
    std::string bytes = doubles({0, 10, 0, 5, 1}) + doubles({3, 0, 0, 1, 1, 2, 4});
    for (bool through_file : {true, false}) {
        SCOPED_TRACE(through_file ? "file" : "stream");
        ScratchFile file(bytes);
        DatasetPtr ds = through_file ? read_file(Format::morvik, file.path(), 1)
                                     : read_bytes(Format::morvik, bytes, 1);
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->datatype, CN_CURVE2D);
        EXPECT_STREQ(ds->origin.c_str(), through_file ? file.path().c_str() : "PIPE");
        std::vector<const CNpoint_data *> pts = points_of(ds->curvehead);
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_EQ((std::vector<double>{pts[2]->x, pts[2]->y, pts[2]->z}),
                  (std::vector<double>{2, 4, 0}));
        // The points have z 0, yet z spans -2.5 to 2.5: half the header's y extent of 5 to each
        // side, not a value taken from the data.
        EXPECT_EQ(data_bounds(ds.get()), (std::vector<double>{0, 2, 0, 4, -2.5, 2.5}));
        EXPECT_EQ(plot_range(ds.get()), (std::vector<double>{0, 10, 0, 5, -2.5, 2.5}));
    }
}

TEST(ForeignBinary, ManyPointsCrossTheReadChunks)
{
    // More points than one chunk of the reader holds, so the chunk joins show.
    const int n = 20000;
    // n has to stay a constant expression: inside braces the language refuses to narrow a run-time
    // int to double.
    std::string bytes = doubles({0, 1, 0, 1, 0, 1, 1, n});
    for (int j = 0; j < n; ++j) bytes += doubles({double(j), double(-j), double(j % 7)});
    DatasetPtr ds = read_bytes(Format::zentra, bytes, 1);
    ASSERT_TRUE(ds);
    std::vector<const CNpoint_data *> pts = points_of(ds->curvehead);
    ASSERT_EQ(pts.size(), static_cast<std::size_t>(n));
    // Samples 21 points. The stride of 997 is prime, so the samples do not fall at the same offset
    // of each chunk.
    for (int j = 0; j < n; j += 997) {
        EXPECT_EQ(pts[j]->ID, j);
        EXPECT_EQ(pts[j]->x, double(j));
        EXPECT_EQ(pts[j]->y, double(-j));
        EXPECT_EQ(pts[j]->z, double(j % 7));
    }
    // Covers the points the stride skips: the extremes of x and y sit at the last point, n - 1 =
    // 19999.
    EXPECT_EQ(data_bounds(ds.get()), (std::vector<double>{0, n - 1, -(n - 1), 0, 0, 6}));
}

// A death-test pattern matching text literally.
std::string literal_regex(const std::string &text)
{
    // EXPECT_EXIT takes its text as a regular expression, where the leading *** and the
    // parentheses of the messages are operators. "(npts)" becomes "\(npts\)".
    std::string re;
    for (char ch : text) {
        if (std::strchr(".[]{}()\\*+?|^$", ch)) re.push_back('\\');
        re.push_back(ch);
    }
    return re;
}

struct BadCase {
    const char *what;
    std::string bytes;
    const char *message;
};

// Files that end too early, for both formats (zentra header has 7 doubles,
// morvik 5). The last rows announce far more points than they hold: the
// reader must fail on the short read, not try to allocate the count.
std::vector<BadCase> short_cases(Format f)
{
    // Both headers announce one curve, so a case built on a whole header fails at the point count
    // or later.
    std::string header = f == Format::zentra ? doubles({0, 1, 0, 1, 0, 1, 1}) : doubles({0, 1, 0, 1, 1});
    // In the "coordinates cut" case two points are announced, but the second ends after 12 bytes,
    // one and a half doubles.
    std::string point = f == Format::zentra ? doubles({1, 2, 3}) : doubles({1, 2});
    return {
        {"empty file", "", "   ***Binary read error of header info!\n"},
        {"header cut", header.substr(0, header.size() - 3), "   ***Binary read error of header info!\n"},
        {"point count missing", header, "   ***Binary read error of header info (npts)!\n"},
        {"point count cut", header + doubles({2}).substr(0, 4),
         "   ***Binary read error of header info (npts)!\n"},
        {"coordinates cut", header + doubles({2}) + point + point.substr(0, 12),
         "   ***Binary read error of data array!\n"},
        {"huge count, little data", header + doubles({1e15}) + point,
         "   ***Binary read error of data array!\n"},
    };
}

TEST(ForeignBinary, MorvikShortReadYieldsNoDataset)
{
    for (const BadCase &c : short_cases(Format::morvik)) {
        SCOPED_TRACE(c.what);
        CaptureStderr();
        EXPECT_FALSE(read_bytes(Format::morvik, c.bytes, 1));
        EXPECT_EQ(GetCapturedStderr(),
                  std::string(c.message) + "   ***Error! Ruzo2R pipe-read was unsuccessful.\n");
    }
}

// The reader calls exit, so EXPECT_EXIT runs it in a child process and checks the exit code and
// stderr there. gtest runs suites whose names end in DeathTest before the others.
TEST(ForeignBinaryDeathTest, ZentraShortReadEndsTheProcess)
{
    for (const BadCase &c : short_cases(Format::zentra)) {
        SCOPED_TRACE(c.what);
        ScratchFile file(c.bytes);
        EXPECT_EXIT(read_file(Format::zentra, file.path(), 1), testing::ExitedWithCode(1),
                    literal_regex(c.message));
    }
}

// Unlike a short read, a bad count makes the zentra reader return too, so both formats run in this
// process. Each zentra row must therefore hold whole values up to the bad count.
TEST(ForeignBinary, BadCountsYieldNoDataset)
{
    struct CountCase {
        const char *what;
        Format format;
        std::string bytes;
        const char *messages;
    };
    // Counts are doubles cut to int: -2.5 gives -2, NaN gives 0, and -1e300 stops at the smallest
    // int. In the row with two curves the first is complete, yet the whole dataset is refused.
    const CountCase cases[] = {
        {"zentra no curves", Format::zentra, doubles({0, 1, 0, 1, 0, 1, 0}),
         "No of plot curves is less than or equal to 0 : ncurves=0\n"
         "   ***Error! Ziru3D pipe-read was unsuccessful.\n"},
        {"morvik negative curves", Format::morvik, doubles({0, 1, 0, 1, -2.5}),
         "No of plot curves is less than or equal to 0 : ncurves=-2\n"
         "   ***Error! Ruzo2R pipe-read was unsuccessful.\n"},
        {"morvik NaN curves", Format::morvik, doubles({0, 1, 0, 1, std::nan("")}),
         "No of plot curves is less than or equal to 0 : ncurves=0\n"
         "   ***Error! Ruzo2R pipe-read was unsuccessful.\n"},
        {"zentra second curve without points", Format::zentra,
         doubles({0, 1, 0, 1, 0, 1, 2, 1, 5, 5, 5, 0}),
         "No of plot points is less than or equal to 0 : npoints=0\n"
         "   ***Error! Ziru3D pipe-read was unsuccessful.\n"},
        {"morvik point count -1e300", Format::morvik, doubles({0, 1, 0, 1, 1, -1e300}),
         "No of plot points is less than or equal to 0 : npoints=-2147483648\n"
         "   ***Error! Ruzo2R pipe-read was unsuccessful.\n"},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.what);
        CaptureStderr();
        EXPECT_FALSE(read_bytes(c.format, c.bytes, 1));
        EXPECT_EQ(GetCapturedStderr(), c.messages);
    }
}

} // namespace
