#include "contour/rectmesh.h"

#include "contour/gridset.h"
#include "contour/endindex.h"
#include "model/dataset.h"
#include "input/message.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {


// The records a layout makes: nodes (each on a point of its own, but for
// the flat cells, whose nodes share corner points) and cells.
struct MeshCounts {
    long long points, nodes, cells;
};

// Formed in 64 bits; valid once nx*ny is known to fit an int, so that no
// product below exceeds a few times 2^31.
MeshCounts mesh_counts(long long lx, long long ly, int contintrp, int joincurve)
{
    if (contintrp == CN_INTERP_RECT2) return {(lx + 1) * (ly + 1), 4 * lx * ly, lx * ly};
    const bool ring = joincurve != 0;
    const long long cells = ring ? (lx + 1) * (ly + 1) : (lx - 1) * (ly - 1);
    const long long per_cell = contintrp == CN_INTERP_TRIA2   ? 2
                               : contintrp == CN_INTERP_TRIA4 ? 4
                                                              : 1;
    const long long nodes = lx * ly + (ring ? 2 * (ly + 2) + 2 * lx : 0) +
                            (contintrp == CN_INTERP_TRIA4 ? cells : 0);
    return {nodes, nodes, per_cell * cells};
}

// Every record of a mesh carries an int ID, and the pointer arrays take int
// dimensions, so each count the layout produces has to fit an int.
bool grid_fits(int nx, int ny, int contintrp, int joincurve)
{
    if (nx < 1 || ny < 1) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Invalid grid size %d x %d!\n", nx, ny);
        return false;
    }
    const long long lx = nx, ly = ny;
    long long counts[4] = {lx * ly, 0, 0, 0};
    if (counts[0] <= INT_MAX) {
        const MeshCounts n = mesh_counts(lx, ly, contintrp, joincurve);
        // the node array with its margin, or the corner points of flat cells
        counts[1] = contintrp == CN_INTERP_RECT2 ? n.points : (lx + 2) * (ly + 2);
        counts[2] = n.nodes;
        counts[3] = n.cells;
    }
    for (long long c : counts) {
        if (c > INT_MAX) {
            CNmessage(CNseverity::error, CNchannel::err,
                      "Error! Grid of %d x %d points is too large!\n", nx, ny);
            return false;
        }
    }
    return true;
}

// The mesh as records: the lists a conversion appends to, with the ID
// counters of its records (each kind counts from 0 in every conversion).
// A null handle is memory that ran out.
struct Mesh {
    CNpoint *&pointhead, *&pointtail;
    CNnode *&nodehead, *&nodetail;
    CNtria *&triahead, *&triatail;
    CNrect *&recthead, *&recttail;
    int pointID = 0, nodeID = 0, triaID = 0, rectID = 0;

    using Node = CNnode *;
    using Point = CNpoint *;
    static bool made(const void *h) { return h != nullptr; }

    // A point at the tail of the point list and a node on it at the tail of
    // the node list (a point made without its node stays in the list for
    // the caller to undo).
    Node add_node(double x, double y, double z, double t)
    {
        CNpoint *P = add_point(x, y);
        if (!P) return nullptr;
        P->z = z;
        return add_node_on(P, t);
    }
    Point add_point(double x, double y)
    {
        CNpoint *P = CNinsert_tailpoint(pointhead, pointtail, x, y, 0.0, pointID);
        if (P) ++pointID;
        return P;
    }
    Node add_node_on(Point P, double t)
    {
        CNnode *N = CNinsert_tailnode(nodehead, nodetail, P, t, nodeID);
        if (N) ++nodeID;
        return N;
    }
    bool rect(Node a, Node b, Node c, Node d)
    {
        return CNinsert_rect(recthead, recttail, a, b, c, d, rectID++) != nullptr;
    }
    bool tria(Node a, Node b, Node c)
    {
        return CNinsert_tria(triahead, triatail, a, b, c, 0, triaID++) != nullptr;
    }
    static double x(Node n) { return n->coord->x; }
    static double y(Node n) { return n->coord->y; }
    static double z(Node n) { return n->coord->z; }
    static double t(Node n) { return n->t; }
    // The node made next after n, or the first node made after mark().
    static Node next(Node n) { return n->next; }
    Node mark() const { return nodetail; }
    Node after(Node m) const { return m ? m->next : nodehead; }
};

