// Grid blocks (CONTOUR/RECTGRID and GRID4D): the coordinate and value arrays
// of a rectilinear grid, filled from one stream of numbers split by count
// across data lines or from binary arrays, and the repairs that complete an
// incomplete grid at the end of its block.
#pragma once

#include <vector>

#include "reader/block.h"
#include "reader/qoxutil.h"

class CNstream;

// The most numbers one data line can hold: the line reader delivers at most
// CN_QOX_LINE_MAX - 2 characters, and every number takes one of them and a
// separator.
constexpr int CN_LINE_NUMBERS = CN_QOX_LINE_MAX / 2;

// Capacity of the number buffer that carries numbers from one data line to
// the next array. Numbers are left over only by a line that completes an
// array, so while an array waits the buffer holds what at most three such
// lines left (x, y and z completed before it) and the new line: every number
// of a line is taken.
constexpr int CN_GRID_NUMBERS = 4 * CN_LINE_NUMBERS;

// A grid of at most this many points (2^24, 128 MiB of values) is always
// completed with 0-values, however few values were read; a larger one only
// when at least half of its values were read, so that a few numbers with
// absurd counts cannot make the reader allocate gigabytes.
constexpr long long CN_GRID_FILL_FREE = 16777216;
// The same bound for a rectangular grid, which is meshed as it is read at
// some 200 bytes a point (more with four triangles a cell): 2^20 points, so
// that a 4096 x 4096 grid announced by a few bytes does not cost gigabytes.
constexpr long long CN_MESHED_GRID_FILL_FREE = 1048576;

// True when a grid of total points of which found values were read may be
// completed with 0-values (always when nothing is missing); free is the
// size up to which it always may.
bool CNqox_may_zero_fill(long long total, long long found, long long free = CN_GRID_FILL_FREE);

// Appends the numbers of the data line [begin, end) to buf while *nbuf is
// below capacity, exactly as CNqox_read_line does with the same text (words
// split as option words are, each converted as atof does, however many),
// but without making the words: lines with quotes, parentheses, backslashes,
// NUL bytes or over-long words are left to CNqox_read_line. The entries of
// buf past the final *nbuf may have been written.
void CNqox_scan_line(const char *begin, const char *end, double *buf, int capacity, int *nbuf);

// The counted options of one axis of a grid block: the limits of evenly
// spaced coordinates, the number of points and whether the coordinates are
// given in the data.
struct CNgrid_axis_options {
    CNoptval min;
    CNoptval max;
    CNoptval n;
    CNoptval grid;
};

// Where an option line of a grid block stores what it sets: axes 0, 1, 2
// are x, y, z (naxes of them) and binary says that an array follows.
struct CNgrid_option_refs {
    int naxes = 0;
    CNoptval *min[3] = {};
    CNoptval *max[3] = {};
    CNoptval *n[3] = {};
    CNoptval *grid[3] = {};
    int *binary = nullptr;
};

// Takes keyword when it is a grid option of one of the axes (xmin, xmax,
// nx, xgrid and the same for y and z), binary (any value) or format with
// the value binary. label names the block in the verbose echo ("Rectgrid",
// "GRID4D  "). True when the pair was taken.
bool CNqox_take_grid_option(const CNgrid_option_refs &refs, const char *label,
                            const char *keyword, const char *value, int verbose);

// A boolean option of a grid block: a boolean word sets the option, any
// other word is reported by the boolean assignment and leaves it as it was.
void CNqox_set_boolean_option(CNoptval *opt, const char *keyword, const char *value);

// An int for the messages and echoes: the option's value truncated toward
// zero and saturated at the int range (NaN gives 0).
int CNqox_option_int(const CNoptval &opt);

// One array of a grid block: a double array (CNcreate_1D_double_array) that
// takes at most the size fixed when it was started. Its storage grows as
// values arrive, so a large count in the file costs nothing until the data
// is there; entries past the values read are always 0.
class CNgrid_array {
public:
    CNgrid_array() = default;
    CNgrid_array(const CNgrid_array &) = delete;
    CNgrid_array &operator=(const CNgrid_array &) = delete;
    ~CNgrid_array();

    bool started() const { return started_; }
    bool done() const { return started_ && count_ >= size_; }
    int size() const { return size_; }
    int count() const { return count_; }
    // Value i < count().
    double value(int i) const { return block_[i]; }

