// Datasets: making one, the type names, the summaries, and ownership of
// everything attached to a dataset.
#include <gtest/gtest.h>

#include <string>

#include "model/array.h"
#include "model/dataset.h"
#include "model/dslist.h"

namespace {

// The three ranges differ in size, as do the three view ranges, so mixed-up axes show in the
// checks. The caller owns the result and must pass it to CNdelete_dataset.
CNdataset *make(short type, int ID, const char *label = "run.qox")
{
    return CNmake_dataset("data/run.qox", label, type, -1, 1, -2, 2, -3, 3,
                          0, 10, 0, 20, 0, 30, ID);
}

TEST(Dataset, MakeFillsTheRecord)
{
    // The ID is too large for 16 bits: squeezed into a short, 70000 would come back as 4464.
    CNdataset *ds = make(CN_CURVE2D, 70000);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->ID, 70000);
    EXPECT_EQ(ds->datatype, CN_CURVE2D);
    EXPECT_STREQ(ds->origin.c_str(), "data/run.qox");
    EXPECT_STREQ(ds->label.c_str(), "run.qox");
    EXPECT_EQ(ds->xmin, -1);
    EXPECT_EQ(ds->zmax, 3);
    EXPECT_EQ(ds->plot_property.vxmin, 0);
    EXPECT_EQ(ds->plot_property.vymax, 20);
    EXPECT_EQ(ds->plot_property.vzmax, 30);
    // From here on the values are not passed to CNmake_dataset; they are the defaults a new
    // dataset starts with.
    EXPECT_EQ(ds->plot_property.flag, 0);
    EXPECT_EQ(ds->data_property.stepmethod, CN_STEP_SIZE);
    EXPECT_EQ(ds->data_property.nsteps, 10);
    // The view is created along with the dataset, while the lists, grid, vector box and parent
    // start out null.
    ASSERT_NE(ds->view, nullptr);
    EXPECT_EQ(ds->pointhead, nullptr);
    EXPECT_EQ(ds->curvehead, nullptr);
    EXPECT_EQ(ds->grid, nullptr);
    EXPECT_EQ(ds->vecbox, nullptr);
    EXPECT_EQ(ds->parent, nullptr);
    EXPECT_EQ(ds->next, nullptr);
    CNdelete_dataset(ds);

    // Null origin and label are allowed and stay null, which is_null() tells apart from an empty
    // string.
    CNdataset *unnamed = CNmake_dataset(nullptr, nullptr, CN_VECTOR, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 1);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(unnamed->origin.is_null());
    EXPECT_TRUE(unnamed->label.is_null());
    CNdelete_dataset(unnamed);
    // Deleting null has to be harmless; there is nothing to check afterwards except that the call
    // returns.
    CNdelete_dataset(nullptr);
}

