/*
 * Reads a QOX stream block by block and collects the datasets on a list. CNread_kelvaro empties
 * the list and goes through the file or the pipe entry point to CNread_kelvaro_data, which holds
 * the loop. Each turn takes type and name from the current header line, then hands the stream to
 * the reader for that block type. The turns are linked by the header buffer: a block reader stops
 * at the next header line and leaves it there for the following turn to parse. The status it
 * returns decides whether there is a following turn.
 */
#include "reader/kelvaro.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "input/message.h"
#include "input/stream.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "options/strings.h"
#include "options/tokenizer.h"
#include "reader/block.h"
#include "reader/column.h"

namespace {

// Block type codes of the header lines; internal to the reader (the type
// codes stored in datasets are a different numbering).
constexpr int FMT_CURVE2D = 1;
constexpr int FMT_CURVE3D = 2;
constexpr int FMT_CONTCURVE = 3;
constexpr int FMT_CONTOUR = 4;
constexpr int FMT_GRID4D = 5;
constexpr int FMT_VECTOR = 6;
constexpr int FMT_COLUMN = 8;
// Not in format_pairs: read_datatype sets it for a name it cannot find, and read_data then takes
// its default case, which skips the block.
constexpr int FMT_UNKNOWN = 9;

// The names must be lower case, because read_datatype lowers the word of the header line before it
// compares.
struct FormatPair {
    const char *name;
    int code;
};

// Data-type names of header lines, searched from the top.
constexpr FormatPair format_pairs[] = {
    {"curve2d", FMT_CURVE2D},     {"2d", FMT_CURVE2D},
    {"twod", FMT_CURVE2D},        {"curve3d", FMT_CURVE3D},
    {"3d", FMT_CURVE3D},          {"threed", FMT_CURVE3D},
    {"contcurv", FMT_CONTCURVE},  {"contcurve", FMT_CONTCURVE},
    {"contourcurve", FMT_CONTCURVE}, {"contour-curve", FMT_CONTCURVE},
    {"contour", FMT_CONTOUR},     {"rectgrid", FMT_CONTOUR},
    {"grid4d", FMT_GRID4D},       {"4d", FMT_GRID4D},
    {"vector", FMT_VECTOR},       {"vect", FMT_VECTOR},
    {"column", FMT_COLUMN},
};
// Adding or removing a name means changing this number too, or the build stops here.
static_assert(sizeof format_pairs / sizeof format_pairs[0] == 17);

// Reads the arguments of a header line: the data type into *type, a NAME
// into name. Returns -2 when the line says end or quit, else 0. lineno is
// the number of the header line, for the warning about a too long one.
int read_datatype(const std::string &header, int *type, CNstring &name, int verbose, int lineno)
{
    *type = FMT_CURVE2D;
    // Once set to -2 it stays so, although the loop still goes through the remaining words of the
    // line.
    int result = 0;
    bool given = false;
    // The parser is given a writable buffer, so it works on this string and the caller's header
    // stays untouched.
    std::string line = CNqox_tokenizer_line(header.c_str(), lineno);
    CNwordtable argtbl(CN_MAX_WORDS);
    CNwordtable valtbl(CN_MAX_WORDS);
    if (CNparse_line(line.data(), CN_OPTION_LINE_MAX, argtbl, valtbl)) {
        for (int i = 0; i < argtbl.count(); ++i) {
            const char *key = argtbl[i];
            const char *val = valtbl[i];
            if (std::strcmp(key, "end") == 0 || std::strcmp(key, "quit") == 0) {
                result = -2;
            } else if (std::strcmp(key, "name") == 0) {
                CNassign_string_keyword(name, val, "name", verbose);
            } else if (std::strncmp(key, "data", 4) == 0) {
                // Only the first four letters of the keyword count. With several such keywords on
                // one line the last one sets the type.
                given = true;
                // A null val must not reach the std::string constructor.
                std::string lowered = val ? val : "";
                CNstring_to_lower(lowered.data());
                *type = FMT_UNKNOWN;
                // The whole word must match: "Contour" is lowered to "contour" and gives
                // FMT_CONTOUR, while "contours" finds nothing and leaves FMT_UNKNOWN.
                bool found = false;
                for (const FormatPair &f : format_pairs)
                    if (lowered == f.name) {
                        *type = f.code;
                        found = true;
                        break;
                    }
                if (!found)
                    CNmessage(CNseverity::warning, CNchannel::out,
                              "\n   ***Warning : unrecognized data-type \"%s\"", lowered.c_str());
            }
        }
        CNfreewords(argtbl);
        CNfreewords(valtbl);
    }
    // The default type set at the top holds whether or not verbose is on; verbose only decides if
    // the user hears of it. After end or quit no block is read, so nothing is assumed.
    if (verbose && !given && result == 0) {
        CNmessage(CNseverity::warning, CNchannel::out, "   Warning : No data-type specified! : ");
        CNmessage(CNseverity::warning, CNchannel::out, "Assuming CURVE2D format...\n");
    }
    return result;
}

// Calls the reader of the block type and appends the dataset it made.
int read_data(CNstream *fp, const char *filename, int *lineno, std::string &header,
              CNdslist *&dsetlisthead, CNdslist *&dsetlisttail, int *dataID, int type,
              const char *dname, int verbose)
{
    // Stays null when a reader made no dataset, and then nothing is inserted below.
    CNdataset *ds = nullptr;
    int status;
    switch (type) {
    case FMT_CURVE2D:
        status = CNqox_read_curve2D_data(ds, dataID, dname, filename, fp, lineno, header, verbose);
        break;
    case FMT_CURVE3D:
        status = CNqox_read_curve3D_data(ds, dataID, dname, filename, fp, lineno, header, verbose);
        break;
    case FMT_CONTCURVE:
        status = CNqox_read_contcurve_data(ds, dataID, dname, filename, fp, lineno, header,
                                           verbose);
        break;
    case FMT_CONTOUR:
        status = CNqox_read_contour_data(ds, dataID, dname, filename, fp, lineno, header, verbose);
        break;
    case FMT_GRID4D:
        status = CNqox_read_grid4D_data(ds, dataID, dname, filename, fp, lineno, header, verbose);
        break;
    case FMT_VECTOR:
        status = CNqox_read_vector_data(ds, dataID, dname, filename, fp, lineno, header, verbose);
        break;
    // This reader puts its datasets on the list itself, so the case returns before the common
    // insertion at the end.
    case FMT_COLUMN: {
        // the column reader works on a header buffer of the line size
        std::vector<char> buf(CN_QOX_LINE_MAX, '\0');
        status = CNqox_read_column_data(dsetlisthead, dsetlisttail, dataID, dname, filename, fp,
                                        lineno, buf.data(), verbose);
        // A next header line is taken over only with status 1; on any other status header keeps
        // its old text.
        if (status == 1)
            header.assign(buf.data());
        return status;
    }
    default:
        return CNqox_read_unrecog_data(fp, lineno, header);
    }
    // A dataset that did not get onto the list could not be reached by the caller, so it is
    // deleted here.
    if (ds && !CNinsert_dslist(dsetlisthead, dsetlisttail, ds))
        CNdelete_dataset(ds);
    return status;
}

} // namespace

