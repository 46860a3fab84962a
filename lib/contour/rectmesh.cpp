#include "contour/rectmesh.h"

#include "contour/levels.h"
#include "model/array.h"
#include "model/dataset.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace {

struct NodeArrayFree {
    void operator()(CNnode **a) const { CNfree_nodeptr_array(a); }
};
struct PointArrayFree {
    void operator()(CNpoint **a) const { CNfree_pointptr_array(a); }
};
using NodeArray = std::unique_ptr<CNnode *[], NodeArrayFree>;
using PointArray = std::unique_ptr<CNpoint *[], PointArrayFree>;

// Every record of a mesh carries an int ID, and the pointer arrays take int
// dimensions, so each count the layout produces has to fit an int. The
// counts are formed in 64 bits once nx*ny is known to fit: no product
// below can then exceed a few times 2^31.
bool grid_fits(int nx, int ny, int contintrp, int joincurve)
{
    if (nx < 1 || ny < 1) {
        std::fprintf(stderr, "Error! Invalid grid size %d x %d!\n", nx, ny);
        return false;
    }
    const long long lx = nx, ly = ny;
    long long counts[4] = {lx * ly, 0, 0, 0};
    if (counts[0] <= INT_MAX) {
        if (contintrp == CN_INTERP_RECT2) {
            counts[1] = (lx + 1) * (ly + 1);   // corner points and their array
            counts[2] = 4 * lx * ly;           // nodes
        } else {
            const bool ring = joincurve != 0;
            const long long cells = ring ? (lx + 1) * (ly + 1) : (lx - 1) * (ly - 1);
            const long long per_cell = contintrp == CN_INTERP_TRIA2   ? 2
                                       : contintrp == CN_INTERP_TRIA4 ? 4
                                                                      : 1;
            counts[1] = (lx + 2) * (ly + 2);   // the node array with its margin
            counts[2] = lx * ly + (ring ? 2 * (ly + 2) + 2 * lx : 0) +
                        (contintrp == CN_INTERP_TRIA4 ? cells : 0);   // points, nodes
            counts[3] = per_cell * cells;
        }
    }
    for (long long c : counts) {
        if (c > INT_MAX) {
            std::fprintf(stderr, "Error! Grid of %d x %d points is too large!\n", nx, ny);
            return false;
        }
    }
    return true;
}

bool arrays_given(const double *xarray, const double *yarray, const double *zarray)
{
    if (!xarray) {
        std::fprintf(stderr, "Error! NULL x-array!\n");
        return false;
    }
    if (!yarray) {
        std::fprintf(stderr, "Error! NULL y-array!\n");
        return false;
    }
    if (!zarray) {
        std::fprintf(stderr, "Error! NULL z-array!\n");
        return false;
    }
    return true;
}

// A point at the tail of the point list and a node on it at the tail of the
// node list, each with the next ID of its counter; null when memory ran out
// (a point made without its node stays in the list for the caller to undo).
CNnode *add_node(CNpoint *&pointhead, CNpoint *&pointtail, int *pointID,
                 CNnode *&nodehead, CNnode *&nodetail, int *nodeID,
                 double x, double y, double z, double t)
{
    CNpoint *P = CNinsert_tailpoint(pointhead, pointtail, x, y, z, *pointID);
    if (!P) return nullptr;
    ++*pointID;
    CNnode *N = CNinsert_tailnode(nodehead, nodetail, P, t, *nodeID);
    if (!N) return nullptr;
    ++*nodeID;
    return N;
}

// Removes from a list every record linked after mark (everything when mark
// is null), so a conversion cut short leaves the list as it found it.
template <class R, class Delete>
void trim_after(R *&head, R *&tail, R *mark, Delete del)
{
    while (tail && tail != mark) del(head, tail, tail);
}

// Position of node (i, j) in the node array of nx+2 by ny+2 entries.
inline std::size_t at(int i, int j, int ny)
{
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(ny + 2) +
           static_cast<std::size_t>(j);
}

