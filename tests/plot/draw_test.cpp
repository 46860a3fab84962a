// Pictures checked as pictures: every example and every golden picture
// input is drawn as PNG and its pixels are looked at where the data says
// what must be there (a band's colour inside its band, the colour bar, a
// curve's colour on its curve, nothing touching the edge of the page); SVG
// and PDF drawings of the same datasets are complete documents.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contour/rectmesh.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "plot/bands.h"
#include "plot/colormap.h"
#include "plot/plot.h"
#include "plot/style.h"
#include "reader/kelvaro.h"

namespace {

namespace fs = std::filesystem;

// Draws datasets into a scratch file, decodes PNG output back into pixels and compares these, as
// 8-bit colours, with what the dataset and its frame predict. The frame asked for with the same
// options as the drawing ties the two together: page turns data coordinates into a page position,
// and nearest searches the pixels around it. A holder reads a file's datasets and keeps them alive
// while a test uses them. Other tests build curves in memory or check the text of SVG and PDF
// output.
struct rgb8 {
    int r = 0, g = 0, b = 0;
};

// Scales 0..1 to 0..255 and rounds to the nearest step, so 0.5 becomes 128 and not 127.
rgb8 to8(const CNplot_rgb &c)
{
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// The largest difference in one channel, from 0 to 255, not the sum: white against 250, 255, 247
// gives 8.
int diff(const rgb8 &a, const rgb8 &b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A decoded PNG picture.
struct image {
    int w = 0, h = 0;
    // Rows from the top, packed without padding, one 0xRRGGBB value per pixel; the top byte is not
    // used.
    std::vector<std::uint32_t> px;
    // Does not check its arguments: the caller must stay within w and h or ask inside first. The
    // value 0x440154 gives 68, 1, 84.
    rgb8 at(int x, int y) const
    {
        const std::uint32_t v = px[static_cast<std::size_t>(y) * w + x];
        return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                static_cast<int>(v & 255)};
    }
    bool inside(double x, double y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// The bytes of the dataset drawn in the format, through a scratch file.
std::string draw(const CNdataset *ds, CNplot_format f, const CNplot_options &o,
                 std::string *warning = nullptr)
{
    // The scratch file goes away when it is closed. Drawing must leave it open, since it is read
    // back here.
    std::FILE *fp = std::tmpfile();
    std::string w;
    // An EXPECT, because the fatal ASSERT forms only work in functions returning void.
    EXPECT_EQ(CNplot_dataset(ds, f, o, fp, w), 0);
    if (warning) *warning = w;
    std::string bytes;
    // After drawing, the position is at the end of the data, and a stream needs repositioning
    // between writing and reading.
    std::rewind(fp);
    char buf[65536];
    // Appends by count, so zero bytes in PNG and PDF data are kept.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) bytes.append(buf, n);
    std::fclose(fp);
    return bytes;
}

// Refers to the caller's string, which must outlive the decoding; at is the offset of the next
// unread byte and never passes the end.
struct reader_state {
    const std::string *s;
    std::size_t at;
};

// Called by cairo for each piece of the PNG stream. It delivers exactly the length asked for or
// reports an error, so a truncated picture fails to decode.
cairo_status_t read_bytes(void *closure, unsigned char *data, unsigned int length)
{
    reader_state &r = *static_cast<reader_state *>(closure);
    if (r.s->size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
    std::copy(r.s->data() + r.at, r.s->data() + r.at + length, data);
    r.at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Bytes that are no valid PNG give an image of size 0 by 0, which the callers catch by comparing
// its size with the one they asked for.
image decode(const std::string &png)
{
    reader_state r{&png, 0};
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(read_bytes, &r);
    image im;
    // On failure cairo returns a surface in an error state rather than a null pointer, so it is
    // destroyed on both paths below.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // Painting onto an RGB24 surface gives one pixel layout whatever format the PNG had. The
        // new surface starts black, so a transparent background would show up as ink.
        cairo_surface_t *copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                           cairo_image_surface_get_width(s),
                                                           cairo_image_surface_get_height(s));
        cairo_t *cr = cairo_create(copy);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(copy);
        im.w = cairo_image_surface_get_width(copy);
        im.h = cairo_image_surface_get_height(copy);
        // The stride is in bytes and may be larger than four times the width, which is why the
        // rows are copied one at a time.
        const int stride = cairo_image_surface_get_stride(copy);
        const unsigned char *d = cairo_image_surface_get_data(copy);
        im.px.resize(static_cast<std::size_t>(im.w) * im.h);
        for (int y = 0; y < im.h; ++y)
            std::copy_n(reinterpret_cast<const std::uint32_t *>(d + y * stride), im.w,
                        im.px.begin() + static_cast<std::ptrdiff_t>(y) * im.w);
        cairo_surface_destroy(copy);
    }
    cairo_surface_destroy(s);
    return im;
}

// Page position of a data point in the frame.
void page(const CNplot_frame &f, double x, double y, double &X, double &Y)
{
    // The share of the axis that lies below v, on a log axis counted in decades: 10 on 1..1000
    // gives 1/3. A zero or negative v on a log axis gives an infinity or NaN, which the caller has
    // to sort out.
    const auto frac = [](double v, double lo, double hi, bool log) {
        return log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                   : (v - lo) / (hi - lo);
    };
    double fx = frac(x, f.xlo, f.xhi, f.xlog), fy = frac(y, f.ylo, f.yhi, f.ylog);
    if (f.xflip) fx = 1 - fx;
    if (f.yflip) fy = 1 - fy;
    X = f.left + fx * f.width;
    // Page coordinates grow downwards while fy grows upwards: with top 50, height 400 and fy 0.25
    // the point lies at 350.
    Y = f.top + (1 - fy) * f.height;
}

// The best match of the colour within r pixels of x, y.
int nearest(const image &im, double x, double y, const rgb8 &want, int r)
{
    // Larger than any possible difference, so a window wholly off the page fails every threshold
    // used here.
    int best = 1000;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // Rounds down before the cast, which alone would move -0.5 to pixel 0 instead of -1.
            const int X = static_cast<int>(std::floor(x)) + dx, Y = static_cast<int>(std::floor(y)) + dy;
            if (im.inside(X, Y)) best = std::min(best, diff(im.at(X, Y), want));
        }
    return best;
}

std::vector<double> levels_of(const CNdataset &ds)
{
    std::vector<double> v;
    for (const CNcontstep *s = ds.cstephead; s; s = s->next) v.push_back(s->value);
    // Ascending order is needed for finding bands, and unique only drops neighbours that are
    // equal. Without the step that drops them, a repeated level would add a band to the expected
    // count.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Checks one dataset's PNG; what says what failed.
void check_png(const CNdataset &ds, const std::string &what)
{
    const CNplot_options o;
    const image im = decode(draw(&ds, CNplot_format::png, o));
    // The size has to be right before pixels are read by position. A failed ASSERT leaves only
    // this function, so the caller goes on with its next dataset.
    ASSERT_EQ(im.w, o.width) << what;
    ASSERT_EQ(im.h, o.height) << what;
    CNplot_frame f;
    // Uses the same options as the drawing; other ones would put the frame somewhere else than in
    // the picture.
    ASSERT_TRUE(CNplot_frame_of(&ds, o, f));

    // nothing is cut at the edge: the outermost two pixels are background
    const rgb8 white{255, 255, 255};
    int edge_ink = 0, ink = 0;
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            // A difference of up to 8 still counts as background.
            const bool inked = diff(im.at(x, y), white) > 8;
            ink += inked;
            if (inked && (x < 2 || y < 2 || x >= im.w - 2 || y >= im.h - 2)) ++edge_ink;
        }
    EXPECT_EQ(edge_ink, 0) << what << ": ink on the edge of the page";
    EXPECT_GT(ink, 2000) << what << ": nearly blank";
    // The position formula in page is for flat axes only, so a projected picture gets no checks
    // beyond these.
    if (f.projected) return;

    // the frame of the plot area is drawn where the frame says
    EXPECT_LT(nearest(im, f.left + f.width / 2, f.top + f.height, {0, 0, 0}, 1), 130) << what;

    const bool contour = ds.datatype == CN_CONTOUR || ds.datatype == CN_GRID4D;
    // Styles below 2 are not required to have a colour bar or band colours.
    if (contour && ds.data_property.contstyle >= 2) {
        ASSERT_TRUE(f.colorbar) << what << ": filled without a colour bar";
        const std::vector<double> lv = levels_of(ds);
        // Stops here on a mismatch, as the band count is used as a divisor and to pick colours
        // below. Four levels, for example, make five bands.
        ASSERT_EQ(f.bands, static_cast<int>(lv.size()) + 1) << what;
        // the bar shows the band colours from the bottom up
        for (int k = 0; k < f.bands; ++k) {
            // Aims at the middle of each band, away from its borders: with five bands on a height
            // of 500, band 0 is read 50 above the bottom.
            const double y = f.top + f.height - (k + 0.5) * f.height / f.bands;
            EXPECT_LE(diff(im.at(static_cast<int>(f.bar_left + f.bar_width / 2), static_cast<int>(y)),
                           to8(CNplot_band_color(k, f.bands))), 3)
                << what << ": colour bar band " << k;
        }
        // the grid values where no level is near: the pixel has the
        // colour of the value's band
        int checked = 0, right = 0;
        // Counts a point as checked only if it lies at least 4 pixels inside the frame and no
        // closer to a level than margin. A margin of 0 drops no point because of its value.
        const auto probe = [&](double x, double y, double t, double margin) {
            double X, Y;
            page(f, x, y, X, Y);
            if (X < f.left + 4 || X > f.left + f.width - 4 || Y < f.top + 4 || Y > f.top + f.height - 4)
                return;
            for (double l : lv)
                if (std::fabs(t - l) < margin) return;
            ++checked;
            const rgb8 want = to8(CNplot_band_color(CNband_of(lv, t), f.bands));
            // Looks at the pixel and its eight neighbours and allows 6 steps per channel.
            if (nearest(im, X, Y, want, 1) <= 6) ++right;
        };
        // The mean distance between levels. Six levels from 0 to 10 give 2, so points within 0.3
        // of a level are left out below. With fewer than two levels there is no distance to take,
        // and 1 is used.
        const double span = lv.size() > 1 ? (lv.back() - lv.front()) / (lv.size() - 1) : 1.0;
        if (ds.datatype == CN_GRID4D) {
            const CNgrid4D &g = *ds.grid;
            // No plane is set in the options, so the picture is expected to show the middle one,
            // plane 1 of 3. In tarray x runs fastest, then y, then z.
            const int k = g.nz / 2;
            for (int j = 0; j < g.ny; ++j)
                for (int i = 0; i < g.nx; ++i)
                    probe(g.xarray[i], g.yarray[j], g.tarray[i + j * g.nx + k * g.nx * g.ny], 0.0);
        } else {
            // With this interpolation even points close to a level are checked; otherwise the
            // colour may change within a pixel or so of them.
            const bool flat = ds.data_property.contintrp == CN_INTERP_RECT2;
            for (const CNnode *n = ds.nodehead; n; n = n->next)
                if (n->coord) probe(n->coord->x, n->coord->y, n->t, flat ? 0.0 : 0.15 * span);
        }
        // Keeps the share below from passing with no points at all.
        EXPECT_GT(checked, 0) << what;
        // contour lines and their labels may cover a few of the points
        EXPECT_GE(right, checked * 8 / 10) << what << ": " << right << " of " << checked
                                           << " points in their band's colour";
    }
    // The tip position below is linear in the vector, so fields drawn with vlog are left out, as
    // are those whose line type draws nothing.
    if (ds.datatype == CN_VECTOR && ds.vecbox && !ds.data_property.vlog &&
        CNplot_has_line(ds.vecbox->linetype)) {
        // the arrows' colour along their shafts
        const rgb8 want = to8(CNplot_color(ds.vecbox->linecolor));
        int arrows = 0, found = 0;
        // Turns vector components into lengths in axis units.
        const double k = ds.data_property.vscale * f.vector_factor;
        for (const CNvector *v = ds.vecbox->vectorhead; v; v = v->next) {
            double X0, Y0, X1, Y1;
            page(f, v->x, v->y, X0, Y0);
            // A point 0.6 of the way along lies on the shaft, clear of both ends of the arrow.
            page(f, v->x + 0.6 * k * v->vx, v->y + 0.6 * k * v->vy, X1, Y1);
            // Arrows with less than 6 pixels up to that point are too short to judge, and those
            // near the frame may be covered or cut.
            if (std::hypot(X1 - X0, Y1 - Y0) < 6 || X1 < f.left + 3 || X1 > f.left + f.width - 3 ||
                Y1 < f.top + 3 || Y1 > f.top + f.height - 3)
                continue;
            ++arrows;
            // The wide tolerance leaves room for a thin line blending into its background.
            if (nearest(im, X1, Y1, want, 1) <= 60) ++found;
        }
        EXPECT_GE(found, arrows * 8 / 10) << what << ": " << found << " of " << arrows << " arrows";
    }
    if (ds.datatype == CN_CURVE2D) {
        // each curve's colour on the middle of its segments; unstyled
        // curves take the colour cycle in order
        int k = 0;
        std::vector<rgb8> seen;
        for (const CNcurve *c = ds.curvehead; c; c = c->next) {
            const bool own = c->property.flag & CN_CV_LINECOLOR;
            const rgb8 want = to8(own ? CNplot_color(c->property.linecolor) : CNplot_cycle_color(k));
            if (!own) ++k;
            // Comes after the count above, because a curve skipped here has still taken its colour
            // from the cycle.
            if (c->property.linetype != 1 || c->property.filltype > 0) continue;
            int segments = 0, found = 0;
            // Starts at the second point; curves with fewer than two points have no segments.
            for (std::size_t i = 1; i < c->points.size(); ++i) {
                const CNpoint_data *p = &c->points[i - 1];
                double X0, Y0, X1, Y1;
                page(f, p->x, p->y, X0, Y0);
                page(f, p[1].x, p[1].y, X1, Y1);
                const double X = (X0 + X1) / 2, Y = (Y0 + Y1) / 2;
                // On a log axis a zero or negative coordinate gives no finite position, and it
                // must not reach the cast to int in nearest.
                if (!std::isfinite(X) || !std::isfinite(Y) || X < f.left + 3 || X > f.left + f.width - 3 ||
                    Y < f.top + 3 || Y > f.top + f.height - 3)
                    continue;
                ++segments;
                if (nearest(im, X, Y, want, 2) <= 40) ++found;
            }
            // Half of the segments, rounded up, is enough, 3 of 5 for example, since other curves
            // or the legend may cover some.
            if (segments > 0) {
                EXPECT_GE(found, (segments + 1) / 2) << what << ": curve " << c->ID << " colour";
            }
            if (!own) seen.push_back(want);
        }
        // Compares each colour with the one before it only, so a cycle that starts over still
        // passes.
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(diff(seen[i], seen[i - 1]), 40) << what << ": unstyled curves look alike";
    }
}

// The datasets of a QOX file; freed with the holder.
struct qox_file {
    // The list pointers declared further down are already null when this body runs, so the reader
    // starts from empty lists.
    explicit qox_file(const std::string &name)
    {
        int id = 0;
        CNread_kelvaro(name.c_str(), nullptr, 1, head, tail, lhead, ltail, &id, 0);
    }
    // The list is walked to find the datasets, so its nodes must go last. A copy of the holder
    // would free everything a second time; keep it as a local and do not copy it.
    ~qox_file()
    {
        for (CNdataset *d : datasets()) CNdelete_dataset(d);
        CNdelete_dslist_list(lhead, ltail);
    }
    // the datasets in the order of the file (the list only refers to them)
    std::vector<CNdataset *> datasets() const
    {
        // The pointers stay owned by the holder and are dangling once it is gone.
        std::vector<CNdataset *> v;
        for (const CNdslist *l = lhead; l; l = l->next)
            if (l->dataset) v.push_back(l->dataset);
        return v;
    }
    // Null when the file gave no datasets, so tests assert on it before using it.
    CNdataset *first() const { return lhead ? lhead->dataset : nullptr; }
    CNdataset *head = nullptr, *tail = nullptr;
    CNdslist *lhead = nullptr, *ltail = nullptr;
};

std::vector<std::string> picture_inputs()
{
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(EXAMPLES_DIR))
        if (e.path().extension() == ".qox") files.push_back(e.path());
    for (const auto &c : fs::directory_iterator(GOLDEN_CASES_DIR)) {
        // Iterating over a directory that does not exist throws, hence the test for the input
        // folder first.
        if (!c.path().filename().string().starts_with("plot_") || !fs::is_directory(c.path() / "input"))
            continue;
        for (const auto &e : fs::directory_iterator(c.path() / "input"))
            if (e.path().extension() == ".qox") files.push_back(e.path());
    }
    // Directory order is unspecified; sorting gives the same order in every run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PlotPictures, EveryExampleAndGoldenInputReadsRight)
{
    const std::vector<std::string> files = picture_inputs();
    // A wrong or empty directory must fail instead of passing with nothing drawn.
    ASSERT_GT(files.size(), 10u);
    int pictures = 0;
    for (const std::string &name : files) {
        qox_file q(name);
        int k = 0;
        for (CNdataset *d : q.datasets()) {
            // Datasets are numbered from 1 in the failure messages.
            check_png(*d, name + " dataset " + std::to_string(++k));
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 20);
}

TEST(PlotPictures, VectorFormatsAreCompleteDocuments)
{
    for (const std::string &name : picture_inputs()) {
        qox_file q(name);
        for (CNdataset *d : q.datasets()) {
            const std::string svg = draw(d, CNplot_format::svg, CNplot_options{});
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << name;
            EXPECT_NE(svg.find("<svg"), std::string::npos) << name;
            EXPECT_NE(svg.find("</svg>"), std::string::npos) << name;
            // For PDF the header must come first, while the end marker may stand anywhere.
            const std::string pdf = draw(d, CNplot_format::pdf, CNplot_options{});
            EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << name;
            EXPECT_NE(pdf.find("%%EOF"), std::string::npos) << name;
        }
    }
}

struct dataset_deleter {
    void operator()(CNdataset *d) const { CNdelete_dataset(d); }
};
using dataset_ptr = std::unique_ptr<CNdataset, dataset_deleter>;

// Builds n horizontal lines from x = 0 to 10, all with the same label. Heights repeat after ten
// curves, so 80 curves overlap on ten lines but still ask for 80 legend entries.
dataset_ptr make_curves(int n, const char *label)
{
    dataset_ptr ds(CNmake_dataset("t.qox", "curves", CN_CURVE2D, 0, 10, 0, 10, 0, 0, 0, 10, 0, 10, 0, 0, 0));
    for (int k = 0; k < n; ++k) {
        CNcurve *c = CNinsert_curve(ds->curvehead, ds->curvetail, k);
        CNinsert_tailpoint(c->points, 0, k % 10, 0, 0);
        CNinsert_tailpoint(c->points, 10, k % 10, 0, 0);
        CNparse_curve_property(&c->property, "linelabel", label, 0);
    }
    return ds;
}

// Long titles, labels and many legend entries stay inside the page, at
// every size.
TEST(PlotPictures, TextStaysOnThePage)
{
    // Has no space at which a line could be broken, and W is among the widest letters.
    const std::string long_text(300, 'W');
    const struct {
        const char *name;
        int curves;
        std::string label;
        int w, h;
    } cases[] = {
        {"long legend labels", 3, "a label far too long for any legend beside a plot of this size", 800, 600},
        {"many entries", 80, "entry", 800, 600},
        {"one unbreakable word", 2, long_text, 640, 480},
        {"small page", 5, "curve", 200, 150},
        {"large page", 5, "curve", 3000, 2000},
    };
    for (const auto &c : cases) {
        // A new dataset for each row, so titles and curves of one case do not carry over to the
        // next.
        dataset_ptr ds = make_curves(c.curves, c.label.c_str());
        CNparse_plotset_property(&ds->plot_property, "toplabel", long_text.c_str(), 0);
        CNparse_plotset_property(&ds->plot_property, "xlabel", long_text.c_str(), 0);
        CNparse_plotset_property(&ds->plot_property, "ylabel", "y label", 0);
        CNplot_options o;
        o.width = c.w;
        o.height = c.h;
        const image im = decode(draw(ds.get(), CNplot_format::png, o));
        // A picture that failed to decode has width 0 and would otherwise pass the edge count
        // below.
        ASSERT_EQ(im.w, c.w) << c.name;
        int edge = 0;
        for (int y = 0; y < im.h; ++y)
            for (int x = 0; x < im.w; ++x)
                if ((x == 0 || y == 0 || x == im.w - 1 || y == im.h - 1) &&
                    diff(im.at(x, y), {255, 255, 255}) > 8)
                    ++edge;
        EXPECT_EQ(edge, 0) << c.name;
    }
}

// Without a scale in the file the longest arrow is one spacing of the
// field's grid long; a scale in the file is used as it is.
TEST(PlotPictures, VectorScaleFollowsTheGrid)
{
    qox_file q(std::string(EXAMPLES_DIR) + "/wind.qox");
    ASSERT_TRUE(q.first());
    const CNdataset &ds = *q.first();
    ASSERT_TRUE(ds.vecbox);
    double longest = 0;
    // Takes the full length including vz.
    for (const CNvector *v = ds.vecbox->vectorhead; v; v = v->next)
        longest = std::max(longest, std::sqrt(v->vx * v->vx + v->vy * v->vy + v->vz * v->vz));
    CNplot_frame f;
    ASSERT_TRUE(CNplot_frame_of(&ds, CNplot_options{}, f));
    // the example's points are 10 km apart
    EXPECT_NEAR(longest * ds.data_property.vscale * f.vector_factor, 10.0, 1e-9);

    CNdataset &scaled = *q.first();
    // The flag marks the scale as given by the file. The dataset is the same one as above, changed
    // in place, so only the flag differs between the two frames.
    scaled.data_property.flag |= CN_DS_VSCALE;
    ASSERT_TRUE(CNplot_frame_of(&scaled, CNplot_options{}, f));
    EXPECT_EQ(f.vector_factor, 1.0);
}

TEST(PlotPictures, PlaneOutOfRangeWarns)
{
    qox_file q(std::string(GOLDEN_CASES_DIR) + "/plot_grid4d/input/cube.qox");
    ASSERT_TRUE(q.first());
    CNplot_options o;
    std::string warning;
    // Planes count from 0, so 2 is the last one of this cube and 3 the first outside it.
    o.plane = 2;
    draw(q.first(), CNplot_format::png, o, &warning);
    EXPECT_EQ(warning, "");
    o.plane = 3;
    // The drawing itself must still succeed, which draw checks; only the warning tells of the bad
    // plane. Each call replaces the warning text, so nothing is left over from the one before.
    draw(q.first(), CNplot_format::png, o, &warning);
    EXPECT_NE(warning, "");
}

// Different planes of a 4D grid give different pictures of the values.
TEST(PlotPictures, PlaneChoosesTheValues)
{
    qox_file q(std::string(GOLDEN_CASES_DIR) + "/plot_grid4d/input/cube.qox");
    ASSERT_TRUE(q.first());
    CNplot_options a, b;
    a.plane = 0;
    b.plane = 2;
    // Only the plane differs between the two calls, so different bytes must come from the values
    // drawn.
    EXPECT_NE(draw(q.first(), CNplot_format::png, a), draw(q.first(), CNplot_format::png, b));
}

// The font caches go at the end, so the leak checkers see none.
class release_fonts : public testing::Environment {
public:
    // Runs once after the last test of the program, when no test draws any more.
    void TearDown() override { CNplot_release(); }
};
// The variable exists to make the registration happen during start-up, before the tests run. The
// test framework takes ownership of the object, so it must not be deleted here.
const testing::Environment *const release = testing::AddGlobalTestEnvironment(new release_fonts);

} // namespace
