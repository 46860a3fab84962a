// Datasets and curves as the API shows them: views of the records' arrays,
// and small values made from the linked records.
#include "api/access.h"

#include <cstddef>
#include <unordered_map>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/point.h"
#include "model/rect.h"
#include "model/tria.h"
#include "model/vector.h"
#include "options/tokenizer.h"
#include "reader/block.h"
#include "writer/blocks.h"

namespace plotdata {

namespace {

// A CNstring can give a null c_str(), and building a std::string from a null pointer is undefined,
// so null is turned into an empty string here. The label getters below rely on this.
std::string text_of(const CNstring &s)
{
    return s.c_str() ? std::string(s.c_str()) : std::string();
}

// The pairs of "%" option lines as the writer writes them, read back with
// the tokenizer the reader uses (so a quoted value comes without quotes).
Options option_pairs(const std::string &text)
{
    // The pairs stay in the order of the text and repeated keywords are kept, which
    // Dataset::option() needs to find the last one.
    Options pairs;
    std::size_t at = 0;
    // For "%a=1\n%b" the first pass has at 0 and end 4, so the body is "a=1" and at moves to 5.
    // The second finds no newline, takes end as the size, 7, and at becomes 8, which ends the
    // loop.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // A blank line has its newline at this position, so it fails the test and is skipped like
        // other lines that do not start with "%".
        if (text[at] == '%') {
            const std::string body = text.substr(at + 1, end - at - 1);
            // The parser takes a writable buffer, so it gets this string and body stays as it was.
            std::string line = CNqox_tokenizer_line(body.c_str(), 0);
            CNwordtable keys(CN_MAX_WORDS);
            CNwordtable values(CN_MAX_WORDS);
            if (CNparse_line(line.data(), CN_OPTION_LINE_MAX, keys, values)) {
                // A keyword without a value has a null entry in values. It is still listed, with
                // an empty string, and both words are copied before the tables are freed.
                for (int i = 0; i < keys.count(); ++i)
                    pairs.emplace_back(keys[i], values[i] ? values[i] : "");
                CNfreewords(keys);
                CNfreewords(values);
            }
        }
        at = end + 1;
    }
    return pairs;
}

// The axes whose limits the dataset's block reads as its grid, as the
// writer passes them to the block head.
int grid_axes(const CNdataset *ds)
{
    // A contour dataset with a parent is drawn on a mesh, so it falls through to 0 even if it has
    // a grid pointer.
    if (ds->datatype == CN_CONTOUR && !ds->parent && ds->grid)
        return 2;
    if (ds->datatype == CN_GRID4D)
        return 3;
    return 0;
}

} // namespace

// Curves

std::span<const Point> Curve::points() const
{
    const CNcurve *C = Access::record(*this);
    // The span looks straight into the record's array and copies nothing, so it must not outlive
    // the curve or a change to its points.
    if (!C || C->points.empty())
        return {};
    return {C->points.data(), C->points.size()};
}

int Curve::id() const
{
    const CNcurve *C = Access::record(*this);
    // An empty handle also gives 0, so the number alone does not tell it from a curve whose ID is
    // 0.
    return C ? C->ID : 0;
}

std::string Curve::label() const
{
    const CNcurve *C = Access::record(*this);
    return C ? text_of(C->property.linelabel) : std::string();
}

Options Curve::options() const
{
    const CNcurve *C = Access::record(*this);
    if (!C)
        return {};
    // the writer warns about a label it cuts to fit its line; a question
    // about a curve is answered quietly
    std::vector<Message> quiet;
    // Writing and reading back both come before done(), so the messages of either land in the
    // local list, which is dropped on return.
    Call call(quiet, {});
    std::string text;
    CNwrite_curve_options(text, &C->property);
    Options pairs = option_pairs(text);
    call.done();
    return pairs;
}

// Datasets

