// Pictures of datasets: every kind of dataset gives a well-formed document
// that shows its data with the options it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "contour/volume.h"
#include "model/array.h"
#include "model/dataset.h"
#include "svg/svg.h"
#include "xml_check.h"

namespace {

// Lets unique_ptr free a dataset through the library's own function, also when a failed ASSERT
// leaves the test early.
struct dataset_deleter {
    void operator()(CNdataset *d) const { CNdelete_dataset(d); }
};
using dataset_ptr = std::unique_ptr<CNdataset, dataset_deleter>;

// The limits are passed twice, and z gets the range -1..1 both times. The folder in the file name
// is there on purpose: the description in the picture must show only data.qox.
dataset_ptr make(short type, double xmin, double xmax, double ymin, double ymax)
{
    return dataset_ptr(CNmake_dataset("dir/data.qox", "test", type, xmin, xmax, ymin, ymax, -1,
                                      1, xmin, xmax, ymin, ymax, -1, 1, 0));
}

// Appends a curve to the dataset's own list, with its points in the given order and z = 0. The
// pointer returned is for setting properties and must not be freed by the caller.
CNcurve *add_curve(CNdataset &ds, std::initializer_list<std::pair<double, double>> pts)
{
    CNcurve *c = CNinsert_curve(ds.curvehead, ds.curvetail, 0);
    for (auto [x, y] : pts) CNinsert_tailpoint(c->pointhead, c->pointtail, x, y, 0, 0);
    return c;
}

// Takes a plain pointer so that a test can also pass null.
std::string draw(const CNdataset *ds)
{
    std::string out;
    CNdraw_dataset_svg(out, ds);
    return out;
}

int occurrences(const std::string &s, const std::string &what)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches would be counted
    // too.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The d attribute of the first path after marker.
std::string path_after(const std::string &svg, const std::string &marker)
{
    // A missing marker or path gives an empty string, so a count made on the result is 0 and the
    // expectation fails instead of the search going wrong.
    const std::size_t at = svg.find(marker);
    if (at == std::string::npos) return "";
    const std::size_t d = svg.find("<path d=\"", at);
    if (d == std::string::npos) return "";
    // The 9 is the length of the searched text up to and including the opening quote. The path is
    // found only if d is its first attribute.
    const std::size_t end = svg.find('"', d + 9);
    return svg.substr(d + 9, end - d - 9);
}

TEST(SvgDraw, CurvesWithStylesAndHostileLabels)
{
    dataset_ptr ds = make(CN_CURVE2D, 0, 10, 0, 5);
    // The byte ff is not valid UTF-8. It is taken as Latin-1 and must appear in the title as the
    // two bytes c3 bf.
    ds->label = CNstring("a <b> & \"c\" \xff");
    CNparse_plotset_property(&ds->plot_property, "xlabel", "x & y", 0);
    CNcurve *solid = add_curve(*ds, {{0, 0}, {5, 5}, {10, 0}});
    // The label contains a closing tag, which would end the legend's text element early if it were
    // written unescaped.
    CNparse_curve_property(&solid->property, "linelabel", "solid</text>", 0);
    CNcurve *dashed = add_curve(*ds, {{0, 5}, {10, 5}});
    // Line type 2 must come out as the dashes 6,4 and colour 3 as #2ca02c. The dashed curve has
    // two points, hence four marker arcs below.
    CNparse_curve_property(&dashed->property, "linetype", "2", 0);
    CNparse_curve_property(&dashed->property, "linecolor", "3", 0);
    CNparse_curve_property(&dashed->property, "markertype", "4", 0);

    const std::string svg = draw(ds.get());
    const xml_report r = xml_check(svg);
    ASSERT_EQ(r.error, "") << svg;
    EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; &quot;c&quot; \xc3\xbf</title>"), std::string::npos);
    EXPECT_NE(svg.find(">x &amp; y</text>"), std::string::npos);
    EXPECT_NE(svg.find(">solid&lt;/text&gt;</text>"), std::string::npos);   // in the legend
    EXPECT_NE(svg.find("stroke=\"#2ca02c\" stroke-width=\"1\" stroke-dasharray=\"6,4\""),
              std::string::npos);
    EXPECT_NE(svg.find("<desc>2D Curve dataset 0 from data.qox</desc>"), std::string::npos);
    // the circle markers of the dashed curve: two arcs per point
    EXPECT_EQ(occurrences(svg, "a3.5,3.5 0 1 0"), 4);
    // rendering is deterministic
    EXPECT_EQ(svg, draw(ds.get()));
}

TEST(SvgDraw, PointsThatCannotBeShownBreakTheLine)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    dataset_ptr ds = make(CN_CURVE2D, -1, 100, 1, 100);
    CNparse_plotset_property(&ds->plot_property, "xlog", "on", 0);
    // The points fall into three runs: (1,1) to (10,10), then (50,50) to (100,100), then (20,20)
    // alone. The x values -1 and 0 have no place on a log axis and NaN has none on any axis, so
    // each gap must start a new subpath.
    add_curve(*ds, {{1, 1}, {10, 10}, {-1, 20}, {0, 30}, {50, 50}, {100, 100}, {nan, 1},
                    {20, 20}});
    const std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    const std::string d = path_after(svg, "class=\"data\"");
    // Every M starts a subpath, so the count equals the number of runs. A line drawn across a gap
    // would lower it.
    EXPECT_EQ(occurrences(d, "M"), 3) << d;
    // the log axis is labelled by decades
    EXPECT_NE(svg.find(">10</text>"), std::string::npos);
    EXPECT_NE(svg.find(">100</text>"), std::string::npos);
}

