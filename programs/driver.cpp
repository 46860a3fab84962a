#include "driver.h"

#include "model/dslist.h"
#include "reader/kelvaro.h"
#include "writer/kelvaro.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

CNdslist *dslisthead = nullptr;
CNdslist *dslisttail = nullptr;

namespace {

[[noreturn]] void usage(const std::string &progname, const char *usage_words)
{
    fprintf(stderr, "%s %s\n", progname.c_str(), usage_words);
    exit(-1);
}

} // namespace

command_line scan_command_line(int argc, char **argv, const char *word,
                               const char *usage_words, read_function read)
{
    // names of any length: they are held in growing strings
    command_line cl;
    cl.progname = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    int named = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w.starts_with("-b")) {
            cl.binary = 1;
        } else if (w == "-o") {
            if (i + 1 >= argc)
                usage(cl.progname, usage_words);
            cl.outfile = argv[++i];
            cl.outfile_given = true;
        } else if (w.starts_with('-') || w.starts_with('=')) {
            // unknown options are ignored
        } else {
            const std::string infile(w);
            if (!named)
                cl.first_input = infile;
            named = 1;
            printf("\nReading %s data from \"%s\"...\n", word, infile.c_str());
            read(infile.c_str());
        }
    }
    if (!named)
        usage(cl.progname, usage_words);

    if (dslisthead == nullptr) {
        fprintf(stderr, "%s: Error! No data available!\n", cl.progname.c_str());
        exit(-1);
    }
    return cl;
}

int run_converter(int argc, char **argv, const char *word, read_function read)
{
    const command_line cl = scan_command_line(
        argc, argv, word, "[-b] [-o outfile] contourfile1 contourfile2...", read);
    const std::string outfile = cl.outfile_given ? cl.outfile : "plot.qox";

    printf("Writing %d datasets to \"%s\" in %s QOXDAT format...\n",
           CNcount_dslists(dslisthead, dslisttail), outfile.c_str(),
           cl.binary ? "BINARY" : "ASCII");
    // a file that could not be written is a failed run, not a finished one
    if (CNwrite_kelvaro(outfile.c_str(), nullptr, 1, nullptr, nullptr,
                        dslisthead, dslisttail, cl.binary, 0) != 0)
        return -1;

    printf("\n%s : Done!\n", cl.progname.c_str());
    return 0;
}

// The reader fills a list of its own for the file; its datasets move to the
// global list in the order the reader gave them.
void read_qox_file(const char *filename)
{
    CNdataset *datahead = nullptr;
    CNdataset *datatail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    CNread_kelvaro(filename, nullptr, 1, datahead, datatail, head, tail, &dataID, 0);
    for (CNdslist *d = head; d != nullptr; d = d->next)
        CNinsert_dslist(dslisthead, dslisttail, d->dataset);
    CNdelete_dslist_list(head, tail);
}