DatasetType Dataset::type() const
{
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return DatasetType::unknown;
    switch (ds->datatype) {
    // The parent decides here and for CN_VECTOR: the same datatype is a quantity of a mesh when it
    // has one and a dataset of its own when it does not.
    case CN_CONTOUR: return ds->parent ? DatasetType::mesh_quantity : DatasetType::contour;
    case CN_CURVE2D: return DatasetType::curve2d;
    case CN_CURVE3D: return DatasetType::curve3d;
    case CN_MESH_PARENT: return DatasetType::mesh;
    case CN_MESH_CHILD: return DatasetType::mesh_quantity;
    case CN_GRID4D: return DatasetType::grid4d;
    case CN_VECTOR: return ds->parent ? DatasetType::mesh_quantity : DatasetType::vector;
    default: return DatasetType::unknown;
    }
}

std::string Dataset::type_name() const
{
    const CNdataset *ds = Access::record(*this);
    return CNdatatype(ds ? ds->datatype : 0);
}

std::string Dataset::name() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? CNdataset_name(ds) : std::string();
}

std::string Dataset::label() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->label) : std::string();
}

std::string Dataset::origin() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->origin) : std::string();
}

int Dataset::id() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? ds->ID : 0;
}

Bounds Dataset::bounds() const
{
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return {};
    return {ds->xmin, ds->xmax, ds->ymin, ds->ymax, ds->zmin, ds->zmax};
}

Options Dataset::options() const
{
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return {};
    // as for a curve: the writer's warnings are not the caller's to see
    std::vector<Message> quiet;
    Call call(quiet, {});
    // the shortest digits that read back to each number, not "%g"
    Options pairs = option_pairs(CNblock_option_text(ds, grid_axes(ds), true));
    call.done();
    return pairs;
}

std::optional<std::string> Dataset::option(std::string_view keyword) const
{
    // The argument is lowered before the comparison, so a caller may write the keyword in
    // capitals.
    const std::string key = lower_keyword(keyword);
    // the last pair wins, as it does when the reader reads them
    std::optional<std::string> found;
    // This writes and parses the whole option text on each call, so a caller with several keywords
    // to look up does better to keep one options() result.
    for (auto &[k, v] : options())
        if (k == key)
            found = v;
    return found;
}

std::string Dataset::xlabel() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->plot_property.xlabel) : std::string();
}

std::string Dataset::ylabel() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->plot_property.ylabel) : std::string();
}

std::string Dataset::zlabel() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->plot_property.zlabel) : std::string();
}

std::string Dataset::toplabel() const
{
    const CNdataset *ds = Access::record(*this);
    return ds ? text_of(ds->plot_property.toplabel) : std::string();
}

Layout Dataset::layout() const
{
    const CNdataset *ds = Access::record(*this);
    const int interp = ds ? ds->data_property.contintrp : 0;
    // The cast relies on Layout's values having the same numbers as contintrp. A number outside 0
    // to 3, such as 4, reads as rect, and an empty handle gives the layout numbered 0.
    return interp >= 0 && interp <= 3 ? static_cast<Layout>(interp) : Layout::rect;
}

std::vector<Curve> Dataset::curves() const
{
    std::vector<Curve> curves;
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return curves;
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        curves.push_back(Access::curve(C));
    return curves;
}

std::vector<Level> Dataset::levels() const
{
    std::vector<Level> levels;
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return levels;
    // a traced curve's ID is the number of its level among the traced ones
    std::vector<std::size_t> traced;
    // With steps 1, 2 and 3 where 2 is not traced, traced becomes {0, 2}. A curve with ID 1 then
    // goes to levels[2], the step of value 3, and level 2 stays in the result without curves.
    for (const CNcontstep *C = ds->cstephead; C; C = C->next) {
        // The index is taken before the level is added, so it is the position that level is about
        // to get.
        if (CNcontour_level_traced(ds, C->value))
            traced.push_back(levels.size());
        levels.push_back(Level{C->value, {}});
    }
    // The sign is tested before the cast, as a negative ID would turn into a huge index. A curve
    // whose ID matches no traced level is left out here but still appears in curves().
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        if (C->ID >= 0 && static_cast<std::size_t>(C->ID) < traced.size())
            levels[traced[static_cast<std::size_t>(C->ID)]].curves.push_back(Access::curve(C));
    return levels;
}

