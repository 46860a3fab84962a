// Datasets built from arrays: each is made with the records and the option
// handling of the block reader of its type, as if the arrays had been read
// from a block whose option lines held the given pairs.
#include "api/build.h"

#include <climits>
#include <cstring>
#include <new>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "contour/triangulate.h"
#include "model/array.h"
#include "model/bounds.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/point.h"
#include "model/tria.h"
#include "model/vector.h"
#include "options/curve_property.h"
#include "reader/block.h"
#include "reader/contour.h"
#include "reader/gridstream.h"
#include "reader/qoxutil.h"
#include "reader/vector.h"

namespace plotdata {

void apply_options(const Options &options, CNblock_reader &own, const CNblock_records &records)
{
    for (const auto &[keyword, value] : options) {
        const std::string key = lower_keyword(keyword);
        // The option parsers take one enclosing pair of quotes or parentheses
        // off a value, as a file's value reaches them from inside its quotes
        // (key="value"); a value that starts with one of those characters is
        // put in parentheses, so the parser gives back the caller's text.
        const char first = value.empty() ? '\0' : value[0];
        const std::string text =
            first == '"' || first == '\'' || first == '(' ? "(" + value + ")" : value;
        CNqox_apply_option(key.c_str(), text.c_str(), own, records, 0);
        // as after each option line of a block: a contours list becomes steps
        if (records.data && records.cstephead && records.csteptail)
            CNset_contstep_levels(*records.cstephead, *records.csteptail, records.data);
    }
}

void triangulate_points(std::span<const double> x, std::span<const double> y,
                        std::span<const double> z, CNmesh_lists &lists)
{
    CNpoint_array points;
    points.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        CNpoint_data &P = points.emplace_back();
        // the nodes take the points' IDs: they tell the caller's index
        P.ID = static_cast<int>(i);
        P.x = x[i];
        P.y = y[i];
        P.z = z.empty() ? 0.0 : z[i];
    }
    int triaID = 0;
    CNtriangulate_polygon(points, lists.pointhead, lists.pointtail, lists.nodehead,
                          lists.nodetail, lists.triahead, lists.triatail, &triaID);
}

namespace {

// An array length the records can count (point and vector IDs are ints).
void check_count(std::size_t n, const char *what)
{
    if (n > static_cast<std::size_t>(INT_MAX))
        throw Error(std::string("plotdata: ") + what + ": more than 2147483647 values", {});
}

void check_same(std::size_t n, std::size_t m, const char *what)
{
    if (n != m)
        throw Error(std::string("plotdata: ") + what + " differ in length", {});
}

// The curve options collected since the last curve go to the curve just
// made, then start again from their defaults, as at a blank line.
void close_curve(CNcurve *C, CNcurve_property &cp)
{
    CNset_curve_property(&C->property, &cp);
    CNdelete_curve_property_fields(&cp);
    CNset_default_curve_property(&cp);
}

// A copy of values in an array the grid records own; the caller's arrays
// may be as large as the memory left, so running out is an exception here,
// not the end of the process.
double *grid_array(std::span<const double> values)
{
    double *a = CNtry_create_1D_double_array(static_cast<int>(values.size()));
    if (!a)
        throw std::bad_alloc();
    if (!values.empty())
        std::memcpy(a, values.data(), values.size() * sizeof(double));
    return a;
}

// The keywords a CONTOUR option line keeps for itself. The grid's counts,
// limits and grid switches are taken and left unused: the arrays given say
// what they would.
class GridOptions : public CNblock_reader {
public:
    void data_line(const char *, const char *) override {}
    bool own_option(const char *keyword, const char *value) override
    {
        const CNgrid_option_refs refs{.naxes = 2,
                                      .min = {&unused[0], &unused[1]},
                                      .max = {&unused[2], &unused[3]},
                                      .n = {&unused[4], &unused[5]},
                                      .grid = {&unused[6], &unused[7]},
                                      .binary = &binary};
        return CNqox_take_joincurve(&joincurve, keyword, value, 0) ||
               CNqox_take_grid_option(refs, "Rectgrid", keyword, value, 0);
    }
    CNoptval joincurve;

private:
    CNoptval unused[8];
    int binary = 0;
};

} // namespace

