// QOX reader: the entry points that read one QOX file or stream into a
// dataset list, and the per-type block readers they dispatch to.
#pragma once

#include <string>

class CNstream;
struct CNdataset;
struct CNdslist;

// Reads the named file (source 1) or the given stream into the list, which
// is emptied first; dataID is advanced by one for every dataset made.
void CNread_kelvaro(const char *filename, CNstream *fp, int source,
                    CNdataset *&datahead, CNdataset *&datatail,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int *dataID, int verbose);
// Opens and reads the file; reports an unsuccessful read (no dataset).
void CNread_kelvaro_from_file(const char *filename, CNdataset *&datahead, CNdataset *&datatail,
                              CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                              int *dataID, int verbose);
// Reads an open stream under the name "PIPE"; the stream stays open.
void CNread_kelvaro_from_pipe(CNstream *fp, CNdataset *&datahead, CNdataset *&datatail,
                              CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                              int *dataID, int verbose);
// Reads every dataset of the stream and appends them to the list.
void CNread_kelvaro_data(CNstream *fp, const char *filename,
                         CNdataset *&datahead, CNdataset *&datatail,
                         CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                         int *dataID, int verbose);

// Reader status: stopped at a header line now in the header buffer.
constexpr int CN_QOX_AT_HEADER = 1;
// Reader status: the input ended.
constexpr int CN_QOX_AT_END = -1;

// The block readers. Each reads the block after a header line, sets dataset
// to the dataset it made (or null), advances *dataID for every dataset made
// and returns a reader status; the header buffer then holds the next header
// line with its "$" blanked.
int CNqox_read_curve2D_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno,
                            std::string &header, int verbose);
int CNqox_read_curve3D_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno,
                            std::string &header, int verbose);
// CURVE2D (threeD 0) or CURVE3D (threeD 1).
int CNqox_read_curve_data(int threeD, CNdataset *&dataset, int *dataID, const char *dname,
                          const char *filename, CNstream *fp, int *lineno,
                          std::string &header, int verbose);
int CNqox_read_contcurve_data(CNdataset *&dataset, int *dataID, const char *dname,
                              const char *filename, CNstream *fp, int *lineno,
                              std::string &header, int verbose);
int CNqox_read_contour_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno,
                            std::string &header, int verbose);
int CNqox_read_grid4D_data(CNdataset *&dataset, int *dataID, const char *dname,
                           const char *filename, CNstream *fp, int *lineno,
                           std::string &header, int verbose);
int CNqox_read_vector_data(CNdataset *&dataset, int *dataID, const char *dname,
                           const char *filename, CNstream *fp, int *lineno,
                           std::string &header, int verbose);
// The column reader (reader/column.h) appends its datasets to the list itself.
// Skips a block of an unknown type up to the next header line.
int CNqox_read_unrecog_data(CNstream *fp, int *lineno, std::string &header);