TEST(SvgDraw, EmptyAndMissingDatasetsStillGiveDocuments)
{
    // Both ranges have zero width and there are no curves, so the axes must be made up from
    // nothing.
    dataset_ptr ds = make(CN_CURVE2D, 0, 0, 0, 0);
    EXPECT_EQ(xml_check(draw(ds.get())).error, "");
    // Combines a bare type number, x limits in reverse order and an infinite lower y limit.
    dataset_ptr odd = make(42, 1e300, -1e300, std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(xml_check(draw(odd.get())).error, "");
    EXPECT_EQ(xml_check(draw(nullptr)).error, "");
}

TEST(SvgDraw, ContourCurvesMeshAndLevelLabels)
{
    // a 5 x 5 grid of a cone, traced at the levels 1 and 2
    const int n = 5;
    double *x = CNcreate_1D_double_array(n), *y = CNcreate_1D_double_array(n);
    double *z = CNcreate_1D_double_array(n * n);
    for (int i = 0; i < n; ++i) x[i] = y[i] = i;
    // x runs fastest in the array. The height is 3 at the centre (2,2) and falls by 1 per unit of
    // distance, so level 2 is a ring of radius 1, and level 1 one of radius 2 that just reaches
    // the middles of the sides.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) z[i + j * n] = 3.0 - std::hypot(i - 2.0, j - 2.0);
    dataset_ptr ds(CNget_rectilinear_contour_data("cone.qox", "cone", x, y, z, n, n, 0, 0, 0));
    ASSERT_TRUE(ds);
    // The order matters: the property holds the levels as text, CNset_contstep_levels turns them
    // into the list of steps, and only then can CNslice_contours trace them.
    CNparse_dataset_property(&ds->data_property, "contours", "1 2", 0);
    CNset_contstep_levels(ds->cstephead, ds->csteptail, &ds->data_property);
    CNparse_dataset_property(&ds->data_property, "meshplot", "on", 0);
    CNslice_contours(ds.get(), 0);
    // One closed curve is expected for each level. The checks on labels and dashes below depend on
    // both being there.
    ASSERT_EQ(CNcount_curves(ds->curvehead, ds->curvetail), 2);

    std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    EXPECT_NE(svg.find("class=\"mesh\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"boundary\""), std::string::npos);
    // 16 cells of 4 corners in the mesh path
    EXPECT_EQ(occurrences(path_after(svg, "class=\"data\""), "z"), 16);
    // the level labels written on the curves, the second level dotted
    EXPECT_NE(svg.find(">1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">2</text>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray=\"1.5,3\""), std::string::npos);

    // The same dataset is drawn again without slicing, so these options have to take effect at
    // drawing time.
    CNparse_dataset_property(&ds->data_property, "meshplot", "off", 0);
    CNparse_dataset_property(&ds->data_property, "contlabel", "off", 0);
    CNparse_dataset_property(&ds->data_property, "contfill", "on", 0);
    svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    EXPECT_EQ(svg.find("class=\"mesh\""), std::string::npos);
    EXPECT_EQ(svg.find("class=\"levels\""), std::string::npos);
    // The 4 x 4 cells are each filled by a closed path of their own. Cutting the text at the fill
    // group keeps earlier paths out of the count.
    EXPECT_EQ(occurrences(svg.substr(svg.find("class=\"fill\"")), "z\" fill=\"#"), 16);
}

TEST(SvgDraw, TriangleDataOutlinedByItsOuterEdges)
{
    // two triangles of a unit square that share its diagonal, as polygon
    // data gives them
    CNpoint *ph = nullptr, *pt = nullptr;
    CNnode *nh = nullptr, *nt = nullptr;
    CNtria *th = nullptr, *tt = nullptr;
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {0, 1, 1}};
    CNnode *n[4];
    // Each corner becomes one point and one node, and both triangles use the same nodes 0 and 2.
    // The diagonal can therefore be recognised by its nodes.
    for (int i = 0; i < 4; ++i) {
        CNpoint *p = CNinsert_tailpoint(ph, pt, corners[i][0], corners[i][1], corners[i][2], i);
        n[i] = CNinsert_tailnode(nh, nt, p, corners[i][2], i);
    }
    CNinsert_tria(th, tt, n[0], n[1], n[2], 0, 0);
    CNinsert_tria(th, tt, n[0], n[2], n[3], 0, 1);
    dataset_ptr ds(CNget_triangular_contour_data("s.qox", "square", 0, 1, 0, 1, 0, 2, th, tt, 0));
    ASSERT_TRUE(ds);
    // The call above received only the triangles. The points and nodes they refer to are attached
    // here, so that the dataset holds all of its data.
    ds->pointhead = ph; ds->pointtail = pt;
    ds->nodehead = nh; ds->nodetail = nt;
    // No levels were set beforehand, yet slicing has to produce at least one curve.
    CNslice_contours(ds.get(), 0);
    ASSERT_GT(CNcount_curves(ds->curvehead, ds->curvetail), 0);

    // Two triangles have six sides. The diagonal accounts for two of them and is left out, which
    // leaves four, each drawn as its own subpath.
    const std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    // the four sides, not the shared diagonal
    EXPECT_EQ(occurrences(path_after(svg, "class=\"data\""), "M"), 4);
    EXPECT_NE(svg.find("class=\"boundary\""), std::string::npos);
}

