#include "foreign/countfile.h"

#include "input/message.h"
#include "input/stream.h"
#include "model/bounds.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/point.h"
#include "options/curve_property.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/strings.h"
#include "options/tokenizer.h"
#include "options/view.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

// Longest option text accepted: the tokenizer gets the line in a 1000-byte
// buffer behind a short command word.
constexpr std::size_t MAX_OPTION_TEXT = 990;

// Doubles read per chunk in the binary form: a count in the file never makes
// the reader allocate more than the input has actually delivered.
constexpr std::size_t BINARY_CHUNK = 8192;

// The property records and the view that collect the options of one file.
struct Collected {
    std::unique_ptr<CNview> view = CNcreate_view();
    CNplotset_property plotset;
    CNdataset_property dataset;
    CNcurve_property curve;
    CNgbcurve_property gbcurve;

    Collected()
    {
        CNset_default_plotset_property(&plotset);
        CNset_default_dataset_property(&dataset);
        CNset_default_curve_property(&curve);
        CNset_default_gbcurve_property(&gbcurve);
    }
    ~Collected()
    {
        CNdelete_plotset_property_fields(&plotset);
        CNdelete_dataset_property_fields(&dataset);
        CNdelete_curve_property_fields(&curve);
        CNdelete_gbcurve_property_fields(&gbcurve);
    }
};

// The curves read so far; discarded unless handed to a dataset.
struct CurveList {
    CNcurve *head = nullptr;
    CNcurve *tail = nullptr;
    ~CurveList() { CNdelete_curve_list(head, tail); }
};

// The plot range a file's header gives: six bounds as read for 3D files;
// for 2D files the four read ones and +-h for z, h half the smaller of the
// absolute x and y extents.
struct PlotRange {
    double v[6] = {0, 0, 0, 0, 0, 0};

    void finish_2d()
    {
        double h = 0.5 * std::fmin(std::fabs(v[1] - v[0]), std::fabs(v[3] - v[2]));
        v[4] = -h;
        v[5] = h;
    }
};

// True when the next bytes are a line end ("\n", or "\r\n" as files from
// other systems have it); the line end is then consumed.
bool take_line_end(CNstream *fp)
{
    int c = fp->peek();
    if (c == '\n') {
        fp->getc();
        return true;
    }
    if (c != '\r') return false;
    fp->getc();
    if (fp->peek() == '\n') {
        fp->getc();
        return true;
    }
    fp->ungetc('\r');
    return false;
}

// Reads the next option line ("%" as first significant character) whole,
// however long its physical line is, so that no rest of a long line is ever
// taken for numbers. Blanks and comment lines before it are consumed.
// Returns 1 with the text after the "%" (blank-stripped, uncommented, with
// its newline unless a comment cut it) in line, 0 when the next significant
// character is no "%" (left unread), -1 at the end of the input. Text beyond
// MAX_OPTION_TEXT characters is not stored; too_long tells it was there.
// A last line without newline is read like any other.
// first is set to the number of the line the "%" stands on.
int read_option_line(CNstream *fp, int *lineno, std::string &line, bool &too_long,
                     int &first)
{
    for (;;) {
        if (take_line_end(fp)) {
            ++*lineno;
            continue;
        }
        int c = fp->peek();
        if (c == CNstream::END) return -1;
        if (c == ' ' || c == '\t') {
            fp->getc();
            continue;
        }
        if (c == '#') {
            for (;;) {
                if (take_line_end(fp)) {
                    ++*lineno;
                    break;
                }
                if (fp->getc() == CNstream::END) return -1;
            }
            continue;
        }
        if (c != '%') return 0;
        fp->getc();
        first = *lineno;
        break;
    }

    // The physical line: a backslash before the newline joins the next line
    // (inside a comment too); leading blanks are dropped and the text stops
    // at the first "#" that no backslash escapes.
    line.clear();
    too_long = false;
    std::size_t dropped = 0;  // characters of the text beyond the limit
    bool in_comment = false;
    int prev = ' ';
    for (;;) {
        // The end of the input ends a last line without newline as if the
        // newline were there.
        if (take_line_end(fp) || fp->peek() == CNstream::END) {
            ++*lineno;
            if (prev == '\\') {
                // The backslash is the last character of the text: either
                // the last one stored or the last one dropped.
                if (!in_comment) {
                    if (dropped > 0)
                        --dropped;
                    else if (!line.empty())
                        line.pop_back();
                }
                prev = '\n';
                continue;
            }
            break;
        }
        int c = fp->getc();
        if (!in_comment) {
            if (c == '#' && prev != '\\') {
                in_comment = true;
            } else if (line.empty() && (c == ' ' || c == '\t')) {
                // leading blank
            } else if (line.size() < MAX_OPTION_TEXT) {
                line.push_back(static_cast<char>(c));
            } else {
                ++dropped;
            }
        }
        prev = c;
    }
    too_long = dropped > 0;
    if (!in_comment) line.push_back('\n');
    return 1;
}

