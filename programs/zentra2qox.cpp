// zentra2qox: reads zentra curve files (3D curves) and writes them as one QOX file.
#include "driver.h"

#include "foreign/ziru3d.h"
#include "model/dslist.h"

namespace {

// One dataset per file, or none when the file could not be read.
void read_zentradata(const char *filename)
{
    CNdataset *ds = CNread_ziru3D(filename, nullptr, 1, 0, 1, 0);
    if (ds != nullptr)
        CNinsert_dslist(dslisthead, dslisttail, ds);
}

} // namespace

int main(int argc, char **argv)
{
    return run_converter(argc, argv, "zentra", read_zentradata);
}
