#include "driver.h"

#include "model/dslist.h"
#include "writer/kelvaro.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

CNdslist *dslisthead = nullptr;
CNdslist *dslisttail = nullptr;

namespace {

[[noreturn]] void usage(const std::string &progname)
{
    fprintf(stderr, "%s [-b] [-o outfile] contourfile1 contourfile2...\n", progname.c_str());
    exit(-1);
}

} // namespace

int run_converter(int argc, char **argv, const char *word, read_function read)
{
    // names of any length: they are held in growing strings
    const std::string progname = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    std::string outfile = "plot.qox";
    std::string infile;
    int binary = 0;
    int named = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w.starts_with("-b")) {
            binary = 1;
        } else if (w == "-o") {
            if (i + 1 >= argc)
                usage(progname);
            outfile = argv[++i];
        } else if (w.starts_with('-') || w.starts_with('=')) {
            // unknown options are ignored
        } else {
            named = 1;
            infile = w;
            printf("\nReading %s data from \"%s\"...\n", word, infile.c_str());
            read(infile.c_str());
        }
    }
    if (!named)
        usage(progname);

    if (dslisthead == nullptr) {
        fprintf(stderr, "%s: Error! No data available!\n", progname.c_str());
        exit(-1);
    }

    printf("Writing %d datasets to \"%s\" in %s QOXDAT format...\n",
           CNcount_dslists(dslisthead, dslisttail), outfile.c_str(),
           binary ? "BINARY" : "ASCII");
    // a file that could not be written is a failed run, not a finished one
    if (CNwrite_kelvaro(outfile.c_str(), nullptr, 1, nullptr, nullptr,
                        dslisthead, dslisttail, binary, 0) != 0)
        return -1;

    printf("\n%s : Done!\n", progname.c_str());
    return 0;
}
