// Count-prefixed curve files: the text and binary reading shared by the
// zentra (3D) and morvik (2D) readers, parametrised by what tells them apart.
#pragma once

class CNstream;
struct CNdataset;

// What differs between the two count-prefixed formats.
struct CNcountfile_format {
    int ndim;              // coordinates per point: 2 (x y, z = 0) or 3 (x y z)
    short datatype;        // CN_CURVE2D or CN_CURVE3D
    bool short_read_exits; // binary form: a short read ends the process (status 1)
};

// Reads the text form (options, header bounds, counts, points) from fp,
// counting lines in *lineno; the new dataset, or null after a format error
// (reported on the standard error stream).
CNdataset *CNread_as_countfile(CNstream *fp, int *lineno, const char *filename,
                               int ID, int verbose,
                               const CNcountfile_format &format);

// Reads the binary form (header doubles, then per curve a count and the
// interleaved coordinates); the new dataset, or null on a bad count or, when
// the format does not end the process, on a short read.
CNdataset *CNread_bn_countfile(CNstream *fp, const char *filename, int ID,
                               const CNcountfile_format &format);

// Opens and reads a named file in text (binary 0) or binary form, or reads
// an open stream under the name "PIPE"; when nothing could be read, prints
// the reader's own failure message and returns null.
CNdataset *CNread_countfile_from_file(const char *filename, int binary, int ID, int verbose,
                                      const CNcountfile_format &format, const char *failure);
CNdataset *CNread_countfile_from_pipe(CNstream *fp, int binary, int ID, int verbose,
                                      const CNcountfile_format &format, const char *failure);

// A count read as a double, truncated toward zero; values beyond the int
// range saturate and NaN gives 0, so that no count is undefined behaviour.
int CNcount_from_double(double v);
