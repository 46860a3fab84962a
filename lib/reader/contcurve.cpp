// CONTCURVE blocks: contour polygons read as 3D curves, turned into a
// triangle mesh whose nodes carry the corners' z, and contoured.
#include <climits>
#include <cstdio>
#include <string>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "contour/triangulate.h"
#include "input/message.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"
#include "options/curve_property.h"
#include "reader/curve.h"
#include "reader/gridstream.h"
#include "reader/kelvaro.h"

namespace {

// the type name of the polygon reader's messages
constexpr const char *contcurve_type = "CONTCURVE";

// The mesh made from the polygons; whatever is not handed to a dataset is
// freed with it.
struct PolygonMesh : CNmesh_lists {
    int nodeID = 0;
    int triaID = 0;

    // A three-cornered polygon is its own triangle, on copies of its corners
    // in the order given. A record that cannot be made takes back what this
    // polygon appended, so no triangle is left on a missing node.
    void add_triangle(const CNpoint_data *a, const CNpoint_data *b, const CNpoint_data *c)
    {
        CNpoint *const oldpoint = pointtail;
        CNnode *const oldnode = nodetail;
        const int oldnodeID = nodeID;
        CNnode *nodes[3] = {};
        const CNpoint_data *corners[3] = {a, b, c};
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            const CNpoint_data *P = corners[k];
            CNpoint *copy = CNinsert_tailpoint(pointhead, pointtail, P->x, P->y, P->z, P->ID);
            nodes[k] = copy ? CNinsert_tailnode(nodehead, nodetail, copy, P->z, nodeID) : nullptr;
            ok = nodes[k] != nullptr;
            // the counters saturate rather than overflow
            if (ok && nodeID < INT_MAX)
                ++nodeID;
        }
        if (ok && CNinsert_tria(triahead, triatail, nodes[0], nodes[1], nodes[2], 0, triaID)) {
            if (triaID < INT_MAX)
                ++triaID;
            return;
        }
        while (nodetail != oldnode)
            CNdelete_node(nodehead, nodetail, nodetail);
        while (pointtail != oldpoint)
            CNdelete_point(pointhead, pointtail, pointtail);
        nodeID = oldnodeID;
    }

    // One polygon: a triangle as it is, four or more corners triangulated,
    // fewer reported and dropped.
    void add_polygon(const CNcurve *C)
    {
        // only whether there are fewer than, exactly or more than three
        // corners matters, so at most four are counted
        int n = 0;
        const CNpoint_data *corner[3] = {};
        for (const CNpoint_data &P : C->points) {
            if (n == 4)
                break;
            if (n < 3)
                corner[n] = &P;
            ++n;
        }
        if (n == 3)
            add_triangle(corner[0], corner[1], corner[2]);
        else if (n > 3)
            CNtriangulate_polygon(C->points, pointhead, pointtail, nodehead,
                                  nodetail, triahead, triatail, &triaID);
        else
            CNmessage(CNseverity::warning, CNchannel::out,
                      "Warning! Cannot contour %d-sided polygon\n", n);
    }
};

} // namespace

int CNqox_read_contcurve_data(CNdataset *&dataset, int *dataID, const char *dname,
                              const char *filename, CNstream *fp, int *lineno, std::string &header,
                              int verbose)
{
    CNmessage(CNseverity::info, CNchannel::out, "\n   Reading CONTCURVE data...(line %d)\n",
              *lineno);
    dataset = nullptr;

    // The view, plot-set and dataset options, annotations and contour steps
    // are collected and handed over as in the other blocks; the curve
    // options only go with polygons, which are not kept.
    CNblock_locals local;
    CNcurve_property cp;
    PolygonMesh mesh;

    double xmin, xmax, ymin, ymax, zmin, zmax;
    int status;
    {
        struct Polygons {
            CNcurve *head = nullptr, *tail = nullptr;
            ~Polygons() { CNdelete_curve_list(head, tail); }
        } polygons;
        status = read_curve_data(fp, lineno, header, 1, contcurve_type, polygons.head,
                                 polygons.tail, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax,
                                 local.annothead, local.annottail, local.view.get(), &local.pt,
                                 &local.dp, &cp, local.cstephead, local.csteptail, verbose);
        // Each polygon is freed once it is in the mesh, so that its points
        // can be reused for the next polygon's copies.
        while (CNcurve *C = polygons.head) {
            mesh.add_polygon(C);
            CNdelete_curve(polygons.head, polygons.tail, C);
        }
    }

    CNdataset *ds = nullptr;
    if (mesh.triahead) {
        ds = CNget_triangular_contour_data(filename, dname, xmin, xmax, ymin, ymax, zmin, zmax,
                                           mesh.triahead, mesh.triatail, *dataID);
    }
    if (ds) {
        // the dataset owns the triangles now, and takes their nodes and points
        ++*dataID;
        CNtake_mesh_lists(ds, mesh);
        // the contour range and step of the values stay unless the block sets them
        local.hand_over(ds);
        CNslice_contours(ds, verbose);
        if (verbose)
            CNprint_dataset(ds, 0);
    }

    if (ds)
        CNmessage(CNseverity::info, CNchannel::out, "   CONTCURV : Read %d triangles\n",
                  mesh.triaID);
    else
        CNmessage(CNseverity::error, CNchannel::out,
                  "   CONTCURV : Format error - couldn't read data!\n");
    dataset = ds;
    return status == 1 ? 1 : -1;
}
