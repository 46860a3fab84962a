// Files read through the API against the same files read by the library:
// every answer of a Dataset must be what the records hold, and the curve
// points must be the records' own array, not a copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/access.h"
#include "contour/rectmesh.h"
#include "library_read.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/dataset.h"
#include "model/node.h"
#include "model/rect.h"
#include "model/tria.h"
#include "model/vector.h"

namespace {

using plotdata::Access;
using plotdata::DatasetType;
using plotdata::Format;

// Compares what plotdata::read gives with a second read of the same input by apitest::LibraryRead.
// The helpers step through the API's vectors and the record's linked lists together, so equal
// lengths are asserted before each walk. The tests on sharing work differently: they take the
// record behind a Dataset from Access::record and compare addresses. The option test checks
// answers against the texts in its own table.
struct ReadCase {
    const char *path;   // below the golden cases, or the examples
    Format format;
    int datasets;
};

std::string case_path(const char *path)
{
    const std::string p = path;
    if (p.starts_with("examples/"))
        return std::string(EXAMPLES_DIR) + p.substr(8);
    return std::string(GOLDEN_CASES_DIR) + "/" + p;
}

// A record type without a case here is expected to come back from the API as unknown.
DatasetType type_of(const CNdataset *ds)
{
    switch (ds->datatype) {
    case CN_CONTOUR: return DatasetType::contour;
    case CN_CURVE2D: return DatasetType::curve2d;
    case CN_CURVE3D: return DatasetType::curve3d;
    case CN_GRID4D: return DatasetType::grid4d;
    case CN_VECTOR: return DatasetType::vector;
    default: return DatasetType::unknown;
    }
}

// A failed ASSERT returns from this function only; the caller carries on with the next curve.
// Coordinates must be exactly equal, since both sides come from the same input.
void expect_curve_matches(const plotdata::Curve &c, const CNcurve *C)
{
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(c.id(), C->ID);
    EXPECT_EQ(c.label(), C->property.linelabel ? C->property.linelabel.c_str() : "");
    const auto pts = c.points();
    ASSERT_EQ(pts.size(), C->points.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].id, C->points[i].ID) << "point " << i;
        EXPECT_EQ(pts[i].x, C->points[i].x) << "point " << i;
        EXPECT_EQ(pts[i].y, C->points[i].y) << "point " << i;
        EXPECT_EQ(pts[i].z, C->points[i].z) << "point " << i;
    }
}