// Offers one keyword=value pair to the families in their fixed order; the
// first that knows the keyword takes it.
bool offer_pair(Collected &opts, const char *key, const char *val, int verbose)
{
    return CNparse_view_property(opts.view.get(), key, val, verbose) ||
           CNparse_plotset_property(&opts.plotset, key, val, verbose) ||
           CNparse_dataset_property(&opts.dataset, key, val, verbose) ||
           CNparse_gbcurve_property(&opts.gbcurve, key, val, verbose) ||
           CNparse_curve_property(&opts.curve, key, val, verbose);
}

// Reads option lines until the next significant character is no "%" or the
// input ends, applying every pair to the collected records.
void read_dataset_options(CNstream *fp, int *lineno, Collected &opts, int verbose)
{
    std::string line;
    std::string cmd;
    for (;;) {
        int first = *lineno;
        bool too_long = false;
        if (read_option_line(fp, lineno, line, too_long, first) != 1) return;
        if (too_long) {
            CNmessage(CNseverity::warning, CNchannel::err,
                      "warning : Option line %d is longer than %d characters and is ignored\n",
                      first, static_cast<int>(MAX_OPTION_TEXT));
            continue;
        }
        // The tokenizer reads the text as a C string: it ends at a NUL.
        if (line.find('\0') != std::string::npos)
            CNmessage(
                CNseverity::warning, CNchannel::err,
                "warning : Option line %d holds a NUL byte, its text from there on is ignored\n",
                first);
        // The tokenizer skips the leading word of a line.
        cmd = "option ";
        cmd += line;

        CNwordtable keys(CN_MAX_WORDS);
        CNwordtable vals(CN_MAX_WORDS);
        if (!CNparse_line(cmd.data(), CN_OPTION_LINE_MAX, keys, vals)) continue;
        int i = 0;
        while (i < keys.count()) {
            bool taken = offer_pair(opts, keys[i], vals[i], verbose);
            if (!taken)
                CNmessage(CNseverity::warning, CNchannel::err,
                          "warning : Invalid option \"%s=%s\"\n", keys[i], vals[i]);
            CNdownshift(taken ? 1 : 0, i, keys, vals);
        }
    }
}

// Reports a format error of a count or point, with its hints and the coded
// message; j and i are 0-based, n and c the counts announced.
void readerr(int j, int n, int i, int c, int code, int lineno)
{
    CNmessage(CNseverity::error, CNchannel::err,
              "Incorrect data at data-point #%d (of %d) in curve #%d (of %d)\n", j + 1, n, i + 1,
              c);
    if (code == 3) {
        if (c == 0) CNmessage(CNseverity::error, CNchannel::err, "Expecting No. of curves...\n");
        if (n == 0)
            CNmessage(CNseverity::error, CNchannel::err, "Expecting No. of points in curve %d...\n",
                      i + 1);
        if (c != 0 && i <= c)
            CNmessage(CNseverity::error, CNchannel::err, "Expecting more curves...\n");
        if (n != 0 && j <= n)
            CNmessage(CNseverity::error, CNchannel::err, "Expecting more data points...\n");
    }
    CNerr_message(code, lineno);
}

// Makes the dataset of a file and gives it the curves. The header range is
// marked as given, so that it is written out with the dataset and read back.
CNdataset *make_dataset(const char *filename, int ID, const CNcountfile_format &format,
                        const CNbounds &b, const PlotRange &r, CurveList &curves)
{
    const char *origin = filename ? filename : "";
    CNdataset *ds = CNmake_dataset(origin, CNstring_concat(origin), format.datatype,
                                   b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax,
                                   r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], ID);
    if (!ds) return nullptr;
    ds->plot_property.flag |= CN_PS_VXMIN | CN_PS_VXMAX | CN_PS_VYMIN |
                              CN_PS_VYMAX | CN_PS_VZMIN | CN_PS_VZMAX;
    ds->curvehead = curves.head;
    ds->curvetail = curves.tail;
    curves.head = curves.tail = nullptr;
    return ds;
}

std::uint64_t load_le64(const unsigned char *p)
{
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = (u << 8) | p[k];
    return u;
}

