// The view: defaults, transformation, keyword table, merge and writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "options/view.h"
#include "options_helpers.h"

namespace {

// Checks the view record from its defaults to its written form. Parsing sets fields and raises
// flag bits but leaves the matrix alone; CNcalculate_view_transfo rebuilds the matrix from the
// fields, and CNset_view_property copies flagged items into another view and rebuilds its matrix
// where needed. CNinitialize_view resets the options and fits the view to a box, so options have
// to be parsed after it. A test that changes fields by hand must recalculate before it transforms
// points.
void parse(CNview &view, const std::string &options)
{
    apply_options(options, [&](const char *k, const char *v) {
        return CNparse_view_property(&view, k, v, 0);
    });
}

std::string written(const CNview &view)
{
    std::string out;
    CNwrite_view_options(out, &view);
    return out;
}

// Compares bytes, so even a rounding difference counts. The size is taken from the type because an
// array parameter decays to a pointer, whose size would cover one address only.
bool same_matrix(const CNmatrix a, const CNmatrix b)
{
    return std::memcmp(a, b, sizeof(CNmatrix)) == 0;
}

// The default tolerance suits expectations written with four decimals; a tolerance of 0 demands
// exact equality.
void expect_point(CNcoord p, double x, double y, double z, double tol = 1e-4)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

TEST(ViewCreate, Defaults)
{
    auto view = CNcreate_view();
    ASSERT_NE(view, nullptr);
    const CNview &v = *view;
    EXPECT_EQ(v.flag, 0);
    expect_point(v.eyepos, 1.0, 1.5, 0.5, 0.0);
    expect_point(v.viewcenter, 0.5, 0.5, 0.5, 0.0);
    expect_point(v.upvector, 0.0, 0.0, 1.0, 0.0);
    EXPECT_EQ(v.window.xmin, -0.7);
    EXPECT_EQ(v.window.ymax, 0.7);
    EXPECT_EQ(v.worldwindow.xmin, -0.7);
    EXPECT_EQ(v.viewport.xmax, 1.0);
    EXPECT_EQ(v.leftworld + v.axisscale + v.axislabel, 3);
    EXPECT_EQ(v.axismove + v.hiddenline + v.paintcube + v.perspective, 0);
    CNdelete_view(view);
    EXPECT_EQ(view, nullptr);
}

TEST(ViewInitialize, DerivesCentreAndWorldWindowFromTheBox)
{
    CNview v;
    parse(v, "leftworld=false eyepos.x=3");
    // Wipes the two options parsed above. The centre is the middle of the box, (1, 2, -0.5). The
    // extents are 2, 4 and 1, and the world window reaches 0.7 times the longest to either side:
    // 0.7 * 4 = 2.8.
    CNinitialize_view(&v, 0.0, 2.0, 0.0, 4.0, -1.0, 0.0);
    EXPECT_EQ(v.flag, 0);
    expect_point(v.viewcenter, 1.0, 2.0, -0.5, 0.0);
    EXPECT_EQ(v.eyepos.x, 1.0);
    EXPECT_EQ(v.leftworld, 1);
    EXPECT_DOUBLE_EQ(v.worldwindow.xmin, -2.8);
    EXPECT_DOUBLE_EQ(v.worldwindow.ymax, 2.8);
    EXPECT_EQ(v.zmin, -1.0);
    // the middle of the box still lands in the middle of the viewport
    expect_point(CNtransform_point({1.0, 2.0, -0.5}, v.transform), 0.5, 0.5, 0.0, 1e-12);
}

TEST(ViewTransform, DefaultViewCases)
{
    CNview v;
    expect_point(CNtransform_point({0.5, 0.5, 0.5}, v.transform), 0.5, 0.5, 0.0, 1e-12);
    // The depth can be worked out by hand: the offset from the centre is (-0.5, -0.5, 0.5), its
    // product with the eye vector (1, 1.5, 0.5) is -1, and dividing by the eye's length 1.8708
    // gives -0.5345.
    expect_point(CNtransform_point({0.0, 0.0, 1.0}, v.transform), 0.4009, 0.9765, -0.5345);

    CNview right;
    parse(right, "leftworld=false");
    CNcalculate_view_transfo(&right);
    // With leftworld off x is mirrored about the middle, 1 - 0.4009 = 0.5991, while y and depth
    // stay the same.
    expect_point(CNtransform_point({0.0, 0.0, 1.0}, right.transform), 0.5991, 0.9765, -0.5345);
}

// With the centre at the origin and neither scaling nor mirroring, only the
// rotation and the window mapping (x and y to 0.5 + v / 1.4, z unchanged)
// act, so the eye must come out at (0.5, 0.5, |eye|).
TEST(ViewTransform, RotationPutsTheEyeOnThePositiveZAxis)
{
    // Several eyes lie on an axis. For (0, 0, 4) the part in the x-y plane is zero and gives the
    // rotation no direction, which a formula dividing by its length could not handle.
    const CNcoord eyes[] = {{1.0, 1.5, 0.5}, {2.0, 0.0, 0.0}, {-3.0, 0.0, 0.0},
                            {0.0, 0.0, 4.0}, {0.0, -2.0, 1.0}, {1.0, 2.0, -2.0}};
    for (const CNcoord &eye : eyes) {
        SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
        CNview v;
        v.viewcenter = {0.0, 0.0, 0.0};
        v.axisscale = 0;
        v.leftworld = 0;
        v.eyepos = eye;
        CNcalculate_view_transfo(&v);
        const double r = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        expect_point(CNtransform_point(eye, v.transform), 0.5, 0.5, r, 1e-12);
    }
    CNview v;
    v.viewcenter = {0.0, 0.0, 0.0};
    v.axisscale = 0;
    v.leftworld = 0;
    CNcalculate_view_transfo(&v);
    expect_point(CNtransform_point(v.eyepos, v.transform), 0.5, 0.5, 1.8708);
}

TEST(ViewTransform, AxisScalingTreatsTinyExtentsAsZero)
{
    // an extent of exactly 1e-99 counts as zero (factor 1); twice that does not
    auto scaled_equals_unscaled = [](double zextent) {
        // Both boxes have x and y extents of 1, so the matrices can differ only through the z
        // factor. At 2e-99 that factor is 1 / 2e-99 = 5e98.
        CNview scaled, plain;
        CNinitialize_view(&scaled, 0.0, 1.0, 0.0, 1.0, 0.0, zextent);
        CNinitialize_view(&plain, 0.0, 1.0, 0.0, 1.0, 0.0, zextent);
        plain.axisscale = 0;
        CNcalculate_view_transfo(&plain);
        return same_matrix(scaled.transform, plain.transform);
    };
    EXPECT_TRUE(scaled_equals_unscaled(1e-99));
    EXPECT_FALSE(scaled_equals_unscaled(2e-99));

    // a flat box is stretched to the longest extent
    CNview flat;
    // The factors are 4/4, 4/2 and 4/1. The corner lies (2, 1, 0.5) from the centre, which becomes
    // (2, 2, 2), the same as the corner of the cube with edge 4.
    CNinitialize_view(&flat, 0.0, 4.0, 0.0, 2.0, 0.0, 1.0);
    CNview cube;
    CNinitialize_view(&cube, 0.0, 4.0, 0.0, 4.0, 0.0, 4.0);
    expect_point(CNtransform_point({4.0, 2.0, 1.0}, flat.transform),
                 CNtransform_point({4.0, 4.0, 4.0}, cube.transform).x,
                 CNtransform_point({4.0, 4.0, 4.0}, cube.transform).y,
                 CNtransform_point({4.0, 4.0, 4.0}, cube.transform).z, 1e-12);
}

TEST(ViewTransform, WindowToViewportAndHomogeneousDivision)
{
    CNmatrix m;
    // x runs from 0..2 to 1..2 and y from 0..4 to 1..3, so both scales are 0.5 and both offsets 1.
    // The offsets stand in the last row, since points are multiplied as row vectors.
    CNscale_window_to_viewport(m, 0.0, 2.0, 0.0, 4.0, 1.0, 2.0, 1.0, 3.0);
    const double expected[4][4] = {
        {0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 1, 0}, {1.0, 1.0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], expected[i][j]) << i << "," << j;
    expect_point(CNtransform_point({2.0, 4.0, 7.0}, m), 2.0, 3.0, 7.0, 0.0);

    // The fourth coordinate now comes out as 2, and the result is divided by it: (2, 3, 7) becomes
    // (1, 1.5, 3.5).
    m[3][3] = 2.0;
    expect_point(CNtransform_point({2.0, 4.0, 7.0}, m), 1.0, 1.5, 3.5, 0.0);
}

TEST(ViewParse, KeywordsFlagsAndNoRecomputation)
{
    CNview v;
    CNmatrix before;
    std::memcpy(before, v.transform, sizeof before);
    EXPECT_EQ(CNparse_view_property(&v, "eyepos.x", "5", 0), 1);
    EXPECT_EQ(CNparse_view_property(&v, "eyepos_z", "-1", 0), 1);
    EXPECT_EQ(CNparse_view_property(&v, "viewcenter_y", "2", 0), 1);
    EXPECT_EQ(CNparse_view_property(&v, "window.xmin", "-2", 0), 1);
    EXPECT_EQ(CNparse_view_property(&v, "window_ymax", "3", 0), 1);
    EXPECT_EQ(CNparse_view_property(&v, "Eyepos.x", "5", 0), 0);
    EXPECT_EQ(CNparse_view_property(&v, "eyepos", "5", 0), 0);
    EXPECT_EQ(v.eyepos.x, 5.0);
    EXPECT_EQ(v.eyepos.z, -1.0);
    EXPECT_EQ(v.viewcenter.y, 2.0);
    EXPECT_EQ(v.window.xmin, -2.0);
    EXPECT_EQ(v.window.ymax, 3.0);
    EXPECT_EQ(v.worldwindow.xmin, -0.7);
    // One bit stands for a whole group: eyepos.x and eyepos_z raise the same one.
    EXPECT_EQ(v.flag, CN_VW_EYEPOS | CN_VW_VIEWCENTER | CN_VW_WINDOW);
    EXPECT_TRUE(same_matrix(v.transform, before));

    const std::pair<const char *, int> switches[] = {
        {"leftworld", CN_VW_LEFTWORLD},   {"axislabel", CN_VW_AXISLABEL},
        {"axismove", CN_VW_AXISMOVE},     {"axisscale", CN_VW_AXISSCALE},
        {"hiddenline", CN_VW_HIDDENLINE}, {"paintcube", CN_VW_PAINTCUBE},
    };
    for (auto [name, bit] : switches) {
        SCOPED_TRACE(name);
        CNview s;
        // The bit records that the option was given, not that it changed anything; axismove is
        // already off by default.
        EXPECT_EQ(CNparse_view_property(&s, name, "off", 0), 1);
        EXPECT_EQ(s.flag, bit);
    }
}

TEST(ViewMerge, CopiesFlaggedItemsAndRecomputes)
{
    CNview dest, src;
    parse(src, "eyepos.x=2 eyepos.y=0 eyepos.z=0 leftworld=false");
    src.viewcenter.x = 9.0;   // not flagged
    CNset_view_property(&dest, &src);
    EXPECT_EQ(dest.flag, CN_VW_EYEPOS | CN_VW_LEFTWORLD);
    expect_point(dest.eyepos, 2.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(dest.viewcenter.x, 0.5);
    EXPECT_EQ(dest.leftworld, 0);

    // The reference is built by hand and recalculated, which shows that the merge did its own
    // recalculation after copying.
    CNview expected;
    expected.eyepos = {2.0, 0.0, 0.0};
    expected.leftworld = 0;
    CNcalculate_view_transfo(&expected);
    EXPECT_TRUE(same_matrix(dest.transform, expected.transform));
}

TEST(ViewMerge, WindowChangesNeitherWorldWindowNorTransformation)
{
    CNview dest, src;
    parse(src, "window.xmin=-2 window.xmax=2 window.ymin=-3 window.ymax=3");
    CNset_view_property(&dest, &src);
    EXPECT_EQ(dest.window.xmin, -2.0);
    EXPECT_EQ(dest.window.ymax, 3.0);
    EXPECT_EQ(dest.worldwindow.xmin, -0.7);
    CNview fresh;
    EXPECT_TRUE(same_matrix(dest.transform, fresh.transform));
}

TEST(ViewMerge, SourceWithoutFlagsChangesNothing)
{
    CNview dest, src;
    dest.transform[0][0] = 99.0;   // would be overwritten by a recomputation
    src.eyepos.x = 7.0;
    src.leftworld = 0;
    CNset_view_property(&dest, &src);
    EXPECT_EQ(dest.transform[0][0], 99.0);
    EXPECT_EQ(dest.eyepos.x, 1.0);
    EXPECT_EQ(dest.leftworld, 1);

    Captured c = capture([&] { CNset_view_property(&dest, nullptr); });
    EXPECT_EQ(c.err, "Error in CNset_view_property() : Null view structure!\n");
}

TEST(ViewWrite, ExactLinesAndRoundTrip)
{
    // Written lines are switches whose value differs from the default, in the writer's own order.
    // leftworld=true was given but equals the default, and the coordinates are not written, so
    // neither produces a line.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"eyepos.x=5 eyepos_y=5 viewcenter.z=3 window.xmin=-2", ""},
        {"leftworld=true axismove=false", ""},
        {"axislabel=false", "% axislabel= FALSE\n"},
        {"axismove=true", "% axismove = TRUE\n"},
        {"paintcube hiddenline axismove axislabel=off axisscale=off leftworld=off",
         "% leftworld = FALSE\n% axisscale= FALSE\n% axislabel= FALSE\n% axismove = TRUE\n"
         "% hiddenline= TRUE\n% paintcube= TRUE\n"},
    };
    for (auto [options, lines] : cases) {
        SCOPED_TRACE(options);
        CNview v;
        parse(v, options);
        const std::string text = written(v);
        EXPECT_EQ(text, lines);

        // Starting from the defaults supplies the switches the text leaves out, so the two views
        // agree in all six.
        CNview again;
        auto left = apply_written(text, [&](const char *k, const char *val) {
            return CNparse_view_property(&again, k, val, 0);
        });
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(written(again), text);
        EXPECT_EQ(again.leftworld, v.leftworld);
        EXPECT_EQ(again.axisscale, v.axisscale);
        EXPECT_EQ(again.axislabel, v.axislabel);
        EXPECT_EQ(again.axismove, v.axismove);
        EXPECT_EQ(again.hiddenline, v.hiddenline);
        EXPECT_EQ(again.paintcube, v.paintcube);
    }
}

} // namespace
