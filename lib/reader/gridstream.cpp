#include "reader/gridstream.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/message.h"
#include "input/numbers.h"
#include "input/stream.h"
#include "model/array.h"
#include "options/strings.h"
#include "options/tokenizer.h"

namespace {

// Character classes of the word splitter as the grid lines use it: word
// characters, separators ('=' among them, as in CNgetwords) and characters
// whose handling (quotes, parentheses, escapes, the end of a C string) is
// left to the word splitter itself.
enum : unsigned char { word_char = 0, separator = 1, special = 2 };

struct WordClasses {
    unsigned char table[256] = {};
    WordClasses()
    {
        for (char c : {' ', '\t', '\n', '[', ']', ':', ',', '='})
            table[static_cast<unsigned char>(c)] = separator;
        for (char c : {'"', '\'', '(', ')', '\\', '\0'})
            table[static_cast<unsigned char>(c)] = special;
    }
};
const WordClasses classes;

// The texts that name one axis: its keywords and its messages.
struct AxisTexts {
    const char *n;
    const char *min;
    const char *max;
    const char *grid;
    const char *reading;
    const char *too_few;
    const char *no_limits;
    const char *setting;
};

const AxisTexts axis_texts[3] = {
    {"nx", "xmin", "xmax", "xgrid", "\n   Reading %d x-values...line=%d\n",
     "Too few x-points read in - need %d values.\n", "xmin and/or xmax has not been specified.\n",
     "   ******* Setting xmin=%g xmax=%g\n"},
    {"ny", "ymin", "ymax", "ygrid", "\n   Reading %d y-values...line=%d\n",
     "Too few y-points read in - need %d values.\n", "ymin and/or ymax has not been specified.\n",
     "   ******* Setting ymin=%g ymax=%g\n"},
    {"nz", "zmin", "zmax", "zgrid", "\n   Reading %d z-values...line=%d\n",
     "Too few z-points read in - need %d values.\n", "zmin and/or zmax has not been specified.\n",
     "   ******* Setting zmin=%g zmax=%g\n"},
};

// Room for the first values of an array whose count is large; it then
// doubles as values arrive.
constexpr int first_room = 4096;

void set_number(CNoptval *opt, const char *value)
{
    double v = 0.0;
    CNscan_strtod(value, value + std::strlen(value), &v);
    opt->value = v;
    opt->defined = 1;
}

void warning_prefix(int lineno, const char *type)
{
    CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: ", lineno, type);
}

// The count of option opt when it is usable as an array length; false with
// the messages of the count check, or with a message of its own when the
// count is beyond what an array can hold.
bool usable_count(const CNoptval *opt, const char *keyword, const char *type, int lineno,
                  long long *count)
{
    if (CNqox_check_points(opt, count, keyword, type, lineno) != 0)
        return false;
    if (*count > CN_QOX_MAX_ARRAY) {
        warning_prefix(lineno, type);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "No of array points is greater than %lld : %s=%lld\n", CN_QOX_MAX_ARRAY, keyword,
                  *count);
        return false;
    }
    return true;
}

// Appends the words of [begin, end), converted, to buf while *nbuf is below
// capacity; false when the line needs the word splitter itself: a quote, a
// parenthesis, an escape, a NUL, or a word it would cut (which comes with
// the splitter's message).
bool scan_plain_words(const char *begin, const char *end, double *buf, int capacity, int *nbuf)
{
    const char *p = begin;
    while (p < end) {
        while (p < end && classes.table[static_cast<unsigned char>(*p)] == separator)
            ++p;
        if (p == end)
            break;
        const char *w = p;
        for (; p < end; ++p) {
            unsigned char c = classes.table[static_cast<unsigned char>(*p)];
            if (c == separator)
                break;
            if (c == special)
                return false;
        }
        if (p - w > CN_MAX_WORDLEN)
            return false;
        if (*nbuf < capacity)
            CNscan_strtod(w, p, &buf[(*nbuf)++]);
    }
    return true;
}

} // namespace

void CNqox_scan_line(const char *begin, const char *end, double *buf, int capacity, int *nbuf)
{
    const int start = *nbuf;
    if (!scan_plain_words(begin, end, buf, capacity, nbuf)) {
        // the word splitter takes the line from its start again
        *nbuf = start;
        std::string line(begin, end);
        CNqox_read_line(line.c_str(), buf, capacity, nbuf);
    }
}