// Fills the margin of the node array with a ring of nodes just outside the
// data, all carrying one value (the smallest, or the largest for option 2).
bool create_boundary_nodes(CNnode **nodes,
                           CNnode *&nodehead, CNnode *&nodetail, int *nodeID,
                           CNpoint *&pointhead, CNpoint *&pointtail, int *pointID,
                           double xmin, double xmax, double ymin, double ymax,
                           double zmin, double zmax,
                           const double *xarray, const double *yarray,
                           int nx, int ny, int joincurve)
{
    // A single coordinate along an axis gives that axis no spacing; the ring
    // then keeps its distance from the other axis, or a fixed one when the
    // grid is a single point.
    double spacing = 1.0;
    const double dx = nx > 1 ? (xmax - xmin) / (nx - 1) : 0.0;
    const double dy = ny > 1 ? (ymax - ymin) / (ny - 1) : 0.0;
    if (nx > 1 && ny > 1) spacing = std::min(dx, dy);
    else if (nx > 1) spacing = dx;
    else if (ny > 1) spacing = dy;
    const double d = 0.001 * spacing;
    // Descending coordinates: "outside" lies the other way.
    const double ox = xarray[nx - 1] < xarray[0] ? -d : d;
    const double oy = yarray[ny - 1] < yarray[0] ? -d : d;
    const double t = joincurve == 2 ? zmax : zmin;

    const double xlo = xarray[0] - ox, xhi = xarray[nx - 1] + ox;
    const double ylo = yarray[0] - oy, yhi = yarray[ny - 1] + oy;
    for (int j = 0; j <= ny + 1; ++j) {
        const double y = j == 0 ? ylo : j == ny + 1 ? yhi : yarray[j - 1];
        CNnode *left = add_node(pointhead, pointtail, pointID, nodehead, nodetail, nodeID,
                                xlo, y, 0.0, t);
        if (!left) return false;
        nodes[at(0, j, ny)] = left;
        CNnode *right = add_node(pointhead, pointtail, pointID, nodehead, nodetail, nodeID,
                                 xhi, y, 0.0, t);
        if (!right) return false;
        nodes[at(nx + 1, j, ny)] = right;
    }
    for (int i = 1; i <= nx; ++i) {
        const double x = xarray[i - 1];
        CNnode *low = add_node(pointhead, pointtail, pointID, nodehead, nodetail, nodeID,
                               x, ylo, 0.0, t);
        if (!low) return false;
        nodes[at(i, 0, ny)] = low;
        CNnode *high = add_node(pointhead, pointtail, pointID, nodehead, nodetail, nodeID,
                                x, yhi, 0.0, t);
        if (!high) return false;
        nodes[at(i, ny + 1, ny)] = high;
    }
    return true;
}

// The node array of the grid with its margin: the grid nodes at (1..nx,
// 1..ny), made column by column, then the ring when joincurve asks for one.
// Null when memory ran out.
NodeArray grid_nodes(CNpoint *&pointhead, CNpoint *&pointtail, int *pointID,
                     CNnode *&nodehead, CNnode *&nodetail, int *nodeID,
                     const double *xarray, int nx, double xmin, double xmax,
                     const double *yarray, int ny, double ymin, double ymax,
                     const double *zarray, double zmin, double zmax, int joincurve)
{
    NodeArray nodes(CNcreate_nodeptr_array(nx + 2, ny + 2));
    for (int i = 1; i <= nx; ++i) {
        const double x = xarray[i - 1];
        CNnode **column = nodes.get() + at(i, 0, ny);
        for (int j = 1; j <= ny; ++j) {
            const std::size_t v = static_cast<std::size_t>(i - 1) +
                                  static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx);
            CNnode *N = add_node(pointhead, pointtail, pointID, nodehead, nodetail, nodeID,
                                 x, yarray[j - 1], 0.0, zarray[v]);
            if (!N) return nullptr;
            column[j] = N;
        }
    }
    if (joincurve != 0 &&
        !create_boundary_nodes(nodes.get(), nodehead, nodetail, nodeID,
                               pointhead, pointtail, pointID,
                               xmin, xmax, ymin, ymax, zmin, zmax,
                               xarray, yarray, nx, ny, joincurve))
        return nullptr;
    return nodes;
}

// Calls cell(a, b, c, d) for every cell of the node array, i outer: a is
// the lower corner (i, j), b = (i, j+1), c = (i+1, j), d = (i+1, j+1). With
// the ring the cells take in the margin; without it they stay inside.
template <class Cell>
bool for_each_cell(CNnode *const *nodes, int nx, int ny, int joincurve, Cell cell)
{
    const int first = joincurve != 0 ? 0 : 1;
    const int ilast = joincurve != 0 ? nx : nx - 1;
    const int jlast = joincurve != 0 ? ny : ny - 1;
    for (int i = first; i <= ilast; ++i) {
        CNnode *const *col = nodes + at(i, 0, ny);
        CNnode *const *next = nodes + at(i + 1, 0, ny);
        for (int j = first; j <= jlast; ++j)
            if (!cell(col[j], col[j + 1], next[j], next[j + 1])) return false;
    }
    return true;
}

