#include "contour/rectmesh.h"

#include "contour/gridset.h"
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

// The lists a conversion appends to, with the ID counters of its records:
// each kind counts from 0 in every conversion.
struct Mesh {
    CNpoint *&pointhead, *&pointtail;
    CNnode *&nodehead, *&nodetail;
    CNtria *&triahead, *&triatail;
    CNrect *&recthead, *&recttail;
    int pointID = 0, nodeID = 0, triaID = 0, rectID = 0;

    // A point at the tail of the point list and a node on it at the tail of
    // the node list; null when memory ran out (a point made without its node
    // stays in the list for the caller to undo).
    CNnode *add_node(double x, double y, double z, double t)
    {
        CNpoint *P = CNinsert_tailpoint(pointhead, pointtail, x, y, z, pointID);
        if (!P) return nullptr;
        ++pointID;
        CNnode *N = CNinsert_tailnode(nodehead, nodetail, P, t, nodeID);
        if (!N) return nullptr;
        ++nodeID;
        return N;
    }
};

// The grid being meshed: the arrays with their counts and ranges, and the
// side of the boundary ring.
struct Grid {
    const double *x;
    int nx;
    double xmin, xmax;
    const double *y;
    int ny;
    double ymin, ymax;
    const double *z;
    double zmin, zmax;
    int joincurve;
};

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
bool create_boundary_nodes(CNnode **nodes, Mesh &m, const Grid &g)
{
    const int nx = g.nx, ny = g.ny;
    // A single coordinate along an axis gives that axis no spacing; the ring
    // then keeps its distance from the other axis, or a fixed one when the
    // grid is a single point.
    double spacing = 1.0;
    const double dx = nx > 1 ? (g.xmax - g.xmin) / (nx - 1) : 0.0;
    const double dy = ny > 1 ? (g.ymax - g.ymin) / (ny - 1) : 0.0;
    if (nx > 1 && ny > 1) spacing = std::min(dx, dy);
    else if (nx > 1) spacing = dx;
    else if (ny > 1) spacing = dy;
    const double d = 0.001 * spacing;
    // Descending coordinates: "outside" lies the other way.
    const double ox = g.x[nx - 1] < g.x[0] ? -d : d;
    const double oy = g.y[ny - 1] < g.y[0] ? -d : d;
    const double t = g.joincurve == 2 ? g.zmax : g.zmin;

    const double xlo = g.x[0] - ox, xhi = g.x[nx - 1] + ox;
    const double ylo = g.y[0] - oy, yhi = g.y[ny - 1] + oy;
    auto ring_node = [&](int i, int j, double x, double y) {
        CNnode *N = m.add_node(x, y, 0.0, t);
        nodes[at(i, j, ny)] = N;
        return N != nullptr;
    };
    for (int j = 0; j <= ny + 1; ++j) {
        const double y = j == 0 ? ylo : j == ny + 1 ? yhi : g.y[j - 1];
        if (!ring_node(0, j, xlo, y) || !ring_node(nx + 1, j, xhi, y)) return false;
    }
    for (int i = 1; i <= nx; ++i) {
        const double x = g.x[i - 1];
        if (!ring_node(i, 0, x, ylo) || !ring_node(i, ny + 1, x, yhi)) return false;
    }
    return true;
}

// The node array of the grid with its margin: the grid nodes at (1..nx,
// 1..ny), made column by column, then the ring when joincurve asks for one.
// Null when memory ran out.
NodeArray grid_nodes(Mesh &m, const Grid &g)
{
    const int nx = g.nx, ny = g.ny;
    NodeArray nodes(CNcreate_nodeptr_array(nx + 2, ny + 2));
    for (int i = 1; i <= nx; ++i) {
        const double x = g.x[i - 1];
        CNnode **column = nodes.get() + at(i, 0, ny);
        for (int j = 1; j <= ny; ++j) {
            const std::size_t v = static_cast<std::size_t>(i - 1) +
                                  static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx);
            CNnode *N = m.add_node(x, g.y[j - 1], 0.0, g.z[v]);
            if (!N) return nullptr;
            column[j] = N;
        }
    }
    if (g.joincurve != 0 && !create_boundary_nodes(nodes.get(), m, g)) return nullptr;
    return nodes;
}