TEST(SvgDraw, PolygonsThatMeetAreOutlinedWithoutTheirCommonEdge)
{
    // two triangles that meet along the diagonal of a unit square, each on
    // its own copies of the corners, as separate polygons give them
    CNpoint *ph = nullptr, *pt = nullptr;
    CNnode *nh = nullptr, *nt = nullptr;
    CNtria *th = nullptr, *tt = nullptr;
    // The diagonal runs from (0,0) to (1,1) in the first triangle and back in the second. The last
    // corner has x = -0.0, which equals 0 but has different bits, so a comparison of raw bytes
    // would miss the common edge.
    const double triangles[2][3][3] = {{{0, 0, 0}, {1, 0, 1}, {1, 1, 2}},
                                       {{1, 1, 2}, {0, 1, 1}, {-0.0, 0, 0}}};
    // The number runs on through both triangles, giving six separate nodes. A match by node would
    // find nothing shared here, so the common edge has to be found by its coordinates.
    int id = 0;
    for (const auto &tri : triangles) {
        CNnode *n[3];
        for (int i = 0; i < 3; ++i, ++id) {
            CNpoint *p = CNinsert_tailpoint(ph, pt, tri[i][0], tri[i][1], tri[i][2], id);
            n[i] = CNinsert_tailnode(nh, nt, p, tri[i][2], id);
        }
        // The inner loop has already advanced id, so id / 3 is 1 for the first triangle and 2 for
        // the second.
        CNinsert_tria(th, tt, n[0], n[1], n[2], 0, id / 3);
    }
    dataset_ptr ds(CNget_triangular_contour_data("p.qox", "two", 0, 1, 0, 1, 0, 2, th, tt, 0));
    ASSERT_TRUE(ds);
    ds->pointhead = ph; ds->pointtail = pt;
    ds->nodehead = nh; ds->nodetail = nt;

    const std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    // the four sides of the square, not the diagonal (-0 is the place of 0)
    EXPECT_EQ(occurrences(path_after(svg, "class=\"data\""), "M"), 4);
    EXPECT_NE(svg.find("class=\"boundary\""), std::string::npos);
}

