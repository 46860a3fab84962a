#include "plot/plot.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <pango/pangocairo.h>
#include <string_view>
#include <utility>
#include <vector>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/dataset.h"
#include "plot/axis.h"
#include "plot/bands.h"
#include "plot/colormap.h"
#include "plot/simplify.h"
#include "plot/style.h"
#include "plot/text.h"

namespace {

constexpr const char *FONT = "DejaVu Sans";
// points of a drawn line closer than this (pixels) to the line through
// their neighbours are dropped
constexpr double SIMPLIFY_TOL = 0.25;

bool has_text(const CNstring &s)
{
    return s.c_str() != nullptr && s.c_str()[0] != '\0';
}

std::string clean(std::string_view s)
{
    std::string out;
    CNappend_plot_text(out, s);
    return out;
}

void set_color(cairo_t *cr, const CNplot_rgb &c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// The size of a laid-out text, in pixels.
struct extent {
    double w = 0.0, h = 0.0;
};

// Everything a drawing step needs: the surface, the dataset and where the
// plot area and its axes lie on the page.
struct picture {
    picture(cairo_t *c, const CNdataset &d, const CNplot_options &o)
        : cr(c), ds(d), opt(o), W(o.width), H(o.height)
    {
        layout = pango_cairo_create_layout(cr);
        // unhinted metrics keep a text the same width on every surface
        cairo_font_options_t *fo = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
        cairo_font_options_destroy(fo);
        font = pango_font_description_from_string(FONT);
        // lengths grow with the picture, so a large one reads like a small one
        u = std::sqrt(W * H / (800.0 * 600.0));
        u = std::clamp(u, 0.4, 8.0);
    }
    ~picture()
    {
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    picture(const picture &) = delete;
    picture &operator=(const picture &) = delete;

    cairo_t *cr;
    const CNdataset &ds;
    const CNplot_options &opt;
    PangoLayout *layout;
    PangoFontDescription *font;
    double W, H, u = 1.0;
    double L = 0, T = 0, PW = 0, PH = 0;   // plot area
    CNplot_scale sx, sy;
    CNplot_axis ax, ay;
    // 3D pictures: points go through the view onto its viewport, which is
    // placed on the page at offset ox, oy with sc pixels per unit
    bool projected = false;
    CNview view;
    double sc = 1.0, ox = 0.0, oy = 0.0;
    // vector surfaces get dense fills as one embedded image
    bool vector_surface = false;
    // filled contours: the sorted levels and whether bands are drawn
    std::vector<double> levels;
    bool bands = false;
    double vlo = 0.0, vhi = 1.0;   // value range of a continuous colour bar
    // the 4D grid plane drawn
    int plane = 0;
    // vectors: the scale of drawn lengths, and the key
    double vfactor = 1.0;
    bool vector_key = false;
    double key_value = 0.0;
    // legend
    std::vector<const CNcurve *> entries;
    int legend_shown = 0;
    bool legend_below = false;
    double legend_w = 0.0, legend_h = 0.0;
    // colour bar
    bool colorbar = false;
    double bar_x = 0.0;
    // how far a plot area narrowed to its shape moved right
    double shift_x = 0.0;
    std::string warning;
    PangoAlignment align = PANGO_ALIGN_CENTER;

    double px(double x) const { return ax.map(x); }
    double py(double y) const { return ay.map(y); }
    // The page position of a data point, NaN when it cannot be shown.
    void map(double x, double y, double z, double &X, double &Y) const
    {
        if (!projected) {
            X = px(x);
            Y = py(y);
            return;
        }
        const CNcoord c = CNtransform_point(CNcoord{x, y, z}, view.transform);
        X = ox + sc * c.x;
        Y = oy - sc * c.y;
        if (std::isnan(X) || std::isnan(Y)) {
            X = Y = NAN;
            return;
        }
        X = std::clamp(X, -1e6, 1e6);
        Y = std::clamp(Y, -1e6, 1e6);
    }

    // Lays out text at size (pixels) wrapped at width (pixels, 0: no
    // wrapping) and returns its size.
    extent set_text(std::string_view s, double size, bool bold = false, double width = 0.0)
    {
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, width > 0.0 ? static_cast<int>(width * PANGO_SCALE) : -1);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // a wrapped text takes at most four lines; a longer one ends in an
        // ellipsis rather than covering the plot
        pango_layout_set_height(layout, width > 0.0 ? -4 : -1);
        pango_layout_set_ellipsize(layout, width > 0.0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
        pango_layout_set_alignment(layout, align);
        const std::string t = clean(s);
        pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        return {static_cast<double>(logical.width), static_cast<double>(logical.height)};
    }
    extent measure(std::string_view s, double size, bool bold = false, double width = 0.0)
    {
        return set_text(s, size, bold, width);
    }
    // Draws text with the point (fx, fy) of its box (fractions: 0 left or
    // top, 1 right or bottom) at x, y, turned by angle (radians,
    // counter-clockwise on the page). The box is kept inside the page.
    extent text(double x, double y, double fx, double fy, std::string_view s, double size,
                const CNplot_rgb &color = {}, bool bold = false, double width = 0.0,
                double angle = 0.0)
    {
        const extent e = set_text(s, size, bold, width);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -angle);
        double left = -fx * e.w, top = -fy * e.h;
        if (angle == 0.0) {
            // two pixels from the edge, so no glyph is cut by it
            left = std::max(std::min(left, W - 2 - x - e.w), 2 - x);
            top = std::max(std::min(top, H - 2 - y - e.h), 2 - y);
        }
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        cairo_move_to(cr, left - logical.x, top - logical.y);
        set_color(cr, color);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        return e;
    }

    double tick_size() const { return 13.0 * u; }
    double label_size() const { return 14.0 * u; }
    double title_size() const { return 17.0 * u; }
    double pad() const { return 10.0 * u; }
};

// ---- strokes and markers ---------------------------------------------------

// The stroke of a line with the colour, type and width of curve options.
void stroke_style(picture &pic, const CNplot_rgb &color, int linetype, int linewidth)
{
    const double w = CNplot_line_width(linewidth, pic.u);
    set_color(pic.cr, color);
    cairo_set_line_width(pic.cr, w);
    double dash[6];
    const int n = CNplot_dash(linetype, w, dash);
    cairo_set_dash(pic.cr, dash, n, 0.0);
}

void marker_path(cairo_t *cr, int shape, double x, double y, double r)
{
    switch (shape) {
    case 1:   // a dot: a small filled circle
        r *= 0.5;
        [[fallthrough]];
    case 4:
    case 5:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0.0, 2.0 * M_PI);
        cairo_close_path(cr);
        break;
    case 2:
        cairo_move_to(cr, x - r, y); cairo_line_to(cr, x + r, y);
        cairo_move_to(cr, x, y - r); cairo_line_to(cr, x, y + r);
        break;
    case 3:
        cairo_move_to(cr, x - r, y - r); cairo_line_to(cr, x + r, y + r);
        cairo_move_to(cr, x - r, y + r); cairo_line_to(cr, x + r, y - r);
        break;
    case 6:
    case 7:
        cairo_rectangle(cr, x - r, y - r, 2 * r, 2 * r);
        break;
    case 8:
    case 9:
        cairo_move_to(cr, x, y - r); cairo_line_to(cr, x + r, y + r);
        cairo_line_to(cr, x - r, y + r); cairo_close_path(cr);
        break;
    case 10:
    case 11:
        cairo_move_to(cr, x, y - r); cairo_line_to(cr, x + r, y);
        cairo_line_to(cr, x, y + r); cairo_line_to(cr, x - r, y); cairo_close_path(cr);
        break;
    case 12:
    case 13:
        cairo_move_to(cr, x, y + r); cairo_line_to(cr, x + r, y - r);
        cairo_line_to(cr, x - r, y - r); cairo_close_path(cr);
        break;
    default:
        break;
    }
}

// Paints the markers whose path was built: filled or outlined.
void paint_markers(picture &pic, int shape, const CNplot_rgb &color)
{
    set_color(pic.cr, color);
    cairo_set_dash(pic.cr, nullptr, 0, 0.0);
    cairo_set_line_width(pic.cr, 1.2 * pic.u);
    if (CNplot_marker_filled(shape))
        cairo_fill_preserve(pic.cr);
    cairo_stroke(pic.cr);
}

// The two barbs of an arrow head with its tip at x, y: h long, at angle
// (radians) either side of the unit vector ux, uy that points back along the
// shaft.
void arrow_barbs(cairo_t *cr, double x, double y, double ux, double uy, double h, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    cairo_move_to(cr, x + h * (ux * c - uy * s), y + h * (uy * c + ux * s));
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + h * (ux * c + uy * s), y + h * (uy * c - ux * s));
}

// Adds a polyline of page points to the current path through the
// simplifier; a point that cannot be shown breaks the line.
class polyline {
public:
    explicit polyline(cairo_t *cr) : cr_(cr), simp_(SIMPLIFY_TOL, pts_) {}
    void to(double x, double y)
    {
        simp_.add(x, y);
        if (pts_.size() >= 4096) drain();
    }
    void lift() { simp_.end_run(); }
    // Ends the path: true when anything was added.
    bool end()
    {
        simp_.end_run();
        drain();
        return any_;
    }

private:
    // Moves points [from, to) to cairo as one line; from < to.
    void emit(std::size_t from, std::size_t to)
    {
        cairo_move_to(cr_, pts_[from].x, pts_[from].y);
        for (std::size_t k = from + 1; k < to; ++k) cairo_line_to(cr_, pts_[k].x, pts_[k].y);
    }

    void drain()
    {
        // keep an open run's points: only finished runs are moved to cairo,
        // with the start of the open one
        std::size_t done = 0;
        for (std::size_t i = 0; i < pts_.size(); ++i) {
            if (std::isnan(pts_[i].x)) {
                if (i > done) emit(done, i);
                // a run of one point shows as a dot with round caps
                if (i - done == 1) cairo_line_to(cr_, pts_[done].x, pts_[done].y);
                any_ = true;
                done = i + 1;
            }
        }
        if (done > 0) pts_.erase(pts_.begin(), pts_.begin() + static_cast<std::ptrdiff_t>(done));
        // a long open run goes out in pieces that overlap by one point
        if (pts_.size() >= 4096) {
            emit(0, pts_.size());
            pts_.erase(pts_.begin(), pts_.end() - 1);
            any_ = true;
        }
    }