// Everything a Dataset tells about itself, against a record of the same
// input read by the library.
void expect_dataset_matches(const plotdata::Dataset &d, const CNdataset *ds)
{
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(d.type(), type_of(ds));
    EXPECT_EQ(d.type_name(), CNdatatype(ds->datatype));
    EXPECT_EQ(d.label(), ds->label.c_str() ? ds->label.c_str() : "");
    const plotdata::Bounds b = d.bounds();
    EXPECT_EQ(b.xmin, ds->xmin);
    EXPECT_EQ(b.xmax, ds->xmax);
    EXPECT_EQ(b.ymin, ds->ymin);
    EXPECT_EQ(b.ymax, ds->ymax);
    EXPECT_EQ(b.zmin, ds->zmin);
    EXPECT_EQ(b.zmax, ds->zmax);

    // the curves in list order, each point as read
    const std::vector<plotdata::Curve> curves = d.curves();
    // The walk below follows next once for each API curve, so a longer vector would step past the
    // end of the record's list; equal counts rule that out.
    ASSERT_EQ(static_cast<int>(curves.size()), CNcount_curves(ds->curvehead, ds->curvetail));
    const CNcurve *C = ds->curvehead;
    for (const plotdata::Curve &c : curves) {
        expect_curve_matches(c, C);
        C = C->next;
    }

    // every step is a level; each traced curve sits under the level it was
    // traced at, and no curve is lost or counted twice
    const std::vector<plotdata::Level> levels = d.levels();
    ASSERT_EQ(static_cast<int>(levels.size()), CNcount_contsteps(ds->cstephead));
    std::size_t in_levels = 0;
    // Counts the steps strictly between zmin and zmax met so far; a curve's ID must be that count.
    // With bounds 0 to 4 and steps 0, 1, 2, step 0 may hold no curve and leaves traced at 0, the
    // curves of step 1 carry ID 0 and those of step 2 carry ID 1. An inside step raises the count
    // even when it has no curves.
    int traced = 0;
    const CNcontstep *S = ds->cstephead;
    for (const plotdata::Level &level : levels) {
        EXPECT_EQ(level.value, S->value);
        const bool inside = S->value > ds->zmin && S->value < ds->zmax;
        if (!inside)
            EXPECT_TRUE(level.curves.empty()) << "level " << level.value;
        for (const plotdata::Curve &c : level.curves)
            EXPECT_EQ(c.id(), traced) << "level " << level.value;
        in_levels += level.curves.size();
        if (inside)
            ++traced;
        S = S->next;
    }
    // In a contour dataset the levels must account for the whole curve list; for other types the
    // sum is not checked.
    if (ds->datatype == CN_CONTOUR)
        EXPECT_EQ(in_levels, curves.size());

    if (const auto g = d.grid()) {
        ASSERT_TRUE(ds->grid);
        ASSERT_EQ(g->nx, static_cast<std::size_t>(ds->grid->nx));
        ASSERT_EQ(g->ny, static_cast<std::size_t>(ds->grid->ny));
        ASSERT_EQ(g->values.size(), g->nx * g->ny);
        for (std::size_t i = 0; i < g->nx; ++i)
            EXPECT_EQ(g->x[i], ds->grid->xarray[i]);
        for (std::size_t j = 0; j < g->ny; ++j)
            EXPECT_EQ(g->y[j], ds->grid->yarray[j]);
        // Here zarray holds the nx * ny values, while in the 4D grid below it is the z axis with
        // nz entries and tarray holds the values.
        for (std::size_t k = 0; k < g->values.size(); ++k)
            EXPECT_EQ(g->values[k], ds->grid->zarray[k]);
    } else {
        // No grid is accepted from a contour dataset without one, and from other types even if
        // their record has a grid.
        EXPECT_FALSE(ds->datatype == CN_CONTOUR && ds->grid);
    }

    if (const auto g = d.grid4d()) {
        ASSERT_EQ(ds->datatype, CN_GRID4D);
        ASSERT_EQ(g->nz, static_cast<std::size_t>(ds->grid->nz));
        ASSERT_EQ(g->values.size(), g->nx * g->ny * g->nz);
        for (std::size_t k = 0; k < g->nz; ++k)
            EXPECT_EQ(g->z[k], ds->grid->zarray[k]);
        for (std::size_t k = 0; k < g->values.size(); ++k)
            EXPECT_EQ(g->values[k], ds->grid->tarray[k]);
    } else {
        EXPECT_NE(ds->datatype, CN_GRID4D);
    }

    const std::vector<plotdata::Vector> vectors = d.vectors();
    if (ds->vecbox) {
        ASSERT_EQ(static_cast<int>(vectors.size()),
                  CNcount_vectors(ds->vecbox->vectorhead, ds->vecbox->vectortail));
        const CNvector *V = ds->vecbox->vectorhead;
        for (const plotdata::Vector &v : vectors) {
            EXPECT_EQ(v.x, V->x);
            EXPECT_EQ(v.y, V->y);
            EXPECT_EQ(v.z, V->z);
            EXPECT_EQ(v.vx, V->vx);
            EXPECT_EQ(v.vy, V->vy);
            EXPECT_EQ(v.vz, V->vz);
            V = V->next;
        }
    } else {
        EXPECT_TRUE(vectors.empty());
    }

    // the mesh as the library builds it for the record
    const plotdata::Mesh mesh = d.mesh();
    // The library's record gets its mesh by this call, which therefore comes before its lists are
    // counted or walked.
    CNensure_mesh(ds);
    ASSERT_EQ(static_cast<int>(mesh.nodes.size()), CNcount_nodes(ds->nodehead, ds->nodetail));
    ASSERT_EQ(static_cast<int>(mesh.triangles.size()), CNcount_trias(ds->triahead, ds->triatail));
    ASSERT_EQ(static_cast<int>(mesh.rectangles.size()),
              CNcount_rects(ds->recthead, ds->recttail));
    const CNtria *T = ds->triahead;
    for (const plotdata::Mesh::Triangle &t : mesh.triangles) {
        // The API names corners by index into mesh.nodes and the record by pointer, so each corner
        // is looked up and compared by position, value and ID. The order of the corners within a
        // triangle has to agree as well.
        const CNnode *corners[3] = {T->node1, T->node2, T->node3};
        for (int k = 0; k < 3; ++k) {
            const plotdata::Mesh::Node &n = mesh.nodes[t.nodes[static_cast<std::size_t>(k)]];
            EXPECT_EQ(n.x, corners[k]->coord->x);
            EXPECT_EQ(n.y, corners[k]->coord->y);
            EXPECT_EQ(n.t, corners[k]->t);
            EXPECT_EQ(n.id, corners[k]->ID);
        }
        T = T->next;
    }
}

} // namespace