// The mesh as numbers: the corners of the nodes by ID (x, y and the node's
// value, as the tracing reads them) and the corner IDs of the cells, four per
// cell, in the order the records would have. Vectors throw std::bad_alloc.
struct Numbering {
    CNhuge_vector<CNpiece_end> &corners;
    CNhuge_vector<std::uint32_t> &ids;
    std::size_t &nrects, &ntrias;
    std::vector<std::pair<double, double>> points;  // corner points of flat cells

    using Node = std::uint32_t;
    using Point = std::uint32_t;
    static bool made(std::uint32_t) { return true; }

    // The points of a grid mesh all lie at z = 0, the centre ones too.
    Node add_node(double x, double y, double, double t)
    {
        corners.push_back({x, y, t});
        return static_cast<Node>(corners.size() - 1);
    }
    Point add_point(double x, double y)
    {
        points.emplace_back(x, y);
        return static_cast<Point>(points.size() - 1);
    }
    Node add_node_on(Point P, double t) { return add_node(points[P].first, points[P].second, 0, t); }
    bool rect(Node a, Node b, Node c, Node d)
    {
        const std::uint32_t id[4] = {a, b, c, d};
        ids.insert(ids.end(), id, id + 4);
        ++nrects;
        return true;
    }
    bool tria(Node a, Node b, Node c)
    {
        const std::uint32_t id[4] = {a, b, c, std::numeric_limits<std::uint32_t>::max()};
        ids.insert(ids.end(), id, id + 4);
        ++ntrias;
        return true;
    }
    double x(Node n) const { return corners[n].x; }
    double y(Node n) const { return corners[n].y; }
    static double z(Node) { return 0.0; }
    double t(Node n) const { return corners[n].z; }
    static Node next(Node n) { return n + 1; }
    Node mark() const { return static_cast<Node>(corners.size()); }
    static Node after(Node m) { return m; }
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
template <class Sink>
bool create_boundary_nodes(typename Sink::Node *nodes, Sink &m, const Grid &g)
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
        const typename Sink::Node N = m.add_node(x, y, 0.0, t);
        nodes[at(i, j, ny)] = N;
        return Sink::made(N);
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
template <class Sink>
bool grid_nodes(Sink &m, const Grid &g, std::vector<typename Sink::Node> &nodes)
{
    const int nx = g.nx, ny = g.ny;
    nodes.assign(static_cast<std::size_t>(nx + 2) * static_cast<std::size_t>(ny + 2),
                 typename Sink::Node{});
    for (int i = 1; i <= nx; ++i) {
        const double x = g.x[i - 1];
        typename Sink::Node *column = nodes.data() + at(i, 0, ny);
        for (int j = 1; j <= ny; ++j) {
            const std::size_t v = static_cast<std::size_t>(i - 1) +
                                  static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx);
            const typename Sink::Node N = m.add_node(x, g.y[j - 1], 0.0, g.z[v]);
            if (!Sink::made(N)) return false;
            column[j] = N;
        }
    }
    return g.joincurve == 0 || create_boundary_nodes(nodes.data(), m, g);
}

// Calls cell(a, b, c, d) for every cell of the node array, i outer: a is
// the lower corner (i, j), b = (i, j+1), c = (i+1, j), d = (i+1, j+1). With
// the ring the cells take in the margin; without it they stay inside.
template <class Node, class Cell>
bool for_each_cell(const Node *nodes, const Grid &g, Cell cell)
{
    const int ny = g.ny;
    const int first = g.joincurve != 0 ? 0 : 1;
    const int ilast = g.joincurve != 0 ? g.nx : g.nx - 1;
    const int jlast = g.joincurve != 0 ? ny : ny - 1;
    for (int i = first; i <= ilast; ++i) {
        const Node *col = nodes + at(i, 0, ny);
        const Node *next = nodes + at(i + 1, 0, ny);
        for (int j = first; j <= jlast; ++j)
            if (!cell(col[j], col[j + 1], next[j], next[j + 1])) return false;
    }
    return true;
}

template <class Sink, class Node = typename Sink::Node>
bool convert_rect_to_rect(Sink &m, const Grid &g, const Node *nodes)
{
    return for_each_cell(nodes, g, [&](Node a, Node b, Node c, Node d) {
        // round the cell: (i,j), (i,j+1), (i+1,j+1), (i+1,j)
        return m.rect(a, b, d, c);
    });
}

template <class Sink, class Node = typename Sink::Node>
bool convert_rect_to_tria2(Sink &m, const Grid &g, const Node *nodes)
{
    // split along the diagonal from (i, j+1) to (i+1, j)
    return for_each_cell(nodes, g, [&](Node a, Node b, Node c, Node d) {
        return m.tria(a, b, c) && m.tria(d, b, c);
    });
}