    cairo_t *cr_;
    std::vector<CNplot_xy> pts_;
    CNpolyline_simplifier simp_;
    bool any_ = false;
};

// ---- ranges ------------------------------------------------------------

// The data range of x and y that the picture shows before rounding.
struct range {
    double xlo, xhi, ylo, yhi;
    double xpos = 1e300, ypos = 1e300;   // smallest values above 0 (for log axes)
};

void include_positive(range &r, double x, double y, const CNplotset_property &pp)
{
    if (pp.xabs) x = std::fabs(x);
    if (pp.yabs) y = std::fabs(y);
    if (x > 0.0 && x < r.xpos) r.xpos = x;
    if (y > 0.0 && y < r.ypos) r.ypos = y;
}

// The drawn length of a vector of length len before the picture's factor.
double vector_length(const CNdataset_property &dp, double len)
{
    if (dp.vlog) return len > 0.0 ? CNveclog10(len) * dp.vlogscale : 0.0;
    return len * dp.vscale;
}

// The vector of a record as it is drawn, in data units.
void drawn_vector(const picture &pic, const CNvector &v, double &dx, double &dy)
{
    const CNdataset_property &dp = pic.ds.data_property;
    const double len = std::sqrt(v.vx * v.vx + v.vy * v.vy + v.vz * v.vz);
    const double f = len > 0.0 ? vector_length(dp, len) * pic.vfactor / len : 0.0;
    dx = v.vx * f;
    dy = v.vy * f;
}

// The spacing of the field's points: the step of their grid when they lie
// on one, else the side of the square each point has on average.
double point_spacing(const CNvectorbox &vb)
{
    std::vector<double> xs, ys;
    for (const CNvector *v = vb.vectorhead; v; v = v->next)
        if (std::isfinite(v->x) && std::isfinite(v->y)) {
            xs.push_back(v->x);
            ys.push_back(v->y);
        }
    if (xs.size() < 2) return 0.0;
    const std::size_t n = xs.size();
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const double xr = xs.back() - xs.front(), yr = ys.back() - ys.front();
    if (xs.size() * ys.size() <= 2 * n) {
        double s = 1e300;
        if (xs.size() > 1) s = std::min(s, xr / static_cast<double>(xs.size() - 1));
        if (ys.size() > 1) s = std::min(s, yr / static_cast<double>(ys.size() - 1));
        return s < 1e300 ? s : 0.0;
    }
    if (xr > 0.0 && yr > 0.0) return std::sqrt(xr * yr / static_cast<double>(n));
    return std::max(xr, yr) / static_cast<double>(n - 1);
}

// Without a scale in the file, vectors are drawn so that the longest is
// one spacing of the field's points long.
void choose_vector_scale(picture &pic)
{
    const CNdataset &ds = pic.ds;
    if (ds.datatype != CN_VECTOR || !ds.vecbox) return;
    const CNdataset_property &dp = ds.data_property;
    double longest = 0.0, longest_drawn = 0.0;
    for (const CNvector *v = ds.vecbox->vectorhead; v; v = v->next) {
        const double len = std::sqrt(v->vx * v->vx + v->vy * v->vy + v->vz * v->vz);
        if (!std::isfinite(len)) continue;
        longest = std::max(longest, len);
        longest_drawn = std::max(longest_drawn, std::fabs(vector_length(dp, len)));
    }
    const bool given = dp.vlog ? (dp.flag & CN_DS_VLOGSCALE) != 0 : (dp.flag & CN_DS_VSCALE) != 0;
    if (!given) {
        const double s = point_spacing(*ds.vecbox);
        if (s > 0.0 && longest_drawn > 0.0 && std::isfinite(s / longest_drawn))
            pic.vfactor = s / longest_drawn;
    }
    if (longest > 0.0 && std::isfinite(longest)) {
        pic.vector_key = true;
        // a round value near the longest vector
        const double step = CNround_plot_step(longest / 2.0);
        pic.key_value = std::max(step, std::floor(longest / step) * step);
    }
}

range data_range(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    range r{ds.xmin, ds.xmax, ds.ymin, ds.ymax};
    if (ds.datatype == CN_VECTOR && ds.vecbox) {
        // the arrow tips belong in the picture too
        for (const CNvector *v = ds.vecbox->vectorhead; v; v = v->next) {
            double dx, dy;
            drawn_vector(pic, *v, dx, dy);
            const double tx = v->x + dx, ty = v->y + dy;
            if (std::isfinite(tx)) { r.xlo = std::min(r.xlo, tx); r.xhi = std::max(r.xhi, tx); }
            if (std::isfinite(ty)) { r.ylo = std::min(r.ylo, ty); r.yhi = std::max(r.yhi, ty); }
            include_positive(r, v->x, v->y, pp);
            include_positive(r, tx, ty, pp);
        }
    }
    if (pp.xlog || pp.ylog) {
        for (const CNcurve *c = ds.curvehead; c; c = c->next)
            for (const CNpoint_data &p : c->points)
                include_positive(r, p.x, p.y, pp);
        for (const CNpoint *p = ds.pointhead; p; p = p->next)
            include_positive(r, p->x, p->y, pp);
        if (ds.grid) {
            const CNgrid4D &g = *ds.grid;
            for (int i = 0; g.xarray && i < g.nx; ++i)
                include_positive(r, g.xarray[i], 1e300, pp);
            for (int j = 0; g.yarray && j < g.ny; ++j)
                include_positive(r, 1e300, g.yarray[j], pp);
        }
    }
    if (pp.flag & CN_PS_VXMIN) r.xlo = pp.vxmin;
    if (pp.flag & CN_PS_VXMAX) r.xhi = pp.vxmax;
    if (pp.flag & CN_PS_VYMIN) r.ylo = pp.vymin;
    if (pp.flag & CN_PS_VYMAX) r.yhi = pp.vymax;
    return r;
}

// The shown scale of one axis from its data range and options.
CNplot_scale axis_scale(double lo, double hi, double pos, bool log, bool absval, int ticks,
                        bool autorange, bool fixed_lo, bool fixed_hi)
{
    if (lo > hi) std::swap(lo, hi);
    if (absval) {
        const double a = std::fabs(lo), b = std::fabs(hi);
        lo = lo <= 0.0 && hi >= 0.0 ? 0.0 : std::min(a, b);
        hi = std::max(a, b);
    }
    if (log && !(lo > 0.0) && pos < 1e300 && pos < hi)
        lo = pos;
    return CNchoose_plot_scale(lo, hi, ticks, log, autorange, fixed_lo, fixed_hi);
}

// Span of an axis in the units its pixels are spread over.
double span(const CNplot_scale &s, bool log)
{
    return log ? std::log10(s.hi) - std::log10(s.lo) : s.hi - s.lo;
}

// ---- contour levels ------------------------------------------------------

bool filled(const CNdataset &ds)
{
    return ds.data_property.contstyle >= 2;
}

