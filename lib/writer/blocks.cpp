// Block writers for curves, rectangular and 4D grids, contour polygons and
// vectors.
#include "writer/blocks.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "contour/rectmesh.h"
#include "input/message.h"
#include "model/dataset.h"
#include "writer/binary.h"

namespace {

// The values of one grid section: text rows of five ("%g " each, a newline
// after every fifth) or an announced binary array. A missing array counts
// as empty. The section's closing newline is the caller's.
void write_values(CNoutput &out, const double *a, int n, int binary)
{
    // Leaving before the announcement keeps an empty section free of a BINARY line that no array
    // would follow.
    if (!a || n <= 0) return;
    if (binary) {
        out.write("% BINARY=True\n");
        CNwrite_double_array(out, a, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // One number plus the blank and the newline that may follow it.
        char *p = out.reserve(CN_NUMBER_ROOM + 2);
        p = out.format_double(p, a[i]);
        *p++ = ' ';
        // The newline comes after indices 4, 9, 14 and so on. Seven values give a row of five and
        // an open row of two, which the caller's newline ends; after exactly five values the same
        // newline leaves an empty line.
        if ((i + 1) % 5 == 0) *p++ = '\n';
        out.commit(p);
    }
}

// "% NX=%d", "% XGRID", the values and the closing newline of one axis.
void write_axis(CNoutput &out, char axis, const double *a, int n, int binary)
{
    // The number has CN_NUMBER_ROOM to itself; the six fixed characters around it fit in the extra
    // 32 bytes.
    char *p = out.reserve(CN_NUMBER_ROOM + 32);
    *p++ = '%';
    *p++ = ' ';
    *p++ = 'N';
    *p++ = axis;
    *p++ = '=';
    p = CNformat_int(p, n);
    *p++ = '\n';
    out.commit(p);
    out.write("% ");
    out.put(axis);
    out.write("GRID\n");
    write_values(out, a, n, binary);
    out.put('\n');
}

// "% BINARY=True npts=n" and the line that ends it.
void write_npts_line(CNoutput &out, int n)
{
    char *p = out.reserve(CN_NUMBER_ROOM + 32);
    static constexpr char announce[] = "% BINARY=True npts=";
    // sizeof counts the terminating null as well, so one is taken off here and in the offset
    // below; otherwise a null byte would land between "npts=" and the number.
    std::memcpy(p, announce, sizeof announce - 1);
    p = CNformat_int(p + sizeof announce - 1, n);
    *p++ = '\n';
    out.commit(p);
}

// A curve of the binary form: its point count, then the x, the y and (for
// 3D) the z array, each taken straight from the curve's point array.
// Returns the number of points.
int write_binary_curve(CNoutput &out, const CNcurve *C, int twoD)
{
    const CNpoint_data *first = C->points.data();
    const std::size_t n = C->points.size();
    // This count is announced as npts while the arrays below run over n points, so both must
    // describe the same points.
    const int count = CNcount_points(C->points);
    write_npts_line(out, count);
    // The coordinates go out as whole arrays, not point by point: the points (1,2) and (3,4)
    // become 1 3 and then 2 4. Point IDs have no place in this form; only the text form writes
    // them.
    CNwrite_field_array(out, first, n, &CNpoint::x);
    CNwrite_field_array(out, first, n, &CNpoint::y);
    if (!twoD) CNwrite_field_array(out, first, n, &CNpoint::z);
    return count;
}

// Writes one corner of a polygon as "x y t". The node and its coord are followed without a test,
// so callers must ask has_point first.
void write_node_line(CNoutput &out, const CNnode *nd)
{
    char *p = out.reserve(3 * CN_NUMBER_ROOM + 4);
    p = out.format_double(p, nd->coord->x);
    *p++ = ' ';
    p = out.format_double(p, nd->coord->y);
    *p++ = ' ';
    p = out.format_double(p, nd->t);
    *p++ = '\n';
    out.commit(p);
}

// The node is tested before its coord is read; write_node_line needs both.
bool has_point(const CNnode *nd) { return nd && nd->coord; }

}  // namespace

void CNwrite_block_annotations(CNoutput &out, const CNdataset *ds)
{
    // A null list adds nothing, not even an empty line, so block writers can call this
    // unconditionally.
    if (!ds->annothead) return;
    std::string text;
    CNwrite_annotations(text, ds->annothead, out.exact());
    out.write(text);
}

void write_curve_data(CNoutput &out, CNdataset *ds, const std::string &name,
                      const char *type, int binary, int verbose, int twoD)
{
    // Tested before the head goes out, so that a refused dataset leaves no block without data
    // behind it.
    if (!ds->curvehead) {
        CNmessage(CNseverity::error, CNchannel::err, "Error : No curves in the %s dataset!\n",
                  type);
        return;
    }
    CNwrite_block_head(out, ds, name, type);
    CNwrite_block_annotations(out, ds);
    std::string text;

    int npoints = 0, ncurves = 0;
    for (CNcurve *C = ds->curvehead; C; C = C->next) {
        if (C->points.empty()) continue;  // an empty curve leaves no trace
        ++ncurves;
        out.put('\n');
        // The string is shared by all curves of the block and has to be emptied, or a curve would
        // repeat the options of the ones before it.
        text.clear();
        CNwrite_curve_options(text, &C->property);
        out.write(text);
        if (binary) {
            npoints += write_binary_curve(out, C, twoD);
        } else {
            for (const CNpoint_data &P : C->points) {
                // Room for x, y, z and the ID, with three blanks and the newline. The 2D form uses
                // less of it.
                char *p = out.reserve(4 * CN_NUMBER_ROOM + 4);
                p = out.format_double(p, P.x);
                *p++ = ' ';
                p = out.format_double(p, P.y);
                *p++ = ' ';
                if (!twoD) {
                    p = out.format_double(p, P.z);
                    *p++ = ' ';
                }
                // The ID closes the line in both forms: a point (1,2,5) with ID 7 has the fields 1
                // 2 7 in 2D and 1 2 5 7 in 3D.
                p = CNformat_int(p, P.ID);
                *p++ = '\n';
                out.commit(p);
                ++npoints;
            }
        }
    }
    out.put('\n');
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out,
                  "   Printed %s data with %d points in %d curves\n", type, npoints, ncurves);
}

