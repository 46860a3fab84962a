#include "reader/qoxutil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "input/message.h"
#include "input/numbers.h"
#include "model/array.h"
#include "options/plotset_property.h"
#include "options/tokenizer.h"

namespace {

// Where the input cannot tell how much it still holds, an array starts
// with room for this many values and doubles as the data arrives.
constexpr long long first_room = 1 << 16;


// Casting a NaN or an out-of-range double to an integer is undefined, so these cases are settled
// first: 2.9 gives 2, -0.5 gives 0, NaN gives 0 and 1e30 gives LLONG_MAX.
long long truncate_count(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^63 is the first double beyond long long; -2^63 itself still fits
    constexpr double two63 = 9223372036854775808.0;
    if (v >= two63)
        return LLONG_MAX;
    if (v < -two63)
        return LLONG_MIN;
    return static_cast<long long>(v);
}

} // namespace

// The bytes the stream can still deliver when that is known: those
// buffered plus those of a plain file past its read position. -1 for pipes
// and memory streams.
long long CNqox_known_bytes_left(const CNstream *fp)
{
    const int fd = fp->fd_for_status();
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return -1;
    const long long file_left = st.st_size > at ? static_cast<long long>(st.st_size - at) : 0;
    return file_left + static_cast<long long>(fp->avail());
}

bool CNqox_take_binary_option(const char *type, const char *keyword, const char *value,
                              CNoptval *npts, int *binary, int verbose)
{
    if (std::strcmp(keyword, "npts") == 0) {
        double v = 0.0;
        CNscan_strtod(value, value + std::strlen(value), &v);
        npts->value = v;
        npts->defined = 1;
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out, "   %8s: %-14s= %lld\n", type, "npts",
                      truncate_count(v));
        return true;
    }
    if (std::strcmp(keyword, "binary") == 0) {
        *binary = 1;
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out, "   %8s: %-14s= %s\n", type, "Binary",
                      "ON");
        return true;
    }
    return false;
}

int CNqox_check_points(const CNoptval *opt, long long *count, const char *keyword,
                       const char *type, int lineno)
{
    *count = truncate_count(opt->value);
    if (!opt->defined) {
        CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, type);
        CNmessage(CNseverity::warning, CNchannel::err, "\"%s\" has not been defined!\n", keyword);
        return 1;
    }
    if (*count <= 0) {
        CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, type);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "No of array points is less than or equal to 0 : ");
        CNmessage(CNseverity::warning, CNchannel::err, "%s=%lld\n", keyword, *count);
        return 1;
    }
    return 0;
}

double *CNqox_read_binary_dbl_array(CNstream *fp, long long n)
{
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "Error - Cannot read from NULL file/pipe!\n");
        return nullptr;
    }
    if (n <= 0) {
        CNmessage(CNseverity::error, CNchannel::err, "Error - Invalid size (npts=%lld)\n", n);
        return nullptr;
    }
    if (n > CN_QOX_MAX_ARRAY) {
        // No array can hold this many values: step over what the input
        // holds of them, keeping nothing.
        CNqox_stream_binary_doubles(fp, n, [](const double *, std::size_t) {});
        CNmessage(CNseverity::error, CNchannel::err, "   ***Binary read error of data array!\n");
        return nullptr;
    }
    // The values go straight into the array that is returned. It is sized
    // by what the input can still hold (the values and no more when all of
    // them are there), or, where that is not known, starts small and grows
    // geometrically; either way a count in the file never costs more memory
    // than the data that arrives.
    const long long left = CNqox_known_bytes_left(fp);
    long long room = left >= 0 ? std::min(n, std::max(left / 8, 1LL)) : std::min(n, first_room);
    double *array = CNcreate_1D_double_array(static_cast<int>(room));
    long long done = 0;
    while (done < n) {
        if (done == room) {
            room = std::min(n, 2 * room);
            array = CNresize_1D_double_array(array, static_cast<int>(room));
        }
        const std::size_t want = static_cast<std::size_t>(room - done) * sizeof(double);
        const std::size_t got = fp->read(array + done, want);
        done += static_cast<long long>(got / sizeof(double));
        if (got < want)
            break;
    }
    if (done < n) {
        CNmessage(CNseverity::error, CNchannel::err, "   ***Binary read error of data array!\n");
        CNfree_1D_double_array(array);
        return nullptr;
    }
    return array;
}

