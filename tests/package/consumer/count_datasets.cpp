// Reads one QOX file through the installed plot-data library and prints one
// line per dataset after the reader's own progress lines.
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.qox\n", argv[0]);
        return 2;
    }
    CNdataset *chainhead = nullptr;
    CNdataset *chaintail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    CNread_kelvaro(argv[1], nullptr, 1, chainhead, chaintail, head, tail, &dataID, 0);

    std::printf("plotdata: %d datasets\n", CNcount_dslists(head, tail));
    for (CNdslist *d = head; d != nullptr; d = d->next) {
        const CNdataset *ds = d->dataset;
        std::printf("plotdata: %s \"%s\", %d curves\n", CNdatatype(ds->datatype),
                    ds->label ? ds->label.c_str() : "", CNcount_curves(ds->curvehead, ds->curvetail));
    }
    const int n = CNcount_dslists(head, tail);
    for (CNdslist *d = head; d != nullptr; d = d->next)
        CNdelete_dataset(d->dataset);
    CNdelete_dslist_list(head, tail);
    return n > 0 ? 0 : 1;
}
