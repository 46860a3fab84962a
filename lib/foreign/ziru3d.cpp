#include "foreign/ziru3d.h"

#include "foreign/countfile.h"
#include "input/stream.h"
#include "model/dataset.h"

#include <cstdio>
#include <memory>

namespace {

// zentra files hold 3D curves; a short binary read is fatal.
constexpr CNcountfile_format ZIRU3D_FORMAT = {3, CN_CURVE3D, true};

} // namespace

CNdataset *CNread_ziru3D(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose)
{
    if (source == 1) return CNread_ziru3D_from_file(filename, binary, ID, verbose);
    return CNread_ziru3D_from_pipe(fp, binary, ID, verbose);
}

CNdataset *CNread_ziru3D_from_file(const char *filename, int binary, int ID,
                                   int verbose)
{
    if (!filename) return nullptr; // no name, nothing to open
    int lineno = 1;
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    if (!CNopen_file(filename, fp, &ispipe)) return nullptr;
    CNdataset *ds = binary ? CNread_bn_ziru3D(fp.get(), filename, ID, verbose)
                           : CNread_as_ziru3D(fp.get(), &lineno, filename, ID, verbose);
    CNclose_file(fp, ispipe);
    if (!ds) std::fprintf(stderr, "   ***Error! Ziru3D file-read was unsuccessful.\n");
    return ds;
}

CNdataset *CNread_ziru3D_from_pipe(CNstream *fp, int binary, int ID, int verbose)
{
    if (!fp) {
        std::fprintf(stderr, "Error! Cannot read from NULL pipe!\n");
        return nullptr;
    }
    int lineno = 1;
    CNdataset *ds = binary ? CNread_bn_ziru3D(fp, "PIPE", ID, verbose)
                           : CNread_as_ziru3D(fp, &lineno, "PIPE", ID, verbose);
    if (!ds) std::fprintf(stderr, "   ***Error! Ziru3D pipe-read was unsuccessful.\n");
    return ds;
}

CNdataset *CNread_as_ziru3D(CNstream *fp, int *lineno, const char *filename,
                            int ID, int verbose)
{
    return CNread_as_countfile(fp, lineno, filename, ID, verbose, ZIRU3D_FORMAT);
}

CNdataset *CNread_bn_ziru3D(CNstream *fp, const char *filename, int ID, int)
{
    return CNread_bn_countfile(fp, filename, ID, ZIRU3D_FORMAT);
}