void CNread_kelvaro(const char *filename, CNstream *fp, int source, CNdataset *&datahead,
                    CNdataset *&datatail, CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int *dataID, int verbose)
{
    // The cells refer to datasets without owning them, so dropping them
    // loses no data.
    CNdelete_dslist_list(dsetlisthead, dsetlisttail);
    // Source 1 goes by filename and ignores fp; any other value goes by fp and ignores filename.
    if (source == 1)
        CNread_kelvaro_from_file(filename, datahead, datatail, dsetlisthead, dsetlisttail, dataID,
                                 verbose);
    else
        CNread_kelvaro_from_pipe(fp, datahead, datatail, dsetlisthead, dsetlisttail, dataID,
                                 verbose);
}

void CNread_kelvaro_from_file(const char *filename, CNdataset *&datahead, CNdataset *&datatail,
                              CNdslist *&dsetlisthead, CNdslist *&dsetlisttail, int *dataID,
                              int verbose)
{
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    // If the file cannot be opened, the function ends without the message below and the list stays
    // as it was passed in.
    if (!CNopen_file(filename, fp, &ispipe))
        return;
    CNread_kelvaro_data(fp.get(), filename, datahead, datatail, dsetlisthead, dsetlisttail, dataID,
                        verbose);
    CNclose_file(fp, ispipe);
    // The test is on the whole list, so it speaks for this read alone only if the list was empty
    // before, as CNread_kelvaro makes it.
    if (!dsetlisthead)
        CNmessage(CNseverity::error, CNchannel::err,
                  "   ***Error! Kelvaro file-read was unsuccessful.\n");
}

