// Number scanning over a char range, with exactly the results of the C
// library's "%lf" and "%d" scanf conversions and of strtod, at a fraction of
// their cost (std::from_chars for the plain decimal forms).
#pragma once

// Skips C-locale white space (space, \t, \n, \v, \f, \r); stops at end or at
// a NUL, which ends a C string.
const char *CNskip_space(const char *p, const char *end);

// One scanf "%lf" conversion at p (leading white space skipped). Returns the
// position after the characters the conversion consumed, or nullptr when it
// fails (*value is then unchanged). Like scanf it consumes the longest prefix
// that could still begin a number ("1e+" of "1e+x") and converts the valid
// part of it, so "1e" gives 1 and consumes both characters.
const char *CNscan_double(const char *p, const char *end, double *value);

// One scanf "%d" conversion at p: sign and decimal digits, the value reduced
// to int as the C library does (saturated to long, then cut to 32 bits).
// Returns the position after the digits, or nullptr when there are none.
const char *CNscan_int(const char *p, const char *end, int *value);

// The scan "%lf %lf %d" (ndouble 2) or "%lf %lf %lf %d" (ndouble 3) of one
// data line: fills xyz[0..ndouble-1] and id as far as they convert and
// returns what sscanf would: -1 when the text holds nothing but white space,
// else the number of items converted.
int CNscan_point_line(const char *p, const char *end, int ndouble, double *xyz, int *id);

// strtod on [p, end): returns the end of the number and sets *value, or
// returns p with *value 0 when no number starts there (atof's 0).
const char *CNscan_strtod(const char *p, const char *end, double *value);
