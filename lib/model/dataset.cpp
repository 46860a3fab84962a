/*
 * Builds, frees, hands over and prints datasets, the records that tie a block of plot data to its
 * lists. A mesh is gathered in a CNmesh_lists first; a dataset is then made with the mesh's
 * triangles, and CNtake_mesh_lists moves the points and nodes across, after which the destructor
 * of CNdataset frees them all. The printing functions walk the lists as they stand and write
 * through CNmessage to the output channel.
 */
#include "model/dataset.h"

#include "input/message.h"
#include "model/dslist.h"

#include <cstdio>
#include <new>

// The lists are raw head and tail pointers, so each needs its own call here; a list field added to
// CNdataset without one would leak. The strings, view, grid and vector box free themselves after
// this body. parent, quant, next and prev are left alone because the dataset does not own them, so
// whoever holds the chain must unlink the dataset before deleting it.
CNdataset::~CNdataset()
{
    CNdelete_point_list(pointhead, pointtail);
    CNdelete_node_list(nodehead, nodetail);
    CNdelete_segm_list(segmhead, segmtail);
    CNdelete_ptseg_list(ptseghead, ptsegtail);
    CNdelete_tria_list(triahead, triatail);
    CNdelete_rect_list(recthead, recttail);
    CNdelete_curve_list(curvehead, curvetail);
    CNdelete_quant_list(quanthead, quanttail);
    CNdelete_region_list(regionhead, regiontail);
    CNdelete_contstep_list(cstephead, csteptail);
    CNdelete_annotation_list(annothead, annottail);
}

CNdataset *CNmake_dataset(const char *origin, const char *label, short datatype,
                          double xmin, double xmax, double ymin, double ymax,
                          double zmin, double zmax,
                          double vxmin, double vxmax, double vymin, double vymax,
                          double vzmin, double vzmax, int ID)
{
    CNdataset *ds = new (std::nothrow) CNdataset;
    // The nothrow form of new gives null instead of throwing, and this test turns that into the
    // function's own null result.
    if (!ds) return nullptr;
    ds->ID = ID;
    ds->datatype = datatype;
    ds->origin = CNcreate_string(origin);
    ds->label = CNcreate_string(label);
    ds->xmin = xmin;
    ds->xmax = xmax;
    ds->ymin = ymin;
    ds->ymax = ymax;
    ds->zmin = zmin;
    ds->zmax = zmax;
    // The defaults go in before the view bounds: in the other order they could overwrite the
    // bounds passed by the caller.
    CNset_default_dataset_property(&ds->data_property);
    CNset_default_plotset_property(&ds->plot_property);
    ds->plot_property.vxmin = vxmin;
    ds->plot_property.vxmax = vxmax;
    ds->plot_property.vymin = vymin;
    ds->plot_property.vymax = vymax;
    ds->plot_property.vzmin = vzmin;
    ds->plot_property.vzmax = vzmax;
    ds->view = CNcreate_view();
    return ds;
}

void CNdelete_dataset(CNdataset *ds)
{
    delete ds;
}

// Runs from the destructor too, so it must be harmless on lists that are already empty, as they
// are after CNtake_mesh_lists. If no dataset was made, this is what frees the triangles along with
// the rest.
void CNmesh_lists::clear()
{
    CNdelete_tria_list(triahead, triatail);
    CNdelete_node_list(nodehead, nodetail);
    CNdelete_point_list(pointhead, pointtail);
}

void CNtake_mesh_lists(CNdataset *ds, CNmesh_lists &mesh)
{
    // The dataset already holds these triangles, so the pointers are dropped rather than copied;
    // left in place, they would be freed a second time when mesh goes.
    mesh.triahead = mesh.triatail = nullptr;
    // Plain assignment, not appending: points already in ds would be lost, which is why its point
    // and node lists must be empty on entry.
    ds->pointhead = mesh.pointhead;
    ds->pointtail = mesh.pointtail;
    mesh.pointhead = mesh.pointtail = nullptr;
    ds->nodehead = mesh.nodehead;
    ds->nodetail = mesh.nodetail;
    mesh.nodehead = mesh.nodetail = nullptr;
}

