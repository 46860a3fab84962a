// Block writers of the QOX writer: the block head shared by every block and
// one body writer per data type. Used by the writer's driver and its tests;
// programs go through CNwrite_kelvaro.
#pragma once

#include <string>

#include "writer/output.h"

struct CNdataset;
struct CNdslist;

// The NAME written for a dataset: its label, or empty when the label is
// null, equals the base name of its origin, or is that base name followed by
// "." and decimal digits (the names readers make up for unnamed blocks).
std::string CNdataset_name(const CNdataset *ds);

// "$ DATA=type" with NAME="name" when name is not empty, then the options;
// grid_axes is the number of axes whose xmin ... the block reads as its
// grid limits (CONTOUR 2, GRID4D 3).
void CNwrite_block_head(CNoutput &out, CNdataset *ds, const std::string &name,
                        const char *type, int grid_axes = 0);
// The option part of a block head: view, plotset and dataset options, and
// the contour levels when they were given explicitly.
void CNwrite_block_options(CNoutput &out, CNdataset *ds, int grid_axes = 0);
// The text CNwrite_block_options writes ("%" lines), exact as in CNoutput.
std::string CNblock_option_text(const CNdataset *ds, int grid_axes, bool exact);

// The dataset's annotation lines, if it has any; every block writer puts
// them after its options, so that an annotation read with a block is
// written with it.
void CNwrite_block_annotations(CNoutput &out, const CNdataset *ds);

// Fills the prepared list (emptied first) with the datasets of the caller's
// list, followed by every mesh of the chain (head to tail along next, to its
// end when the tail is null) with the datasets that show its quantities.
// Marks the caller's cells through their flag.
void modify_dataset_list(CNdataset *datahead, CNdataset *datatail,
                         CNdslist *dslisthead, CNdslist *dslisttail,
                         CNdslist *&newhead, CNdslist *&newtail, int verbose);

// Body writers; each begins with the block head. A dataset without the data
// its type needs gets a message on stderr and nothing is written.
void write_curve_data(CNoutput &out, CNdataset *ds, const std::string &name,
                      const char *type, int binary, int verbose, int twoD);
void write_gdcontour_data(CNoutput &out, CNdataset *ds, const std::string &name,
                          const char *type, int binary, int verbose);
// Always text: polygons have no binary form.
void write_cvcontour_data(CNoutput &out, CNdataset *ds, const std::string &name,
                          const char *type, int binary, int verbose);
void write_grid4D_data(CNoutput &out, CNdataset *ds, const std::string &name,
                       const char *type, int binary, int verbose);
void write_vector_data(CNoutput &out, CNdataset *ds, const std::string &name,
                       const char *type, int binary, int verbose);
// Mesh blocks and quantity-only blocks carry no NAME. A mesh block holds
// the mesh's first quantity labelled "doping" or "Doping"; every other
// quantity goes out in the block of a dataset that shows it, and such a
// dataset without parent or quantity, or showing the doping, writes nothing.
void write_mesh_data(CNoutput &out, CNdataset *ds, const char *type,
                     int binary, int verbose);
void write_quant_data(CNoutput &out, CNdataset *ds, const char *type,
                      int binary, int verbose);
