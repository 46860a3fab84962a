/*
 * Turns a dataset chain and a caller's list into one plot stream. CNwrite_kelvaro picks the file
 * or the pipe route; both end in CNwrite_kelvaro_data, which writes the header, lets
 * modify_dataset_list settle the order, passes each dataset through write_dataset to the body
 * writer of its type and closes with "$ END". Body writers come back here for CNwrite_block_head,
 * which adds the options. A nonzero status travels up and becomes a message and -1 in the route
 * taken. The flags in the caller's cells are working state, so two writes must not share one list
 * at the same time.
 */
#include "writer/kelvaro.h"

#include <cstring>
#include <ctime>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "input/message.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "options/format.h"
#include "options/tokenizer.h"
#include "writer/blocks.h"
#include "writer/output.h"

namespace {

// Copies text into a buffer of len bytes, cutting it to fit.
void copy_cut(char *dst, int len, const char *text)
{
    if (!dst || len <= 0) return;
    std::size_t n = std::strlen(text);
    // One byte is kept for the terminator: with len 5, "unknown" becomes "unkn".
    if (n > static_cast<std::size_t>(len - 1)) n = static_cast<std::size_t>(len - 1);
    std::memcpy(dst, text, n);
    dst[n] = '\0';
}

// The header buffers of one file.
constexpr int header_buffer_size = 1000;

// True when s consists of decimal digits alone. An empty text is refused, so a label such as
// "run." with nothing after the dot still counts as a real name.
bool is_decimal_suffix(const char *s)
{
    if (*s == '\0') return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// Chooses the body writer by data type. Mesh and quantity blocks are written without the name
// worked out here.
void write_dataset(CNoutput &out, CNdataset *ds, int binary, int verbose)
{
    std::string name = CNdataset_name(ds);
    switch (ds->datatype) {
    case CN_CONTOUR:
        // The parent is asked first: a contour dataset that belongs to a mesh goes out as a
        // quantity of it, even if it also has a grid. Without a parent the grid decides between
        // the grid form and the polygon form.
        if (ds->parent)
            write_quant_data(out, ds, "QOXMESH", binary, verbose);
        else if (ds->grid)
            write_gdcontour_data(out, ds, name, "CONTOUR", binary, verbose);
        else
            write_cvcontour_data(out, ds, name, "CONTCURVE", binary, verbose);
        break;
    case CN_CURVE2D:
        // The last argument is twoD: 1 leaves z out, and 0 in the next case writes it.
        write_curve_data(out, ds, name, "CURVE2D", binary, verbose, 1);
        break;
    case CN_CURVE3D:
        write_curve_data(out, ds, name, "CURVE3D", binary, verbose, 0);
        break;
    case CN_MESH_PARENT:
        write_mesh_data(out, ds, "QOXMESH", binary, verbose);
        break;
    case CN_MESH_CHILD:
        write_quant_data(out, ds, "QOXMESH", binary, verbose);
        break;
    case CN_GRID4D:
        write_grid4D_data(out, ds, name, "GRID4D", binary, verbose);
        break;
    case CN_VECTOR:
        if (ds->parent)
            write_quant_data(out, ds, "QOXMESH", binary, verbose);
        else
            write_vector_data(out, ds, name, "VECTOR", binary, verbose);
        break;
    default:
        break;  // unknown types are left out
    }
}

}  // namespace

// Only source 1 uses filename; any other value writes to fp. The argument that is not used may be
// null.
int CNwrite_kelvaro(const char *filename, FILE *fp, int source,
                    CNdataset *datahead, CNdataset *datatail,
                    CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                    int binary, int verbose, int exact)
{
    if (source == 1)
        return CNwrite_kelvaro_to_file(filename, datahead, datatail,
                                       dsetlisthead, dsetlisttail, binary, verbose, exact);
    return CNwrite_kelvaro_to_pipe(fp, datahead, datatail,
                                   dsetlisthead, dsetlisttail, binary, verbose, exact);
}

int CNwrite_kelvaro_to_file(const char *filename,
                            CNdataset *datahead, CNdataset *datatail,
                            CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                            int binary, int verbose, int exact)
{
    // Both the opening below and the "%s" of the messages need a real string.
    if (!filename) filename = "";
    // A regular file is written beside the target and takes its place only
    // when complete, so a failed write leaves the old file as it was.
    CNoutput_file file(filename);
    FILE *fp = file.stream();
    // Asked before the null test, so that a refusal is reported with its reason and not as a plain
    // failure to open.
    if (file.refused()) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Couldn't write \"%s\" safely (%s): the existing file is kept\n", filename,
                  file.reason().c_str());
        return -1;
    }
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "cat: can't open %s\n", filename);
        return -1;
    }
    // The writer hands over blocks of a megabyte; a second buffer in the
    // stream would only copy them again.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    // This is the first output to the stream; setvbuf has to precede it, since buffering may only
    // be changed before other operations on a stream.
    int status = CNwrite_kelvaro_data(fp, datahead, datatail,
                                      dsetlisthead, dsetlisttail, binary, verbose, exact);
    // A delayed write error (a full disk on a network file system) shows
    // only when the file is closed.
    if (status == 0) status = file.commit();
    if (status != 0) {
        CNmessage(CNseverity::error, CNchannel::err, "cat: error writing %s\n", filename);
        return -1;
    }
    return 0;
}

