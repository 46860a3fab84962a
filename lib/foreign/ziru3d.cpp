/*
 * Binds the shared count-prefixed reader to one constant format, so that the file, pipe, text and
 * binary entry points agree on three coordinates per point and on ending the process at a short
 * binary read.
 */
#include "foreign/ziru3d.h"

#include "foreign/countfile.h"
#include "model/dataset.h"

namespace {

// zentra files hold 3D curves; a short binary read is fatal.
constexpr CNcountfile_format ZIRU3D_FORMAT = {3, CN_CURVE3D, true};

} // namespace

CNdataset *CNread_ziru3D(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose)
{
    if (source == 1) return CNread_ziru3D_from_file(filename, binary, ID, verbose);
    // A source other than 1 ends up here, so fp must then be an open stream.
    return CNread_ziru3D_from_pipe(fp, binary, ID, verbose);
}

CNdataset *CNread_ziru3D_from_file(const char *filename, int binary, int ID,
                                   int verbose)
{
    return CNread_countfile_from_file(filename, binary, ID, verbose, ZIRU3D_FORMAT,
                                      "   ***Error! Ziru3D file-read was unsuccessful.\n");
}

CNdataset *CNread_ziru3D_from_pipe(CNstream *fp, int binary, int ID, int verbose)
{
    return CNread_countfile_from_pipe(fp, binary, ID, verbose, ZIRU3D_FORMAT,
                                      "   ***Error! Ziru3D pipe-read was unsuccessful.\n");
}

CNdataset *CNread_as_ziru3D(CNstream *fp, int *lineno, const char *filename,
                            int ID, int verbose)
{
    return CNread_as_countfile(fp, lineno, filename, ID, verbose, ZIRU3D_FORMAT);
}

// Null here means a bad count; a short read does not return to the caller, so cleanup after this
// call cannot be relied on.
CNdataset *CNread_bn_ziru3D(CNstream *fp, const char *filename, int ID, int)
{
    return CNread_bn_countfile(fp, filename, ID, ZIRU3D_FORMAT);
}
