// morvik curve files (count-prefixed 2D curves, text or binary) read into one
// CN_CURVE2D dataset.
#pragma once

class CNstream;
struct CNdataset;

// Reads the named file (source 1) or the given stream; the new dataset, or
// null when nothing could be read.
CNdataset *CNread_ruzo2R(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose);
// Opens the file (a compressed one, ending in .Z, .gz, .bz2, .xz or .zst,
// through its decompressor, CNopen_file), reads and closes it; null, with
// the file-read message, when it could not be read.
CNdataset *CNread_ruzo2R_from_file(const char *filename, int binary, int ID,
                                   int verbose);
// Reads an open stream under the name "PIPE" and leaves it open.
CNdataset *CNread_ruzo2R_from_pipe(CNstream *fp, int binary, int ID, int verbose);
// The text form; *lineno counts the newlines read.
CNdataset *CNread_as_ruzo2R(CNstream *fp, int *lineno, const char *filename,
                            int ID, int verbose);
// The binary form; null on a bad count or a short read.
CNdataset *CNread_bn_ruzo2R(CNstream *fp, const char *filename, int ID,
                            int verbose);