// The sorted distinct finite levels of the dataset.
std::vector<double> dataset_levels(const CNdataset &ds)
{
    std::vector<double> v;
    for (const CNcontstep *s = ds.cstephead; s; s = s->next)
        if (std::isfinite(s->value)) v.push_back(s->value);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// The value range of the data: the grid's, the mesh nodes', or the
// dataset's bounds.
void value_range(const CNdataset &ds, double &lo, double &hi)
{
    lo = 1e300;
    hi = -1e300;
    if (ds.datatype == CN_GRID4D && ds.grid) {
        lo = ds.grid->tmin;
        hi = ds.grid->tmax;
    } else {
        for (const CNnode *n = ds.nodehead; n; n = n->next)
            if (std::isfinite(n->t)) {
                lo = std::min(lo, n->t);
                hi = std::max(hi, n->t);
            }
        if (!(lo <= hi)) { lo = ds.zmin; hi = ds.zmax; }
    }
    if (!(lo < hi)) { lo = std::isfinite(lo) ? lo - 0.5 : 0.0; hi = lo + 1.0; }
}


// ---- layout ------------------------------------------------------------------

bool legend_wanted(const CNdataset &ds)
{
    return ds.plot_property.sidelabel &&
           (ds.datatype == CN_CURVE2D || ds.datatype == CN_CURVE3D);
}

// The title: the top label, else the dataset's name.
const CNstring &title_of(const CNdataset &ds)
{
    return has_text(ds.plot_property.toplabel) ? ds.plot_property.toplabel : ds.label;
}

// The text under the plot that names the drawn plane of a 4D grid.
std::string plane_note(const picture &pic)
{
    const CNgrid4D *g = pic.ds.grid.get();
    if (pic.ds.datatype != CN_GRID4D || !g || !g->zarray || g->nz < 1) return "";
    std::string s = "plane ";
    s += std::to_string(pic.plane + 1);
    s += " of ";
    s += std::to_string(g->nz);
    s += ": ";
    s += has_text(pic.ds.plot_property.zlabel) ? clean(pic.ds.plot_property.zlabel.c_str())
                                               : std::string("z");
    s += " = ";
    CNappend_plot_label(s, g->zarray[pic.plane], 0.0);
    return s;
}

// The page frame of a 3D picture: the dataset's view on its data box. With
// a window given among the view options, that window of the view plane
// fills the plot area; otherwise the projected data box does.
void layout3d(picture &pic)
{
    const CNdataset &ds = pic.ds;
    CNview &v = pic.view;
    CNinitialize_view(&v, ds.xmin, ds.xmax, ds.ymin, ds.ymax, ds.zmin, ds.zmax);
    double bx0 = 0.0, bx1 = 1.0, by0 = 0.0, by1 = 1.0;
    if (ds.view) {
        CNset_view_property(&v, ds.view.get());
        if (ds.view->flag & CN_VW_WINDOW) {
            const double ext = std::max({ds.xmax - ds.xmin, ds.ymax - ds.ymin, ds.zmax - ds.zmin});
            v.worldwindow.xmin = v.window.xmin * ext;
            v.worldwindow.xmax = v.window.xmax * ext;
            v.worldwindow.ymin = v.window.ymin * ext;
            v.worldwindow.ymax = v.window.ymax * ext;
            CNcalculate_view_transfo(&v);
        }
    }
    if (!(ds.view && (ds.view->flag & CN_VW_WINDOW))) {
        bx0 = by0 = 1e300;
        bx1 = by1 = -1e300;
        for (int k = 0; k < 8; ++k) {
            const CNcoord c = CNtransform_point(
                CNcoord{k & 1 ? ds.xmax : ds.xmin, k & 2 ? ds.ymax : ds.ymin,
                        k & 4 ? ds.zmax : ds.zmin},
                v.transform);
            bx0 = std::min(bx0, c.x); bx1 = std::max(bx1, c.x);
            by0 = std::min(by0, c.y); by1 = std::max(by1, c.y);
        }
    }
    if (!(bx1 > bx0) || !(by1 > by0) || !std::isfinite(bx1 - bx0) || !std::isfinite(by1 - by0)) {
        bx0 = by0 = 0.0;
        bx1 = by1 = 1.0;
    }
    // room round the box for the tick labels and the axis names
    const double m = 3.2 * pic.tick_size() + 2.0 * pic.label_size();
    const double w = std::max(pic.PW - 2 * m, 0.3 * pic.PW), h = std::max(pic.PH - 2 * m, 0.3 * pic.PH);
    pic.sc = std::min(w / (bx1 - bx0), h / (by1 - by0));
    pic.ox = pic.L + (pic.PW - pic.sc * (bx1 - bx0)) / 2.0 - pic.sc * bx0;
    pic.oy = pic.T + (pic.PH + pic.sc * (by1 - by0)) / 2.0 + pic.sc * by0;
    pic.projected = true;
}

// The legend entries and where the legend goes: beside the plot when its
// widest entry leaves the plot most of the page, else below it in rows.
void layout_legend(picture &pic, double top, double &right, double &bottom)
{
    if (!legend_wanted(pic.ds)) return;
    for (const CNcurve *c = pic.ds.curvehead; c; c = c->next)
        if (has_text(c->property.linelabel)) pic.entries.push_back(c);
    if (pic.entries.empty()) return;
    const double ts = pic.tick_size(), sample = 30.0 * pic.u, gap = 6.0 * pic.u;
    const double side_max = 0.28 * pic.W;
    double widest = 0.0;
    for (const CNcurve *c : pic.entries)
        widest = std::max(widest, pic.measure(c->property.linelabel.c_str(), ts).w);
    const double row = pic.measure("Ag", ts).h + 0.4 * ts;
    if (sample + gap + widest <= side_max) {
        pic.legend_below = false;
        pic.legend_w = sample + gap + widest + 2 * gap;
        right += pic.legend_w + pic.pad();
        // as many entries as the plot is high, the last line telling the rest
        const double room = pic.H - top - bottom - 2 * gap;
        int fit = std::max(1, static_cast<int>(room / row));
        const int n = static_cast<int>(pic.entries.size());
        pic.legend_shown = n <= fit ? n : std::max(0, fit - 1);
        pic.legend_h = row * (pic.legend_shown + (pic.legend_shown < n ? 1 : 0)) + 2 * gap;
        return;
    }
    // below the plot: entries wrapped at the page width, up to a third of
    // the page high
    pic.legend_below = true;
    const double width = pic.W - 2 * pic.pad();
    double h = 0.0;
    int shown = 0;
    for (const CNcurve *c : pic.entries) {
        const double eh = pic.measure(c->property.linelabel.c_str(), ts, false,
                                      width - sample - gap).h + 0.4 * ts;
        if (h + eh + row > pic.H / 3.0 && shown + 1 < static_cast<int>(pic.entries.size())) break;
        h += eh;
        ++shown;
    }
    pic.legend_shown = shown;
    if (shown < static_cast<int>(pic.entries.size())) h += row;
    pic.legend_w = width;
    pic.legend_h = h + 2 * gap;
    bottom += pic.legend_h + pic.pad();
}

// The colour bar beside the plot: its bar and labels and the zlabel.
bool colorbar_wanted(const picture &pic)
{
    return pic.bands;
}

// Whether the colour bar carries the zlabel: it names the value of a
// contour dataset, but the planes of a 4D grid.
bool bar_title(const CNdataset &ds)
{
    return ds.datatype == CN_CONTOUR && has_text(ds.plot_property.zlabel);
}

double colorbar_width(picture &pic, const std::vector<std::string> &labels)
{
    double widest = 0.0;
    for (const std::string &s : labels) widest = std::max(widest, pic.measure(s, pic.tick_size()).w);
    double w = 18.0 * pic.u + 6.0 * pic.u + widest;
    if (bar_title(pic.ds))
        w += 8.0 * pic.u + pic.measure(pic.ds.plot_property.zlabel.c_str(), pic.label_size(), false,
                                       0.6 * pic.H).h;   // wrapped as draw_colorbar wraps it
    return w;
}

// The colour bar's ticks: the levels, or nice values over the value range.
void colorbar_ticks(picture &pic, std::vector<double> &at, std::vector<std::string> &labels,
                    std::string &note)
{
    CNplot_scale s;
    if (!pic.levels.empty()) {
        s.lo = pic.levels.front();
        s.hi = pic.levels.back();
        s.major = pic.levels;
    } else {
        s = CNchoose_plot_scale(pic.vlo, pic.vhi, 5, false, true, true, true);
    }
    CNplot_ticklabels t = CNplot_tick_labels(s, false);
    at = s.major;
    labels = std::move(t.text);
    note = std::move(t.note);
}

// Places the plot area and sets up both axes.
void layout(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    const double pad = pic.pad(), ts = pic.tick_size(), ls = pic.label_size();

    const range r = data_range(pic);
    pic.sx = axis_scale(r.xlo, r.xhi, r.xpos, pp.xlog, pp.xabs, pp.xticks, pp.xautorange,
                        pp.flag & CN_PS_VXMIN, pp.flag & CN_PS_VXMAX);
    pic.sy = axis_scale(r.ylo, r.yhi, r.ypos, pp.ylog, pp.yabs, pp.yticks, pp.yautorange,
                        pp.flag & CN_PS_VYMIN, pp.flag & CN_PS_VYMAX);

    // top: title and subtitle, wrapped at the page width
    double top = pad;
    if (has_text(title_of(ds))) top += pic.measure(title_of(ds).c_str(), pic.title_size(), true, pic.W - 2 * pad).h + 0.3 * ls;
    if (has_text(pp.subtitle)) top += pic.measure(pp.subtitle.c_str(), ls, false, pic.W - 2 * pad).h + 0.3 * ls;
    top += pad;

    // bottom: tick labels, x label, notes, vector key, comment
    const double th = pic.measure("0123456789", ts).h;
    double bottom = pad;
    const bool flat = ds.datatype != CN_CURVE3D;
    if (flat) bottom += 6.0 * pic.u + 3.0 * pic.u + th;
    if (has_text(pp.xlabel) && flat) bottom += 4.0 * pic.u + pic.measure(pp.xlabel.c_str(), ls, false, 0.8 * pic.W).h;
    const std::string note = plane_note(pic);
    if (!note.empty() || pic.vector_key) bottom += 4.0 * pic.u + pic.measure("Ag", ts).h;
    if (has_text(pp.comment)) bottom += 4.0 * pic.u + pic.measure(pp.comment.c_str(), 0.8 * ls, false, pic.W - 2 * pad).h;

    // left: the widest y tick label and the y label
    double left = pad;
    if (flat) {
        const CNplot_ticklabels yl = CNplot_tick_labels(pic.sy, pp.ylog);
        double widest = 0.0;
        for (const std::string &s : yl.text) widest = std::max(widest, pic.measure(s, ts).w);
        left += 6.0 * pic.u + 4.0 * pic.u + widest;
        if (has_text(pp.ylabel)) left += 6.0 * pic.u + pic.measure(pp.ylabel.c_str(), ls, false, 0.8 * pic.H).h;
        if (!yl.note.empty()) top = std::max(top, pad + pic.measure(yl.note, ts).h + 6.0 * pic.u);
    }
    // right: room for half the last x tick label, the legend or colour bar
    double right = pad;
    if (flat) {
        const CNplot_ticklabels xl = CNplot_tick_labels(pic.sx, pp.xlog);
        if (!xl.text.empty()) right = std::max(right, 0.6 * pic.measure(xl.text.back(), ts).w);
        if (!xl.note.empty()) bottom += 0.0;   // drawn beside the last label
    }
    layout_legend(pic, top, right, bottom);
    pic.colorbar = colorbar_wanted(pic);
    if (pic.colorbar) {
        std::vector<double> at;
        std::vector<std::string> labels;
        std::string cnote;
        colorbar_ticks(pic, at, labels, cnote);
        right += 20.0 * pic.u + colorbar_width(pic, labels);
        if (!cnote.empty()) top = std::max(top, pad + pic.measure(cnote, ts).h + 6.0 * pic.u);
    }

    double L = left, T = top, W = pic.W - left - right, H = pic.H - top - bottom;
    const double L_before = L;
    // a page too small for its labels still gets a plot area
    if (W < 0.2 * pic.W) { L = 0.1 * pic.W; W = 0.2 * pic.W; }
    if (H < 0.2 * pic.H) { T = 0.1 * pic.H; H = 0.2 * pic.H; }

    if (ds.datatype == CN_CURVE3D) {
        pic.L = L; pic.T = T; pic.PW = W; pic.PH = H;
        pic.bar_x = L + W + 20.0 * pic.u;
        layout3d(pic);
        return;
    }

    // the shape of the plot area: equal units, a given height to width
    // ratio, or the whole page
    double ratio = 0.0;
    if (pp.equalscale) {
        const double a = span(pic.sx, pp.xlog), b = span(pic.sy, pp.ylog);
        if (a > 0.0 && b > 0.0 && std::isfinite(a / b)) ratio = b / a;
    } else if (!pp.fitpage) {
        ratio = pp.xyratio;
    }
    if (ratio > 0.0 && std::isfinite(ratio)) {
        if (W * ratio <= H) {
            const double h = W * ratio;
            T += (H - h) / 2.0;
            H = h;
        } else {
            const double w = H / ratio;
            L += (W - w) / 2.0;
            W = w;
        }
    }
    pic.L = L; pic.T = T; pic.PW = W; pic.PH = H;
    pic.bar_x = L + W + 20.0 * pic.u;
    pic.shift_x = L - L_before;

    pic.ax = CNplot_axis{pic.sx.lo, pic.sx.hi, L, L + W, pp.xlog != 0, pp.xabs != 0};
    pic.ay = CNplot_axis{pic.sy.lo, pic.sy.hi, T + H, T, pp.ylog != 0, pp.yabs != 0};
    if (pp.xflip) std::swap(pic.ax.p0, pic.ax.p1);
    if (pp.yflip) std::swap(pic.ay.p0, pic.ay.p1);
}

// ---- axes and labels -----------------------------------------------------

const CNplot_rgb BLACK{0, 0, 0};
const CNplot_rgb GREY{0.35, 0.35, 0.35};

// Grid lines at the labelled ticks, under the data.
void draw_grid(picture &pic)
{
    if (!pic.ds.plot_property.grid) return;
    cairo_t *cr = pic.cr;
    const double B = pic.T + pic.PH, R = pic.L + pic.PW;
    for (double v : pic.sx.major) { cairo_move_to(cr, pic.px(v), pic.T); cairo_line_to(cr, pic.px(v), B); }
    for (double v : pic.sy.major) { cairo_move_to(cr, pic.L, pic.py(v)); cairo_line_to(cr, R, pic.py(v)); }
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    cairo_set_line_width(cr, 0.8 * pic.u);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
}

void draw_axes(picture &pic)
{
    cairo_t *cr = pic.cr;
    const CNplotset_property &pp = pic.ds.plot_property;
    const double B = pic.T + pic.PH, u = pic.u, ts = pic.tick_size();
    cairo_set_dash(cr, nullptr, 0, 0);
    set_color(cr, BLACK);
    cairo_set_line_width(cr, 1.2 * u);
    cairo_rectangle(cr, pic.L, pic.T, pic.PW, pic.PH);
    cairo_stroke(cr);
    for (double v : pic.sx.major) { cairo_move_to(cr, pic.px(v), B); cairo_rel_line_to(cr, 0, 6 * u); }
    for (double v : pic.sx.minor) { cairo_move_to(cr, pic.px(v), B); cairo_rel_line_to(cr, 0, 3 * u); }
    for (double v : pic.sy.major) { cairo_move_to(cr, pic.L, pic.py(v)); cairo_rel_line_to(cr, -6 * u, 0); }
    for (double v : pic.sy.minor) { cairo_move_to(cr, pic.L, pic.py(v)); cairo_rel_line_to(cr, -3 * u, 0); }
    cairo_stroke(cr);

    // x labels: left out where one would touch the one before
    const CNplot_ticklabels xl = CNplot_tick_labels(pic.sx, pp.xlog);
    double last_right = -1e300, last_left = 1e300;
    const bool reversed = pic.ax.p1 < pic.ax.p0;
    for (std::size_t i = 0; i < xl.text.size(); ++i) {
        const double x = pic.px(pic.sx.major[i]);
        const double w = pic.measure(xl.text[i], ts).w;
        if (!reversed ? x - w / 2 < last_right + 4 * u : x + w / 2 > last_left - 4 * u) continue;
        pic.text(x, B + 9 * u, 0.5, 0.0, xl.text[i], ts);
        last_right = x + w / 2;
        last_left = x - w / 2;
    }
    const double th = pic.measure("0", ts).h;
    if (!xl.note.empty())
        pic.text(pic.L + pic.PW, B + 9 * u + th, 1.0, 0.0, xl.note, ts, GREY);
    const CNplot_ticklabels yl = CNplot_tick_labels(pic.sy, pp.ylog);
    double last = 1e300;
    const bool yrev = pic.ay.p1 > pic.ay.p0;
    for (std::size_t i = 0; i < yl.text.size(); ++i) {
        const double y = pic.py(pic.sy.major[i]);
        if (!yrev ? y + th / 2 > last - 2 * u : y - th / 2 < last + 2 * u) {
            if (i > 0) continue;
        }
        pic.text(pic.L - 10 * u, y, 1.0, 0.5, yl.text[i], ts);
        last = !yrev ? y - th / 2 : y + th / 2;
    }
    if (!yl.note.empty())
        pic.text(pic.L, pic.T - 4 * u, 0.0, 1.0, yl.note, ts, GREY);
}

// The data box of a 3D picture: its twelve edges, and ticks with labels
// along the three edges that leave the lowest corner.
void draw_axes3d(picture &pic)
{
    cairo_t *cr = pic.cr;
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    const double u = pic.u, ts = pic.tick_size();
    const double lo[3] = {ds.xmin, ds.ymin, ds.zmin};
    const double hi[3] = {ds.xmax, ds.ymax, ds.zmax};
    double cx[8], cy[8];
    for (int k = 0; k < 8; ++k)
        pic.map(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2], cx[k], cy[k]);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int k = 0; k < 8; ++k)
        for (int bit = 1; bit <= 4; bit <<= 1)
            if (!(k & bit) && !std::isnan(cx[k]) && !std::isnan(cx[k | bit])) {
                cairo_move_to(cr, cx[k], cy[k]);
                cairo_line_to(cr, cx[k | bit], cy[k | bit]);
            }
    cairo_set_source_rgb(cr, 0.69, 0.69, 0.69);
    cairo_set_line_width(cr, 0.9 * u);
    cairo_stroke(cr);

    double mx, my;
    pic.map((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, mx, my);
    const int ticks[3] = {pp.xticks, pp.yticks, pp.zticks};
    const CNstring *names[3] = {&pp.xlabel, &pp.ylabel, &pp.zlabel};
    const char *fallback[3] = {"x", "y", "z"};
    struct box { double x0, y0, x1, y1; };
    std::vector<box> placed;
    const auto free_at = [&](const box &b) {
        for (const box &p : placed)
            if (b.x0 < p.x1 && p.x0 < b.x1 && b.y0 < p.y1 && p.y0 < b.y1) return false;
        return true;
    };
    for (int a = 0; a < 3; ++a) {
        const int end = 1 << a;
        const double dx = cx[end] - cx[0], dy = cy[end] - cy[0];
        const double len = std::hypot(dx, dy);
        if (!(len > 1.0)) continue;
        // ticks point away from the middle of the box
        double nx = -dy / len, ny = dx / len;
        if (nx * ((cx[0] + cx[end]) / 2 - mx) + ny * ((cy[0] + cy[end]) / 2 - my) < 0) {
            nx = -nx;
            ny = -ny;
        }
        set_color(cr, BLACK);
        cairo_set_line_width(cr, 1.2 * u);
        cairo_move_to(cr, cx[0], cy[0]);
        cairo_line_to(cr, cx[end], cy[end]);
        const CNplot_scale sc = CNchoose_plot_scale(lo[a], hi[a], ticks[a], false, true, true, true);
        const CNplot_ticklabels tl = CNplot_tick_labels(sc, false);
        double reach = 0.0;   // how far the labels stand off the edge
        for (std::size_t i = 0; i < sc.major.size(); ++i) {
            const double v = sc.major[i];
            const double f = hi[a] > lo[a] ? (v - lo[a]) / (hi[a] - lo[a]) : 0.0;
            const double x = cx[0] + f * dx, y = cy[0] + f * dy;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 5 * u * nx, y + 5 * u * ny);
            const extent e = pic.measure(tl.text[i], ts);
            // the label's box sits off the edge along the normal by the
            // half of the box that faces the edge
            const double off = 8 * u + 0.5 * (std::fabs(nx) * e.w + std::fabs(ny) * e.h);
            const double lx = x + off * nx, ly = y + off * ny;
            const box b{lx - e.w / 2, ly - e.h / 2, lx + e.w / 2, ly + e.h / 2};
            reach = std::max(reach, off + 0.5 * (std::fabs(nx) * e.w + std::fabs(ny) * e.h));
            if (!free_at(b)) continue;
            placed.push_back(b);
            cairo_stroke(cr);
            pic.text(lx, ly, 0.5, 0.5, tl.text[i], ts);
            set_color(cr, BLACK);
            cairo_set_line_width(cr, 1.2 * u);
        }
        cairo_stroke(cr);
        const std::string name = has_text(*names[a]) ? names[a]->c_str() : fallback[a];
        const extent e = pic.measure(name, pic.label_size());
        const double off = reach + 6 * u + 0.5 * (std::fabs(nx) * e.w + std::fabs(ny) * e.h);
        const double lx = (cx[0] + cx[end]) / 2 + off * nx, ly = (cy[0] + cy[end]) / 2 + off * ny;
        placed.push_back({lx - e.w / 2, ly - e.h / 2, lx + e.w / 2, ly + e.h / 2});
        pic.text(lx, ly, 0.5, 0.5, name, pic.label_size());
    }
}