TEST(Dataset, TypeNames)
{
    // Types 1 to 7 have names of their own. The 8 and the -3 lie just past and below that range
    // and must fall back to the same text as 0, not index outside the names.
    const struct { int type; const char *name; } rows[] = {
        {0, "Null Data"}, {1, "Contour"}, {2, "2D Curve"}, {3, "3D Curve"},
        {4, "Triangular Mesh (P)"}, {5, "Triangular Mesh (C)"}, {6, "4D Grid"},
        {7, "Vector"}, {8, "Null Data"}, {-3, "Null Data"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(CNdatatype(row.type), row.name);
    }
}

// The heading shared by both summary tests. It fits only a dataset built by make() with type
// CN_CURVE2D, ID 4 and the default label, so a change there must be repeated here.
const char *head_lines = "\n"
                         "   DATA ID   = 4\n"
                         "   DATA TYPE = 2D Curve\n"
                         "   Origin    = data/run.qox\n"
                         "   Label     = run.qox\n";

// A list without records gets no line at all, not a line with a zero. The first print has curves
// only; the second has one line for each list.
TEST(DatasetSummary, ShowsOnlyTheListsThatHoldRecords)
{
    CNdataset *ds = make(CN_CURVE2D, 4);
    CNinsert_curve(ds->curvehead, ds->curvetail, 0);
    CNinsert_curve(ds->curvehead, ds->curvetail, 1);
    testing::internal::CaptureStdout();
    CNprint_dataset(ds, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(head_lines) + "   No of curves = 2\n");

    // Every list, once each, in the summary's order.
    CNpoint *p = CNinsert_tailpoint(ds->pointhead, ds->pointtail, 0, 0, 0, 0);
    // The second point makes this count 2, so it cannot be confused with the counts of 1 around
    // it.
    CNinsert_tailpoint(ds->pointhead, ds->pointtail, 1, 0, 0, 1);
    // The node refers to point p, and the one node n then serves for every corner of the segment,
    // triangle and rectangle. The shapes are degenerate, but the summary only counts records, and
    // shared nodes make the deletion at the end a harder test.
    CNnode *n = CNinsert_tailnode(ds->nodehead, ds->nodetail, p, 1.0, 0);
    CNinsert_segm(ds->segmhead, ds->segmtail, n, n, 0);
    CNinsert_ptseg(ds->ptseghead, ds->ptsegtail, p, p, 0);
    CNinsert_tria(ds->triahead, ds->triatail, n, n, n, 0, 0);
    CNinsert_rect(ds->recthead, ds->recttail, n, n, n, n, 0);
    CNquant *q = CNinsert_quant(ds->quanthead, ds->quanttail, "T", 1, 0);
    // This value hangs on the quantity, not on the dataset, so it has no line in the summary and
    // has to be freed through its quantity.
    CNinsert_ndval(q->ndvalhead, q->ndvaltail, 0, nullptr, 1);
    CNinsert_region(ds->regionhead, ds->regiontail, "r", 0);
    CNinsert_contstep(ds->cstephead, ds->csteptail, 1.0);
    CNcreate_point_annotation(ds->annothead, ds->annottail, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    // The curves went in first but are printed seventh, after the rectangles: the summary has a
    // fixed order that does not depend on insertion.
    CNprint_dataset(ds, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(head_lines) +
                  "   No of points = 2\n"
                  "   No of nodes  = 1\n"
                  "   No of segms  = 1\n"
                  "   No of ptsegs = 1\n"
                  "   No of trias  = 1\n"
                  "   No of rects  = 1\n"
                  "   No of curves = 2\n"
                  "   No of quants = 1\n"
                  "   No of regions= 1\n"
                  "   No of csteps = 1\n"
                  "   No of annots = 1\n");
    CNdelete_dataset(ds);   // the sanitizer run checks that all of it went
}

// Verbose output keeps the counts, then adds the data bounds and, after them, the curves in their
// short form, with an ID and a point count but no properties or coordinates.
TEST(DatasetSummary, VerboseAddsBoundsAndCurves)
{
    CNdataset *ds = make(CN_CURVE2D, 4);
    CNcurve *c = CNinsert_curve(ds->curvehead, ds->curvetail, 9);
    CNinsert_tailpoint(c->points, 0, 0, 0, 0);
    testing::internal::CaptureStdout();
    CNprint_dataset(ds, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(head_lines) +
                  "   No of curves = 1\n"
                  "xmin =      -1   xmax =       1\n"
                  "ymin =      -2   ymax =       2\n"
                  "zmin =      -3   zmax =       3\n"
                  "Curve 9:\n"
                  "No of points = 1\n");
    CNdelete_dataset(ds);

    // A contour dataset also dumps its dataset property, before the bounds.
    CNdataset *cont = make(CN_CONTOUR, 5);
    testing::internal::CaptureStdout();
    CNprint_dataset(cont, 1);
    std::string out = testing::internal::GetCapturedStdout();
    // Only the position of this one line is tested, not the whole dump, so other properties can
    // change without breaking the test.
    std::size_t prop = out.find("contstyle = 1\n");
    std::size_t bounds = out.find("xmin =      -1");
    EXPECT_NE(prop, std::string::npos) << out;
    EXPECT_LT(prop, bounds) << out;
    CNdelete_dataset(cont);
}

// Each ID is printed with a space before it, so an empty list gives the bare heading without a
// trailing space.
TEST(DatasetList, PrintsTheIdsOfItsDatasets)
{
    CNdslist *h = nullptr, *t = nullptr;
    testing::internal::CaptureStdout();
    CNprint_dslist_list(h, t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dataset list:\n");

    // 40000 is above 32767, the largest 16-bit signed value, so an ID cut down to a short would
    // print as -25536.
    CNdataset *a = make(CN_CURVE2D, 3), *b = make(CN_VECTOR, 40000);
    CNinsert_dslist(h, t, a);
    // A cell may hold no dataset; it keeps its place in the list and prints as -1.
    CNinsert_dslist(h, t, nullptr);
    CNinsert_dslist(h, t, b);
    testing::internal::CaptureStdout();
    CNprint_dslist_list(h, t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dataset list: 3 -1 40000\n");
    CNdelete_dslist_list(h, t);     // cells go, datasets stay
    // Reading the ID after the list is gone shows that the dataset itself is still alive, and the
    // test must therefore delete both datasets itself.
    EXPECT_EQ(a->ID, 3);
    CNdelete_dataset(a);
    CNdelete_dataset(b);
}

// Hangs one of each kind of attachment on a dataset and deletes only the dataset. Nothing is
// asserted about the freed parts: a leak or a double free shows up only under a memory checker.
TEST(Dataset, OwnsItsGridVectorBoxAndCurvePoints)
{
    CNdataset *ds = make(CN_VECTOR, 1);
    CNvector *vh = nullptr, *vt = nullptr;
    CNinsert_vector(vh, vt, 0, 0, 0, 1, 1, 1, 0);
    // The vector box takes over the list behind vh and vt, and the dataset takes over the box, so
    // the test must not free the vectors itself.
    ds->vecbox.reset(CNmake_vectorbox(vh, vt, 1, 1, 0));
    ds->grid.reset(CNmake_grid4D(0));
    // The array belongs to the grid, one level further down, so it goes only if deleting the
    // dataset also deletes the grid's contents.
    ds->grid->xarray = CNcreate_1D_double_array(4);
    CNcurve *c = CNinsert_curve(ds->curvehead, ds->curvetail, 0);
    for (int k = 0; k < 3; ++k) CNinsert_tailpoint(c->points, k, k, k, k);
    // The three strings sit in different owners, the curve's, the data and the plot property, so
    // each of them has to release its own.
    c->property.linelabel = CNcreate_string("label");
    ds->data_property.contours = CNcreate_string("1 2");
    ds->plot_property.xlabel = CNcreate_string("x");
    CNdataset *other = make(CN_CURVE2D, 2);
    ds->parent = other;             // not owned: survives ds
    CNdelete_dataset(ds);
    // The parent is read after its child is gone, then deleted separately; if the dataset owned
    // its parent, this would be a use after free followed by a second delete.
    EXPECT_EQ(other->ID, 2);
    CNdelete_dataset(other);
}

} // namespace