TEST(ApiRead, DatasetsAreWhatTheLibraryReads)
{
    const ReadCase cases[] = {
        {"examples/plate.qox", Format::qox, 1},
        {"examples/survey.qox", Format::qox, 1},
        {"contour_interp_levels/input/grid.qox", Format::qox, 2},
        {"contcurve_square/input/square.qox", Format::qox, 1},
        {"vector_two/input/vec.qox", Format::qox, 1},
        {"grid4d_roundtrip/input/grid.qox", Format::qox, 2},
        {"qox_roundtrip/input/a.qox", Format::qox, 3},
        {"zentra_example/input/example.zentra", Format::zentra, 1},
        {"morvik_example/input/example.morvik", Format::morvik, 1},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = case_path(c.path);
        const plotdata::File file = plotdata::read(path, c.format);
        const apitest::LibraryRead lib(path, c.format);
        ASSERT_EQ(static_cast<int>(file.size()), c.datasets);
        ASSERT_EQ(lib.size(), c.datasets);
        for (int i = 0; i < c.datasets; ++i) {
            SCOPED_TRACE("dataset " + std::to_string(i));
            expect_dataset_matches(file[static_cast<std::size_t>(i)], lib[i]);
        }
    }
}

// A copy would hold equal values at another address, so the test compares addresses. It takes the
// record of the very Dataset it asks, since a second read would have arrays of its own.
TEST(ApiRead, CurvePointsAreTheRecordsArrayNotACopy)
{
    const plotdata::File file = plotdata::read(case_path("qox_roundtrip/input/a.qox"));
    ASSERT_FALSE(file.empty());
    for (const plotdata::Dataset &d : file.datasets()) {
        const CNdataset *ds = Access::record(d);
        const CNcurve *C = ds->curvehead;
        for (const plotdata::Curve &c : d.curves()) {
            // Two empty arrays could both give a null data pointer and match without sharing
            // anything, so a curve without points ends the test.
            ASSERT_FALSE(c.points().empty());
            EXPECT_EQ(static_cast<const void *>(c.points().data()),
                      static_cast<const void *>(C->points.data()));
            C = C->next;
        }
    }
}

TEST(ApiRead, GridIsTheRecordsArraysXFastest)
{
    const plotdata::File file = plotdata::read(case_path("contour_interp_levels/input/grid.qox"));
    const auto g = file[0].grid();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->values.data(), Access::record(file[0])->grid->zarray);
    // the rows of the file, "0 1 2 / 1 2 3 / 2 3 4": value (i, j) = i + j,
    // so along x it grows by one and row j starts at j
    ASSERT_EQ(g->nx, 3u);
    ASSERT_EQ(g->ny, 3u);
    // Value (i, j) is at index j * 3 + i: index 5 is i = 2, j = 1 and holds 3.
    const double values[] = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(g->values[k], values[k]) << k;
}

TEST(ApiRead, OptionsByTheirFileKeyword)
{
    struct Row {
        const char *path;
        std::size_t dataset;
        const char *keyword;
        const char *value;   // null: not set
    };
    // XLABEL in upper case must still find the x label, and a null value expects no answer at all,
    // which is not the same as an empty text.
    const Row rows[] = {
        {"examples/plate.qox", 0, "toplabel", "Heated plate"},
        {"examples/plate.qox", 0, "XLABEL", "x (m)"},
        {"examples/plate.qox", 0, "ylabel", "y (m)"},
        {"examples/plate.qox", 0, "interp", nullptr},
        {"contour_interp_levels/input/grid.qox", 0, "interp", "1"},
        {"contour_interp_levels/input/grid.qox", 1, "interp", nullptr},
        {"qox_roundtrip/input/a.qox", 0, "xlabel", "x"},
        {"qox_roundtrip/input/a.qox", 2, "toplabel", nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + r.keyword);
        const plotdata::File file = plotdata::read(case_path(r.path));
        const auto got = file[r.dataset].option(r.keyword);
        if (r.value) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, r.value);
        } else {
            // The message is evaluated only when the check fails, which is when got holds a value,
            // so the dereference never meets an empty optional.
            EXPECT_FALSE(got) << *got;
        }
    }
    const plotdata::File plate = plotdata::read(case_path("examples/plate.qox"));
    EXPECT_EQ(plate[0].toplabel(), "Heated plate");
    EXPECT_EQ(plate[0].xlabel(), "x (m)");
    const plotdata::File grids = plotdata::read(case_path("contour_interp_levels/input/grid.qox"));
    // Both datasets come from one file: the first has interp set to 1, as the table above shows,
    // and answers tria2; the second has no interp and answers rect.
    EXPECT_EQ(grids[0].layout(), plotdata::Layout::tria2);
    EXPECT_EQ(grids[1].layout(), plotdata::Layout::rect);
}