    // Empties the array and gives it room for size values (size > 0).
    void start(int size);
    // Takes over a complete array of n values read in binary.
    void take(double *block, int n);
    // Moves buffered numbers in until the array is full; the numbers that
    // do not fit stay in the buffer, in order.
    void fill(double *buf, int *nbuf);
    // A new double array of n entries (the array's own block when it has
    // exactly that length): the first values read, then 0.
    double *release(int n);

private:
    void reserve(int n);

    double *block_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
    int count_ = 0;
    bool started_ = false;
};

// The complete arrays of a grid at the end of its block, owned here until a
// dataset takes them (set a pointer to null once it was handed over).
struct CNgrid_arrays {
    double *coords[3] = {};
    double *values = nullptr;
    int n[3] = {1, 1, 1};

    CNgrid_arrays() = default;
    CNgrid_arrays(const CNgrid_arrays &) = delete;
    CNgrid_arrays &operator=(const CNgrid_arrays &) = delete;
    ~CNgrid_arrays();
};

// The lines of a grid block with naxes axes (2: x, y and the values of a
// CONTOUR block; 3: x, y, z and the values of a GRID4D block). The numbers
// of the data lines fill, in this order, the coordinates of every axis
// whose grid option is on and then the values; the numbers a line has left
// after completing an array wait in the number buffer for the next data
// line. Every number of a data line counts, so that a grid written one row
// per line keeps each value in its place, and a data line of any length is
// read whole: piece by piece as the arrays still take numbers, the rest
// dropped once all are complete. An option line with binary reads the
// pending array instead.
//
// Each array is made once, with the counts current when it starts, and
// keeps that size; which array is pending is decided anew for every line,
// so grid options switched in the middle of a block make the numbers go
// where the options now say, and an array left unfinished resumes where it
// stopped. Counts changed later are reconciled at the end (finish).
class CNgrid_block : public CNblock_reader {
public:
    // type is the block name of the messages ("RECTGRID", "GRID4D  "),
    // label that of the verbose option echo ("Rectgrid", "GRID4D  ").
    CNgrid_block(int naxes, const char *type, const char *label, int *lineno, int verbose);

    CNgrid_axis_options axis[3];

    void data_line(const char *begin, const char *end) override;
    bool takes_long_lines() const override { return true; }
    void long_data_line(CNstream *fp, char *line, int len, int *lineno) override;
    bool own_option(const char *keyword, const char *value) override;
    void option_line_done(CNstream *fp, int *lineno) override;

    // At the end of the block: the complete grid in out, repaired with the
    // warnings of the block type, or false (out untouched) when no grid can
    // be made: no value array, an error while reading, counts that are no
    // longer usable, or far too few values to fill the rest with 0.
    bool finish(CNgrid_arrays &out);

    // The option refs of this block's own options.
    CNgrid_option_refs option_refs();

private:
    static constexpr int none = -1;

    // The array the next numbers go to: an axis 0..naxes-1, naxes for the
    // values, or none when all are complete.
    int pending() const;
    CNgrid_array &array(int k) { return k < naxes_ ? coords_[k] : values_; }
    // Checks the counts array k needs (one axis, or all axes for the
    // values) and gives its size; false with the messages when unusable.
    bool array_size(int k, int lineno, long long *size) const;
    // The size of array k as it starts at lineno, with the verbose message
    // that it is being read; false (the block in error) when unusable.
    bool begin_array(int k, int lineno, long long *size);
    void reading_message(int k, int lineno) const;
    void complete_axis(int k, int n, CNgrid_arrays &out);
    void too_few_message(const int *n, int found) const;
    // A warning when no value of the grid is finite, or when the finite
    // ones span a range a double cannot hold.
    void values_message(const double *v, long long total) const;

    const int naxes_;
    const char *type_;
    const char *label_;
    int *lineno_;
    const int verbose_;
    int gridflag_[3] = {0, 0, 0};
    CNgrid_array coords_[3];
    CNgrid_array values_;
    std::vector<double> numbers_ = std::vector<double>(CN_GRID_NUMBERS);
    int nnumbers_ = 0;
    // The text of a long line: a word cut at the end of one piece, followed
    // by the next piece (made at the first long line).
    std::vector<char> long_text_;
    std::vector<char> long_piece_;
    int binary_ = 0;
    bool error_ = false;
};