// Calls cell(a, b, c, d) for every cell of the node array, i outer: a is
// the lower corner (i, j), b = (i, j+1), c = (i+1, j), d = (i+1, j+1). With
// the ring the cells take in the margin; without it they stay inside.
template <class Cell>
bool for_each_cell(CNnode *const *nodes, const Grid &g, Cell cell)
{
    const int ny = g.ny;
    const int first = g.joincurve != 0 ? 0 : 1;
    const int ilast = g.joincurve != 0 ? g.nx : g.nx - 1;
    const int jlast = g.joincurve != 0 ? ny : ny - 1;
    for (int i = first; i <= ilast; ++i) {
        CNnode *const *col = nodes + at(i, 0, ny);
        CNnode *const *next = nodes + at(i + 1, 0, ny);
        for (int j = first; j <= jlast; ++j)
            if (!cell(col[j], col[j + 1], next[j], next[j + 1])) return false;
    }
    return true;
}

bool convert_rect_to_rect(Mesh &m, const Grid &g, CNnode *const *nodes)
{
    return for_each_cell(nodes, g, [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
        // round the cell: (i,j), (i,j+1), (i+1,j+1), (i+1,j)
        return CNinsert_rect(m.recthead, m.recttail, a, b, d, c, m.rectID++) != nullptr;
    });
}

bool convert_rect_to_tria2(Mesh &m, const Grid &g, CNnode *const *nodes)
{
    // split along the diagonal from (i, j+1) to (i+1, j)
    return for_each_cell(nodes, g, [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
        if (!CNinsert_tria(m.triahead, m.triatail, a, b, c, 0, m.triaID++)) return false;
        return CNinsert_tria(m.triahead, m.triatail, d, b, c, 0, m.triaID++) != nullptr;
    });
}