// Decodes little-endian doubles from raw bytes.
void decode_doubles(const unsigned char *bytes, std::size_t count, double *out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = std::bit_cast<double>(load_le64(bytes + 8 * k));
}

// Reads count doubles; false on a short read.
bool read_doubles(CNstream *fp, double *out, std::size_t count)
{
    unsigned char raw[8 * 8];
    std::size_t done = 0;
    while (done < count) {
        std::size_t k = count - done < 8 ? count - done : 8;
        if (fp->read(raw, 8 * k) != 8 * k) return false;
        decode_doubles(raw, k, out + done);
        done += k;
    }
    return true;
}

} // namespace

int CNcount_from_double(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

CNdataset *CNread_as_countfile(CNstream *fp, int *lineno, const char *filename,
                               int ID, int verbose, const CNcountfile_format &format)
{
    const bool is3d = format.ndim == 3;
    Collected opts;
    CurveList curves;
    CNbounds bounds;
    PlotRange range;

    // A byte-order mark in front would make the first bounds unreadable.
    CNskip_byte_order_mark(fp);
    read_dataset_options(fp, lineno, opts, verbose);

    const int nbounds = is3d ? 6 : 4;
    for (int k = 0; k < nbounds; ++k) {
        if (CNrd_dbl(fp, &range.v[k], lineno) != 1) {
            CNerr_message(4, *lineno);
            return nullptr;
        }
    }
    if (!is3d) range.finish_2d();
    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "xmin = %f  xmax = %f  ", range.v[0],
                  range.v[1]);
        if (is3d) {
            CNmessage(CNseverity::info, CNchannel::out, "ymin = %f  ymax = %f  ", range.v[2],
                      range.v[3]);
            CNmessage(CNseverity::info, CNchannel::out, "zmin = %f  zmax = %f", range.v[4],
                      range.v[5]);
        } else {
            CNmessage(CNseverity::info, CNchannel::out, "ymin = %f  ymax = %f", range.v[2],
                      range.v[3]);
        }
        CNmessage(CNseverity::info, CNchannel::out, "...line=%d\n", *lineno);
    }

    read_dataset_options(fp, lineno, opts, verbose);
    double value = 0.0;
    if (CNrd_dbl(fp, &value, lineno) != 1) {
        readerr(0, 0, 0, 0, 3, *lineno);
        return nullptr;
    }
    const int ncurves = CNcount_from_double(value);
    if (ncurves <= 0) {
        readerr(0, 0, 0, ncurves, 1, *lineno);
        return nullptr;
    }
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "Reading %d curves...line=%d\n", ncurves,
                  *lineno);

    for (int i = 0; i < ncurves; ++i) {
        read_dataset_options(fp, lineno, opts, verbose);
        if (CNrd_dbl(fp, &value, lineno) != 1) {
            readerr(0, 0, i, ncurves, 3, *lineno);
            return nullptr;
        }
        const int npts = CNcount_from_double(value);
        if (npts <= 0) {
            readerr(0, npts, i, ncurves, 2, *lineno);
            return nullptr;
        }
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out, "Reading %d points...line=%d\n", npts,
                      *lineno);

        read_dataset_options(fp, lineno, opts, verbose);
        CNcurve *curve = CNinsert_curve(curves.head, curves.tail, i);
        if (!curve) return nullptr;
        CNset_curve_property(&curve->property, &opts.curve);
        CNdelete_curve_property_fields(&opts.curve);
        CNset_default_curve_property(&opts.curve);

        for (int j = 0; j < npts; ++j) {
            double p[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < format.ndim; ++k) {
                if (CNrd_dbl(fp, &p[k], lineno) != 1) {
                    readerr(j, npts, i, ncurves, 3, *lineno);
                    return nullptr;
                }
            }
            bounds.add(p[0], p[1], p[2]);
            if (!CNinsert_tailpoint(curve->points, p[0], p[1], p[2], j))
                return nullptr;
        }
    }
    if (!is3d) {
        bounds.zmin = range.v[4];
        bounds.zmax = range.v[5];
    }

    CNdataset *ds = make_dataset(filename, ID, format, bounds, range, curves);
    if (!ds) return nullptr;
    CNset_view_property(ds->view.get(), opts.view.get());
    CNset_plotset_property(&ds->plot_property, &opts.plotset);
    CNset_dataset_property(&ds->data_property, &opts.dataset);
    if (opts.gbcurve.flag != 0)
        CNreset_curves(ds->curvehead, ds->curvetail, &opts.gbcurve, 0);
    if (verbose) CNprint_dataset(ds, 0);
    return ds;
}