int CNwrite_kelvaro_to_pipe(FILE *fp,
                            CNdataset *datahead, CNdataset *datatail,
                            CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                            int binary, int verbose, int exact)
{
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Cannot write to NULL pipe!\n");
        return -1;
    }
    if (CNwrite_kelvaro_data(fp, datahead, datatail, dsetlisthead, dsetlisttail,
                             binary, verbose, exact) != 0) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Cannot write to pipe!\n");
        return -1;
    }
    return 0;
}

int CNwrite_kelvaro_data(FILE *fp,
                         CNdataset *datahead, CNdataset *datatail,
                         CNdslist *&dsetlisthead, CNdslist *&dsetlisttail,
                         int binary, int verbose, int exact)
{
    char date[header_buffer_size], host[header_buffer_size], sys[header_buffer_size];
    CNget_localtime(date, header_buffer_size);
    CNget_hostname(host, header_buffer_size);
    CNget_sysname(sys, header_buffer_size);

    CNoutput out(fp);
    // Set before any block is written, because the option and annotation writers ask out.exact()
    // for the form of their numbers.
    out.set_exact(exact != 0);
    out.write("# \n");
    out.write("# QOXDAT Plot Format, generated on:\n");
    out.write("#    System   : ");
    out.write(sys);
    out.write("\n#    Machine  : ");
    out.write(host);
    out.write("\n#    Run Date : ");
    out.write(date);
    out.write("\n# \n");

    // Both must start as null: modify_dataset_list deletes the list it is handed before filling
    // it.
    CNdslist *prephead = nullptr, *preptail = nullptr;
    modify_dataset_list(datahead, datatail, dsetlisthead, dsetlisttail,
                        prephead, preptail, verbose);
    for (CNdslist *cell = prephead; cell; cell = cell->next)
        if (cell->dataset) write_dataset(out, cell->dataset, binary, verbose);
    // Written even when the prepared list is empty, so the stream then consists of the header and
    // this line.
    out.write("$ END\n");
    CNdelete_dslist_list(prephead, preptail);
    // The status is taken only after the last text has been handed over; both routes treat a
    // nonzero value as failure.
    return out.finish();
}

// With the base name "run", the labels "run" and "run.2" give an empty name, while "run2" and
// "run.2a" are returned as they are. Without an origin there is nothing to compare, and the label
// is kept.
std::string CNdataset_name(const CNdataset *ds)
{
    if (!ds || !ds->label) return std::string();
    const char *label = ds->label.c_str();
    if (ds->origin) {
        const char *base = CNstring_concat(ds->origin.c_str());
        std::size_t n = std::strlen(base);
        // Once the first n characters agree, label is at least n long, so label[n] is at worst its
        // terminator and may be read.
        if (std::strncmp(label, base, n) == 0 &&
            (label[n] == '\0' || (label[n] == '.' && is_decimal_suffix(label + n + 1))))
            return std::string();
    }
    return std::string(label);
}

std::string CNblock_option_text(const CNdataset *ds, int grid_axes, bool exact)
{
    std::string text;
    CNwrite_view_options(text, ds->view.get());
    CNwrite_plotset_options(text, &ds->plot_property, grid_axes, exact);
    CNwrite_dataset_options(text, &ds->data_property, exact);
    // The levels are written only when the step method says they were listed; a list left over
    // under another method is ignored.
    if (ds->data_property.stepmethod == CN_STEP_LEVELS && ds->cstephead)
        CNwrite_contsteps(text, ds->cstephead, exact);
    return text;
}

void CNwrite_block_options(CNoutput &out, CNdataset *ds, int grid_axes)
{
    out.write(CNblock_option_text(ds, grid_axes, out.exact()));
}

void CNwrite_block_head(CNoutput &out, CNdataset *ds, const std::string &name,
                        const char *type, int grid_axes)
{
    out.write("$ DATA=");
    out.write(type);
    if (!name.empty()) {
        out.write(" NAME=");
        // the room the line leaves, and the word that "NAME=" opens
        const std::size_t used = std::strlen("$ DATA=") + std::strlen(type) + std::strlen(" NAME=");
        // The sizes are unsigned, so a plain subtraction would wrap to a huge room if the head
        // were already too long. For the type "CURVE2D" used is 7 + 7 + 6 = 20.
        const std::size_t room = used < CN_OPTION_TEXT_MAX ? CN_OPTION_TEXT_MAX - used : 0;
        out.write(CNquote_string_fit(name.c_str(), room, CN_MAX_WORDLEN - std::strlen("NAME=")));
    }
    out.put('\n');
    CNwrite_block_options(out, ds, grid_axes);
}

