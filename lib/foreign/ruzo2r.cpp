/*
 * Thin entry points that pass their arguments to the shared count-prefixed reader with one
 * constant format, so the 2D layout and the null result on a short binary read are set in one
 * place.
 */
#include "foreign/ruzo2r.h"

#include "foreign/countfile.h"
#include "model/dataset.h"

namespace {

// morvik files hold 2D curves; a short binary read yields no dataset.
constexpr CNcountfile_format RUZO2R_FORMAT = {2, CN_CURVE2D, false};

} // namespace

CNdataset *CNread_ruzo2R(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose)
{
    // Exactly 1 selects the named file and leaves fp unused; another value, such as 0 or 2, reads
    // fp and ignores filename.
    if (source == 1) return CNread_ruzo2R_from_file(filename, binary, ID, verbose);
    return CNread_ruzo2R_from_pipe(fp, binary, ID, verbose);
}

CNdataset *CNread_ruzo2R_from_file(const char *filename, int binary, int ID,
                                   int verbose)
{
    return CNread_countfile_from_file(filename, binary, ID, verbose, RUZO2R_FORMAT,
                                      "   ***Error! Ruzo2R file-read was unsuccessful.\n");
}

CNdataset *CNread_ruzo2R_from_pipe(CNstream *fp, int binary, int ID, int verbose)
{
    return CNread_countfile_from_pipe(fp, binary, ID, verbose, RUZO2R_FORMAT,
                                      "   ***Error! Ruzo2R pipe-read was unsuccessful.\n");
}

CNdataset *CNread_as_ruzo2R(CNstream *fp, int *lineno, const char *filename,
                            int ID, int verbose)
{
    return CNread_as_countfile(fp, lineno, filename, ID, verbose, RUZO2R_FORMAT);
}

// The last parameter is unnamed because the shared binary reader takes no verbosity.
CNdataset *CNread_bn_ruzo2R(CNstream *fp, const char *filename, int ID, int)
{
    return CNread_bn_countfile(fp, filename, ID, RUZO2R_FORMAT);
}
