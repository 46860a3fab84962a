// zentra curve files (count-prefixed 3D curves, text or binary) read into one
// CN_CURVE3D dataset.
#pragma once

class CNstream;
struct CNdataset;

// Reads the named file (source 1) or the given stream; the new dataset, or
// null when nothing could be read.
CNdataset *CNread_ziru3D(const char *filename, CNstream *fp, int source,
                         int binary, int ID, int verbose);