bool CNqox_may_zero_fill(long long total, long long found, long long free)
{
    return found >= total || total <= free || 2 * found >= total;
}

int CNqox_option_int(const CNoptval &opt)
{
    double v = opt.value;
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

void CNqox_set_boolean_option(CNoptval *opt, const char *keyword, const char *value)
{
    short b = opt->value != 0.0;
    // reports a word that is no boolean and then leaves b as it was
    CNassign_boolean_keyword(&b, value, keyword, 0);
    if (CNstring_to_boolean(value) == -1)
        return;
    opt->value = b;
    opt->defined = 1;
}

bool CNqox_take_grid_option(const CNgrid_option_refs &refs, const char *label,
                            const char *keyword, const char *value, int verbose)
{
    for (int a = 0; a < refs.naxes; ++a) {
        const AxisTexts &t = axis_texts[a];
        if (std::strcmp(keyword, t.min) == 0 || std::strcmp(keyword, t.max) == 0) {
            CNoptval *opt = std::strcmp(keyword, t.min) == 0 ? refs.min[a] : refs.max[a];
            set_number(opt, value);
            if (verbose)
                CNmessage(CNseverity::info, CNchannel::out, "   %s: %-14s= %g\n", label, keyword,
                          opt->value);
            return true;
        }
        if (std::strcmp(keyword, t.n) == 0 || std::strcmp(keyword, t.grid) == 0) {
            bool isgrid = std::strcmp(keyword, t.grid) == 0;
            CNoptval *opt = isgrid ? refs.grid[a] : refs.n[a];
            if (isgrid)
                CNqox_set_boolean_option(opt, keyword, value);
            else
                set_number(opt, value);
            if (verbose)
                CNmessage(CNseverity::info, CNchannel::out, "   %s: %-14s= %d\n", label, keyword,
                          CNqox_option_int(*opt));
            return true;
        }
    }
    if (std::strcmp(keyword, "binary") == 0 ||
        (std::strcmp(keyword, "format") == 0 && std::strcmp(value, "binary") == 0)) {
        *refs.binary = 1;
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out, "   %s: %-14s= %s\n", label, "Binary",
                      "ON");
        return true;
    }
    return false;
}

CNgrid_array::~CNgrid_array()
{
    if (block_)
        CNfree_1D_double_array(block_);
}

void CNgrid_array::start(int size)
{
    if (block_)
        CNfree_1D_double_array(block_);
    block_ = nullptr;
    capacity_ = 0;
    size_ = size;
    count_ = 0;
    started_ = true;
}

void CNgrid_array::take(double *block, int n)
{
    if (block_)
        CNfree_1D_double_array(block_);
    block_ = block;
    capacity_ = size_ = count_ = n;
    started_ = true;
}

void CNgrid_array::reserve(int n)
{
    if (n <= capacity_)
        return;
    long long cap = capacity_ > 0 ? 2LL * capacity_ : first_room;
    if (cap < n)
        cap = n;
    if (cap > size_)
        cap = size_;
    // a fresh block is all zeros, so the entries past the values stay 0
    double *grown = CNcreate_1D_double_array(static_cast<int>(cap));
    if (count_ > 0)
        std::memcpy(grown, block_, static_cast<std::size_t>(count_) * sizeof(double));
    if (block_)
        CNfree_1D_double_array(block_);
    block_ = grown;
    capacity_ = static_cast<int>(cap);
}

void CNgrid_array::fill(double *buf, int *nbuf)
{
    if (!started_ || count_ >= size_ || *nbuf <= 0)
        return;
    long long want = static_cast<long long>(count_) + *nbuf;
    reserve(want < size_ ? static_cast<int>(want) : size_);
    // capacity_ is at most size_ and holds every buffered value that fits
    CNqox_filter_array(buf, nbuf, block_, &count_, capacity_);
}

double *CNgrid_array::release(int n)
{
    double *out;
    if (block_ && capacity_ == n) {
        out = block_;
        block_ = nullptr;
    } else {
        out = CNcreate_1D_double_array(n);
        int m = count_ < n ? count_ : n;
        if (m > 0)
            std::memcpy(out, block_, static_cast<std::size_t>(m) * sizeof(double));
    }
    start(0);
    started_ = false;
    return out;
}