Dataset build_grid(File &file, const std::string &name, std::span<const double> values,
                   std::size_t nx, std::size_t ny, std::span<const double> x,
                   std::span<const double> y, const Options &options,
                   const MessageHandler &handler, const GridPreset &preset)
{
    if (nx < 1 || ny < 1)
        throw Error("plotdata: a grid needs at least one value on each axis", {});
    check_count(nx, "grid x");
    check_count(ny, "grid y");
    if (nx > static_cast<std::size_t>(INT_MAX) / ny)
        throw Error("plotdata: grid values: more than 2147483647 values", {});
    check_same(values.size(), nx * ny, "grid values and nx * ny");
    check_same(x.size(), nx, "grid x and nx");
    check_same(y.size(), ny, "grid y and ny");

    Access::FileImpl &impl = Access::impl(file);
    Call call(impl.messages, handler);
    CNblock_locals local;
    GridOptions own;
    apply_options(options, own, local.records());
    if (preset)
        preset(local.dp, local.cstephead, local.csteptail);

    CNgrid_arrays arrays;
    arrays.coords[0] = grid_array(x);
    arrays.coords[1] = grid_array(y);
    arrays.values = grid_array(values);
    CNdataset *ds = CNget_rectilinear_contour_grid(
        "", name.c_str(), arrays.coords[0], arrays.coords[1], arrays.values,
        static_cast<int>(nx), static_cast<int>(ny), CNqox_option_int(own.joincurve),
        local.dp.contintrp, impl.next_id);
    if (!ds)
        throw call.error("plotdata: the grid could not be made");
    arrays.coords[0] = arrays.coords[1] = arrays.values = nullptr;
    Dataset d = impl.adopt(ds);
    // the contour range and step of the grid stay unless the options set them
    local.hand_over(ds);
    CNslice_contours(ds, 0);
    call.done();
    return d;
}

Dataset File::add_curve(const std::string &name, std::span<const double> x,
                        std::span<const double> y, std::span<const double> z,
                        const Options &options, const MessageHandler &handler)
{
    // the options stand before the points, as on the block's first line
    const CurveArrays curve{x, y, z, {}};
    return add_curves(name, std::span<const CurveArrays>(&curve, 1), options, handler);
}

