// QOX writer: writes a dataset list as one QOX file or onto an open stream.
#pragma once

#include <cstdio>

struct CNdataset;
struct CNdslist;

// Writes the list to the named file (source 1) or to the given stream.
// Returns 0 when everything was written, -1 when the output could not be
// opened or a write failed (a message naming the file has been printed).
int CNwrite_kelvaro(const char *filename, FILE *fp, int source,
                    CNdataset *datahead, CNdataset *datatail,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int binary, int verbose);
