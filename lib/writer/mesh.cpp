// Mesh and quantity blocks.
#include "writer/blocks.h"

// Placeholder: mesh blocks are not written yet; such datasets are left out
// of the file.
void write_mesh_data(CNoutput &, CNdataset *, const char *, int, int) {}

// Placeholder: quantity-only blocks are not written yet; such datasets are
// left out of the file.
void write_quant_data(CNoutput &, CNdataset *, const char *, int, int) {}