Dataset File::add_curves(const std::string &name, std::span<const CurveArrays> curves,
                         const Options &options, const MessageHandler &handler)
{
    bool threeD = false;
    bool points = false;
    for (const CurveArrays &c : curves) {
        check_same(c.x.size(), c.y.size(), "curve x and y");
        if (!c.z.empty())
            check_same(c.x.size(), c.z.size(), "curve x and z");
        check_count(c.x.size(), "curve");
        threeD = threeD || !c.z.empty();
        points = points || !c.x.empty();
    }
    if (!points)
        throw Error("plotdata: a curve dataset needs at least one point", {});

    Impl &impl = Access::impl(*this);
    Call call(impl.messages, handler);
    const char *type = threeD ? "CURVE3D " : "CURVE2D ";
    CNblock_locals local;
    CNcurve_property cp;
    CNgbcurve_property gp;
    CNoptval npts;
    int binary = 0;
    CNbinary_option_reader own(type, &npts, &binary, 0);
    CNblock_records records = local.records();
    records.gbcurve = &gp;
    records.curve = &cp;

    struct Curves {
        CNcurve *head = nullptr, *tail = nullptr;
        ~Curves() { CNdelete_curve_list(head, tail); }
    } list;
    struct Properties {
        CNcurve_property &cp;
        CNgbcurve_property &gp;
        ~Properties()
        {
            CNdelete_curve_property_fields(&cp);
            CNdelete_gbcurve_property_fields(&gp);
        }
    } properties{cp, gp};

    apply_options(options, own, records);
    CNbounds bounds;
    int curveID = 0;
    for (const CurveArrays &c : curves) {
        apply_options(c.options, own, records);
        // a curve begins with its first point: without points there is
        // none, and its options are dropped as at a second blank line
        if (c.x.empty()) {
            CNdelete_curve_property_fields(&cp);
            CNset_default_curve_property(&cp);
            continue;
        }
        CNcurve *C = CNinsert_curve(list.head, list.tail, curveID);
        if (!C)
            throw std::bad_alloc();
        ++curveID;
        C->points.reserve(c.x.size());
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            CNpoint_data &P = C->points.emplace_back();
            P.ID = static_cast<int>(i);
            P.x = c.x[i];
            P.y = c.y[i];
            P.z = c.z.empty() ? 0.0 : c.z[i];
            bounds.add(P.x, P.y, P.z);
        }
        close_curve(C, cp);
    }
    if (gp.flag)
        CNreset_curves(list.head, list.tail, &gp, 0);

    double xmin = bounds.xmin, xmax = bounds.xmax, ymin = bounds.ymin, ymax = bounds.ymax;
    double zmin = bounds.zmin, zmax = bounds.zmax;
    CNqox_adjust_boundaries(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    CNqox_apply_plot_range(&local.pt, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    CNdataset *ds = CNmake_dataset("", name.c_str(), threeD ? CN_CURVE3D : CN_CURVE2D, xmin, xmax,
                                   ymin, ymax, zmin, zmax, xmin, xmax, ymin, ymax, zmin, zmax,
                                   impl.next_id);
    if (!ds)
        throw std::bad_alloc();
    ds->curvehead = list.head;
    ds->curvetail = list.tail;
    list.head = list.tail = nullptr;
    Dataset d = impl.adopt(ds);
    local.hand_over(ds);
    call.done();
    return d;
}

Dataset File::add_grid(const std::string &name, std::span<const double> values, std::size_t nx,
                       std::size_t ny, std::span<const double> x, std::span<const double> y,
                       const Options &options, const MessageHandler &handler)
{
    return build_grid(*this, name, values, nx, ny, x, y, options, handler, {});
}

Dataset File::add_scattered(const std::string &name, std::span<const double> x,
                            std::span<const double> y, std::span<const double> z,
                            const Options &options, const MessageHandler &handler)
{
    check_same(x.size(), y.size(), "scattered x and y");
    check_same(x.size(), z.size(), "scattered x and z");
    check_count(x.size(), "scattered points");

    Impl &impl = Access::impl(*this);
    Call call(impl.messages, handler);
    CNblock_locals local;
    CNcurve_property cp;
    CNgbcurve_property gp;
    CNoptval npts;
    int binary = 0;
    CNbinary_option_reader own("CONTCURVE", &npts, &binary, 0);
    CNblock_records records = local.records();
    records.gbcurve = &gp;
    records.curve = &cp;
    apply_options(options, own, records);
    // the curve options only go with polygons, which are not kept
    CNdelete_curve_property_fields(&cp);
    CNdelete_gbcurve_property_fields(&gp);

    CNbounds bounds;
    for (std::size_t i = 0; i < x.size(); ++i)
        bounds.add(x[i], y[i], z[i]);
    CNmesh_lists mesh;
    triangulate_points(x, y, z, mesh);
    if (!mesh.triahead)
        throw call.error("***Error! Triangulation failed!");
    CNdataset *ds = CNget_triangular_contour_data("", name.c_str(), bounds.xmin, bounds.xmax,
                                                  bounds.ymin, bounds.ymax, bounds.zmin,
                                                  bounds.zmax, mesh.triahead, mesh.triatail,
                                                  impl.next_id);
    if (!ds)
        throw std::bad_alloc();
    // the dataset owns the triangles now, and takes their nodes and points
    CNtake_mesh_lists(ds, mesh);
    Dataset d = impl.adopt(ds);
    local.hand_over(ds);
    CNslice_contours(ds, 0);
    call.done();
    return d;
}

Dataset File::add_vectors(const std::string &name, std::span<const double> x,
                          std::span<const double> y, std::span<const double> z,
                          std::span<const double> vx, std::span<const double> vy,
                          std::span<const double> vz, const Options &options,
                          const MessageHandler &handler)
{
    const std::size_t n = x.size();
    check_same(n, y.size(), "vector x and y");
    check_same(n, vx.size(), "vector x and vx");
    check_same(n, vy.size(), "vector x and vy");
    if (!z.empty())
        check_same(n, z.size(), "vector x and z");
    if (!vz.empty())
        check_same(n, vz.size(), "vector x and vz");
    check_count(n, "vectors");
    if (n == 0)
        throw Error("plotdata: a vector dataset needs at least one vector", {});

    Impl &impl = Access::impl(*this);
    Call call(impl.messages, handler);
    CNblock_locals local;
    CNcurve_property cp;
    CNoptval npts;
    int binary = 0;
    CNbinary_option_reader own("VECTOR  ", &npts, &binary, 0);
    CNblock_records records = local.records();
    records.curve = &cp;
    struct Vectors {
        CNvector *head = nullptr, *tail = nullptr;
        CNcurve_property &cp;
        ~Vectors()
        {
            CNdelete_vector_list(head, tail);
            CNdelete_curve_property_fields(&cp);
        }
    } vectors{nullptr, nullptr, cp};
    apply_options(options, own, records);

    CNbounds bounds;
    for (std::size_t i = 0; i < n; ++i) {
        const double zi = z.empty() ? 0.0 : z[i];
        if (!CNinsert_vector(vectors.head, vectors.tail, x[i], y[i], zi, vx[i], vy[i],
                             vz.empty() ? 0.0 : vz[i], static_cast<int>(i)))
            throw std::bad_alloc();
        bounds.add(x[i], y[i], zi);
    }
    int id = impl.next_id;
    CNdataset *ds = CNqox_make_vector_dataset(vectors.head, vectors.tail, bounds, local, cp, "",
                                              name.c_str(), &id, 0);
    if (!ds)
        throw call.error("Error! Couldn't create a vector box!");
    Dataset d = impl.adopt(ds);
    call.done();
    return d;
}

} // namespace plotdata
