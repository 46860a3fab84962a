#include "driver.h"

#include "model/dslist.h"
#include "reader/kelvaro.h"
#include "writer/kelvaro.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PLOTDATA_VERSION
#define PLOTDATA_VERSION "unknown"
#endif

CNdslist *dslisthead = nullptr;
CNdslist *dslisttail = nullptr;

namespace {

[[noreturn]] void usage(const std::string &progname, const char *usage_words)
{
    fprintf(stderr, "%s %s\n", progname.c_str(), usage_words);
    exit(-1);
}

// What follows the program name on the converters' usage line of --help.
constexpr const char *converter_help =
    "[-b] [--exact] [-o outfile] file1 file2 ...\n"
    "Reads every file in order and writes all their datasets into one QOX file.\n"
    "\n"
    "  -b          write the numeric arrays in binary (any word starting with -b)\n"
    "  --exact     write text numbers with the shortest digits that read back exactly\n"
    "  -o outfile  the output file (default plot.qox); - is the standard output\n"
    "  -           as a file name: read the standard input\n"
    "  --help      print this help and exit\n"
    "  --version   print the name and version and exit\n"
    "\n"
    "Compressed input (compress, gzip, bzip2, xz, zstd) is recognised by its\n"
    "first bytes or by its name's ending. Progress goes to the standard output,\n"
    "or to standard error when the output is the standard output.\n";

} // namespace

void answer_help_or_version(int argc, char **argv, const char *help)
{
    const char *name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    if (const char *slash = std::strrchr(name, '/'))
        name = slash + 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "-o") {
            ++i;
        } else if (w == "--help") {
            printf("Usage: %s %s", name, help);
            exit(fflush(stdout) == 0 ? 0 : -1);
        } else if (w == "--version") {
            printf("%s (plotdata) %s\n", name, PLOTDATA_VERSION);
            exit(fflush(stdout) == 0 ? 0 : -1);
        }
    }
}

std::string final_output_name(int argc, char **argv)
{
    std::string name;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w.starts_with("-b"))
            continue;
        if (w == "-o" && i + 1 < argc)
            name = argv[++i];
    }
    return name;
}

bool names_standard_output(const std::string &name)
{
    if (name == "-")
        return true;
    struct stat out, named;
    return fstat(STDOUT_FILENO, &out) == 0 && stat(name.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

int divert_standard_output()
{
    fflush(stdout);
    const int data = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (data < 0)
        return -1;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(data);
        return -1;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    return data;
}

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
        } else if (w == "--exact") {
            cl.exact = true;
        } else if (w != "-" && (w.starts_with('-') || w.starts_with('='))) {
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
    answer_help_or_version(argc, argv, converter_help);
    // Data sent to the standard output must not be mixed with the progress
    // lines, which the readers print there as they go: those move to
    // standard error before the first file is read.
    std::string target = final_output_name(argc, argv);
    if (target.empty())
        target = "plot.qox";
    int data_fd = -1;
    if (names_standard_output(target)) {
        data_fd = divert_standard_output();
        if (data_fd < 0) {
            fprintf(stderr, "%s: Error! Cannot write to the standard output!\n",
                    argc > 0 && argv[0] ? argv[0] : "");
            return -1;
        }
    }
    const command_line cl = scan_command_line(
        argc, argv, word, "[-b] [-o outfile] contourfile1 contourfile2...", read);
    const std::string outfile = cl.outfile_given ? cl.outfile : "plot.qox";

    printf("Writing %d datasets to \"%s\" in %s QOXDAT format...\n",
           CNcount_dslists(dslisthead, dslisttail), outfile.c_str(),
           cl.binary ? "BINARY" : "ASCII");
    // a file that could not be written is a failed run, not a finished one
    if (data_fd >= 0) {
        FILE *fp = fdopen(data_fd, "w");
        if (fp == nullptr) {
            close(data_fd);
            fprintf(stderr, "cat: can't open %s\n", outfile.c_str());
            return -1;
        }
        // the standard output is the named output here, so a failed write
        // is told as for a file, not as for a pipe the program opened
        int written = CNwrite_kelvaro_data(fp, nullptr, nullptr, dslisthead, dslisttail,
                                           cl.binary, 0, cl.exact);
        if (fclose(fp) != 0)
            written = -1;
        if (written != 0) {
            fprintf(stderr, "cat: error writing %s\n", outfile.c_str());
            return -1;
        }
    } else if (CNwrite_kelvaro(outfile.c_str(), nullptr, 1, nullptr, nullptr,
                               dslisthead, dslisttail, cl.binary, 0, cl.exact) != 0) {
        return -1;
    }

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