// Writes a rectangular grid as two axes, each with its count, followed by the values. Here nz is
// the number of values in zarray, whereas write_grid4D_data uses nz as the length of a third axis
// and takes its values from tarray.
void write_gdcontour_data(CNoutput &out, CNdataset *ds, const std::string &name,
                          const char *type, int binary, int verbose)
{
    const CNgrid4D *g = ds->grid.get();
    if (!g) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error : Couldn't find rectangular grid for the %s dataset!\n", type);
        return;
    }
    CNwrite_block_head(out, ds, name, type, 2);
    CNwrite_block_annotations(out, ds);
    write_axis(out, 'X', g->xarray, g->nx, binary);
    write_axis(out, 'Y', g->yarray, g->ny, binary);
    out.write("# z-array\n");
    write_values(out, g->zarray, g->nz, binary);
    // The first newline closes the value section, as write_axis does for an axis, and the second
    // leaves an empty line after the block.
    out.write("\n\n");
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out,
                  "   Printed %s data with %d x %d grid-points \n", type, g->nx, g->ny);
}

// Writes each triangle or rectangle as a group of corner lines with an empty line before it. The
// unnamed parameter is the binary flag, which has no effect here.
void write_cvcontour_data(CNoutput &out, CNdataset *ds, const std::string &name,
                          const char *type, int, int verbose)
{
    // Has to come before the test, which looks at the element lists as this call leaves them.
    CNensure_mesh(ds);
    if (!ds->triahead && !ds->recthead) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error : No triangles/rectangles in the %s dataset!\n", type);
        return;
    }
    CNwrite_block_head(out, ds, name, type);
    CNwrite_block_annotations(out, ds);
    // Only elements really written are counted, so the totals in the message can be smaller than
    // the lengths of the lists.
    int ntrias = 0, nrects = 0;
    for (const CNtria *T = ds->triahead; T; T = T->next) {
        // An element with a node or point missing has nothing to write.
        if (!has_point(T->node1) || !has_point(T->node2) || !has_point(T->node3)) continue;
        out.put('\n');
        write_node_line(out, T->node1);
        write_node_line(out, T->node2);
        write_node_line(out, T->node3);
        ++ntrias;
    }
    // A group shows its kind only by its number of lines, three or four. A rectangle lacking a
    // corner is therefore dropped whole; with that corner left out it would look like a triangle.
    for (const CNrect *R = ds->recthead; R; R = R->next) {
        if (!has_point(R->node1) || !has_point(R->node2) || !has_point(R->node3) ||
            !has_point(R->node4))
            continue;
        out.put('\n');
        write_node_line(out, R->node1);
        write_node_line(out, R->node2);
        write_node_line(out, R->node3);
        write_node_line(out, R->node4);
        ++nrects;
    }
    out.put('\n');
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   Printed %s data with %d trias %d rects\n",
                  type, ntrias, nrects);
}

