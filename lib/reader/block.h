// Block reading: the line loop every QOX block reader shares, from the line
// after a header line up to the next header line or the end of the input.
//
// A block reader derives from CNblock_reader and keeps only what is its own:
// what a blank line means, how a data line is read, which option keywords it
// takes itself, and what an option line may announce (binary arrays).
// CNqox_read_block does the rest, the same way for every block type:
//
//   blank line       -> blank_line()
//   "$" header line  -> copied into the header buffer with its "$" blanked;
//                       the block ends (status 1)
//   "@" annotation   -> CNparse_annotation_line into records.annothead/tail
//   "%" option line  -> own_option() is offered every pair first; the pairs
//                       it does not take go to the view, plotset, dataset,
//                       global-curve and curve records, in that order,
//                       skipping those the reader left null; a pair nobody
//                       takes is warned about. A pending contours list then
//                       becomes contour steps, and option_line_done() runs
//                       (it may read binary arrays from the stream).
//   anything else    -> data_line()
//
// A line longer than a line buffer holds is read no further than its first
// piece, which is handled as a line of its class; the rest up to its newline
// is dropped first, so messages name the line's last physical line and
// binary arrays start after its newline. A data line that lost text that
// way gets one warning; option and header lines are cut again to what the
// tokenizer takes (CNqox_tokenizer_line), which warns for them. A line that
// holds a NUL byte gets a warning: its text ends there.
//
// Data lines are taken straight from the stream's buffer when they hold no
// comment, continuation or NUL and fit a line buffer; the text handed to
// data_line() is then exactly what the line reader would have produced.
#pragma once

#include <memory>
#include <string>

#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "reader/qoxutil.h"

class CNstream;
struct CNdataset;
struct CNview;
struct CNgbcurve_property;
struct CNcurve_property;
struct CNcontstep;
struct CNannotation;

// Capacity of the line and header buffers of the readers.
constexpr int CN_QOX_LINE_MAX = 5120;

// The reader-local records an option line can fill; a null record is not
// offered. The contour-step and annotation lists must be given.
struct CNblock_records {
    CNview *view = nullptr;
    CNplotset_property *plot = nullptr;
    CNdataset_property *data = nullptr;
    CNgbcurve_property *gbcurve = nullptr;
    CNcurve_property *curve = nullptr;
    CNcontstep **cstephead = nullptr;
    CNcontstep **csteptail = nullptr;
    CNannotation **annothead = nullptr;
    CNannotation **annottail = nullptr;
};

// The reader-local records of one block: the view, plot-set and dataset
// options it collects and its annotation and contour-step lists. What was
// not handed to a dataset is freed with it.
class CNblock_locals {
public:
    CNblock_locals();
    CNblock_locals(const CNblock_locals &) = delete;
    CNblock_locals &operator=(const CNblock_locals &) = delete;
    ~CNblock_locals();

    // The records the block loop fills; a reader with curve options adds
    // its curve records.
    CNblock_records records();
    // Gives the dataset the annotations, then merges the options given in
    // the block into its own (only those given replace its values), and
    // makes a non-empty contour-step list its step list.
    void hand_over(CNdataset *ds);

    std::unique_ptr<CNview> view;
    CNplotset_property pt;
    CNdataset_property dp;
    CNannotation *annothead = nullptr;
    CNannotation *annottail = nullptr;
    CNcontstep *cstephead = nullptr;
    CNcontstep *csteptail = nullptr;
};

class CNblock_reader {
public:
    virtual ~CNblock_reader() = default;
    // A blank (or comment-only) line.
    virtual void blank_line() {}
    // A data line [begin, end): blank-stripped, ending with its newline, not
    // NUL-terminated; it may point into the stream's buffer.
    virtual void data_line(const char *begin, const char *end) = 0;
    // True for a reader that takes data lines of any length: a data line
    // too long for the line buffer then comes to long_data_line() instead
    // of being cut.
    virtual bool takes_long_lines() const { return false; }
    // The first piece [line, line + len) of such a line (blank-stripped,
    // ending with a newline that is not part of the line); the reader reads
    // the rest from fp (CNget_line_piece), at least up to its newline.
    virtual void long_data_line(CNstream *fp, char *line, int len, int *lineno);
    // Offered each pair of an option line before the property records;
    // returns true when it took the pair.
    virtual bool own_option(const char *keyword, const char *value)
    {
        (void)keyword;
        (void)value;
        return false;
    }
    // After an option line has been handed out; the stream is positioned
    // right after its newline.
    virtual void option_line_done(CNstream *fp, int *lineno)
    {
        (void)fp;
        (void)lineno;
    }
};

