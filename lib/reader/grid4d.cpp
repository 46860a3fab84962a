/*
 * Reads values sampled on a three-axis grid and makes one volumetric dataset of them.
 * CNqox_read_grid4D_data has CNqox_read_block fill a CNgrid_block, takes the arrays from its
 * finish and passes them to the volume builder. The block's options are then merged over the
 * dataset's defaults, and the contour step is chosen last, from the merged result.
 * read_4dgd_options handles the text of a single option line and stores into the caller's records.
 */
#include "reader/grid4d.h"

#include <cstdio>
#include <string>

#include "contour/levels.h"
#include "contour/volume.h"
#include "input/message.h"
#include "model/dataset.h"
#include "options/dataset_property.h"
#include "reader/block.h"
#include "reader/gridstream.h"
#include "reader/kelvaro.h"
#include "reader/qoxutil.h"

namespace {

constexpr const char *grid4d_type = "GRID4D  ";
constexpr const char *grid4d_label = "GRID4D  ";

// The keywords a GRID4D option line keeps for itself.
class Grid4DOptions : public CNblock_reader {
public:
    Grid4DOptions(const CNgrid_option_refs &refs, int verbose) : refs_(refs), verbose_(verbose) {}
    void data_line(const char *, const char *) override {}
    bool own_option(const char *keyword, const char *value) override
    {
        // False leaves the pair to the view, plot-set and dataset records.
        return CNqox_take_grid_option(refs_, grid4d_label, keyword, value, verbose_);
    }

private:
    CNgrid_option_refs refs_;
    int verbose_;
};

} // namespace

void read_4dgd_options(const char *text, CNview *view, CNplotset_property *pt,
                       CNdataset_property *dp, CNoptval *xmin, CNoptval *xmax, CNoptval *ymin,
                       CNoptval *ymax, CNoptval *zmin, CNoptval *zmax, CNoptval *nx,
                       CNoptval *ny, CNoptval *nz, CNoptval *xgrid, CNoptval *ygrid,
                       CNoptval *zgrid, int *binary, int verbose)
{
    *binary = 0;
    // The entries run x, y, z in all four arrays and are the caller's own pointers, so parsed
    // values arrive there directly.
    const CNgrid_option_refs refs{.naxes = 3,
                                  .min = {xmin, ymin, zmin},
                                  .max = {xmax, ymax, zmax},
                                  .n = {nx, ny, nz},
                                  .grid = {xgrid, ygrid, zgrid},
                                  .binary = binary};
    Grid4DOptions own(refs, verbose);
    CNqox_parse_options(text, own, {.view = view, .plot = pt, .data = dp}, verbose);
}

int CNqox_read_grid4D_data(CNdataset *&dataset, int *dataID, const char *dname,
                           const char *filename, CNstream *fp, int *lineno, std::string &header,
                           int verbose)
{
    dataset = nullptr;
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading GRID4D data...(line %d)\n", *lineno);

    CNblock_locals local;
    CNgrid_block block(3, grid4d_type, grid4d_label, lineno, verbose);
    int status = CNqox_read_block(fp, lineno, header, block, local.records(), verbose);

    CNgrid_arrays grid;
    CNdataset *ds = nullptr;
    // Without complete arrays ds stays null, and the format error below is reported.
    if (block.finish(grid)) {
        ds = CNget_volumetric_grid_data(filename, dname, grid.coords[0], grid.coords[1],
                                        grid.coords[2], grid.values, grid.n[0], grid.n[1],
                                        grid.n[2], *dataID);
    }
    if (ds) {
        // the grid owns the arrays now
        grid.coords[0] = grid.coords[1] = grid.coords[2] = grid.values = nullptr;
        // Advanced only for a dataset that was made, so failed blocks use up no ID.
        ++*dataID;
        // Filled contours unless the block says otherwise: the block's own
        // options are merged after this and replace it.
        CNparse_dataset_property(&ds->data_property, "contfill", "True", 0);
        // Belongs between the default above and the step selection below: earlier, the default
        // would override the block's contfill; later, the selection would miss the block's range,
        // method and steps.
        local.hand_over(ds);
        CNdataset_property &p = ds->data_property;
        // With CN_STEP_LEVELS no selection is made, and the range and step stay as merged.
        // Otherwise the call gets pointers to the range, step and count, and can adjust them in
        // the dataset itself.
        if (p.stepmethod != CN_STEP_LEVELS)
            CNselect_contour_step(&p.cmin, &p.cmax, p.stepmethod, &p.cstep, &p.nsteps,
                                  p.logzstep, ds->cstephead, ds->csteptail, verbose);
        // Printed after the selection, so that the listing shows the final range and step.
        if (verbose)
            CNprint_dataset(ds, 0);
    }

    if (ds)
        CNmessage(CNseverity::info, CNchannel::out, "   GRID4D   : Read %d x %d x %d points\n",
                  grid.n[0], grid.n[1], grid.n[2]);
    else
        CNmessage(CNseverity::error, CNchannel::out,
                  "   GRID4D   : Format error - couldn't read data!\n");
    dataset = ds;
    // Tells only how reading stopped: a failed grid followed by another header line still gives 1.
    return status == 1 ? 1 : -1;
}