void write_grid4D_data(CNoutput &out, CNdataset *ds, const std::string &name,
                       const char *type, int binary, int verbose)
{
    const CNgrid4D *g = ds->grid.get();
    if (!g) {
        CNmessage(CNseverity::error, CNchannel::err, "Error : No 4D grid in the %s dataset!\n",
                  type);
        return;
    }
    CNwrite_block_head(out, ds, name, type, 3);
    // A reader gives a 4D grid filled contours unless its block says
    // otherwise, so the unfilled style, left out as the default above, has
    // to be said here.
    if (ds->data_property.contstyle == 1) out.write("% contstyle = 1\n");
    CNwrite_block_annotations(out, ds);
    write_axis(out, 'X', g->xarray, g->nx, binary);
    write_axis(out, 'Y', g->yarray, g->ny, binary);
    write_axis(out, 'Z', g->zarray, g->nz, binary);
    // Unlike the three axes, the values carry no count of their own in the text form, only this
    // comment line.
    out.write("# t-array\n");
    write_values(out, g->tarray, g->nt, binary);
    out.write("\n\n");
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out,
                  "   Printed %s data with %d x %d x %d grid-points\n", type, g->nx, g->ny, g->nz);
}

void write_vector_data(CNoutput &out, CNdataset *ds, const std::string &name,
                       const char *type, int binary, int verbose)
{
    const CNvectorbox *vb = ds->vecbox.get();
    // A missing vector box counts as zero vectors, so the one test below covers both cases and vb
    // can be used freely after it.
    int n = vb ? CNcount_vectors(vb->vectorhead, vb->vectortail) : 0;
    if (n == 0) {
        CNmessage(CNseverity::error, CNchannel::err, "Error : No vectors in the %s dataset!\n",
                  type);
        return;
    }
    CNwrite_block_head(out, ds, name, type);
    CNwrite_block_annotations(out, ds);
    if (binary) {
        // Each array below follows next to the end of the list, so the announced n must count
        // exactly the vectors on that path. The three position arrays come first, then the three
        // component arrays.
        write_npts_line(out, n);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::x);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::y);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::z);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::vx);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::vy);
        CNwrite_record_array(out, vb->vectorhead, &CNvector::vz);
    } else {
        for (const CNvector *V = vb->vectorhead; V; V = V->next) {
            // Six numbers, six blanks and the newline; the position and the components are set
            // apart by two blanks.
            char *p = out.reserve(6 * CN_NUMBER_ROOM + 8);
            p = out.format_double(p, V->x);
            *p++ = ' ';
            p = out.format_double(p, V->y);
            *p++ = ' ';
            p = out.format_double(p, V->z);
            *p++ = ' ';
            *p++ = ' ';
            p = out.format_double(p, V->vx);
            *p++ = ' ';
            p = out.format_double(p, V->vy);
            *p++ = ' ';
            p = out.format_double(p, V->vz);
            *p++ = '\n';
            out.commit(p);
        }
    }
    out.put('\n');
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   Printed %s data with %d vectors\n", type,
                  n);
}