// The reader's own keywords of a lone option line of a block with binary
// arrays (npts and binary, CNqox_take_binary_option): what the option
// readers read_cv_options and read_vector_options hand to CNqox_parse_options.
class CNbinary_option_reader : public CNblock_reader {
public:
    CNbinary_option_reader(const char *type, CNoptval *npts, int *binary, int verbose)
        : type_(type), npts_(npts), binary_(binary), verbose_(verbose) {}
    void data_line(const char *, const char *) override {}
    bool own_option(const char *keyword, const char *value) override
    {
        return CNqox_take_binary_option(type_, keyword, value, npts_, binary_, verbose_);
    }

private:
    const char *type_;
    CNoptval *npts_;
    int *binary_;
    int verbose_;
};

// A block reader whose option lines may announce binary arrays (curves,
// vectors): it takes npts and binary for itself, and after an option line
// that said binary checks the count and hands it to read_binary(). When the
// count was missing or not positive, countfailed_ stays set until the next
// binary option line, and the readers skip their data lines meanwhile.
class CNbinary_block_reader : public CNblock_reader {
public:
    CNbinary_block_reader(const char *type, int verbose) : type_(type), verbose_(verbose) {}
    bool own_option(const char *keyword, const char *value) override
    {
        return CNqox_take_binary_option(type_, keyword, value, &npts_, &binary_, verbose_);
    }
    void option_line_done(CNstream *fp, int *lineno) override
    {
        if (!binary_)
            return;
        binary_ = 0;
        long long n = 0;
        countfailed_ = CNqox_check_points(&npts_, &n, "npts", type_, *lineno) != 0;
        if (countfailed_)
            return;
        read_binary(fp, n);
        npts_ = CNoptval{};
    }

protected:
    // Reads the arrays of n values each that follow the option line.
    virtual void read_binary(CNstream *fp, long long n) = 0;
    bool countfailed_ = false;

private:
    const char *type_;
    int verbose_;
    CNoptval npts_;
    int binary_ = 0;
};

// Reads a block. Returns 1 when it stopped at a header line (now in header,
// "$" blanked), -1 at the end of the input.
int CNqox_read_block(CNstream *fp, int *lineno, std::string &header, CNblock_reader &reader,
                     const CNblock_records &records, int verbose);

// Hands out the pairs of one option line (text after its "%"): reader's own
// keywords first, then the records in order; warns about what is left.
// lineno is the line number a warning about a too long line names (callers
// that handle a lone line know none and leave it 0).
void CNqox_parse_options(const char *text, CNblock_reader &reader,
                         const CNblock_records &records, int verbose, int lineno = 0);

// Hands one pair (keyword in lower case, value without quotes) out as
// CNqox_parse_options does with each pair of a line: the reader's own
// keywords first, then the records in order; warns when nobody takes it.
// The caller turns a pending contours list into steps afterwards.
void CNqox_apply_option(const char *keyword, const char *value, CNblock_reader &reader,
                        const CNblock_records &records, int verbose);
// "datafile" and the text, as the tokenizer expects an option or header
// line. A text longer than the 990 characters that fit the tokenizer's line
// buffer (its newline not counted) is cut at the last blank or tab within
// them, so that no word is kept cut in two, with one warning naming lineno.
std::string CNqox_tokenizer_line(const char *text, int lineno);

// Discards the lines of a block, option and annotation lines included, up to
// the next header line. Returns 1 (header line in header, "$" blanked) or -1
// at the end of the input.
int CNqox_skip_block(CNstream *fp, int *lineno, std::string &header);
