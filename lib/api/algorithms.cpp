// The algorithms without a File: contour tracing of a grid and the
// triangulation of scattered points.
#include "api/build.h"

#include <climits>
#include <new>

#include "model/contstep.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/tria.h"
#include "options/dataset_property.h"

namespace plotdata {

// Defaulted here and not in the header, since the header only declares Impl and unique_ptr needs
// the complete type to destroy it.
Contours::Contours() = default;
Contours::~Contours() = default;
Contours::Contours(Contours &&) noexcept = default;
Contours &Contours::operator=(Contours &&) noexcept = default;

// A default-constructed or moved-from object has no Impl and gives an empty span. Otherwise the
// span views the Impl's own vector, so it must not outlive the object that holds the Impl.
std::span<const Level> Contours::levels() const
{
    if (!impl_)
        return {};
    return impl_->levels;
}

const std::vector<Message> &Contours::messages() const
{
    // Static, so that the reference returned for an object without an Impl stays valid after the
    // call.
    static const std::vector<Message> none;
    return impl_ ? impl_->file.messages() : none;
}

namespace {

// Builds a one-dataset File inside the result and takes its levels. The curves in those levels are
// handles into that File's records, so both have to live in the same Impl.
Contours trace(std::span<const double> values, std::size_t nx, std::size_t ny,
               std::span<const double> x, std::span<const double> y, Layout layout,
               const MessageHandler &handler, const GridPreset &levels)
{
    auto impl = std::make_unique<Access::ContoursImpl>();
    // build_grid runs this before it makes the grid, because the grid is made with dp.contintrp;
    // setting the layout later would miss the mesh.
    const GridPreset preset = [&](CNdataset_property &dp, CNcontstep *&head, CNcontstep *&tail) {
        dp.contintrp = static_cast<short>(layout);
        dp.flag |= CN_DS_CONTINTRP;
        levels(dp, head, tail);
    };
    // build_grid checks the counts and lengths: nx = 3, ny = 2 needs 6 values, 3 x and 2 y, or it
    // throws Error.
    Dataset d = build_grid(impl->file, "", values, nx, ny, x, y, {}, handler, preset);
    impl->levels = d.levels();
    return Access::make_contours(std::move(impl));
}

} // namespace

Contours contour(std::span<const double> values, std::size_t nx, std::size_t ny,
                 std::span<const double> x, std::span<const double> y,
                 std::span<const double> levels, Layout layout, const MessageHandler &handler)
{
    return trace(values, nx, ny, x, y, layout, handler,
                 [levels](CNdataset_property &dp, CNcontstep *&head, CNcontstep *&tail) {
                     // explicit levels, as a contours list gives them; a level
                     // given twice is traced once
                     for (double v : levels)
                         CNinsert_contstep(head, tail, v);
                     dp.stepmethod = CN_STEP_LEVELS;
                     dp.flag |= CN_DS_STEPMETHOD;
                 });
}

Contours contour(std::span<const double> values, std::size_t nx, std::size_t ny,
                 std::span<const double> x, std::span<const double> y, int nlevels,
                 Layout layout, const MessageHandler &handler)
{
    // Checked before any library call, so the handler sees nothing and the Error carries no
    // messages.
    if (nlevels < 1)
        throw Error("plotdata::contour: the number of levels must be positive", {});
    return trace(values, nx, ny, x, y, layout, handler,
                 [nlevels](CNdataset_property &dp, CNcontstep *&, CNcontstep *&) {
                     // No steps are inserted here; only the count is recorded, and build_grid
                     // hands it to the dataset before slicing.
                     dp.stepmethod = CN_STEP_COUNT;
                     dp.nsteps = nlevels;
                     dp.flag |= CN_DS_STEPMETHOD | CN_DS_NSTEPS;
                 });
}

std::vector<std::array<std::size_t, 3>> triangulate(std::span<const double> x,
                                                    std::span<const double> y,
                                                    const MessageHandler &handler)
{
    if (x.size() != y.size())
        throw Error("plotdata: triangulate: x and y differ in length", {});
    // Point IDs are ints, and each index is cast to one.
    if (x.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("plotdata: triangulate: more than 2147483647 values", {});
    // Declared before call, which keeps a reference to it and may still add lines when destroyed.
    std::vector<Message> kept;
    Call call(kept, handler);
    CNmesh_lists lists;
    triangulate_points(x, y, {}, lists);
    if (!lists.triahead)
        throw call.error("***Error! Triangulation failed!");
    std::vector<std::array<std::size_t, 3>> triangles;
    // Node IDs are the caller's indices, so a triangle on points 0, 1 and 3 gives those three
    // numbers in node order.
    for (const CNtria *T = lists.triahead; T; T = T->next)
        triangles.push_back({static_cast<std::size_t>(T->node1->ID),
                             static_cast<std::size_t>(T->node2->ID),
                             static_cast<std::size_t>(T->node3->ID)});
    // Rethrows what the handler threw; the destructor of call only closes open lines, so without
    // this the exception would be lost.
    call.done();
    return triangles;
}

} // namespace plotdata
