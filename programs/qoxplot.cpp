// qoxplot: reads QOX files and draws every dataset as a picture, one file
// per dataset, as SVG, PDF or PNG by the ending of the output name.
#include "driver.h"

#include "model/dataset.h"
#include "model/dslist.h"
#include "plot/plot.h"

#include "writer/output.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#ifndef PLOTDATA_VERSION
#define PLOTDATA_VERSION "0"
#endif

namespace {

const char *const USAGE_WORDS =
    "[-o out.svg|out.pdf|out.png] [--size WxH] [--plane K] [--help] [--version] files...";

void print_help(const std::string &progname)
{
    printf("usage: %s %s\n", progname.c_str(), USAGE_WORDS);
    printf("Draws every dataset of the QOX files as a picture, one file per dataset.\n");
    printf("  -o NAME       picture name; its ending .svg, .pdf or .png gives the format\n");
    printf("                (default: the input's name with .svg; several datasets are\n");
    printf("                numbered NAME-1, NAME-2, ...)\n");
    printf("  --size WxH    picture size in pixels (PDF: points), %d to %d (default 800x600)\n",
           CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
    printf("  --plane K     the z plane (1 to nz) of a 4D grid (default: the middle one)\n");
    printf("  --help        this text\n");
    printf("  --version     the program's name and version\n");
}

[[noreturn]] void usage(const std::string &progname)
{
    fprintf(stderr, "%s %s\n", progname.c_str(), USAGE_WORDS);
    exit(-1);
}

// A whole positive decimal number of s, or -1.
int whole_number(std::string_view s)
{
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return -1;
    return v;
}

// Writes the picture of the dataset as the file name, by the rule of the
// QOX writer: a regular file or a new name through a temporary file that
// replaces it once complete (a failed run leaves no partial picture under
// the name), and everything a rename would not treat like writing in
// place, such as a symbolic link or a device like /dev/stdout, in place.
// Returns 0, or the errno of the failing step (EIO when drawing failed).
int write_picture(const std::string &name, const CNdataset *ds, CNplot_format format,
                  const CNplot_options &options, std::string &warning)
{
    // what was said so far comes before a picture sent to standard output
    fflush(stdout);
    CNoutput_file file(name.c_str());
    FILE *fp = file.stream();
    if (fp == nullptr)
        return errno != 0 ? errno : EIO;
    errno = 0;
    if (CNplot_dataset(ds, format, options, fp, warning) != 0)
        return errno != 0 ? errno : EIO;
    if (file.commit() != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string progname = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    std::string outfile;
    bool outfile_given = false;
    CNplot_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "--help") {
            print_help(progname);
            return 0;
        }
        if (w == "--version") {
            printf("qoxplot %s\n", PLOTDATA_VERSION);
            return 0;
        }
    }
    // the words in order: an input is read as soon as its name is met
    std::vector<std::pair<CNdslist *, std::string>> first_of_input;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "-o") {
            if (i + 1 >= argc) usage(progname);
            outfile = argv[++i];
            outfile_given = true;
        } else if (w == "--size") {
            if (i + 1 >= argc) usage(progname);
            const std::string_view s = argv[++i];
            const auto x = s.find('x');
            const int wd = x == std::string_view::npos ? -1 : whole_number(s.substr(0, x));
            const int ht = x == std::string_view::npos ? -1 : whole_number(s.substr(x + 1));
            if (wd < CN_PLOT_MIN_SIZE || wd > CN_PLOT_MAX_SIZE || ht < CN_PLOT_MIN_SIZE ||
                ht > CN_PLOT_MAX_SIZE) {
                fprintf(stderr, "%s: Error! Invalid picture size \"%s\": give WxH, each %d to %d!\n",
                        progname.c_str(), argv[i], CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
                return -1;
            }
            options.width = wd;
            options.height = ht;
        } else if (w == "--plane") {
            if (i + 1 >= argc) usage(progname);
            const int k = whole_number(argv[++i]);
            if (k < 1) {
                fprintf(stderr, "%s: Error! Invalid plane \"%s\": give a number from 1!\n",
                        progname.c_str(), argv[i]);
                return -1;
            }
            options.plane = k - 1;
        } else if (w.starts_with('-') || w.starts_with('=')) {
            // unknown options are ignored
        } else {
            named = true;
            const std::string infile(w);
            CNdslist *before = dslisttail;
            printf("\nReading qox data from \"%s\"...\n", infile.c_str());
            read_qox_file(infile.c_str());
            CNdslist *first = before ? before->next : dslisthead;
            if (first) first_of_input.emplace_back(first, infile);
        }
    }
    if (!named) usage(progname);
    if (dslisthead == nullptr) {
        fprintf(stderr, "%s: Error! No data available!\n", progname.c_str());
        return -1;
    }
    CNplot_format format = CNplot_format::svg;
    // a name without any ending, such as /dev/stdout, gets SVG as before
    const std::string_view last = std::string_view(outfile).substr(outfile.rfind('/') + 1);
    const bool no_ending = last.find('.') == std::string_view::npos;
    if (outfile_given && !no_ending && !CNplot_format_of(outfile, format)) {
        fprintf(stderr, "%s: Error! Unknown picture format of \"%s\": the name must end in "
                        ".svg, .pdf or .png!\n", progname.c_str(), outfile.c_str());
        return -1;
    }

    // the name of every dataset's picture: -o for all, else its input's
    std::vector<std::pair<const CNdataset *, std::string>> pictures;
    std::size_t next_input = 0;
    std::string base;
    for (CNdslist *d = dslisthead; d != nullptr; d = d->next) {
        if (next_input < first_of_input.size() && first_of_input[next_input].first == d)
            base = first_of_input[next_input++].second;
        if (d->dataset == nullptr) continue;
        pictures.emplace_back(d->dataset, outfile_given
                                              ? outfile
                                              : CNplot_default_name(base, CNplot_ending(format)));
    }
    // datasets that share a name are numbered, passing over the numbers
    // whose name another input has on its own (x-1.qox beside the two
    // datasets of x.qox), so that no picture replaces another
    std::map<std::string, int> uses, seen;
    for (const auto &p : pictures) ++uses[p.second];
    const auto numbered = [&](const std::string &name) {
        std::string n;
        do {
            n = CNplot_numbered_name(name, ++seen[name]);
        } while (uses.contains(n));
        return n;
    };

    int status = 0;
    int k = 0;
    for (const auto &[ds, name] : pictures) {
        ++k;
        const std::string file = uses[name] == 1 ? name : numbered(name);
        printf("Drawing dataset %d (%s) to \"%s\"...\n", k, CNdatatype(ds->datatype), file.c_str());
        std::string warning;
        if (const int err = write_picture(file, ds, format, options, warning); err != 0) {
            fprintf(stderr, "%s: Error! Couldn't write \"%s\": %s\n", progname.c_str(),
                    file.c_str(), strerror(err));
            status = -1;
        }
        if (!warning.empty())
            fprintf(stderr, "%s: Warning! \"%s\": %s\n", progname.c_str(), file.c_str(),
                    warning.c_str());
    }
    CNplot_release();
    if (status != 0)
        return status;
    printf("\n%s : Done!\n", progname.c_str());
    return 0;
}