TEST(SvgDraw, VectorsAreArrowsScaledByTheDataset)
{
    dataset_ptr ds = make(CN_VECTOR, 0, 1, 0, 1);
    CNvector *head = nullptr, *tail = nullptr;
    // The first three numbers are the position and the next three the components: one vector of
    // length 1 along x from the origin, and one of length 2 along y from (1,1).
    CNinsert_vector(head, tail, 0, 0, 0, 1, 0, 0, 0);
    CNinsert_vector(head, tail, 1, 1, 0, 0, 2, 0, 1);
    ds->vecbox.reset(CNmake_vectorbox(head, tail, 1, 2, 0));
    ds->vecbox->linecolor = 2;
    // Arrows are drawn at a quarter of the vector's length, here 0.25 and 0.5.
    ds->data_property.vscale = 0.25;
    std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    std::string d = path_after(svg, "class=\"data\"");
    // two shafts and two heads of two barbs each
    EXPECT_EQ(occurrences(d, "M"), 4) << d;
    EXPECT_NE(svg.find("class=\"vectors\" fill=\"none\" stroke=\"#d62728\""), std::string::npos);

    // the arrow tip at y = 1 + 2 * 0.25 widens the range to 1.5
    EXPECT_NE(svg.find(">1.5</text>"), std::string::npos);

    // Without heads only the two shafts remain in the path. The circles at the tails are drawn
    // apart from it and add no M.
    ds->data_property.vhead = 0;
    ds->data_property.vtail = 1;
    svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    EXPECT_EQ(occurrences(path_after(svg, "class=\"data\""), "M"), 2);
    EXPECT_NE(svg.find("a2,2 0 1 0"), std::string::npos);   // circles at the tails
}