void draw_titles(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    const double pad = pic.pad(), ls = pic.label_size(), u = pic.u;
    double y = pad;
    if (has_text(title_of(ds)))
        y += pic.text(pic.W / 2, y, 0.5, 0.0, title_of(ds).c_str(), pic.title_size(), BLACK, true,
                      pic.W - 2 * pad).h + 0.3 * ls;
    if (has_text(pp.subtitle))
        pic.text(pic.W / 2, y, 0.5, 0.0, pp.subtitle.c_str(), ls, BLACK, false, pic.W - 2 * pad);
    const double th = pic.measure("0123456789", pic.tick_size()).h;
    double below = pic.T + pic.PH + (pic.projected ? 4 * u : 6 * u + 3 * u + th + 4 * u);
    if (has_text(pp.xlabel) && !pic.projected)
        below += pic.text(pic.L + pic.PW / 2, below, 0.5, 0.0, pp.xlabel.c_str(), ls, BLACK, false,
                          0.8 * pic.W).h + 4 * u;
    if (has_text(pp.ylabel) && !pic.projected) {
        const extent e = pic.measure(pp.ylabel.c_str(), ls, false, 0.8 * pic.H);
        // the label turned a quarter, its top towards the left edge
        const double x = pad + pic.shift_x;
        pic.text(x, pic.T + pic.PH / 2 + e.w / 2, 0.0, 0.0, pp.ylabel.c_str(), ls, BLACK, false,
                 0.8 * pic.H, M_PI / 2);
    }
    const std::string note = plane_note(pic);
    if (!note.empty())
        pic.text(pic.L + pic.PW, below, 1.0, 0.0, note, pic.tick_size(), GREY);
    if (has_text(pp.comment))
        pic.text(pad, pic.H - pad, 0.0, 1.0, pp.comment.c_str(), 0.8 * ls, GREY, false, pic.W - 2 * pad);
}

// ---- curves --------------------------------------------------------------

// The colours of a curve's line and markers: its own where the options
// give them, else the k-th colour of the cycle; markers follow the line.
struct curve_colors {
    CNplot_rgb line, marker, fill;
};

