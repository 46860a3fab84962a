// morvik curve files (count-prefixed 2D curves, text or binary) read into one
// CN_CURVE2D dataset.
#pragma once

class CNstream;
struct CNdataset;

// Reads the named file (source 1) or the given stream; the new dataset, or
// null when nothing could be read.
CNdataset *CNread_ruzo2R(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose);
