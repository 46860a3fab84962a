// QOX writer: writes a dataset list as one QOX file or onto an open stream.
#pragma once

#include <cstdio>

struct CNdataset;
struct CNdslist;

// Writes the list to the named file (source 1) or to the given stream. With
// exact set, text numbers get the shortest digits that read back to the
// same double instead of "%g"; binary arrays are the same either way.
// Returns 0 when everything was written, -1 when the output could not be
// opened or a write failed (a message naming the file has been printed).
int CNwrite_kelvaro(const char *filename, FILE *fp, int source,
                    CNdataset *datahead, CNdataset *datatail,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int binary, int verbose, int exact = 0);
// Creates or truncates the file and writes the list into it; 0 or -1 as above.
int CNwrite_kelvaro_to_file(const char *filename,
                            CNdataset *datahead, CNdataset *datatail,
                            CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                            int binary, int verbose, int exact = 0);
// Writes the list onto an open stream, which stays open; 0 or -1 as above.
int CNwrite_kelvaro_to_pipe(FILE *fp,
                            CNdataset *datahead, CNdataset *datatail,
                            CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                            int binary, int verbose, int exact = 0);
// Writes the header, every block and the end line onto fp, without any
// message about the stream itself; 0 when every byte reached the stream
// (flushed), -1 when a write failed.
int CNwrite_kelvaro_data(FILE *fp,
                         CNdataset *datahead, CNdataset *datatail,
                         CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                         int binary, int verbose, int exact = 0);

// The machine's host name in name (at most len - 1 characters), or "unknown".
void CNget_hostname(char *name, int len);
// The operating system's name as uname reports it, or "unknown".
void CNget_sysname(char *name, int len);
// The local time in the 24-character form "Mon Dec 21 10:48:36 2026"
// (at most len - 1 characters), or "unknown".
void CNget_localtime(char *date, int len);