bool convert_rect_to_rect(CNpoint *&pointhead, CNpoint *&pointtail,
                          CNnode *&nodehead, CNnode *&nodetail,
                          CNtria *&, CNtria *&,
                          CNrect *&recthead, CNrect *&recttail,
                          const double *xarray, int nx, double xmin, double xmax,
                          const double *yarray, int ny, double ymin, double ymax,
                          const double *zarray, int, double zmin, double zmax,
                          int joincurve)
{
    int pointID = 0, nodeID = 0, rectID = 0;
    NodeArray nodes = grid_nodes(pointhead, pointtail, &pointID, nodehead, nodetail, &nodeID,
                                 xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
                                 zarray, zmin, zmax, joincurve);
    if (!nodes) return false;
    return for_each_cell(nodes.get(), nx, ny, joincurve,
                         [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
                             // round the cell: (i,j), (i,j+1), (i+1,j+1), (i+1,j)
                             return CNinsert_rect(recthead, recttail, a, b, d, c, rectID++) !=
                                    nullptr;
                         });
}

bool convert_rect_to_tria2(CNpoint *&pointhead, CNpoint *&pointtail,
                           CNnode *&nodehead, CNnode *&nodetail,
                           CNtria *&triahead, CNtria *&triatail,
                           CNrect *&, CNrect *&,
                           const double *xarray, int nx, double xmin, double xmax,
                           const double *yarray, int ny, double ymin, double ymax,
                           const double *zarray, int, double zmin, double zmax,
                           int joincurve)
{
    int pointID = 0, nodeID = 0, triaID = 0;
    NodeArray nodes = grid_nodes(pointhead, pointtail, &pointID, nodehead, nodetail, &nodeID,
                                 xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
                                 zarray, zmin, zmax, joincurve);
    if (!nodes) return false;
    // split along the diagonal from (i, j+1) to (i+1, j)
    return for_each_cell(nodes.get(), nx, ny, joincurve,
                         [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
                             if (!CNinsert_tria(triahead, triatail, a, b, c, 0, triaID++))
                                 return false;
                             return CNinsert_tria(triahead, triatail, d, b, c, 0, triaID++) !=
                                    nullptr;
                         });
}

bool convert_rect_to_tria4(CNpoint *&pointhead, CNpoint *&pointtail,
                           CNnode *&nodehead, CNnode *&nodetail,
                           CNtria *&triahead, CNtria *&triatail,
                           CNrect *&, CNrect *&,
                           const double *xarray, int nx, double xmin, double xmax,
                           const double *yarray, int ny, double ymin, double ymax,
                           const double *zarray, int, double zmin, double zmax,
                           int joincurve)
{
    int pointID = 0, nodeID = 0, triaID = 0;
    NodeArray nodes = grid_nodes(pointhead, pointtail, &pointID, nodehead, nodetail, &nodeID,
                                 xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
                                 zarray, zmin, zmax, joincurve);
    if (!nodes) return false;

    // All centre nodes first, so they follow the grid and ring nodes in the
    // lists; the triangle pass then meets them in the same cell order and
    // walks along the node list instead of keeping an array of them.
    CNnode *before = nodetail;
    bool ok = for_each_cell(nodes.get(), nx, ny, joincurve,
                            [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
                                const CNpoint *pa = a->coord, *pb = b->coord;
                                const CNpoint *pc = c->coord, *pd = d->coord;
                                return add_node(pointhead, pointtail, &pointID,
                                                nodehead, nodetail, &nodeID,
                                                (pa->x + pc->x) / 2, (pa->y + pb->y) / 2,
                                                0.25 * (pa->z + pb->z + pc->z + pd->z),
                                                0.25 * (a->t + b->t + c->t + d->t)) != nullptr;
                            });
    if (!ok) return false;
    CNnode *m = before ? before->next : nodehead;
    return for_each_cell(nodes.get(), nx, ny, joincurve,
                         [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
                             const bool made =
                                 CNinsert_tria(triahead, triatail, a, c, m, 0, triaID++) &&
                                 CNinsert_tria(triahead, triatail, c, d, m, 0, triaID++) &&
                                 CNinsert_tria(triahead, triatail, d, b, m, 0, triaID++) &&
                                 CNinsert_tria(triahead, triatail, b, a, m, 0, triaID++);
                             m = m->next;
                             return made;
                         });
}

