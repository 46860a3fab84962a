// qoxexport: writes every curve of the datasets of QOX files (the curves as
// read and the traced contour curves with their level) as CSV rows or as a
// GeoJSON FeatureCollection of LineStrings.
#include "driver.h"

#include "export/curves.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "writer/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

constexpr const char *help =
    "[-f csv|geojson] [-o outfile] file ...\n"
    "Writes every curve of the datasets of the QOX files (curves as read, and the\n"
    "traced contour curves with their level) as CSV rows or GeoJSON features.\n"
    "\n"
    "  -f csv      rows dataset,curve,level,point,x,y,z (the default)\n"
    "  -f geojson  one FeatureCollection of LineString features\n"
    "  -o outfile  the output file; - or none is the standard output\n"
    "  -           as a file name: read the standard input\n"
    "  --help      print this help and exit\n"
    "  --version   print the name and version and exit\n"
    "\n"
    "Reading progress goes to standard error when the output is the standard\n"
    "output. The exit status is 0 when every file gave a dataset and the output\n"
    "was written, 1 otherwise.\n";

// Exits with 1, the failure status the help text promises, where the shared scan in the driver
// ends with -1.
[[noreturn]] void usage()
{
    fprintf(stderr, "Usage: qoxexport [-f csv|geojson] [-o outfile] file ...\n");
    exit(1);
}

// Writes the global list in the chosen form; 0 when every byte reached fp.
int write_export(FILE *fp, bool geojson)
{
    CNoutput out(fp);
    if (geojson) {
        // Declared outside the loop and passed by address, so what one dataset's call leaves in it
        // carries over to the next. With an empty list the begin and end calls still run, just as
        // the CSV branch still writes its header.
        bool first = true;
        CNexport_geojson_begin(out);
        for (CNdslist *d = dslisthead; d != nullptr; d = d->next)
            if (d->dataset)
                CNexport_dataset_geojson(out, d->dataset, &first);
        CNexport_geojson_end(out);
    } else {
        CNexport_csv_header(out);
        for (CNdslist *d = dslisthead; d != nullptr; d = d->next)
            if (d->dataset)
                CNexport_dataset_csv(out, d->dataset);
    }
    return out.finish();
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the word checks, so --help is answered even when no input is named.
    answer_help_or_version(argc, argv, help);
    bool geojson = false;
    // Starting from "-" makes a run without -o take the standard output path below.
    std::string outfile = "-";
    int named = 0;
    // the words are checked before any file is read, and the output's kind
    // known, so that progress can keep off an output on standard output
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "-f" || w == "-o") {
            if (i + 1 >= argc)
                usage();
            // Taking the value here keeps it from being counted as an input: in "-o - a.qox" the
            // "-" names the output and only a.qox is an input. When an option is repeated, the
            // last one wins.
            const std::string_view v = argv[++i];
            if (w == "-o") {
                outfile = v;
            } else if (v == "csv" || v == "geojson") {
                geojson = v == "geojson";
            } else {
                fprintf(stderr, "qoxexport: unknown format \"%s\" (csv or geojson)\n", argv[i]);
                return 1;
            }
        } else if (w == "-" || !(w.starts_with('-') || w.starts_with('='))) {
            ++named;
        }
    }
    if (named == 0)
        usage();
    // Must be asked before the diversion, since it compares the name with what descriptor 1 refers
    // to at that moment.
    const bool to_stdout = names_standard_output(outfile);
    int data_fd = -1;
    if (to_stdout && (data_fd = divert_standard_output()) < 0) {
        fprintf(stderr, "qoxexport: Error! Cannot write to the standard output!\n");
        return 1;
    }

    int status = 0;
    // This second pass has to skip the same words as the first, option values included, or an
    // output name would be read as an input.
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "-f" || w == "-o") {
            ++i;
            continue;
        }
        if (w != "-" && (w.starts_with('-') || w.starts_with('=')))
            continue;
        // read_qox_file returns nothing, so an unchanged count is how a failed input shows: 3
        // before and 3 after sets status to 1. The remaining files are still read and exported.
        const int before = CNcount_dslists(dslisthead, dslisttail);
        read_qox_file(argv[i]);
        if (CNcount_dslists(dslisthead, dslisttail) == before)
            status = 1;
    }

    if (to_stdout) {
        FILE *fp = fdopen(data_fd, "w");
        bool ok = false;
        if (fp == nullptr) {
            close(data_fd);
        } else {
            ok = write_export(fp, geojson) == 0;
            // fclose stands first so that it runs even after a failed export; it also flushes
            // buffered bytes, so its failure counts as a failed write.
            ok = fclose(fp) == 0 && ok;
        }
        if (!ok) {
            fprintf(stderr, "qoxexport: Error! Cannot write the standard output!\n");
            return 1;
        }
        return status;
    }
    // a file is replaced only once it is complete
    CNoutput_file file(outfile.c_str());
    FILE *fp = file.stream();
    // The order matters: commit is reached only when the stream opened and the whole export
    // succeeded.
    if (fp == nullptr || write_export(fp, geojson) != 0 || file.commit() != 0) {
        fprintf(stderr, "qoxexport: Error! Cannot write \"%s\": %s\n", outfile.c_str(),
                strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return status;
}