// Builds the order of output in two parts: first the caller's datasets that no mesh claimed, then
// each mesh followed by its quantities. A cell's flag records that a mesh has claimed it. The
// caller's list is walked from its head to its null end, so its tail is not needed.
void modify_dataset_list(CNdataset *datahead, CNdataset *datatail, CNdslist *dslisthead,
                         CNdslist *, CNdslist *&newhead, CNdslist *&newtail,
                         int verbose)
{
    CNdelete_dslist_list(newhead, newtail);
    // Flags left by an earlier call would make datasets vanish from this one.
    for (CNdslist *c = dslisthead; c; c = c->next) c->flag = 0;

    // Meshes with the datasets that refer to them, in chain order. The
    // chain ends at its tail even when the tail is linked on to further
    // datasets (or back into the chain).
    CNdslist *temphead = nullptr, *temptail = nullptr;
    for (CNdataset *mesh = datahead; mesh;
         mesh = mesh == datatail ? nullptr : mesh->next) {
        if (mesh->datatype != CN_MESH_PARENT) continue;
        // The mesh is entered before its datasets so that it precedes them in the output; the cell
        // is kept at hand because it may have to be taken out again. If no cell could be made, its
        // datasets stay unflagged and go out with the ordinary ones.
        CNdslist *meshcell = CNinsert_dslist(temphead, temptail, mesh);
        if (!meshcell) continue;
        bool found = false;
        for (CNdslist *c = dslisthead; c; c = c->next) {
            CNdataset *ds = c->dataset;
            if (c->flag || !ds || ds->parent != mesh) continue;
            c->flag = 1;
            // A second dataset showing a quantity already gathered is
            // marked, and so left out altogether.
            bool shown = false;
            // The search covers everything gathered so far. Datasets without a quantity are never
            // treated as repeats.
            if (ds->quant)
                for (CNdslist *t = temphead; t && !shown; t = t->next)
                    shown = t->dataset && t->dataset->quant == ds->quant;
            if (!shown && CNinsert_dslist(temphead, temptail, ds)) found = true;
        }
        // The mesh may stand in the caller's list itself, even several times. Flagging all those
        // cells keeps it from being written again with the ordinary datasets, and being listed is
        // enough to keep it when nothing refers to it.
        for (CNdslist *c = dslisthead; c; c = c->next) {
            if (c->dataset == mesh) {
                c->flag = 1;
                found = true;
            }
        }
        // A mesh neither listed nor referred to is not part of what the caller asked for.
        if (!found) CNdelete_dslist(temphead, temptail, meshcell);
    }
    if (verbose) CNprint_dslist_list(temphead, temptail);

    // For a list of quantity q1, curve c and quantity q2, where q2 shows the same quantity as q1
    // and both belong to mesh m, the result is c, m, q1.
    for (CNdslist *c = dslisthead; c; c = c->next)
        if (!c->flag && c->dataset) CNinsert_dslist(newhead, newtail, c->dataset);
    for (CNdslist *t = temphead; t; t = t->next)
        CNinsert_dslist(newhead, newtail, t->dataset);
    if (verbose) CNprint_dslist_list(newhead, newtail);
    CNdelete_dslist_list(temphead, temptail);
}

void CNget_hostname(char *name, int len)
{
    if (!name || len <= 0) return;
    // gethostname need not terminate a cut name, so it gets a buffer of its
    // own with room for the terminator.
    char host[256 + 1] = {};
    // An error and an empty name both give "unknown", so the header line is never blank.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        copy_cut(name, len, "unknown");
    else
        copy_cut(name, len, host);
}

void CNget_sysname(char *name, int len)
{
    struct utsname u;
    // The order of the tests matters: u holds no values until uname has succeeded.
    if (uname(&u) != 0 || u.sysname[0] == '\0')
        copy_cut(name, len, "unknown");
    else
        copy_cut(name, len, u.sysname);
}

void CNget_localtime(char *date, int len)
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    struct tm tm;
    // The ranges are checked because both fields index the name tables below.
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &tm) ||
        tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11) {
        copy_cut(date, len, "unknown");
        return;
    }
    // The fixed form of ctime without its newline, with English names
    // whatever the locale says.
    char text[64];
    // The day is padded with blanks to three places, which also separates it from the month;
    // hours, minutes and seconds get leading zeros, as in 09:05:07. tm_year counts from 1900, so
    // 100 is printed as 2000.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d",
                  days[tm.tm_wday], months[tm.tm_mon], tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
    copy_cut(date, len, text);
}
