// qox2qox: reads QOX files and writes all their datasets into one QOX file.
#include "driver.h"

#include "model/dslist.h"
#include "reader/kelvaro.h"

namespace {

// The reader fills a list of its own for the file; its datasets move to the
// global list in the order the reader gave them.
void read_qoxdata(const char *filename)
{
    CNdataset *datahead = nullptr;
    CNdataset *datatail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    CNread_kelvaro(filename, nullptr, 1, datahead, datatail, head, tail, &dataID, 0);
    for (CNdslist *d = head; d != nullptr; d = d->next)
        CNinsert_dslist(dslisthead, dslisttail, d->dataset);
    CNdelete_dslist_list(head, tail);
}

} // namespace

int main(int argc, char **argv)
{
    return run_converter(argc, argv, "qox", read_qoxdata);
}
