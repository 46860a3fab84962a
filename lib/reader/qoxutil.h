// QOX reader utilities shared by the block readers: counted options, raw
// binary arrays, number buffers and the widening of degenerate bounds.
#pragma once

#include <cstddef>

#include "input/stream.h"

struct CNplotset_property;

// A counted option of a block, such as npts: the number as given and
// whether it was given at all.
struct CNoptval {
    double value = 0.0;
    short defined = 0;
};

// Largest number of values one binary array read may hold (array lengths
// and point IDs are 32-bit ints).
constexpr long long CN_QOX_MAX_ARRAY = 2147483647LL;

// Sets *count to the option's value truncated toward zero (saturated to the
// range of long long; NaN counts as 0). Returns 0 when the count is usable,
// 1 (with a warning naming keyword, block type and line) when the option was
// never given or the count is not positive.
int CNqox_check_points(const CNoptval *opt, long long *count, const char *keyword,
                       const char *type, int lineno);

// Takes the two keywords that every block with binary arrays reads for
// itself: npts (the length of the next arrays) and binary (arrays follow
// this option line, whatever its value). True when keyword was one of them.
bool CNqox_take_binary_option(const char *type, const char *keyword, const char *value,
                              CNoptval *npts, int *binary, int verbose);

// The bytes the stream can still deliver when that is known: those
// buffered plus those of a plain file past its read position. -1 for pipes
// and memory streams.
long long CNqox_known_bytes_left(const CNstream *fp);

// Reads n little-endian doubles from the stream. Returns a new array of n
// values (CNcreate_1D_double_array) or null with a message on the standard
// error stream: null stream, n <= 0, or fewer than n values in the input.
// The input is read in bounded chunks, so the memory held never exceeds
// what the input actually delivered by more than one chunk, whatever n says.
double *CNqox_read_binary_dbl_array(CNstream *fp, long long n);

// Reads up to n doubles in bounded chunks and hands each chunk to sink(const
// double *values, std::size_t count) as it arrives; returns the number of
// whole values read (less than n only when the input ended).
template <class Sink>
long long CNqox_stream_binary_doubles(CNstream *fp, long long n, Sink &&sink);

// Appends the numbers of a text line (words split as option words are,
// however many, converted as atof does) to buf while *nbuf is below
// capacity; further values are dropped without a message.
void CNqox_read_line(const char *line, double *buf, int capacity, int *nbuf);

// Moves buffered values into dest (total size destsize, *ndest filled so
// far) until dest is full; the values left over move to the front of buf.
void CNqox_filter_array(double *buf, int *nbuf, double *dest, int *ndest, int destsize);

// Replaces each bound by the matching plot-range option (xmin ... zmax of
// the plot options) that was given.
void CNqox_apply_plot_range(const CNplotset_property *pt, double *xmin, double *xmax,
                            double *ymin, double *ymax, double *zmin, double *zmax);

// Swaps inverted bounds and widens axes whose extent is below 1e-99, so that
// flat data still gets a usable box.
void CNqox_adjust_boundaries(double *xmin, double *xmax, double *ymin, double *ymax,
                             double *zmin, double *zmax);

template <class Sink>
long long CNqox_stream_binary_doubles(CNstream *fp, long long n, Sink &&sink)
{
    constexpr std::size_t chunk = 8192;
    double values[chunk];
    long long done = 0;
    while (done < n) {
        long long left = n - done;
        std::size_t want = left < static_cast<long long>(chunk) ? static_cast<std::size_t>(left)
                                                                 : chunk;
        std::size_t got = fp->read(values, want * sizeof(double));
        std::size_t whole = got / sizeof(double);
        if (whole)
            sink(static_cast<const double *>(values), whole);
        done += static_cast<long long>(whole);
        if (got < want * sizeof(double))
            break;
    }
    return done;
}