std::optional<Grid> Dataset::grid() const
{
    const CNdataset *ds = Access::record(*this);
    if (!ds || ds->datatype != CN_CONTOUR || ds->parent || !ds->grid)
        return std::nullopt;
    const CNgrid4D &g = *ds->grid;
    // The counts are checked while still signed, so the casts below cannot turn a negative one
    // into a huge span.
    if (!g.xarray || !g.yarray || !g.zarray || g.nx < 1 || g.ny < 1)
        return std::nullopt;
    const std::size_t nx = static_cast<std::size_t>(g.nx);
    const std::size_t ny = static_cast<std::size_t>(g.ny);
    // The spans view the record's arrays. The product is formed in std::size_t, since nx times ny
    // may not fit an int.
    return Grid{{g.xarray, nx}, {g.yarray, ny}, {g.zarray, nx * ny}, nx, ny};
}

std::optional<Grid4D> Dataset::grid4d() const
{
    const CNdataset *ds = Access::record(*this);
    if (!ds || ds->datatype != CN_GRID4D || !ds->grid)
        return std::nullopt;
    const CNgrid4D &g = *ds->grid;
    // Here zarray is the third axis, with nz entries, and the values are in tarray. In a contour
    // grid zarray holds the values themselves.
    if (!g.xarray || !g.yarray || !g.zarray || !g.tarray || g.nx < 1 || g.ny < 1 || g.nz < 1)
        return std::nullopt;
    const std::size_t nx = static_cast<std::size_t>(g.nx);
    const std::size_t ny = static_cast<std::size_t>(g.ny);
    const std::size_t nz = static_cast<std::size_t>(g.nz);
    return Grid4D{{g.xarray, nx}, {g.yarray, ny}, {g.zarray, nz}, {g.tarray, nx * ny * nz},
                  nx, ny, nz};
}

Mesh Dataset::mesh() const
{
    Mesh mesh;
    const CNdataset *ds = Access::record(*this);
    if (!ds)
        return mesh;
    std::vector<Message> kept;
    {
        // The mesh has to be ensured before the lists are walked below. On failure the exception
        // leaves before any node is copied.
        Call call(kept, {});
        if (!CNensure_mesh(ds))
            throw call.error("Error! Not enough memory for the mesh of \"" + label() + "\"");
        call.done();
    }
    // Cells refer to nodes by position in mesh.nodes, not by ID, so the first node is 0 whatever
    // its ID.
    std::unordered_map<const CNnode *, std::size_t> index;
    for (const CNnode *N = ds->nodehead; N; N = N->next) {
        index.emplace(N, mesh.nodes.size());
        // A node without a coordinate is kept at the origin, not skipped.
        const CNpoint *P = N->coord;
        mesh.nodes.push_back({P ? P->x : 0.0, P ? P->y : 0.0, P ? P->z : 0.0, N->t, N->ID});
    }
    // a cell on a node outside the list would be a broken mesh: left out
    auto at = [&index](const CNnode *N, std::size_t &out) {
        auto it = index.find(N);
        if (it == index.end())
            return false;
        out = it->second;
        return true;
    };
    for (const CNtria *T = ds->triahead; T; T = T->next) {
        Mesh::Triangle t{{}, T->region};
        // The test stops at the first corner not found, and the partly filled triangle is then
        // dropped.
        if (at(T->node1, t.nodes[0]) && at(T->node2, t.nodes[1]) && at(T->node3, t.nodes[2]))
            mesh.triangles.push_back(t);
    }
    for (const CNrect *R = ds->recthead; R; R = R->next) {
        std::array<std::size_t, 4> r{};
        if (at(R->node1, r[0]) && at(R->node2, r[1]) && at(R->node3, r[2]) && at(R->node4, r[3]))
            mesh.rectangles.push_back(r);
    }
    return mesh;
}

std::vector<Vector> Dataset::vectors() const
{
    std::vector<Vector> vectors;
    const CNdataset *ds = Access::record(*this);
    if (!ds || !ds->vecbox)
        return vectors;
    // The numbers are copied, so unlike the grid spans this result does not depend on the record
    // afterwards.
    for (const CNvector *V = ds->vecbox->vectorhead; V; V = V->next)
        vectors.push_back({V->x, V->y, V->z, V->vx, V->vy, V->vz});
    return vectors;
}

} // namespace plotdata