curve_colors colors_of(const CNcurve &c, int k, bool cycle)
{
    const CNcurve_property &p = c.property;
    curve_colors cc;
    cc.line = !cycle || (p.flag & CN_CV_LINECOLOR) ? CNplot_color(p.linecolor) : CNplot_cycle_color(k);
    cc.marker = (p.flag & CN_CV_MARKERCOLOR) || !cycle ? CNplot_color(p.markercolor) : cc.line;
    if (!(p.flag & CN_CV_MARKERCOLOR) && cycle) cc.marker = cc.line;
    cc.fill = (p.flag & CN_CV_FILLCOLOR) || !cycle ? CNplot_color(p.fillcolor) : cc.line;
    return cc;
}

// Curves of curve datasets take colours from the cycle; contour curves keep
// the colours of their levels.
bool cycles_colors(const CNdataset &ds)
{
    return ds.datatype == CN_CURVE2D || ds.datatype == CN_CURVE3D;
}

void draw_markers(picture &pic, const CNpoint_array &points, int markertype, int markersize,
                  const CNplot_rgb &color)
{
    const int shape = CNplot_marker_shape(markertype);
    if (shape == 0) return;
    const double r = CNplot_marker_radius(markersize, pic.u);
    cairo_t *cr = pic.cr;
    // markers closer than a pixel to the one before cover it
    double lx = NAN, ly = NAN;
    long n = 0;
    for (const CNpoint_data &p : points) {
        double x, y;
        pic.map(p.x, p.y, p.z, x, y);
        if (std::isnan(x) || std::isnan(y)) continue;
        if (std::fabs(x - lx) < 0.5 && std::fabs(y - ly) < 0.5) continue;
        lx = x;
        ly = y;
        marker_path(cr, shape, x, y, r);
        if (++n % 4096 == 0) paint_markers(pic, shape, color);
    }
    paint_markers(pic, shape, color);
}

void draw_curve(picture &pic, const CNcurve &c, const curve_colors &cc)
{
    const CNcurve_property &p = c.property;
    cairo_t *cr = pic.cr;
    if (CNplot_has_line(p.linetype) || p.filltype > 0) {
        polyline l(cr);
        for (const CNpoint_data &q : c.points) {
            double x, y;
            pic.map(q.x, q.y, q.z, x, y);
            l.to(x, y);
        }
        if (p.filltype > 0) {
            // a filled curve needs its whole path at once
            if (l.end()) {
                cairo_set_source_rgba(cr, cc.fill.r, cc.fill.g, cc.fill.b, 0.4);
                cairo_fill_preserve(cr);
                if (CNplot_has_line(p.linetype)) {
                    stroke_style(pic, cc.line, p.linetype, p.linewidth);
                    cairo_stroke(cr);
                }
                cairo_new_path(cr);
            }
        } else if (l.end()) {
            stroke_style(pic, cc.line, p.linetype, p.linewidth);
            cairo_stroke(cr);
        }
    }
    draw_markers(pic, c.points, p.markertype, p.markersize, cc.marker);
}

void draw_curves(picture &pic, const CNcurve *head)
{
    const bool cycle = cycles_colors(pic.ds);
    int k = 0;
    for (const CNcurve *c = head; c; c = c->next) {
        const curve_colors cc = colors_of(*c, k, cycle);
        if (!(c->property.flag & CN_CV_LINECOLOR)) ++k;
        draw_curve(pic, *c, cc);
    }
}

void draw_legend(picture &pic)
{
    if (pic.entries.empty()) return;
    cairo_t *cr = pic.cr;
    const double u = pic.u, ts = pic.tick_size(), sample = 30 * u, gap = 6 * u;
    const double row = pic.measure("Ag", ts).h + 0.4 * ts;
    double x0, y0, w;
    if (pic.legend_below) {
        x0 = pic.pad();
        w = pic.legend_w;
        y0 = pic.H - pic.pad() - pic.legend_h;
        if (has_text(pic.ds.plot_property.comment))
            y0 -= pic.measure(pic.ds.plot_property.comment.c_str(), 0.8 * pic.label_size(), false,
                              pic.W - 2 * pic.pad()).h + 4 * u;
    } else {
        w = pic.legend_w;
        x0 = pic.W - pic.pad() - w;
        y0 = pic.T;
    }
    cairo_rectangle(cr, x0, y0, w, pic.legend_h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 0.8 * u);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);

    // the colours are the curves' own, counted as draw_curves counts them
    const bool cycle = cycles_colors(pic.ds);
    int k = 0, shown = 0;
    double y = y0 + gap;
    for (const CNcurve *c = pic.ds.curvehead; c && shown < pic.legend_shown; c = c->next) {
        const curve_colors cc = colors_of(*c, k, cycle);
        if (!(c->property.flag & CN_CV_LINECOLOR)) ++k;
        if (!has_text(c->property.linelabel)) continue;
        const CNcurve_property &p = c->property;
        const double textw = pic.legend_below ? w - sample - 3 * gap : 0.0;
        const extent e = pic.measure(p.linelabel.c_str(), ts, false, textw);
        const double mid = y + std::min(e.h, row) / 2;
        if (CNplot_has_line(p.linetype)) {
            stroke_style(pic, cc.line, p.linetype, p.linewidth);
            cairo_move_to(cr, x0 + gap, mid);
            cairo_rel_line_to(cr, sample - gap, 0);
            cairo_stroke(cr);
        }
        const int shape = CNplot_marker_shape(p.markertype);
        if (shape) {
            marker_path(cr, shape, x0 + gap + (sample - gap) / 2, mid,
                        std::min(CNplot_marker_radius(p.markersize, u), row / 2));
            paint_markers(pic, shape, cc.marker);
        }
        pic.align = PANGO_ALIGN_LEFT;
        pic.text(x0 + sample + gap, y, 0.0, 0.0, p.linelabel.c_str(), ts, BLACK, false, textw);
        pic.align = PANGO_ALIGN_CENTER;
        y += std::max(e.h, row - 0.4 * ts) + 0.4 * ts;
        ++shown;
    }
    const int left_out = static_cast<int>(pic.entries.size()) - shown;
    if (left_out > 0) {
        const std::string more = "(" + std::to_string(left_out) + " more not shown)";
        pic.text(x0 + gap, y, 0.0, 0.0, more, ts, GREY);
    }
}

void draw_colorbar(picture &pic)
{
    if (!pic.colorbar) return;
    cairo_t *cr = pic.cr;
    const double u = pic.u, ts = pic.tick_size(), bw = 18 * u;
    const double x = pic.bar_x, top = pic.T, h = pic.PH;
    std::vector<double> at;
    std::vector<std::string> labels;
    std::string note;
    colorbar_ticks(pic, at, labels, note);
    // bands: equal parts, the level between two parts; continuous: a ramp
    std::vector<double> ypos(at.size());
    if (!pic.levels.empty()) {
        const int n = static_cast<int>(pic.levels.size()) + 1;
        const double part = h / n;
        for (int k = 0; k < n; ++k) {
            set_color(cr, CNplot_band_color(k, n));
            // a hair of overlap closes the seam antialiasing would leave
            cairo_rectangle(cr, x, top + h - (k + 1) * part - 0.3, bw, part + 0.6);
            cairo_fill(cr);
        }
        for (std::size_t i = 0; i < at.size(); ++i) ypos[i] = top + h - (i + 1) * part;
    } else {
        cairo_pattern_t *g = cairo_pattern_create_linear(0, top + h, 0, top);
        for (int k = 0; k <= 16; ++k) {
            const CNplot_rgb c = CNplot_colormap(k / 16.0);
            cairo_pattern_add_color_stop_rgb(g, k / 16.0, c.r, c.g, c.b);
        }
        cairo_rectangle(cr, x, top, bw, h);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (std::size_t i = 0; i < at.size(); ++i)
            ypos[i] = top + h - (at[i] - pic.vlo) / (pic.vhi - pic.vlo) * h;
    }
    set_color(cr, BLACK);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 1.0 * u);
    cairo_rectangle(cr, x, top, bw, h);
    cairo_stroke(cr);
    // labels that would overlap the one below are left out
    const double th = pic.measure("0", ts).h;
    double last = 1e300, widest = 0.0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (ypos[i] < top - 0.5 || ypos[i] > top + h + 0.5) continue;
        set_color(cr, BLACK);
        cairo_move_to(cr, x + bw, ypos[i]);
        cairo_rel_line_to(cr, 5 * u, 0);
        cairo_stroke(cr);
        if (ypos[i] + th / 2 > last - u) continue;
        const extent e = pic.text(x + bw + 7 * u, ypos[i], 0.0, 0.5, labels[i], ts);
        widest = std::max(widest, e.w);
        last = ypos[i] - th / 2;
    }
    if (!note.empty())
        pic.text(x, top - 4 * u, 0.0, 1.0, note, ts, GREY);
    if (bar_title(pic.ds)) {
        // turned a quarter along the bar, wrapped at most of its height
        const char *title = pic.ds.plot_property.zlabel.c_str();
        const double tw = std::min(0.6 * pic.H, std::max(h, 40.0 * u));
        const extent e = pic.measure(title, pic.label_size(), false, tw);
        pic.text(x + bw + 7 * u + widest + 8 * u, top + h / 2 + e.w / 2, 0.0, 0.0, title,
                 pic.label_size(), BLACK, false, tw, M_PI / 2);
    }
}

// ---- filled contours -----------------------------------------------------------

double node_x(const CNnode *n) { return n && n->coord ? n->coord->x : NAN; }
double node_y(const CNnode *n) { return n && n->coord ? n->coord->y : NAN; }
double node_t(const CNnode *n) { return n ? n->t : NAN; }

// Number of colour steps of a fill without levels.
constexpr int RAMP_STEPS = 64;

// The lower bounds of the painted regions and their colours: region k is
// where the value is at least bound k (bound 0 is -infinity), painted in
// order over the ones before, so no seam opens between two bands.
struct paint_steps {
    std::vector<double> bound;
    std::vector<CNplot_rgb> color;
};

paint_steps steps_of(const picture &pic)
{
    paint_steps s;
    if (!pic.levels.empty()) {
        const int n = static_cast<int>(pic.levels.size()) + 1;
        s.bound.push_back(-INFINITY);
        for (double l : pic.levels) s.bound.push_back(l);
        for (int k = 0; k < n; ++k) s.color.push_back(CNplot_band_color(k, n));
    } else {
        for (int k = 0; k < RAMP_STEPS; ++k) {
            s.bound.push_back(k == 0 ? -INFINITY : pic.vlo + (pic.vhi - pic.vlo) * k / RAMP_STEPS);
            s.color.push_back(CNplot_colormap((k + 0.5) / RAMP_STEPS));
        }
    }
    return s;
}

