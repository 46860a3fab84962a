#include "writer/kelvaro.h"

// Placeholder until the QOX writer lands: writes nothing.
int CNwrite_kelvaro(const char *, FILE *, int, CNdataset *, CNdataset *,
                    CNdslist *&, CNdslist *&, int, int)
{
    return 0;
}