// The results are string literals, so callers may keep the pointer and must not free it.
const char *CNdatatype(int datatype)
{
    switch (datatype) {
    case CN_CONTOUR:     return "Contour";
    case CN_CURVE2D:     return "2D Curve";
    case CN_CURVE3D:     return "3D Curve";
    case CN_MESH_PARENT: return "Triangular Mesh (P)";
    case CN_MESH_CHILD:  return "Triangular Mesh (C)";
    case CN_GRID4D:      return "4D Grid";
    case CN_VECTOR:      return "Vector";
    default:             return "Null Data";
    }
}

namespace {

// Passing a null pointer to a %s conversion is undefined, so a string without text is replaced by
// a printable word.
const char *text_or_null(const CNstring &s)
{
    return s.c_str() ? s.c_str() : "(null)";
}

} // namespace

void CNprint_dataset(CNdataset *ds, int verbose)
{
    if (!ds) return;
    CNmessage(CNseverity::info, CNchannel::out, "\n");
    CNmessage(CNseverity::info, CNchannel::out, "   DATA ID   = %d\n", ds->ID);
    CNmessage(CNseverity::info, CNchannel::out, "   DATA TYPE = %s\n", CNdatatype(ds->datatype));
    CNmessage(CNseverity::info, CNchannel::out, "   Origin    = %s\n", text_or_null(ds->origin));
    CNmessage(CNseverity::info, CNchannel::out, "   Label     = %s\n", text_or_null(ds->label));

    int n;
    // From here on, each list is counted by its own call and gets a line when the count is above
    // zero, so empty lists leave no trace. The points counted are those of the mesh list; curve
    // points sit in arrays inside the curves. A pending mesh is not built for the summary.
    if ((n = CNcount_points(ds->pointhead, ds->pointtail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of points = %d\n", n);
    if ((n = CNcount_nodes(ds->nodehead, ds->nodetail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of nodes  = %d\n", n);
    if ((n = CNcount_segms(ds->segmhead, ds->segmtail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of segms  = %d\n", n);
    if ((n = CNcount_ptsegs(ds->ptseghead, ds->ptsegtail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of ptsegs = %d\n", n);
    if ((n = CNcount_trias(ds->triahead, ds->triatail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of trias  = %d\n", n);
    if ((n = CNcount_rects(ds->recthead, ds->recttail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of rects  = %d\n", n);
    if ((n = CNcount_curves(ds->curvehead, ds->curvetail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of curves = %d\n", n);
    if ((n = CNcount_quants(ds->quanthead, ds->quanttail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of quants = %d\n", n);
    if ((n = CNcount_regions(ds->regionhead, ds->regiontail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of regions= %d\n", n);
    if ((n = CNcount_contsteps(ds->cstephead, ds->csteptail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of csteps = %d\n", n);
    if ((n = CNcount_annotations(ds->annothead, ds->annottail)) > 0)
        CNmessage(CNseverity::info, CNchannel::out, "   No of annots = %d\n", n);

    if (verbose) {
        if (ds->datatype == CN_CONTOUR) CNprint_dataset_property(&ds->data_property);
        // Three significant digits are printed, so a bound of 1234.5 appears as 1.23e+03 and close
        // bounds may look equal.
        CNmessage(CNseverity::info, CNchannel::out, "xmin = %7.3g   xmax = %7.3g\n", ds->xmin,
                  ds->xmax);
        CNmessage(CNseverity::info, CNchannel::out, "ymin = %7.3g   ymax = %7.3g\n", ds->ymin,
                  ds->ymax);
        CNmessage(CNseverity::info, CNchannel::out, "zmin = %7.3g   zmax = %7.3g\n", ds->zmin,
                  ds->zmax);
        CNprint_curve_list(ds->curvehead, ds->curvetail, 0);
    }
}

void CNprint_dslist_list(CNdslist *dslisthead, CNdslist *)
{
    CNmessage(CNseverity::info, CNchannel::out, "Dataset list:");
    // Cells whose datasets have IDs 3 and 5 with an empty cell between them print as "Dataset
    // list: 3 -1 5"; an empty list prints the heading alone.
    for (CNdslist *D = dslisthead; D; D = D->next)
        CNmessage(CNseverity::info, CNchannel::out, " %d", D->dataset ? D->dataset->ID : -1);
    CNmessage(CNseverity::info, CNchannel::out, "\n");
    CNmessage_flush(CNchannel::out);
}