CNgrid_arrays::~CNgrid_arrays()
{
    for (double *a : coords)
        if (a)
            CNfree_1D_double_array(a);
    if (values)
        CNfree_1D_double_array(values);
}

CNgrid_block::CNgrid_block(int naxes, const char *type, const char *label, int *lineno,
                           int verbose)
    : naxes_(naxes < 1 ? 1 : naxes > 3 ? 3 : naxes), type_(type), label_(label),
      lineno_(lineno), verbose_(verbose)
{
}

CNgrid_option_refs CNgrid_block::option_refs()
{
    CNgrid_option_refs refs;
    refs.naxes = naxes_;
    for (int a = 0; a < naxes_; ++a) {
        refs.min[a] = &axis[a].min;
        refs.max[a] = &axis[a].max;
        refs.n[a] = &axis[a].n;
        refs.grid[a] = &axis[a].grid;
    }
    refs.binary = &binary_;
    return refs;
}

bool CNgrid_block::own_option(const char *keyword, const char *value)
{
    return CNqox_take_grid_option(option_refs(), label_, keyword, value, verbose_);
}

int CNgrid_block::pending() const
{
    for (int k = 0; k < naxes_; ++k)
        if (gridflag_[k] && !coords_[k].done())
            return k;
    return values_.done() ? none : naxes_;
}

bool CNgrid_block::array_size(int k, int lineno, long long *size) const
{
    if (k < naxes_)
        return usable_count(&axis[k].n, axis_texts[k].n, type_, lineno, size);
    // Every factor is below 2^31 and the running product is checked before
    // the next factor, so the product never overflows 64 bits.
    long long product = 1;
    for (int a = 0; a < naxes_; ++a) {
        long long n = 0;
        if (!usable_count(&axis[a].n, axis_texts[a].n, type_, lineno, &n))
            return false;
        product *= n;
        if (product > CN_QOX_MAX_ARRAY) {
            warning_prefix(lineno, type_);
            CNmessage(CNseverity::warning, CNchannel::err,
                      "No of grid points is greater than %lld\n", CN_QOX_MAX_ARRAY);
            return false;
        }
    }
    *size = product;
    return true;
}

bool CNgrid_block::begin_array(int k, int lineno, long long *size)
{
    if (!array_size(k, lineno, size)) {
        error_ = true;
        return false;
    }
    if (verbose_)
        reading_message(k, lineno);
    return true;
}

void CNgrid_block::reading_message(int k, int lineno) const
{
    if (k < naxes_) {
        CNmessage(CNseverity::info, CNchannel::out, axis_texts[k].reading,
                  CNqox_option_int(axis[k].n), lineno);
    } else if (naxes_ == 2) {
        CNmessage(CNseverity::info, CNchannel::out, "\n   Reading %d x %d z-values...line=%d\n",
                  CNqox_option_int(axis[0].n), CNqox_option_int(axis[1].n), lineno);
    } else {
        CNmessage(CNseverity::info, CNchannel::out,
                  "\n   Reading %d x %d x %d t-values...line=%d\n", CNqox_option_int(axis[0].n),
                  CNqox_option_int(axis[1].n), CNqox_option_int(axis[2].n), lineno);
    }
}

void CNgrid_block::data_line(const char *begin, const char *end)
{
    if (error_)
        return;
    int k = pending();
    if (k == none)
        return;
    CNgrid_array &a = array(k);
    if (!a.started()) {
        long long size = 0;
        if (!begin_array(k, *lineno_, &size))
            return;
        a.start(static_cast<int>(size));
    }
    CNqox_scan_line(begin, end, numbers_.data(), CN_GRID_NUMBERS, &nnumbers_);
    a.fill(numbers_.data(), &nnumbers_);
}