// Adds the page polygon of corners to the path.
void add_polygon(picture &pic, const CNband_corner *c, int n)
{
    cairo_t *cr = pic.cr;
    for (int i = 0; i < n; ++i) {
        const double x = pic.px(c[i].x), y = pic.py(c[i].y);
        if (std::isnan(x) || std::isnan(y)) return;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Whether two nodes stand on the same point of the mesh (cell plots give
// each cell nodes of its own on shared points).
bool same_place(const CNnode *a, const CNnode *b)
{
    return a && b && a->coord && a->coord == b->coord;
}

// Whether b and c continue the line from a along x or along y exactly.
bool in_line(const CNnode *a, const CNnode *b, const CNnode *c)
{
    const double ax = node_x(a), bx = node_x(b), cx = node_x(c);
    const double ay = node_y(a), by = node_y(b), cy = node_y(c);
    return (ax == bx && bx == cx) || (ay == by && by == cy);
}

// What the painting passes need of a rectangle, gathered once: its
// value bounds (rounded outwards to float, so a cell taken as wholly above
// or below a level is so) and whether it continues the one before it.
struct rect_cell {
    const CNrect *rect;
    float tmin, tmax;   // tmin NaN: a broken cell, never drawn
    bool continues;     // shares the far edge of the previous cell, in line
};

std::vector<rect_cell> rect_cells(const CNrect *rects)
{
    std::vector<rect_cell> cells;
    const CNrect *prev = nullptr, *first = nullptr;
    for (const CNrect *r = rects; r; r = r->next) {
        const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
        double lo = INFINITY, hi = -INFINITY;
        bool ok = true;
        for (const CNnode *k : n) {
            const double t = node_t(k);
            if (std::isnan(t) || std::isnan(node_x(k)) || std::isnan(node_y(k))) ok = false;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        rect_cell c{r, NAN, NAN, false};
        if (ok) {
            float flo = static_cast<float>(lo), fhi = static_cast<float>(hi);
            if (static_cast<double>(flo) > lo) flo = std::nextafter(flo, -INFINITY);
            if (static_cast<double>(fhi) < hi) fhi = std::nextafter(fhi, INFINITY);
            c.tmin = flo;
            c.tmax = fhi;
            // the grid lists its cells a column at a time, so runs go up
            // the columns; a run stays one rectangle
            c.continues = prev && first && same_place(r->node1, prev->node2) &&
                          same_place(r->node4, prev->node3) && in_line(first->node1, r->node1, r->node2) &&
                          in_line(first->node4, r->node4, r->node3);
            if (!c.continues) first = r;
            prev = r;
        } else {
            prev = first = nullptr;
        }
        cells.push_back(c);
    }
    return cells;
}

// Paints the region where the mesh's value is at least lo in the colour.
// Whole rectangles next to each other up a column are joined into one, so
// a smooth field costs its band edges, not its cells.
void paint_region(picture &pic, const std::vector<rect_cell> &cells, const CNtria *trias,
                  double lo, const CNplot_rgb &color)
{
    cairo_t *cr = pic.cr;
    cairo_new_path(cr);
    CNband_corner in[4], out[CNband_room(4)];
    const CNrect *run_first = nullptr, *run_last = nullptr;
    const auto flush = [&] {
        if (!run_first) return;
        const CNband_corner q[4] = {
            {node_x(run_first->node1), node_y(run_first->node1), 0},
            {node_x(run_last->node2), node_y(run_last->node2), 0},
            {node_x(run_last->node3), node_y(run_last->node3), 0},
            {node_x(run_first->node4), node_y(run_first->node4), 0},
        };
        add_polygon(pic, q, 4);
        run_first = run_last = nullptr;
    };
    // one fill for the whole region: cells filled apart would leave the
    // antialiased seams between them visible
    for (const rect_cell &c : cells) {
        if (!(c.tmax >= lo)) { flush(); continue; }   // below, or broken
        const CNrect *r = c.rect;
        if (c.tmin >= lo) {
            if (run_last && c.continues) {
                run_last = r;
                continue;
            }
            flush();
            run_first = run_last = r;
            continue;
        }
        flush();
        const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
        for (int i = 0; i < 4; ++i) in[i] = {node_x(n[i]), node_y(n[i]), node_t(n[i])};
        const int m = CNclip_band(in, 4, lo, INFINITY, out);
        if (m) add_polygon(pic, out, m);
    }
    flush();
    for (const CNtria *t = trias; t; t = t->next) {
        const CNnode *n[3] = {t->node1, t->node2, t->node3};
        for (int i = 0; i < 3; ++i) in[i] = {node_x(n[i]), node_y(n[i]), node_t(n[i])};
        if (in[0].t >= lo && in[1].t >= lo && in[2].t >= lo) {
            add_polygon(pic, in, 3);
        } else {
            const int m = CNclip_band(in, 3, lo, INFINITY, out);
            if (m) add_polygon(pic, out, m);
        }
    }
    set_color(cr, color);
    cairo_fill(cr);
}

long count_cells(const CNrect *rects, const CNtria *trias)
{
    long n = 0;
    for (const CNrect *r = rects; r; r = r->next) ++n;
    for (const CNtria *t = trias; t; t = t->next) ++n;
    return n;
}

// Runs draw with pic.cr on the page, or on a vector surface when raster is
// set on an image of the plot area at twice the page's resolution (at
// most 4000 pixels a side) that is then painted into the plot area: dense
// fills and lines cost the picture's pixels, not their records.
template <class F>
void on_layer(picture &pic, bool raster, F draw)
{
    cairo_t *page = pic.cr;
    cairo_save(page);
    cairo_rectangle(page, pic.L, pic.T, pic.PW, pic.PH);
    cairo_clip(page);
    if (!raster || !pic.vector_surface) {
        draw();
        cairo_restore(page);
        return;
    }
    const double scale = std::min(2.0, 4000.0 / std::max(pic.PW, pic.PH));
    const int w = std::max(1, static_cast<int>(std::ceil(pic.PW * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(pic.PH * scale)));
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *c2 = cairo_create(img);
    cairo_scale(c2, scale, scale);
    cairo_translate(c2, -pic.L, -pic.T);
    pic.cr = c2;
    draw();
    pic.cr = page;
    cairo_destroy(c2);
    cairo_surface_flush(img);
    cairo_translate(page, pic.L, pic.T);
    cairo_scale(page, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(page, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(page), CAIRO_FILTER_GOOD);
    cairo_paint(page);
    cairo_restore(page);
    cairo_surface_destroy(img);
}

// The filled bands of the mesh; a cell plot's flat cells the same way.
void draw_fill(picture &pic, const CNrect *rects, const CNtria *trias, bool cellplot)
{
    const long cells = count_cells(rects, trias);
    const bool raster = cellplot || static_cast<double>(cells) > pic.PW * pic.PH / 16.0;
    const paint_steps s = steps_of(pic);
    const std::vector<rect_cell> table = rect_cells(rects);
    on_layer(pic, raster, [&] {
        // flat cells meet exactly; antialiased edges would show the seams
        if (cellplot) cairo_set_antialias(pic.cr, CAIRO_ANTIALIAS_NONE);
        for (std::size_t k = 0; k < s.bound.size(); ++k)
            paint_region(pic, table, trias, s.bound[k], s.color[k]);
        cairo_set_antialias(pic.cr, CAIRO_ANTIALIAS_DEFAULT);
    });
}

void draw_mesh(picture &pic, const CNrect *rects, const CNtria *trias)
{
    on_layer(pic, count_cells(rects, trias) > pic.PW * pic.PH / 16.0, [&] {
        cairo_t *cr = pic.cr;
        CNband_corner c[4];
        for (const CNrect *r = rects; r; r = r->next) {
            const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
            for (int i = 0; i < 4; ++i) c[i] = {node_x(n[i]), node_y(n[i]), 0};
            add_polygon(pic, c, 4);
        }
        for (const CNtria *t = trias; t; t = t->next) {
            const CNnode *n[3] = {t->node1, t->node2, t->node3};
            for (int i = 0; i < 3; ++i) c[i] = {node_x(n[i]), node_y(n[i]), 0};
            add_polygon(pic, c, 3);
        }
        cairo_set_source_rgb(cr, 0.63, 0.63, 0.63);
        cairo_set_line_width(cr, 0.6 * pic.u);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke(cr);
    });
}

// The outline of the data: the grid's rectangle, or the triangle edges
// that belong to one triangle only. Edges are matched by the places of their
// ends, not by their nodes: polygons are triangulated on copies of their
// corners, so two polygons that meet share no node.
void draw_boundary(picture &pic)
{
    const CNdataset &ds = pic.ds;
    cairo_t *cr = pic.cr;
    cairo_save(cr);
    cairo_rectangle(cr, pic.L, pic.T, pic.PW, pic.PH);
    cairo_clip(cr);
    polyline b(cr);
    if (ds.grid && ds.grid->xarray && ds.grid->yarray) {
        const CNgrid4D &g = *ds.grid;
        b.to(pic.px(g.xmin), pic.py(g.ymin));
        b.to(pic.px(g.xmax), pic.py(g.ymin));
        b.to(pic.px(g.xmax), pic.py(g.ymax));
        b.to(pic.px(g.xmin), pic.py(g.ymax));
        b.to(pic.px(g.xmin), pic.py(g.ymin));
    } else {
        using place = std::pair<double, double>;
        using edge = std::pair<place, place>;
        std::vector<edge> edges;
        for (const CNtria *t = ds.triahead; t; t = t->next) {
            const CNnode *n[3] = {t->node1, t->node2, t->node3};
            for (int i = 0; i < 3; ++i) {
                place a{node_x(n[i]), node_y(n[i])};
                place c{node_x(n[(i + 1) % 3]), node_y(n[(i + 1) % 3])};
                // an end that is nowhere cannot be drawn, nor ordered
                if (!std::isfinite(a.first) || !std::isfinite(a.second) ||
                    !std::isfinite(c.first) || !std::isfinite(c.second))
                    continue;
                if (c < a) std::swap(a, c);
                edges.push_back({a, c});
            }
        }
        std::sort(edges.begin(), edges.end());
        for (std::size_t i = 0; i < edges.size();) {
            std::size_t j = i + 1;
            while (j < edges.size() && edges[j] == edges[i]) ++j;
            if (j - i == 1) {
                b.to(pic.px(edges[i].first.first), pic.py(edges[i].first.second));
                b.to(pic.px(edges[i].second.first), pic.py(edges[i].second.second));
                b.lift();
            }
            i = j;
        }
    }
    if (b.end()) {
        set_color(cr, BLACK);
        cairo_set_line_width(cr, 1.2 * pic.u);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// The level label of a contour curve at a point along its drawn length.
// The point moves with the level index, so the labels of nested closed
// curves, which often start at the same side, do not sit on one another;
// a label too close to one already placed is left out.
void contour_label(picture &pic, const CNcurve &c, std::vector<std::pair<double, double>> &placed)
{
    if (!has_text(c.property.linelabel)) return;
    std::vector<std::pair<double, double>> pts;
    for (const CNpoint_data &q : c.points) {
        double x, y;
        pic.map(q.x, q.y, q.z, x, y);
        if (!std::isnan(x) && !std::isnan(y)) pts.emplace_back(x, y);
    }
    std::vector<double> at(pts.size(), 0.0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        at[i] = at[i - 1] + std::hypot(pts[i].first - pts[i - 1].first,
                                       pts[i].second - pts[i - 1].second);
    const double total = pts.empty() ? 0.0 : at.back();
    const double ts = 0.85 * pic.tick_size();
    const extent e = pic.measure(c.property.linelabel.c_str(), ts);
    if (!(total >= 2.5 * e.w + 20 * pic.u)) return;
    const double frac = 0.15 + 0.7 * std::fmod(0.5 + 0.382 * (c.ID < 0 ? 0 : c.ID), 1.0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double want = total * std::fmod(frac + 0.25 * attempt, 1.0);
        std::size_t i = 1;
        while (i + 1 < pts.size() && at[i] < want) ++i;
        const double d = at[i] - at[i - 1];
        const double f = d > 0.0 ? std::clamp((want - at[i - 1]) / d, 0.0, 1.0) : 0.0;
        const double x = pts[i - 1].first + f * (pts[i].first - pts[i - 1].first);
        const double y = pts[i - 1].second + f * (pts[i].second - pts[i - 1].second);
        bool crowded = x - e.w / 2 < pic.L || x + e.w / 2 > pic.L + pic.PW ||
                       y - e.h / 2 < pic.T || y + e.h / 2 > pic.T + pic.PH;
        for (const auto &p : placed)
            if (std::fabs(p.first - x) < e.w + 6 * pic.u && std::fabs(p.second - y) < 2 * e.h) crowded = true;
        if (crowded) continue;
        placed.emplace_back(x, y);
        // a white box behind keeps the label legible over lines and bands
        cairo_rectangle(pic.cr, x - e.w / 2 - 1.5 * pic.u, y - e.h / 2, e.w + 3 * pic.u, e.h);
        cairo_set_source_rgba(pic.cr, 1, 1, 1, 0.8);
        cairo_fill(pic.cr);
        pic.text(x, y, 0.5, 0.5, c.property.linelabel.c_str(), ts, CNplot_color(c.property.linecolor));
        return;
    }
}

long count_points(const CNcurve *head)
{
    long n = 0;
    for (const CNcurve *c = head; c; c = c->next)
        n += static_cast<long>(c->points.size());
    return n;
}

void draw_contour_curves(picture &pic, const CNcurve *head)
{
    // lines denser than the plot's pixels go into the image layer
    const bool raster = static_cast<double>(count_points(head)) > pic.PW * pic.PH;
    on_layer(pic, raster, [&] {
        for (const CNcurve *c = head; c; c = c->next) {
            curve_colors cc = colors_of(*c, 0, false);
            // over bands, lines of the default blue read better in black
            if (pic.bands && !(c->property.flag & CN_CV_LINECOLOR) && c->property.linecolor == 1)
                cc.line = BLACK;
            draw_curve(pic, *c, cc);
        }
    });
    if (!pic.ds.data_property.contlabel || raster) return;
    std::vector<std::pair<double, double>> placed;
    for (const CNcurve *c = head; c; c = c->next)
        contour_label(pic, *c, placed);
}

void draw_contour(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNdataset_property &dp = ds.data_property;
    if (pic.bands)
        draw_fill(pic, ds.recthead, ds.triahead, dp.contintrp == CN_INTERP_RECT2);
    if (dp.meshplot)
        draw_mesh(pic, ds.recthead, ds.triahead);
    if (dp.boundary)
        draw_boundary(pic);
    draw_contour_curves(pic, ds.curvehead);
}

// A copy of n doubles in an array of the library's kind, or null.
double *copy_array(const double *src, long long n)
{
    if (n <= 0 || n > INT32_MAX) return nullptr;
    double *a = CNcreate_1D_double_array(static_cast<int>(n));
    if (a) std::copy(src, src + n, a);
    return a;
}

struct dataset_deleter {
    void operator()(CNdataset *d) const { CNdelete_dataset(d); }
};

// A contour dataset of one z plane of a 4D grid with the given cell layout.
std::unique_ptr<CNdataset, dataset_deleter> plane_dataset(const CNgrid4D &g, int k, int interp)
{
    const int nx = g.nx, ny = g.ny;
    const long long plane = static_cast<long long>(nx) * ny;
    const double *t = g.tarray + plane * k;
    double *cx = copy_array(g.xarray, nx), *cy = copy_array(g.yarray, ny), *cz = copy_array(t, plane);
    CNdataset *slice = nullptr;
    if (cx && cy && cz)
        slice = CNget_rectilinear_contour_data("", "", cx, cy, cz, nx, ny, 0, interp, 0);
    if (!slice) {
        CNfree_1D_double_array(cx);
        CNfree_1D_double_array(cy);
        CNfree_1D_double_array(cz);
    }
    return std::unique_ptr<CNdataset, dataset_deleter>(slice);
}

// The chosen x-y plane of a 4D grid: cells coloured by band (unless the
// dataset is not filled) and the contour curves of the plane at the
// dataset's levels.
void draw_grid4d(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNgrid4D *g = ds.grid.get();
    if (!g || !g->xarray || !g->yarray || !g->zarray || !g->tarray) return;
    if (g->nx < 1 || g->ny < 1 || g->nz < 1) return;
    const long long plane = static_cast<long long>(g->nx) * g->ny;
    if (plane * g->nz > g->nt) return;
    if (pic.bands) {
        auto cells = plane_dataset(*g, pic.plane, CN_INTERP_RECT2);
        if (cells) draw_fill(pic, cells->recthead, cells->triahead, true);
    }
    // the contour curves, traced by the contour layer on a dataset of its
    // own with exactly the levels of the grid
    if (!ds.cstephead || g->nx < 2 || g->ny < 2) return;
    auto slice = plane_dataset(*g, pic.plane, CN_INTERP_RECT);
    if (!slice) return;
    CNcopy_contstep_list(slice->cstephead, slice->csteptail, ds.cstephead);
    slice->data_property.stepmethod = CN_STEP_LEVELS;
    slice->data_property.linetypes = ds.data_property.linetypes;
    slice->data_property.logx = ds.data_property.logx;
    slice->data_property.logy = ds.data_property.logy;
    slice->data_property.logz = ds.data_property.logz;
    CNslice_contours(slice.get(), 0);
    draw_contour_curves(pic, slice->curvehead);
}

// ---- vectors ------------------------------------------------------------

// An arrow from x0, y0 to x1, y1 on the page, with its head.
void add_arrow(cairo_t *cr, double x0, double y0, double x1, double y1, bool head, double u)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    const double len = std::hypot(x1 - x0, y1 - y0);
    if (head && len > 0.5) {
        // two barbs at 25 degrees from the shaft, at most 9 pixels long
        const double h = std::min(9.0 * u, 0.35 * len);
        arrow_barbs(cr, x1, y1, (x0 - x1) / len, (y0 - y1) / len, h, 0.436332);
    }
}

void draw_vectors(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNvectorbox *vb = ds.vecbox.get();
    if (!vb) return;
    const CNdataset_property &dp = ds.data_property;
    cairo_t *cr = pic.cr;
    cairo_save(cr);
    cairo_rectangle(cr, pic.L, pic.T, pic.PW, pic.PH);
    cairo_clip(cr);
    if (CNplot_has_line(vb->linetype)) {
        long n = 0;
        for (const CNvector *v = vb->vectorhead; v; v = v->next) {
            double dx, dy;
            drawn_vector(pic, *v, dx, dy);
            const double x0 = pic.px(v->x), y0 = pic.py(v->y);
            const double x1 = pic.px(v->x + dx), y1 = pic.py(v->y + dy);
            if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) continue;
            add_arrow(cr, x0, y0, x1, y1, dp.vhead, pic.u);
            if (++n % 65536 == 0) {
                stroke_style(pic, CNplot_color(vb->linecolor), vb->linetype, vb->linewidth);
                cairo_stroke(cr);
            }
        }
        stroke_style(pic, CNplot_color(vb->linecolor), vb->linetype, vb->linewidth);
        cairo_stroke(cr);
    }
    if (dp.vtail) {
        const int shape = CNplot_marker_shape(vb->markertype);
        if (shape != 0) {
            for (const CNvector *v = vb->vectorhead; v; v = v->next) {
                const double x = pic.px(v->x), y = pic.py(v->y);
                if (!std::isnan(x) && !std::isnan(y)) marker_path(cr, shape, x, y, 2.0 * pic.u);
            }
            paint_markers(pic, shape, CNplot_color(vb->markercolor));
        }
    }
    cairo_restore(cr);
}

// The key under the plot: an arrow of a round length and that length.
void draw_vector_key(picture &pic)
{
    if (!pic.vector_key || pic.ds.datatype != CN_VECTOR || !pic.ds.vecbox) return;
    const CNdataset_property &dp = pic.ds.data_property;
    const double drawn = vector_length(dp, pic.key_value) * pic.vfactor;
    // the arrow's length on the page along x
    const double x0 = pic.px(pic.sx.lo), x1 = pic.px(pic.sx.lo + drawn);
    double len = std::fabs(x1 - x0);
    if (!std::isfinite(len) || pic.ds.plot_property.xlog) return;
    len = std::min(len, 0.4 * pic.PW);
    const double ts = pic.tick_size();
    std::string text;
    CNappend_plot_label(text, pic.key_value, 0.0);
    const extent e = pic.measure(text, ts);
    const double y = pic.H - pic.pad() - e.h / 2 -
                     (has_text(pic.ds.plot_property.comment)
                          ? pic.measure(pic.ds.plot_property.comment.c_str(), 0.8 * pic.label_size(), false,
                                        pic.W - 2 * pic.pad()).h + 4 * pic.u
                          : 0.0);
    const double right = pic.L + pic.PW;
    const double xs = right - e.w - 6 * pic.u - len;
    const CNvectorbox &vb = *pic.ds.vecbox;
    add_arrow(pic.cr, xs, y, xs + len, y, true, pic.u);
    stroke_style(pic, CNplot_color(vb.linecolor), 1, vb.linewidth);
    cairo_stroke(pic.cr);
    pic.text(right, y, 1.0, 0.5, text, ts);
}

// ---- annotations -----------------------------------------------------------

// Page position of an annotation point: data coordinates, or with absolute
// set fractions of the plot area from its lower left corner.
void annotation_point(const picture &pic, const CNannotation &a, const CNcoord &c, double &x,
                      double &y)
{
    if (a.property.absolute) {
        x = pic.L + c.x * pic.PW;
        y = pic.T + (1.0 - c.y) * pic.PH;
        if (!std::isfinite(x) || !std::isfinite(y)) x = y = NAN;
        x = std::clamp(x, -1e6, 1e6);
        y = std::clamp(y, -1e6, 1e6);
    } else {
        pic.map(c.x, c.y, c.z, x, y);
    }
}

void draw_annotation(picture &pic, const CNannotation &a)
{
    cairo_t *cr = pic.cr;
    const CNannotation_property &p = a.property;
    double x1, y1, x2, y2;
    annotation_point(pic, a, a.pt1, x1, y1);
    annotation_point(pic, a, a.pt2, x2, y2);
    cairo_new_path(cr);
    switch (a.type) {
    case CN_AN_RECT: {
        // the four corners mapped one by one, so log and flipped axes hold
        double xa, ya, xb, yb;
        CNcoord c12{a.pt1.x, a.pt2.y, a.pt1.z}, c21{a.pt2.x, a.pt1.y, a.pt2.z};
        annotation_point(pic, a, c21, xa, ya);
        annotation_point(pic, a, c12, xb, yb);
        if (!CNplot_has_line(p.linetype) && p.filltype <= 0) return;
        for (double v : {x1, y1, xa, ya, x2, y2, xb, yb})
            if (std::isnan(v)) return;
        cairo_move_to(cr, x1, y1); cairo_line_to(cr, xa, ya);
        cairo_line_to(cr, x2, y2); cairo_line_to(cr, xb, yb); cairo_close_path(cr);
        if (p.filltype > 0) {
            set_color(cr, CNplot_color(p.fillcolor));
            cairo_fill_preserve(cr);
        }
        if (CNplot_has_line(p.linetype)) {
            stroke_style(pic, CNplot_color(p.linecolor), p.linetype, p.linewidth);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
        return;
    }
    case CN_AN_LINE:
    case CN_AN_ARROW: {
        if (!CNplot_has_line(p.linetype)) return;
        if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        const double len = std::hypot(x2 - x1, y2 - y1);
        if (a.type == CN_AN_ARROW && len > 0.5) {
            const double h = std::min(11.0 * pic.u, 0.4 * len);
            arrow_barbs(cr, x2, y2, (x1 - x2) / len, (y1 - y2) / len, h, 0.4);
        }
        stroke_style(pic, CNplot_color(p.linecolor), p.linetype, p.linewidth);
        cairo_stroke(cr);
        return;
    }
    case CN_AN_POINT: {
        const int shape = CNplot_marker_shape(p.markertype);
        if (shape == 0 || std::isnan(x1) || std::isnan(y1)) return;
        marker_path(cr, shape, x1, y1, CNplot_marker_radius(p.markersize, pic.u));
        paint_markers(pic, shape, CNplot_color(p.markercolor));
        return;
    }
    case CN_AN_TEXT: {
        if (!has_text(p.linelabel) || std::isnan(x1) || std::isnan(y1)) return;
        pic.align = PANGO_ALIGN_LEFT;
        pic.text(x1, y1, 0.0, 0.8, p.linelabel.c_str(), pic.tick_size(), CNplot_color(p.linecolor));
        pic.align = PANGO_ALIGN_CENTER;
        return;
    }
    default:
        return;
    }
}

void draw_annotations(picture &pic, bool clipped)
{
    cairo_save(pic.cr);
    if (clipped) {
        cairo_rectangle(pic.cr, pic.L, pic.T, pic.PW, pic.PH);
        cairo_clip(pic.cr);
    }
    for (const CNannotation *a = pic.ds.annothead; a; a = a->next)
        if ((a->property.doclip != 0) == clipped)
            draw_annotation(pic, *a);
    cairo_restore(pic.cr);
}

// ---- the picture -----------------------------------------------------------

void draw_data(picture &pic)
{
    cairo_set_line_cap(pic.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(pic.cr, CAIRO_LINE_JOIN_ROUND);
    switch (pic.ds.datatype) {
    case CN_CONTOUR:
        draw_contour(pic);
        break;
    case CN_GRID4D:
        draw_grid4d(pic);
        break;
    case CN_VECTOR:
        draw_vectors(pic);
        break;
    case CN_MESH_PARENT:
    case CN_MESH_CHILD:
        draw_mesh(pic, pic.ds.recthead, pic.ds.triahead);
        [[fallthrough]];
    default:
        on_layer(pic, false, [&] { draw_curves(pic, pic.ds.curvehead); });
        break;
    }
}

// Sets up what the layout needs to know before the page is cut: the
// plane, the levels and bands, the vector scale.
void prepare(picture &pic)
{
    const CNdataset &ds = pic.ds;
    if (ds.datatype == CN_GRID4D && ds.grid && ds.grid->nz > 0) {
        const int nz = ds.grid->nz;
        pic.plane = nz / 2;
        if (pic.opt.plane >= 0) {
            if (pic.opt.plane < nz) {
                pic.plane = pic.opt.plane;
            } else {
                pic.warning = "there are only " + std::to_string(nz) +
                              " planes; the middle one is drawn";
            }
        }
    }
    if (ds.datatype == CN_CONTOUR || ds.datatype == CN_GRID4D) {
        pic.bands = filled(ds);
        pic.levels = dataset_levels(ds);
        value_range(ds, pic.vlo, pic.vhi);
        // a cell plot that is not filled shows only what its lines show
        if (!pic.bands && ds.datatype == CN_CONTOUR &&
            ds.data_property.contintrp == CN_INTERP_RECT2 && !ds.data_property.meshplot &&
            count_points(ds.curvehead) == 0)
            pic.warning = "nothing to draw: a cell plot without filled contours (contfill) "
                          "shows no lines";
    }
    choose_vector_scale(pic);
}

void draw_picture(picture &pic)
{
    cairo_t *cr = pic.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    prepare(pic);
    layout(pic);
    if (pic.projected)
        draw_axes3d(pic);
    else
        draw_grid(pic);
    draw_data(pic);
    if (pic.ds.data_property.annotate)
        draw_annotations(pic, true);
    if (!pic.projected)
        draw_axes(pic);
    draw_titles(pic);
    draw_legend(pic);
    draw_colorbar(pic);
    draw_vector_key(pic);
    if (pic.ds.data_property.annotate)
        draw_annotations(pic, false);
}

cairo_status_t write_to(void *closure, const unsigned char *data, unsigned int length)
{
    std::FILE *fp = static_cast<std::FILE *>(closure);
    return std::fwrite(data, 1, length, fp) == length ? CAIRO_STATUS_SUCCESS
                                                      : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

int CNplot_dataset(const CNdataset *ds, CNplot_format format, const CNplot_options &options,
                   std::FILE *fp, std::string &warning)
{
    warning.clear();
    if (!ds || !fp) return -1;
    // the picture reads the mesh's nodes and cells
    CNensure_mesh(ds);
    CNplot_options o = options;
    o.width = std::clamp(o.width, CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
    o.height = std::clamp(o.height, CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
    cairo_surface_t *surface = nullptr;
    switch (format) {
    case CNplot_format::svg:
        surface = cairo_svg_surface_create_for_stream(write_to, fp, o.width, o.height);
        break;
    case CNplot_format::pdf:
        surface = cairo_pdf_surface_create_for_stream(write_to, fp, o.width, o.height);
        // no creation date: the same data gives the same file
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
        break;
    case CNplot_format::png:
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, o.width, o.height);
        break;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return -1;
    }
    cairo_t *cr = cairo_create(surface);
    {
        picture pic(cr, *ds, o);
        pic.vector_surface = format != CNplot_format::png;
        draw_picture(pic);
        warning = pic.warning;
    }
    int status = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : -1;
    cairo_destroy(cr);
    if (format == CNplot_format::png) {
        if (status == 0 && cairo_surface_write_to_png_stream(surface, write_to, fp) != CAIRO_STATUS_SUCCESS)
            status = -1;
    } else {
        cairo_surface_finish(surface);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) status = -1;
    }
    cairo_surface_destroy(surface);
    return status;
}

bool CNplot_frame_of(const CNdataset *ds, const CNplot_options &options, CNplot_frame &frame)
{
    if (!ds) return false;
    CNensure_mesh(ds);
    CNplot_options o = options;
    o.width = std::clamp(o.width, CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
    o.height = std::clamp(o.height, CN_PLOT_MIN_SIZE, CN_PLOT_MAX_SIZE);
    // the layout measures text, so it runs on a surface of the same kind
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t *cr = cairo_create(surface);
    {
        picture pic(cr, *ds, o);
        prepare(pic);
        layout(pic);
        frame = CNplot_frame{};
        frame.left = pic.L;
        frame.top = pic.T;
        frame.width = pic.PW;
        frame.height = pic.PH;
        frame.xlo = pic.sx.lo;
        frame.xhi = pic.sx.hi;
        frame.ylo = pic.sy.lo;
        frame.yhi = pic.sy.hi;
        frame.xlog = pic.ax.log;
        frame.ylog = pic.ay.log;
        frame.xflip = pic.ax.p1 < pic.ax.p0;
        frame.yflip = pic.ay.p1 > pic.ay.p0;
        frame.projected = pic.projected;
        frame.colorbar = pic.colorbar;
        frame.bar_left = pic.bar_x;
        frame.bar_width = 18.0 * pic.u;
        frame.bands = pic.levels.empty() ? 0 : static_cast<int>(pic.levels.size()) + 1;
        frame.vector_factor = pic.vfactor;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return true;
}

void CNplot_release()
{
    // Only the font map is let go: fontconfig's and cairo's own caches
    // cannot be finalised safely while cairo may still hold font faces,
    // and they are freed with the process.
    pango_cairo_font_map_set_default(nullptr);
}