CNdataset *CNread_bn_countfile(CNstream *fp, const char *filename, int ID,
                               const CNcountfile_format &format)
{
    const bool is3d = format.ndim == 3;
    const int nbounds = is3d ? 6 : 4;
    CurveList curves;
    CNbounds bounds;
    PlotRange range;

    double header[7];
    if (!read_doubles(fp, header, static_cast<std::size_t>(nbounds) + 1)) {
        CNmessage(CNseverity::error, CNchannel::err, "   ***Binary read error of header info!\n");
        if (format.short_read_exits) std::exit(1);
        return nullptr;
    }
    for (int k = 0; k < nbounds; ++k) range.v[k] = header[k];
    if (!is3d) range.finish_2d();

    const int ncurves = CNcount_from_double(header[nbounds]);
    if (ncurves <= 0) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "No of plot curves is less than or equal to 0 : ");
        CNmessage(CNseverity::error, CNchannel::err, "ncurves=%d\n", ncurves);
        return nullptr;
    }

    const std::size_t ndim = static_cast<std::size_t>(format.ndim);
    std::unique_ptr<double[]> chunk(new double[BINARY_CHUNK * 3]);
    std::unique_ptr<unsigned char[]> raw(new unsigned char[BINARY_CHUNK * 3 * 8]);
    for (int i = 0; i < ncurves; ++i) {
        CNcurve *curve = CNinsert_curve(curves.head, curves.tail, i);
        if (!curve) return nullptr;
        double value = 0.0;
        if (!read_doubles(fp, &value, 1)) {
            CNmessage(CNseverity::error, CNchannel::err,
                      "   ***Binary read error of header info (npts)!\n");
            if (format.short_read_exits) std::exit(1);
            return nullptr;
        }
        const int npts = CNcount_from_double(value);
        if (npts <= 0) {
            CNmessage(CNseverity::error, CNchannel::err,
                      "No of plot points is less than or equal to 0 : ");
            CNmessage(CNseverity::error, CNchannel::err, "npoints=%d\n", npts);
            return nullptr;
        }
        // The coordinates arrive in bounded chunks of whole points.
        int j = 0;
        while (j < npts) {
            std::size_t want = static_cast<std::size_t>(npts - j);
            if (want > BINARY_CHUNK) want = BINARY_CHUNK;
            const std::size_t nbytes = want * ndim * 8;
            if (fp->read(raw.get(), nbytes) != nbytes) {
                CNmessage(CNseverity::error, CNchannel::err,
                          "   ***Binary read error of data array!\n");
                if (format.short_read_exits) std::exit(1);
                return nullptr;
            }
            decode_doubles(raw.get(), want * ndim, chunk.get());
            for (std::size_t k = 0; k < want; ++k, ++j) {
                const double *p = chunk.get() + k * ndim;
                double z = is3d ? p[2] : 0.0;
                bounds.add(p[0], p[1], z);
                if (!CNinsert_tailpoint(curve->points, p[0], p[1], z, j))
                    return nullptr;
            }
        }
    }
    if (!is3d) {
        bounds.zmin = range.v[4];
        bounds.zmax = range.v[5];
    }
    return make_dataset(filename, ID, format, bounds, range, curves);
}

CNdataset *CNread_countfile_from_file(const char *filename, int binary, int ID, int verbose,
                                      const CNcountfile_format &format, const char *failure)
{
    if (!filename) return nullptr; // no name, nothing to open
    int lineno = 1;
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    if (!CNopen_file(filename, fp, &ispipe)) return nullptr;
    CNdataset *ds = binary ? CNread_bn_countfile(fp.get(), filename, ID, format)
                           : CNread_as_countfile(fp.get(), &lineno, filename, ID, verbose, format);
    CNclose_file(fp, ispipe);
    if (!ds) CNmessage_text(CNseverity::error, CNchannel::err, failure);
    return ds;
}

CNdataset *CNread_countfile_from_pipe(CNstream *fp, int binary, int ID, int verbose,
                                      const CNcountfile_format &format, const char *failure)
{
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Cannot read from NULL pipe!\n");
        return nullptr;
    }
    int lineno = 1;
    CNdataset *ds = binary ? CNread_bn_countfile(fp, "PIPE", ID, format)
                           : CNread_as_countfile(fp, &lineno, "PIPE", ID, verbose, format);
    if (!ds) CNmessage_text(CNseverity::error, CNchannel::err, failure);
    return ds;
}