void CNgrid_block::long_data_line(CNstream *fp, char *line, int len, int *lineno)
{
    if (long_text_.empty()) {
        long_text_.resize(std::size_t(CN_MAX_WORDLEN) + CN_QOX_LINE_MAX);
        long_piece_.resize(CN_QOX_LINE_MAX);
    }
    char *buf = long_text_.data();
    // The lines counted so far; the messages of the numbers name the line
    // being read, as after the line reader.
    int counted = *lineno;
    const char *text = line;
    // every piece but the last ends with a newline that is no part of it
    std::size_t n = len > 0 ? std::size_t(len) - 1 : 0;
    bool more = true;
    std::size_t carry = 0;
    // A word longer than a word may be keeps its first characters only, as
    // the word splitter keeps them: once the carried word has more, the
    // rest of it is dropped from the pieces that follow.
    bool dropping = false;
    int prev = ' ';
    for (;;) {
        if (n > 0) prev = static_cast<unsigned char>(text[n - 1]);
        if (dropping) {
            std::size_t skip = 0;
            while (skip < n && classes.table[static_cast<unsigned char>(text[skip])] != separator)
                ++skip;
            dropping = skip == n;
            text += skip;
            n -= skip;
        }
        std::memcpy(buf + carry, text, n);
        const std::size_t total = carry + n;
        // The last word of a piece may go on in the next one: it waits for
        // it, cut to one character more than a word may have (enough for
        // the word splitter to cut it and say so).
        std::size_t cut = total;
        if (more && !dropping) {
            while (cut > 0 && classes.table[static_cast<unsigned char>(buf[cut - 1])] != separator)
                --cut;
        } else if (more) {
            cut = 0;
        }
        carry = total - cut;
        if (carry > std::size_t(CN_MAX_WORDLEN) + 1) {
            carry = std::size_t(CN_MAX_WORDLEN) + 1;
            dropping = true;
        }
        // the line's own number, counted once its last piece is read
        *lineno = more ? counted + 1 : counted;
        if (cut > 0)
            data_line(buf, buf + cut);
        std::memmove(buf, buf + cut, carry);
        if (!more)
            break;
        if (error_ || pending() == none) {
            CNskip_line_rest(fp, &counted, CN_QOX_LINE_MAX);
            break;
        }
        int more_piece = 0;
        int nul = 0;
        int got = CNget_line_piece(fp, long_piece_.data(), &counted, CN_QOX_LINE_MAX, prev,
                                   &more_piece, &nul);
        if (nul)
            CNmessage(
                CNseverity::warning, CNchannel::err,
                "   warning (line %3d): line holds a NUL byte, its text from there on is ignored\n",
                counted);
        more = more_piece != 0;
        text = long_piece_.data();
        n = std::size_t(got);
        if (more && n > 0)
            --n;
    }
    *lineno = counted;
}

void CNgrid_block::option_line_done(CNstream *fp, int *lineno)
{
    for (int k = 0; k < naxes_; ++k)
        if (axis[k].grid.defined)
            gridflag_[k] = CNqox_option_int(axis[k].grid);
    if (!binary_)
        return;
    binary_ = 0;
    if (error_)
        return;
    int k = pending();
    if (k == none)
        return;
    long long size = 0;
    if (!begin_array(k, *lineno, &size))
        return;
    double *block = CNqox_read_binary_dbl_array(fp, size);
    if (!block) {
        error_ = true;
        return;
    }
    array(k).take(block, static_cast<int>(size));
}

