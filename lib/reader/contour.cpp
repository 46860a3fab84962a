/*
 * Reads a function sampled on a two-axis grid and makes one contour dataset of it.
 * CNqox_read_contour_data has CNqox_read_block pass the block's lines to a ContourBlock, whose
 * finish then yields the coordinate and value arrays for the grid builder. View, plot-set and
 * dataset options gather in a CNblock_locals meanwhile and are handed over once the dataset
 * exists, before its contours are sliced. read_gd_options does the option part alone, for one line
 * of text, and writes to the caller's records. Both routes try joincurve first and the grid
 * keywords second.
 */
#include "reader/contour.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "input/message.h"
#include "model/dataset.h"
#include "options/dataset_property.h"
#include "options/strings.h"
#include "reader/block.h"
#include "reader/gridstream.h"
#include "reader/kelvaro.h"
#include "reader/qoxutil.h"

namespace {

constexpr const char *contour_type = "RECTGRID";
constexpr const char *contour_label = "Rectgrid";

} // namespace

bool CNqox_take_joincurve(CNoptval *joincurve, const char *keyword, const char *value, int verbose)
{
    // The keyword has to match exactly, while the value is lowered before it is compared, so
    // "HIGH" and "high" both give 2.
    if (std::strcmp(keyword, "joincurve") != 0)
        return false;
    // A copy is needed because the lowering works in place and value is const. value must not be
    // null.
    std::string word = value;
    CNstring_to_lower(word.data());
    if (word == "high" || word == "2") {
        joincurve->value = 2;
        joincurve->defined = 1;
    } else if (word == "low" || word == "1") {
        joincurve->value = 1;
        joincurve->defined = 1;
    } else {
        // Any other word is judged as a boolean in its original spelling. "1" and "2" never get
        // this far, as they are taken above, but "0" does.
        CNqox_set_boolean_option(joincurve, keyword, value);
    }
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   %s: %-14s= %d\n", contour_label, keyword,
                  CNqox_option_int(*joincurve));
    // True means the keyword was recognised, whatever its value was, so the callers do not offer
    // the pair to the grid options as well.
    return true;
}

namespace {

// The keywords a CONTOUR option line keeps for itself.
class ContourOptions : public CNblock_reader {
public:
    ContourOptions(const CNgrid_option_refs &refs, CNoptval *joincurve, int verbose)
        : refs_(refs), joincurve_(joincurve), verbose_(verbose) {}
    void data_line(const char *, const char *) override {}
    bool own_option(const char *keyword, const char *value) override
    {
        // The second call runs only when the first did not take the keyword. False from both
        // leaves the pair to the shared option records.
        return CNqox_take_joincurve(joincurve_, keyword, value, verbose_) ||
               CNqox_take_grid_option(refs_, contour_label, keyword, value, verbose_);
    }

private:
    CNgrid_option_refs refs_;
    CNoptval *joincurve_;
    int verbose_;
};

// A grid block of two axes with the boundary option of the mesh.
class ContourBlock : public CNgrid_block {
public:
    ContourBlock(int *lineno, int verbose)
        : CNgrid_block(2, contour_type, contour_label, lineno, verbose), verbose_(verbose) {}

    // Filled while the block is read, so its value is final only after CNqox_read_block has
    // returned.
    CNoptval joincurve;

    bool own_option(const char *keyword, const char *value) override
    {
        return CNqox_take_joincurve(&joincurve, keyword, value, verbose_) ||
               CNgrid_block::own_option(keyword, value);
    }

private:
    int verbose_;
};

} // namespace

void read_gd_options(const char *text, CNview *view, CNplotset_property *pt,
                     CNdataset_property *dp, CNoptval *xmin, CNoptval *xmax, CNoptval *ymin,
                     CNoptval *ymax, CNoptval *nx, CNoptval *ny, CNoptval *xgrid,
                     CNoptval *ygrid, CNoptval *joincurve, int *binary, int verbose)
{
    *binary = 0;
    // Index 0 is x and index 1 is y in all four arrays. The entries are the caller's own pointers,
    // so a parsed value lands directly in the caller's options.
    const CNgrid_option_refs refs{.naxes = 2,
                                  .min = {xmin, ymin},
                                  .max = {xmax, ymax},
                                  .n = {nx, ny},
                                  .grid = {xgrid, ygrid},
                                  .binary = binary};
    ContourOptions own(refs, joincurve, verbose);
    CNqox_parse_options(text, own, {.view = view, .plot = pt, .data = dp}, verbose);
}

int CNqox_read_contour_data(CNdataset *&dataset, int *dataID, const char *dname,
                            const char *filename, CNstream *fp, int *lineno, std::string &header,
                            int verbose)
{
    dataset = nullptr;
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading RECTGRID data...(line %d)\n",
              *lineno);

    CNblock_locals local;
    ContourBlock block(lineno, verbose);
    // The status is kept apart from the success of the dataset: it only tells how the reading
    // stopped.
    int status = CNqox_read_block(fp, lineno, header, block, local.records(), verbose);

    CNgrid_arrays grid;
    CNdataset *ds = nullptr;
    // When finish fails, ds stays null and the function ends with the format error below.
    if (block.finish(grid)) {
        // contintrp is taken from the local record because the grid is built before the options
        // are handed over.
        ds = CNget_rectilinear_contour_grid(filename, dname, grid.coords[0], grid.coords[1],
                                            grid.values, grid.n[0], grid.n[1],
                                            CNqox_option_int(block.joincurve),
                                            local.dp.contintrp, *dataID);
    }
    if (ds) {
        // the grid owns the arrays now
        grid.coords[0] = grid.coords[1] = grid.values = nullptr;
        // A number is used up only by a dataset that was made, so a failed block leaves no gap in
        // the IDs.
        ++*dataID;
        // the contour range and step of the grid stay unless the block sets them
        local.hand_over(ds);
        // Slicing has to follow hand_over: done earlier, it would use the grid's own range and
        // step even where the block sets others.
        CNslice_contours(ds, verbose);
        if (verbose) {
            // the listing counts the mesh's records
            CNensure_mesh(ds);
            CNprint_dataset(ds, 0);
        }
    }

    if (ds)
        CNmessage(CNseverity::info, CNchannel::out, "   RECTGRID : Read %d x %d points\n",
                  grid.n[0], grid.n[1]);
    else
        CNmessage(CNseverity::error, CNchannel::out,
                  "   RECTGRID : Format error - couldn't read data!\n");
    dataset = ds;
    // Does not depend on ds: after a block that failed, 1 still tells the caller that the next
    // header line is waiting in header.
    return status == 1 ? 1 : -1;
}
