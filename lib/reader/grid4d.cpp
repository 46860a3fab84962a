#include "reader/kelvaro.h"

#include "reader/block.h"

// placeholder: the reader of this block type comes later. Until then its
// blocks are passed over up to the next header line and make no dataset.
int CNqox_read_grid4D_data(CNdataset *&dataset, int *, const char *, const char *, CNstream *fp,
    int *lineno, std::string &header, int)
{
    dataset = nullptr;
    return CNqox_skip_block(fp, lineno, header);
}