template <class Sink, class Node = typename Sink::Node>
bool convert_rect_to_tria4(Sink &m, const Grid &g, const Node *nodes)
{
    // All centre nodes first, so they follow the grid and ring nodes in the
    // lists; the triangle pass then meets them in the same cell order and
    // walks along the nodes made instead of keeping an array of them.
    const Node before = m.mark();
    bool ok = for_each_cell(nodes, g, [&](Node a, Node b, Node c, Node d) {
        return Sink::made(m.add_node((m.x(a) + m.x(c)) / 2, (m.y(a) + m.y(b)) / 2,
                                     0.25 * (m.z(a) + m.z(b) + m.z(c) + m.z(d)),
                                     0.25 * (m.t(a) + m.t(b) + m.t(c) + m.t(d))));
    });
    if (!ok) return false;
    Node centre = m.after(before);
    return for_each_cell(nodes, g, [&](Node a, Node b, Node c, Node d) {
        const bool made = m.tria(a, c, centre) && m.tria(c, d, centre) &&
                          m.tria(d, b, centre) && m.tria(b, a, centre);
        centre = Sink::next(centre);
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

template <class Sink>
bool convert_rect_to_rect2(Sink &m, const Grid &g)
{
    using Node = typename Sink::Node;
    using Point = typename Sink::Point;
    const int nx = g.nx, ny = g.ny;
    const std::size_t column = static_cast<std::size_t>(ny) + 1;
    std::vector<Point> corners(static_cast<std::size_t>(nx + 1) * column);
    for (int i = 0; i <= nx; ++i) {
        const double x = cell_corner(g.x, nx, i);
        for (int j = 0; j <= ny; ++j) {
            const Point P = m.add_point(x, cell_corner(g.y, ny, j));
            if (!Sink::made(P)) return false;
            corners[static_cast<std::size_t>(i) * column + static_cast<std::size_t>(j)] = P;
        }
    }
    // Each cell gets nodes of its own, all with the cell's value, so every
    // rectangle is flat; only the corner points are shared.
    for (int i = 0; i < nx; ++i) {
        const Point *col = corners.data() + static_cast<std::size_t>(i) * column;
        const Point *next = col + column;
        for (int j = 0; j < ny; ++j) {
            const double w = g.z[static_cast<std::size_t>(i) +
                                 static_cast<std::size_t>(j) * static_cast<std::size_t>(nx)];
            Node n[4] = {};
            const Point at4[4] = {col[j], col[j + 1], next[j], next[j + 1]};
            for (int k = 0; k < 4; ++k)
                if (!Sink::made(n[k] = m.add_node_on(at4[k], w))) return false;
            if (!m.rect(n[0], n[1], n[3], n[2])) return false;
        }
    }
    return true;
}

// The mesh of the layout in the sink.
template <class Sink>
bool convert(Sink &m, const Grid &g, int contintrp)
{
    if (contintrp == CN_INTERP_RECT2) return convert_rect_to_rect2(m, g);
    std::vector<typename Sink::Node> nodes;
    if (!grid_nodes(m, g, nodes)) return false;
    if (contintrp == CN_INTERP_TRIA2) return convert_rect_to_tria2(m, g, nodes.data());
    if (contintrp == CN_INTERP_TRIA4) return convert_rect_to_tria4(m, g, nodes.data());
    return convert_rect_to_rect(m, g, nodes.data());
}

// The mesh of the layout; false (lists as they were) when the grid cannot be
// meshed or memory ran out on the way.
bool partition(Mesh &m, const Grid &g, int nz, int contintrp)
{
    const int nx = g.nx, ny = g.ny;
    if (!cngrid::arrays_given(g.x, g.y, g.z) || !grid_fits(nx, ny, contintrp, g.joincurve))
        return false;
    if (static_cast<long long>(nz) < static_cast<long long>(nx) * ny) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error! The z-array holds %d values, the grid needs %d x %d!\n", nz, nx, ny);
        return false;
    }

    CNpoint *const point_mark = m.pointtail;
    CNnode *const node_mark = m.nodetail;
    CNtria *const tria_mark = m.triatail;
    CNrect *const rect_mark = m.recttail;
    bool made = false;
    try {
        made = convert(m, g, contintrp);
    } catch (const std::bad_alloc &) {
        // The node or corner pointer array: an array of the library's kind
        // that cannot be had ends the run, here as everywhere.
        CNmessage(CNseverity::error, CNchannel::err, "Out of memory\n");
        std::exit(-1);
    }
    if (made) return true;
    // Cells first: they refer to the nodes, the nodes to the points.
    trim_after(m.recthead, m.recttail, rect_mark, CNdelete_rect);
    trim_after(m.triahead, m.triatail, tria_mark, CNdelete_tria);
    trim_after(m.nodehead, m.nodetail, node_mark, CNdelete_node);
    trim_after(m.pointhead, m.pointtail, point_mark, CNdelete_point);
    return false;
}

// The grid of a dataset made by CNget_rectilinear_contour_*.
Grid grid_of(const CNdataset *ds, int joincurve)
{
    const CNgrid4D *grid = ds->grid.get();
    return {grid->xarray, grid->nx, grid->xmin, grid->xmax, grid->yarray, grid->ny,
            grid->ymin, grid->ymax, grid->zarray, grid->zmin, grid->zmax, joincurve};
}

// The dataset of the grid with its mesh left to CNensure_mesh, or null.
CNdataset *grid_dataset(const char *origin, const char *label, double *xarray, double *yarray,
                        double *zarray, int nx, int ny, int joincurve, int contintrp, int ID)
{
    if (!cngrid::arrays_given(xarray, yarray, zarray) ||
        !grid_fits(nx, ny, contintrp, joincurve))
        return nullptr;
    const int nz = nx * ny;   // fits: grid_fits checked it
    CNdataset *ds = cngrid::make_grid_dataset(origin, label, CN_CONTOUR, xarray, nx, yarray, ny,
                                              zarray, nz, nullptr, 0, ID);
    if (!ds) return nullptr;
    ds->pending_mesh = true;
    ds->pending_interp = contintrp;
    ds->pending_joincurve = joincurve;
    return ds;
}

} // namespace

CNdataset *CNget_rectilinear_contour_data(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID)
{
    CNdataset *ds = grid_dataset(origin, label, xarray, yarray, zarray, nx, ny, joincurve,
                                 contintrp, ID);
    if (ds && !CNensure_mesh(ds)) {
        // The caller still owns the arrays when no dataset comes back.
        CNgrid4D *grid = ds->grid.get();
        grid->xarray = grid->yarray = grid->zarray = nullptr;
        CNdelete_dataset(ds);
        return nullptr;
    }
    return ds;
}

CNdataset *CNget_rectilinear_contour_grid(const char *origin, const char *label,
                                          double *xarray, double *yarray,
                                          double *zarray, int nx, int ny,
                                          int joincurve, int contintrp, int ID)
{
    return grid_dataset(origin, label, xarray, yarray, zarray, nx, ny, joincurve, contintrp,
                        ID);
}

bool CNensure_mesh(const CNdataset *dptr)
{
    if (!dptr || !dptr->pending_mesh) return true;
    // The mesh is the grid seen another way: building it changes what the
    // dataset holds, not what it is. Datasets are never made const.
    CNdataset *ds = const_cast<CNdataset *>(dptr);
    Mesh m{ds->pointhead, ds->pointtail, ds->nodehead, ds->nodetail,
           ds->triahead, ds->triatail, ds->recthead, ds->recttail};
    const Grid g = grid_of(ds, ds->pending_joincurve);
    if (!partition(m, g, ds->grid->nz, ds->pending_interp)) return false;
    ds->pending_mesh = false;
    return true;
}

bool CNnumber_grid_mesh(const CNdataset *ds, CNhuge_vector<CNpiece_end> &corners,
                        CNhuge_vector<std::uint32_t> &ids, std::size_t &nrects,
                        std::size_t &ntrias)
{
    corners.clear();
    ids.clear();
    nrects = ntrias = 0;
    if (!ds || !ds->pending_mesh || !ds->grid) return false;
    const Grid g = grid_of(ds, ds->pending_joincurve);
    if (!cngrid::arrays_given(g.x, g.y, g.z) ||
        static_cast<long long>(ds->grid->nz) < static_cast<long long>(g.nx) * g.ny)
        return false;
    const MeshCounts n = mesh_counts(g.nx, g.ny, ds->pending_interp, g.joincurve);
    corners.reserve(static_cast<std::size_t>(n.nodes));
    ids.reserve(4 * static_cast<std::size_t>(n.cells));
    Numbering m{corners, ids, nrects, ntrias, {}};
    if (ds->pending_interp == CN_INTERP_RECT2) m.points.reserve(static_cast<std::size_t>(n.points));
    return convert(m, g, ds->pending_interp);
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
