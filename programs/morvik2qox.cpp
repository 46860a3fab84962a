// morvik2qox: reads morvik curve files (2D curves) and writes them as one QOX file.
#include "driver.h"

#include "foreign/ruzo2r.h"
#include "model/dslist.h"

namespace {

// One dataset per file, or none when the file could not be read.
void read_morvikdata(const char *filename)
{
    CNdataset *ds = CNread_ruzo2R(filename, nullptr, 1, 0, 1, 0);
    if (ds != nullptr)
        CNinsert_dslist(dslisthead, dslisttail, ds);
}

} // namespace

int main(int argc, char **argv)
{
    return run_converter(argc, argv, "morvik", read_morvikdata);
}