void CNqox_read_line(const char *line, double *buf, int capacity, int *nbuf)
{
    // A table for every word the line can have: each takes a character and
    // a separator.
    CNwordtable words(static_cast<int>(std::strlen(line) / 2 + 2));
    int nw = CNgetwords(line, words);
    for (int i = 0; i < nw; ++i) {
        const char *w = words[i];
        double v = 0.0;
        CNscan_strtod(w, w + std::strlen(w), &v);
        if (*nbuf < capacity)
            buf[(*nbuf)++] = v;
    }
    CNfreewords(words);
}

// Keeps the order of the numbers. With destsize 5, *ndest 3 and 4 numbers buffered, 2 are moved
// and the other 2 slide to the front of buf. A full dest leaves buf untouched.
void CNqox_filter_array(double *buf, int *nbuf, double *dest, int *ndest, int destsize)
{
    int room = destsize - *ndest;
    if (room <= 0)
        return;
    int m = room < *nbuf ? room : *nbuf;
    for (int i = 0; i < m; ++i) {
        CNset_1D_double_array_value(dest, *ndest, destsize, &buf[i]);
        ++*ndest;
    }
    int rest = *nbuf - m;
    if (rest > 0)
        std::memmove(buf, buf + m, static_cast<std::size_t>(rest) * sizeof(double));
    *nbuf = rest;
}

// Swaps reversed limits, then widens axes without extent so that none stays flat. With extents 10,
// 4 and 0, the flat axis grows by 2 on each side, half the smaller of the others.
void CNqox_adjust_boundaries(double *xmin, double *xmax, double *ymin, double *ymax,
                             double *zmin, double *zmax)
{
    double *lo[3] = {xmin, ymin, zmin};
    double *hi[3] = {xmax, ymax, zmax};
    double ext[3];
    bool small[3];
    int nsmall = 0;
    for (int a = 0; a < 3; ++a) {
        if (*lo[a] > *hi[a]) {
            double t = *lo[a];
            *lo[a] = *hi[a];
            *hi[a] = t;
        }
        ext[a] = *hi[a] - *lo[a];
        small[a] = ext[a] < 1e-99;
        if (small[a])
            ++nsmall;
    }
    if (nsmall == 3) {
        for (int a = 0; a < 3; ++a) {
            *lo[a] -= 5e-6;
            *hi[a] += 5e-6;
        }
    } else if (nsmall == 2) {
        // the one axis with an extent sets the width of the other two
        double half = 0.0;
        for (int a = 0; a < 3; ++a)
            if (!small[a])
                half = 0.5 * ext[a];
        for (int a = 0; a < 3; ++a)
            if (small[a]) {
                *lo[a] -= half;
                *hi[a] += half;
            }
    } else if (nsmall == 1) {
        double other = 1e300;
        bool first = true;
        for (int a = 0; a < 3; ++a)
            if (!small[a]) {
                // The first extent is taken whatever its size, even above the starting 1e300.
                if (first || ext[a] < other)
                    other = ext[a];
                first = false;
            }
        for (int a = 0; a < 3; ++a)
            if (small[a]) {
                *lo[a] -= 0.5 * other;
                *hi[a] += 0.5 * other;
            }
    }
}

// Replaces only the limits whose flag bit is set and does not order them; CNqox_adjust_boundaries
// is what swaps a reversed pair.
void CNqox_apply_plot_range(const CNplotset_property *pt, double *xmin, double *xmax,
                            double *ymin, double *ymax, double *zmin, double *zmax)
{
    if (pt->flag & CN_PS_VXMIN) *xmin = pt->vxmin;
    if (pt->flag & CN_PS_VXMAX) *xmax = pt->vxmax;
    if (pt->flag & CN_PS_VYMIN) *ymin = pt->vymin;
    if (pt->flag & CN_PS_VYMAX) *ymax = pt->vymax;
    if (pt->flag & CN_PS_VZMIN) *zmin = pt->vzmin;
    if (pt->flag & CN_PS_VZMAX) *zmax = pt->vzmax;
}