void CNread_kelvaro_from_pipe(CNstream *fp, CNdataset *&datahead, CNdataset *&datatail,
                              CNdslist *&dsetlisthead, CNdslist *&dsetlisttail, int *dataID,
                              int verbose)
{
    // CNread_kelvaro passes its fp on unchecked, so a null one is caught here before anything
    // reads from it.
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Cannot read from NULL pipe!\n");
        return;
    }
    CNread_kelvaro_data(fp, "PIPE", datahead, datatail, dsetlisthead, dsetlisttail, dataID,
                        verbose);
    if (!dsetlisthead)
        CNmessage(CNseverity::error, CNchannel::err,
                  "   ***Error! Kelvaro pipe-read was unsuccessful.\n");
}

void CNread_kelvaro_data(CNstream *fp, const char *filename, CNdataset *&, CNdataset *&,
                         CNdslist *&dsetlisthead, CNdslist *&dsetlisttail, int *dataID,
                         int verbose)
{
    CNmessage(CNseverity::info, CNchannel::out, "\nReading QOX data from file \"%s\" : \n",
              filename);
    // Datasets already on the list are left out of the final count and of the numbers given to
    // unnamed datasets.
    const int start = CNcount_dslists(dsetlisthead, dsetlisttail);
    int lineno = 0;
    std::string header;
    std::vector<char> buf(CN_QOX_LINE_MAX);
    // A byte-order mark would make the first header line a data line.
    CNskip_byte_order_mark(fp);

    // Header lines in a row at the start count as one: the last is used.
    int r;
    int cut = 0;
    int nul = 0;
    while ((r = CNread_header_cut(fp, &lineno, buf.data(), CN_QOX_LINE_MAX, &cut, &nul)) == 1) {
        if (nul)
            CNmessage(
                CNseverity::warning, CNchannel::err,
                "   warning (line %3d): line holds a NUL byte, its text from there on is ignored\n",
                lineno);
        header.assign(buf.data());
    }

    // With -1 the input is at its end and no block follows. With any other value the loop runs at
    // least once; if no header line was seen, header is still empty and read_datatype starts from
    // CURVE2D.
    if (r != -1) {
        const char *base = CNstring_concat(filename);
        int status;
        do {
            // NoName doubles as the mark for a missing name, so a header that gives this very name
            // also gets a generated one.
            CNstring name("NoName");
            int type = FMT_CURVE2D;
            if (read_datatype(header, &type, name, verbose, lineno) == -2)
                break;
            std::string dname = name.c_str() ? name.c_str() : "";
            // With two datasets on the list at the start and *dataID at 5, the suffix is 5 - 2 =
            // 3. The number moves on as block readers advance *dataID.
            if (dname == "NoName")
                dname = std::string(base) + "." + std::to_string(*dataID - start);
            status = read_data(fp, filename, &lineno, header, dsetlisthead, dsetlisttail, dataID,
                               type, dname.c_str(), verbose);
        } while (status != -1 && status != -2);
    }
    CNmessage(CNseverity::info, CNchannel::out, "Found %d datasets.\n",
              CNcount_dslists(dsetlisthead, dsetlisttail) - start);
}

int CNqox_read_unrecog_data(CNstream *fp, int *lineno, std::string &header)
{
    // Printed before the skip, while *lineno still stands where the block began.
    CNmessage(CNseverity::info, CNchannel::out, "\n   Skipping UNKNOWN data...(line %d)\n",
              *lineno);
    return CNqox_skip_block(fp, lineno, header);
}
