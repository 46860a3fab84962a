#include "reader/kelvaro.h"

// Placeholder until the QOX reader lands: yields no dataset.
void CNread_kelvaro(const char *, CNstream *, int, CNdataset *&, CNdataset *&,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail, int *, int)
{
    dsetlisthead = nullptr;
    dsetlisttail = nullptr;
}
