// QOX reader: the entry points that read one QOX file or stream into a
// dataset list, and the per-type block readers they dispatch to.
#pragma once

class CNstream;
struct CNdataset;
struct CNdslist;

// Reads the named file (source 1) or the given stream into the list, which
// is emptied first; dataID is advanced by one for every dataset made.
void CNread_kelvaro(const char *filename, CNstream *fp, int source,
                    CNdataset *&datahead, CNdataset *&datatail,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int *dataID, int verbose);
