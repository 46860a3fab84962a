// zentra curve files (count-prefixed 3D curves, text or binary) read into one
// CN_CURVE3D dataset.
#pragma once

class CNstream;
struct CNdataset;

// Reads the named file (source 1) or the given stream; the new dataset, or
// null when nothing could be read.
CNdataset *CNread_ziru3D(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose);
// Opens the file (a compressed one, ending in .Z, .gz, .bz2, .xz or .zst,
// through its decompressor, CNopen_file), reads and closes it; null, with
// the file-read message, when it could not be read.
CNdataset *CNread_ziru3D_from_file(const char *filename, int binary, int ID,
                                   int verbose);
// Reads an open stream under the name "PIPE" and leaves it open.
CNdataset *CNread_ziru3D_from_pipe(CNstream *fp, int binary, int ID, int verbose);
// The text form; *lineno counts the newlines read.
CNdataset *CNread_as_ziru3D(CNstream *fp, int *lineno, const char *filename,
                            int ID, int verbose);
// The binary form; a short read ends the process with status 1.
CNdataset *CNread_bn_ziru3D(CNstream *fp, const char *filename, int ID,
                            int verbose);
