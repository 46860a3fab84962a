#include "foreign/ruzo2r.h"

// Placeholder until the morvik reader lands: yields no dataset.
CNdataset *CNread_ruzo2R(const char *, CNstream *, int, int, int, int)
{
    return nullptr;
}