// Corner k (0..n) of the cells along one axis: the first coordinate, the
// midpoints between neighbours, the last coordinate.
inline double cell_corner(const double *v, int n, int k)
{
    const int a = k == n ? n - 1 : k;
    const int b = k == 0 ? a : k - 1;
    return (v[a] + v[b]) / 2;
}

bool convert_rect_to_rect2(CNpoint *&pointhead, CNpoint *&pointtail,
                           CNnode *&nodehead, CNnode *&nodetail,
                           CNtria *&, CNtria *&,
                           CNrect *&recthead, CNrect *&recttail,
                           const double *xarray, int nx, double, double,
                           const double *yarray, int ny, double, double,
                           const double *zarray, int, double, double,
                           int)
{
    int pointID = 0, nodeID = 0, rectID = 0;
    const std::size_t column = static_cast<std::size_t>(ny) + 1;
    PointArray corners(CNcreate_pointptr_array(nx + 1, ny + 1));
    for (int i = 0; i <= nx; ++i) {
        const double x = cell_corner(xarray, nx, i);
        for (int j = 0; j <= ny; ++j) {
            CNpoint *P = CNinsert_tailpoint(pointhead, pointtail, x,
                                            cell_corner(yarray, ny, j), 0.0, pointID++);
            if (!P) return false;
            corners[static_cast<std::size_t>(i) * column + static_cast<std::size_t>(j)] = P;
        }
    }
    // Each cell gets nodes of its own, all with the cell's value, so every
    // rectangle is flat; only the corner points are shared.
    for (int i = 0; i < nx; ++i) {
        CNpoint *const *col = corners.get() + static_cast<std::size_t>(i) * column;
        CNpoint *const *next = col + column;
        for (int j = 0; j < ny; ++j) {
            const double w = zarray[static_cast<std::size_t>(i) +
                                    static_cast<std::size_t>(j) * static_cast<std::size_t>(nx)];
            CNnode *n00 = CNinsert_tailnode(nodehead, nodetail, col[j], w, nodeID++);
            CNnode *n01 = n00 ? CNinsert_tailnode(nodehead, nodetail, col[j + 1], w, nodeID++)
                              : nullptr;
            CNnode *n10 = n01 ? CNinsert_tailnode(nodehead, nodetail, next[j], w, nodeID++)
                              : nullptr;
            CNnode *n11 = n10 ? CNinsert_tailnode(nodehead, nodetail, next[j + 1], w, nodeID++)
                              : nullptr;
            if (!n11 || !CNinsert_rect(recthead, recttail, n00, n01, n11, n10, rectID++))
                return false;
        }
    }
    return true;
}

// The mesh of the layout; false (lists as they were) when the grid cannot be
// meshed or memory ran out on the way.
bool partition(CNpoint *&pointhead, CNpoint *&pointtail,
               CNnode *&nodehead, CNnode *&nodetail,
               CNtria *&triahead, CNtria *&triatail,
               CNrect *&recthead, CNrect *&recttail,
               const double *xarray, int nx, double xmin, double xmax,
               const double *yarray, int ny, double ymin, double ymax,
               const double *zarray, int nz, double zmin, double zmax,
               int contintrp, int joincurve)
{
    if (!arrays_given(xarray, yarray, zarray) || !grid_fits(nx, ny, contintrp, joincurve))
        return false;
    if (static_cast<long long>(nz) < static_cast<long long>(nx) * ny) {
        std::fprintf(stderr, "Error! The z-array holds %d values, the grid needs %d x %d!\n",
                     nz, nx, ny);
        return false;
    }

    auto convert = convert_rect_to_rect;
    if (contintrp == CN_INTERP_TRIA2) convert = convert_rect_to_tria2;
    else if (contintrp == CN_INTERP_TRIA4) convert = convert_rect_to_tria4;
    else if (contintrp == CN_INTERP_RECT2) convert = convert_rect_to_rect2;

    CNpoint *const point_mark = pointtail;
    CNnode *const node_mark = nodetail;
    CNtria *const tria_mark = triatail;
    CNrect *const rect_mark = recttail;
    if (convert(pointhead, pointtail, nodehead, nodetail, triahead, triatail,
                recthead, recttail, xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
                zarray, nz, zmin, zmax, joincurve))
        return true;
    // Cells first: they refer to the nodes, the nodes to the points.
    trim_after(recthead, recttail, rect_mark, CNdelete_rect);
    trim_after(triahead, triatail, tria_mark, CNdelete_tria);
    trim_after(nodehead, nodetail, node_mark, CNdelete_node);
    trim_after(pointhead, pointtail, point_mark, CNdelete_point);
    return false;
}

} // namespace

