#include "foreign/ziru3d.h"

// Placeholder until the zentra reader lands: yields no dataset.
CNdataset *CNread_ziru3D(const char *, CNstream *, int, int, int, int)
{
    return nullptr;
}