TEST(SvgDraw, AnnotationsFollowTheirOptions)
{
    dataset_ptr ds = make(CN_CURVE2D, 0, 10, 0, 10);
    add_curve(*ds, {{0, 0}, {10, 10}});
    // The lines are arrays, not pointers, so that sizeof gives the length of the whole buffer with
    // its terminating zero. The buffer is also writable.
    char text[] = " text x1=5 y1=5 label='Peak & trough' linecolor=2";
    CNparse_annotation_line(text, sizeof text, ds->annothead, ds->annottail, 0);
    // This is the only one of the four with doclip=off, so it alone accounts for a path in the top
    // group.
    char arrow[] = " arrow x1=0 y1=0 x2=0.5 y2=0.5 absolute=on doclip=off";
    CNparse_annotation_line(arrow, sizeof arrow, ds->annothead, ds->annottail, 0);
    char rect[] = " rect x1=1 y1=1 x2=2 y2=2 filltype=1 fillcolor=4";
    CNparse_annotation_line(rect, sizeof rect, ds->annothead, ds->annottail, 0);
    char point[] = " point x1=3 y1=3";
    CNparse_annotation_line(point, sizeof point, ds->annothead, ds->annottail, 0);
    ASSERT_EQ(CNcount_annotations(ds->annothead), 4);

    std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    EXPECT_NE(svg.find("fill=\"#d62728\">Peak &amp; trough</text>"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#ff7f0e\""), std::string::npos);
    // the unclipped arrow goes into the group drawn over everything
    const std::size_t top = svg.find("<g class=\"annotations\">");
    // Without this stop the next search would start at npos and fail with a less helpful message.
    ASSERT_NE(top, std::string::npos);
    EXPECT_NE(svg.find("<path", top), std::string::npos);

    // The annotations stay in the dataset's list and only the drawing is switched off. Both the
    // clipped text and the unclipped group have to disappear.
    ds->data_property.annotate = 0;
    svg = draw(ds.get());
    EXPECT_EQ(svg.find("Peak"), std::string::npos);
    EXPECT_EQ(svg.find("<g class=\"annotations\">"), std::string::npos);
}

TEST(SvgDraw, GridPlaneCellsAndContours)
{
    const int nx = 4, ny = 3, nz = 3;
    double *x = CNcreate_1D_double_array(nx), *y = CNcreate_1D_double_array(ny);
    double *z = CNcreate_1D_double_array(nz), *t = CNcreate_1D_double_array(nx * ny * nz);
    for (int i = 0; i < nx; ++i) x[i] = i;
    for (int j = 0; j < ny; ++j) y[j] = j;
    for (int k = 0; k < nz; ++k) z[k] = 10 * k;
    // x runs fastest, then y, then z. The 100 * k keeps the planes apart: the middle one holds 100
    // to 105, so a picture of the wrong plane would have no contour at 102.4.
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) t[i + nx * (j + ny * k)] = i + j + 100 * k;
    dataset_ptr ds(CNget_volumetric_grid_data("g.qox", "grid", x, y, z, t, nx, ny, nz, 0));
    ASSERT_TRUE(ds);
    CNinsert_contstep(ds->cstephead, ds->csteptail, 102.4);
    const std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    const std::size_t cells = svg.find("class=\"cells\"");
    ASSERT_NE(cells, std::string::npos);
    // There is one rectangle for each grid point, 4 * 3 = 12, not one for each of the 3 * 2 spaces
    // between them. The text is cut at the end of the group so that other rectangles are not
    // counted.
    EXPECT_EQ(occurrences(svg.substr(cells, svg.find("</g>", cells) - cells), "<rect"), nx * ny);
    EXPECT_NE(svg.find("plane z = 10</text>"), std::string::npos);
    // the level 102.4 crosses the middle plane (values 100 to 105); its
    // label has the three digits of the tracer
    EXPECT_NE(svg.find(">102</text>"), std::string::npos);
}

TEST(SvgDraw, ThreeDimensionalCurvesAreProjected)
{
    // make gives z the range -1..1, so the two points below span the full height of the box.
    dataset_ptr ds = make(CN_CURVE3D, 0, 1, 0, 1);
    CNcurve *c = CNinsert_curve(ds->curvehead, ds->curvetail, 0);
    CNinsert_tailpoint(c->pointhead, c->pointtail, 0, 0, -1, 0);
    CNinsert_tailpoint(c->pointhead, c->pointtail, 0, 0, 1, 1);
    const std::string svg = draw(ds.get());
    ASSERT_EQ(xml_check(svg).error, "");
    EXPECT_NE(svg.find("class=\"box\""), std::string::npos);
    // a vertical line of the data stays vertical on the page: same x twice
    const std::string d = path_after(svg, "class=\"data\"");
    // The path starts with M, then x, a comma and y. Skipping one character leaves the text of x,
    // which is compared as written, after rounding.
    const std::string x0 = d.substr(1, d.find(',') - 1);
    const std::size_t l = d.find('L');
    EXPECT_EQ(d.substr(l + 1, d.find(',', l) - l - 1), x0) << d;
}

} // namespace