bool convert_rect_to_tria4(Mesh &m, const Grid &g, CNnode *const *nodes)
{
    // All centre nodes first, so they follow the grid and ring nodes in the
    // lists; the triangle pass then meets them in the same cell order and
    // walks along the node list instead of keeping an array of them.
    CNnode *before = m.nodetail;
    bool ok = for_each_cell(nodes, g, [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
        const CNpoint *pa = a->coord, *pb = b->coord;
        const CNpoint *pc = c->coord, *pd = d->coord;
        return m.add_node((pa->x + pc->x) / 2, (pa->y + pb->y) / 2,
                          0.25 * (pa->z + pb->z + pc->z + pd->z),
                          0.25 * (a->t + b->t + c->t + d->t)) != nullptr;
    });
    if (!ok) return false;
    CNnode *centre = before ? before->next : m.nodehead;
    return for_each_cell(nodes, g, [&](CNnode *a, CNnode *b, CNnode *c, CNnode *d) {
        const bool made =
            CNinsert_tria(m.triahead, m.triatail, a, c, centre, 0, m.triaID++) &&
            CNinsert_tria(m.triahead, m.triatail, c, d, centre, 0, m.triaID++) &&
            CNinsert_tria(m.triahead, m.triatail, d, b, centre, 0, m.triaID++) &&
            CNinsert_tria(m.triahead, m.triatail, b, a, centre, 0, m.triaID++);
        centre = centre->next;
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

bool convert_rect_to_rect2(Mesh &m, const Grid &g)
{
    const int nx = g.nx, ny = g.ny;
    const std::size_t column = static_cast<std::size_t>(ny) + 1;
    PointArray corners(CNcreate_pointptr_array(nx + 1, ny + 1));
    for (int i = 0; i <= nx; ++i) {
        const double x = cell_corner(g.x, nx, i);
        for (int j = 0; j <= ny; ++j) {
            CNpoint *P = CNinsert_tailpoint(m.pointhead, m.pointtail, x,
                                            cell_corner(g.y, ny, j), 0.0, m.pointID++);
            if (!P) return false;
            corners[static_cast<std::size_t>(i) * column + static_cast<std::size_t>(j)] = P;
        }
    }
    // Each cell gets nodes of its own, all with the cell's value, so every
    // rectangle is flat; only the corner points are shared.
    auto node = [&](CNnode *prev, CNpoint *P, double w) {
        return prev ? CNinsert_tailnode(m.nodehead, m.nodetail, P, w, m.nodeID++) : nullptr;
    };
    for (int i = 0; i < nx; ++i) {
        CNpoint *const *col = corners.get() + static_cast<std::size_t>(i) * column;
        CNpoint *const *next = col + column;
        for (int j = 0; j < ny; ++j) {
            const double w = g.z[static_cast<std::size_t>(i) +
                                 static_cast<std::size_t>(j) * static_cast<std::size_t>(nx)];
            CNnode *n00 = CNinsert_tailnode(m.nodehead, m.nodetail, col[j], w, m.nodeID++);
            CNnode *n01 = node(n00, col[j + 1], w);
            CNnode *n10 = node(n01, next[j], w);
            CNnode *n11 = node(n10, next[j + 1], w);
            if (!n11 || !CNinsert_rect(m.recthead, m.recttail, n00, n01, n11, n10, m.rectID++))
                return false;
        }
    }
    return true;
}

// The mesh of the layout in the lists of m.
bool convert(Mesh &m, const Grid &g, int contintrp)
{
    if (contintrp == CN_INTERP_RECT2) return convert_rect_to_rect2(m, g);
    NodeArray nodes = grid_nodes(m, g);
    if (!nodes) return false;
    if (contintrp == CN_INTERP_TRIA2) return convert_rect_to_tria2(m, g, nodes.get());
    if (contintrp == CN_INTERP_TRIA4) return convert_rect_to_tria4(m, g, nodes.get());
    return convert_rect_to_rect(m, g, nodes.get());
}

// The mesh of the layout; false (lists as they were) when the grid cannot be
// meshed or memory ran out on the way.
bool partition(Mesh &m, const Grid &g, int nz, int contintrp)
{
    const int nx = g.nx, ny = g.ny;
    if (!cngrid::arrays_given(g.x, g.y, g.z) || !grid_fits(nx, ny, contintrp, g.joincurve))
        return false;
    if (static_cast<long long>(nz) < static_cast<long long>(nx) * ny) {
        std::fprintf(stderr, "Error! The z-array holds %d values, the grid needs %d x %d!\n",
                     nz, nx, ny);
        return false;
    }

    CNpoint *const point_mark = m.pointtail;
    CNnode *const node_mark = m.nodetail;
    CNtria *const tria_mark = m.triatail;
    CNrect *const rect_mark = m.recttail;
    if (convert(m, g, contintrp)) return true;
    // Cells first: they refer to the nodes, the nodes to the points.
    trim_after(m.recthead, m.recttail, rect_mark, CNdelete_rect);
    trim_after(m.triahead, m.triatail, tria_mark, CNdelete_tria);
    trim_after(m.nodehead, m.nodetail, node_mark, CNdelete_node);
    trim_after(m.pointhead, m.pointtail, point_mark, CNdelete_point);
    return false;
}

} // namespace

CNdataset *CNget_rectilinear_contour_data(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID)
{
    if (!cngrid::arrays_given(xarray, yarray, zarray) ||
        !grid_fits(nx, ny, contintrp, joincurve))
        return nullptr;
    const int nz = nx * ny;   // fits: grid_fits checked it

    CNdataset *ds = cngrid::make_grid_dataset(origin, label, CN_CONTOUR, xarray, nx, yarray, ny,
                                              zarray, nz, nullptr, 0, ID);
    if (!ds) return nullptr;
    CNgrid4D *grid = ds->grid.get();
    Mesh m{ds->pointhead, ds->pointtail, ds->nodehead, ds->nodetail,
           ds->triahead, ds->triatail, ds->recthead, ds->recttail};
    const Grid g{xarray, nx, grid->xmin, grid->xmax, yarray, ny, grid->ymin, grid->ymax,
                 zarray, grid->zmin, grid->zmax, joincurve};
    if (!partition(m, g, nz, contintrp)) {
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
    Mesh m{pointhead, pointtail, nodehead, nodetail, triahead, triatail, recthead, recttail};
    const Grid g{xarray, nx, xmin, xmax, yarray, ny, ymin, ymax, zarray, zmin, zmax, joincurve};
    partition(m, g, nz, contintrp);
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
    cngrid::set_contour_defaults(ds, zmin, zmax);
    ds->triahead = triahead;
    ds->triatail = triatail;
    return ds;
}
