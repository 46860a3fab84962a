// The datasets of a file read with the library itself, as the converters
// read them: what the API's answers are checked against.
#pragma once

#include <string>

#include "foreign/ruzo2r.h"
#include "foreign/ziru3d.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"

#include <plotdata/plotdata.h>

namespace apitest {

// The datasets of one file in the reader's order, freed with the object.
struct LibraryRead {
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;

    LibraryRead(const std::string &path, plotdata::Format format)
    {
        CNdataset *ds = nullptr;
        switch (format) {
        case plotdata::Format::qox: {
            CNdataset *chainhead = nullptr, *chaintail = nullptr;
            int dataID = 0;
            CNread_kelvaro(path.c_str(), nullptr, 1, chainhead, chaintail, head, tail, &dataID, 0);
            return;
        }
        case plotdata::Format::zentra:
            ds = CNread_ziru3D(path.c_str(), nullptr, 1, 0, 1, 0);
            break;
        case plotdata::Format::morvik:
            ds = CNread_ruzo2R(path.c_str(), nullptr, 1, 0, 1, 0);
            break;
        }
        if (ds)
            CNinsert_dslist(head, tail, ds);
    }
    LibraryRead(const LibraryRead &) = delete;
    LibraryRead &operator=(const LibraryRead &) = delete;
    ~LibraryRead()
    {
        for (CNdslist *d = head; d; d = d->next)
            CNdelete_dataset(d->dataset);
        CNdelete_dslist_list(head, tail);
    }

    int size() const { return CNcount_dslists(head, tail); }
    const CNdataset *operator[](int i) const
    {
        CNdslist *d = head;
        while (d && i-- > 0)
            d = d->next;
        return d ? d->dataset : nullptr;
    }
};

} // namespace apitest