void CNgrid_block::complete_axis(int k, int n, CNgrid_arrays &out)
{
    const AxisTexts &t = axis_texts[k];
    int lineno = *lineno_;
    if (gridflag_[k]) {
        CNgrid_array &a = coords_[k];
        int c = !a.started() ? 0 : a.count() < n ? a.count() : n;
        double *x = a.release(n);
        out.coords[k] = x;
        // A coordinate that is not a number or infinite is kept as given,
        // with a warning naming the first one.
        for (int i = 0; i < c; ++i) {
            if (!std::isfinite(x[i])) {
                warning_prefix(lineno, type_);
                CNmessage(CNseverity::warning, CNchannel::err, "%c-coordinate %d is not finite\n",
                          t.min[0], i + 1);
                break;
            }
        }
        if (c >= n)
            return;
        warning_prefix(lineno, type_);
        CNmessage(CNseverity::warning, CNchannel::err, t.too_few, n);
        double interval = c > 1 ? x[c - 1] - x[c - 2] : 1.0;
        CNmessage(CNseverity::warning, CNchannel::err,
                  "   ******* Assuming uniform intervals of %g", interval);
        CNmessage(CNseverity::warning, CNchannel::err, " for the remaining grid points\n");
        // Without a coordinate read the axis starts at 0.
        double last = c > 0 ? x[c - 1] : -interval;
        for (int i = c; i < n; ++i)
            x[i] = last + (i - c + 1) * interval;
        return;
    }
    double lo = axis[k].min.value;
    double hi = axis[k].max.value;
    // A limit that is not finite counts as not given.
    bool lo_given = axis[k].min.defined != 0;
    bool hi_given = axis[k].max.defined != 0;
    if (lo_given && !std::isfinite(lo)) {
        warning_prefix(lineno, type_);
        CNmessage(CNseverity::warning, CNchannel::err, "%s is not finite\n", t.min);
        lo_given = false;
    }
    if (hi_given && !std::isfinite(hi)) {
        warning_prefix(lineno, type_);
        CNmessage(CNseverity::warning, CNchannel::err, "%s is not finite\n", t.max);
        hi_given = false;
    }
    if (!lo_given || !hi_given) {
        warning_prefix(lineno, type_);
        CNmessage(CNseverity::warning, CNchannel::err, "%s", t.no_limits);
        lo = 0.0;
        hi = n;
        CNmessage(CNseverity::warning, CNchannel::err, t.setting, lo, hi);
    }
    double *x = CNcreate_1D_double_array(n);
    // A single point is the minimum itself: there is no interval to divide.
    if (n == 1) {
        x[0] = lo;
    } else if (std::isfinite((n - 1) * (hi - lo))) {
        // the largest multiple of the difference is finite, and so is
        // every one of them
        for (int i = 0; i < n; ++i)
            x[i] = lo + i * (hi - lo) / (n - 1);
    } else {
        // Limits so far apart that their difference, or a multiple of it,
        // overflows: each point is weighted from both ends, terms no
        // larger than the limits.
        const double last = n - 1;
        for (int i = 0; i < n; ++i)
            x[i] = lo * ((last - i) / last) + hi * (i / last);
    }
    out.coords[k] = x;
}

void CNgrid_block::too_few_message(const int *n, int found) const
{
    warning_prefix(*lineno_, type_);
    if (naxes_ == 2)
        CNmessage(CNseverity::warning, CNchannel::err,
                  "Too few points! Need %d x %d points (Found %d)\n", n[0], n[1], found);
    else
        CNmessage(CNseverity::warning, CNchannel::err,
                  "Too few points! Need %d x %d x %d points (Found %d)\n", n[0], n[1], n[2], found);
}

bool CNgrid_block::finish(CNgrid_arrays &out)
{
    if (!values_.started() || error_)
        return false;
    int lineno = *lineno_;
    // The counts may have changed since the arrays were made: the grid is
    // made with the counts the block ends with.
    long long total = 0;
    if (!array_size(naxes_, lineno, &total))
        return false;
    int n[3] = {1, 1, 1};
    for (int a = 0; a < naxes_; ++a)
        n[a] = CNqox_option_int(axis[a].n);
    int found = values_.count() < total ? values_.count() : static_cast<int>(total);

    // Far too few values: refused before any array of the grid is made. A
    // grid of two axes is a rectangular one, meshed once it is read.
    const long long free = naxes_ == 2 ? CN_MESHED_GRID_FILL_FREE : CN_GRID_FILL_FREE;
    if (!CNqox_may_zero_fill(total, found, free)) {
        too_few_message(n, found);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "   ******* Too many points are missing to assume 0-values:"
                  " no grid is made\n");
        return false;
    }
    for (int a = 0; a < naxes_; ++a) {
        complete_axis(a, n[a], out);
        out.n[a] = n[a];
    }
    if (found < total) {
        too_few_message(n, found);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "   ******* Assuming 0-values for the remaining grid points\n");
    }
    out.values = values_.release(static_cast<int>(total));
    values_message(out.values, total);
    return true;
}

void CNgrid_block::values_message(const double *v, long long total) const
{
    // what the contour levels made of such values could not say
    double lo = 0, hi = 0;
    bool any = false;
    for (long long i = 0; i < total; ++i) {
        if (!std::isfinite(v[i]))
            continue;
        if (!any) {
            lo = hi = v[i];
            any = true;
        } else if (v[i] < lo) {
            lo = v[i];
        } else if (v[i] > hi) {
            hi = v[i];
        }
    }
    if (!any) {
        warning_prefix(*lineno_, type_);
        CNmessage(CNseverity::warning, CNchannel::err, "no value of the grid is finite\n");
    } else if (!std::isfinite(hi - lo)) {
        warning_prefix(*lineno_, type_);
        CNmessage(CNseverity::warning, CNchannel::err,
                  "the range of the grid's values (%g to %g) is not finite\n", lo, hi);
    }
}