CNdataset *CNget_rectilinear_contour_data(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID)
{
    if (!arrays_given(xarray, yarray, zarray) || !grid_fits(nx, ny, contintrp, joincurve))
        return nullptr;
    const int nz = nx * ny;   // fits: grid_fits checked it

    double xmin = 1e99, xmax = -1e99;
    for (int i = 0; i < nx; ++i) {
        if (xarray[i] < xmin) xmin = xarray[i];
        if (xarray[i] > xmax) xmax = xarray[i];
    }
    double ymin = 1e99, ymax = -1e99;
    for (int j = 0; j < ny; ++j) {
        if (yarray[j] < ymin) ymin = yarray[j];
        if (yarray[j] > ymax) ymax = yarray[j];
    }
    double zmin = 1e99, zmax = -1e99;
    for (int k = 0; k < nz; ++k) {
        if (zarray[k] < zmin) zmin = zarray[k];
        if (zarray[k] > zmax) zmax = zarray[k];
    }

    CNdataset *ds = CNmake_dataset(origin, label, CN_CONTOUR, xmin, xmax, ymin, ymax,
                                   zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax, ID);
    if (!ds) return nullptr;
    ds->grid.reset(CNmake_grid4D(0));
    CNgrid4D *grid = ds->grid.get();
    if (!grid) {
        CNdelete_dataset(ds);
        return nullptr;
    }
    grid->xarray = xarray;
    grid->yarray = yarray;
    grid->zarray = zarray;
    grid->nx = nx;
    grid->ny = ny;
    grid->nz = nz;
    grid->xmin = xmin;
    grid->xmax = xmax;
    grid->ymin = ymin;
    grid->ymax = ymax;
    grid->zmin = zmin;
    grid->zmax = zmax;

    // Defaults only: the block's own options are applied over them later.
    ds->data_property.cmin = zmin;
    ds->data_property.cmax = zmax;
    ds->data_property.cstep = CNround_to_decimal((zmax - zmin) / 10);

    if (!partition(ds->pointhead, ds->pointtail, ds->nodehead, ds->nodetail,
                   ds->triahead, ds->triatail, ds->recthead, ds->recttail,
                   xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
                   zarray, nz, zmin, zmax, contintrp, joincurve)) {
        // The caller still owns the arrays when no dataset comes back.
        grid->xarray = grid->yarray = grid->zarray = nullptr;
        CNdelete_dataset(ds);
        return nullptr;
    }
    return ds;
}

void CNpartition_rectilinear_data(CNpoint *&pointhead, CNpoint *&pointtail,
                                  CNnode *&nodehead, CNnode *&nodetail,
                                  CNtria *&triahead, CNtria *&triatail,
                                  CNrect *&recthead, CNrect *&recttail,
                                  double *xarray, int nx, double xmin, double xmax,
                                  double *yarray, int ny, double ymin, double ymax,
                                  double *zarray, int nz, double zmin, double zmax,
                                  int contintrp, int joincurve)
{
    partition(pointhead, pointtail, nodehead, nodetail, triahead, triatail,
              recthead, recttail, xarray, nx, xmin, xmax, yarray, ny, ymin, ymax,
              zarray, nz, zmin, zmax, contintrp, joincurve);
}

CNdataset *CNget_triangular_contour_data(const char *origin, const char *label,
                                         double xmin, double xmax,
                                         double ymin, double ymax,
                                         double zmin, double zmax,
                                         CNtria *triahead, CNtria *triatail, int ID)
{
    CNdataset *ds = CNmake_dataset(origin, label, CN_CONTOUR, xmin, xmax, ymin, ymax,
                                   zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax, ID);
    if (!ds) return nullptr;
    ds->data_property.cmin = zmin;
    ds->data_property.cmax = zmax;
    ds->data_property.cstep = CNround_to_decimal((zmax - zmin) / 10);
    ds->triahead = triahead;
    ds->triatail = triatail;
    return ds;
}
