/*
 * Writes one dataset as a complete SVG document, appended to a string. layout first chooses the
 * axis ranges and the plot area, or the projection of a 3D view, and stores them in a picture; the
 * drawing steps then take their page positions from it and append to the same string. The order of
 * the steps is the paint order, so later elements cover earlier ones. A position that cannot be
 * shown travels as NaN, which breaks a line or skips a marker. Paths are built in place in the
 * document, so only path data may be appended while one is open.
 */
#include "svg/svg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "contour/rectmesh.h"
#include "contour/trace.h"
#include "model/array.h"
#include "model/dataset.h"
#include "svg/axis.h"
#include "svg/style.h"
#include "svg/text.h"

namespace {

// The root element and the white background spell out 640 and 480 as text, so the page size has to
// be changed there as well.
constexpr double WIDTH = CN_SVG_WIDTH;
constexpr double HEIGHT = CN_SVG_HEIGHT;
// layout keeps this width plus 20 pixels free at the right, and draw_legend starts this width plus
// 8 from the edge, which leaves 12 pixels between plot and legend.
constexpr double LEGEND_WIDTH = 150.0;
// contour curves shorter than this on the page get no level label
constexpr double MIN_LABELLED_LENGTH = 60.0;

// A null string and an empty one both count as no text.
bool has_text(const CNstring &s)
{
    return s.c_str() != nullptr && s.c_str()[0] != '\0';
}

// Appends ' name="value"' with a pixel coordinate.
void attr(std::string &out, const char *name, double v)
{
    out += ' ';
    out += name;
    out += "=\"";
    CNappend_svg_coord(out, v);
    out += '"';
}

// Appends ' name="text"' with escaped text.
void attr(std::string &out, const char *name, std::string_view text)
{
    out += ' ';
    out += name;
    out += "=\"";
    CNappend_xml_text(out, text);
    out += '"';
}

// Writes no blank before or after the pair; path::to supplies the separator.
void pair(std::string &out, double x, double y)
{
    CNappend_svg_coord(out, x);
    out += ',';
    CNappend_svg_coord(out, y);
}

// The stroke of a line with the curve options' colour, type and width.
void stroke(std::string &out, int color, int linetype, int linewidth)
{
    const double w = CNsvg_line_width(linewidth);
    attr(out, "stroke", CNsvg_color(color));
    attr(out, "stroke-width", w);
    // The dash pattern depends on the line width as well as the type. An empty pattern leaves the
    // attribute out, which SVG draws as a solid line.
    const std::string dash = CNsvg_dash(linetype, w);
    if (!dash.empty())
        attr(out, "stroke-dasharray", dash);
}

// The d attribute of one path built in place: a point that cannot be shown
// breaks the line, and the element is dropped when nothing was drawn.
class path {
public:
    // mark_ is the length of the document before the element and start_ the length after its
    // opening. With 100 characters written before, mark_ is 100 and start_ is 109; if the length
    // is still 109 at the end, cutting back to 100 removes the element.
    explicit path(std::string &out) : out_(out), mark_(out.size())
    {
        out_ += "<path d=\"";
        start_ = out_.size();
    }
    void to(double px, double py)
    {
        // The bad point itself is not written; the next good one starts a new piece with M.
        if (std::isnan(px) || std::isnan(py)) {
            state_ = 0;
            return;
        }
        // SVG lets a repeated command letter be left out, so three points become "M1,2L3,4 5,6".
        out_ += state_ == 0 ? "M" : state_ == 1 ? "L" : " ";
        pair(out_, px, py);
        state_ = state_ == 0 ? 1 : 2;
    }
    void lift() { state_ = 0; }
    void close()
    {
        // Closes only the current piece. Right after a break there is none, and no z is written.
        if (state_ != 0) out_ += 'z';
        state_ = 0;
    }
    // Lets marker shapes be appended straight into the d attribute. This bypasses state_, but
    // end_data still sees the added text because it compares lengths.
    std::string &text() { return out_; }
    // Ends the d attribute; false (element removed) when it is empty.
    bool end_data()
    {
        if (out_.size() == start_) {
            out_.resize(mark_);
            return false;
        }
        // After true the caller must add the remaining attributes and "/>"; after false it must
        // add nothing, since the element is gone. A single point already counts as data.
        out_ += '"';
        return true;
    }

private:
    std::string &out_;
    std::size_t mark_;
    std::size_t start_ = 0;
    // 0 before the first point or after a break, 1 after one point of a piece, 2 after more.
    int state_ = 0;
};

// The fill and stroke of markers of the shape in the colour.
void marker_paint(std::string &out, int shape, int color)
{
    // Open shapes get no fill but the same stroke colour, so that they show as outlines.
    attr(out, "fill", CNsvg_marker_filled(shape) ? CNsvg_color(color) : "none");
    attr(out, "stroke", CNsvg_color(color));
}

// One marker of the shape (1..13) centred at x, y as an element of its own.
void marker_element(std::string &out, int shape, double x, double y, double r, int color)
{
    // Does not test x and y for NaN; the caller has to do so.
    out += "<path d=\"";
    CNappend_svg_marker(out, shape, x, y, r);
    out += '"';
    marker_paint(out, shape, color);
    out += "/>\n";
}

// The two barbs of an arrow head with its tip at x, y: h long, at angle
// (radians) either side of the unit vector ux, uy that points back along the
// shaft.
void arrow_barbs(path &p, double x, double y, double ux, double uy, double h, double angle)
{
    // Turns the unit vector by plus and minus the angle and draws both barbs as one line through
    // the tip. With the tip at 10, 0, the vector -1, 0, h = 8 and 25 degrees, the barb ends lie at
    // about 2.75, -3.38 and 2.75, 3.38.
    const double c = std::cos(angle), s = std::sin(angle);
    p.to(x + h * (ux * c - uy * s), y + h * (uy * c + ux * s));
    p.to(x, y);
    p.to(x + h * (ux * c + uy * s), y + h * (uy * c - ux * s));
}

// A colour between blue (t = 0) and red (t = 1) through cyan, green and
// yellow, as "#rrggbb" in buf.
void ramp_color(char buf[8], double t)
{
    // Written as a negated test so that NaN also becomes 0 and never reaches the conversion to
    // int.
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    static const int stops[5][3] = {
        {49, 54, 149}, {69, 170, 210}, {120, 198, 121}, {254, 224, 100}, {215, 48, 39},
    };
    const double u = t * 4.0;
    // The cap keeps k + 1 inside the table: t = 1 gives u = 4, k = 3 and f = 1, the last stop. For
    // t = 0.6, u is 2.4, so the colour lies 0.4 of the way from stop 2 to stop 3.
    const int k = std::min(3, static_cast<int>(u));
    const double f = u - k;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::lround(stops[k][i] + f * (stops[k + 1][i] - stops[k][i])));
    // Eight bytes hold the #, six hex digits and the terminating zero.
    std::snprintf(buf, 8, "#%02x%02x%02x", c[0], c[1], c[2]);
}

// Everything a drawing step needs: the document, the dataset and where the
// plot area and its axes lie on the page.
struct picture {
    picture(std::string &o, const CNdataset &d) : out(o), ds(d) {}

    // Both references must outlive the picture, which owns neither the document nor the dataset.
    std::string &out;
    const CNdataset &ds;
    // Left and top edge, width and height in pixels. Page y grows downwards, so the bottom edge is
    // T + H.
    double L = 0, T = 0, W = 0, H = 0;   // plot area
    CNsvg_scale sx, sy;
    CNsvg_axis ax, ay;
    bool legend = false;
    // 3D pictures: points go through the view onto its viewport, which is
    // placed on the page at offset ox, oy with sc pixels per unit
    bool projected = false;
    CNview view;
    double sc = 1.0, ox = 0.0, oy = 0.0;

    // Meaningful only after layout and only in flat pictures: a 3D layout returns without setting
    // ax and ay.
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
        // The minus sign turns the upward y of the view into the downward y of the page.
        Y = oy - sc * c.y;
        // One NaN makes both NaN, so a projected point is either shown whole or not at all.
        if (std::isnan(X) || std::isnan(Y)) {
            X = Y = NAN;
            return;
        }
        // Same limits as in CNsvg_axis::map, so flat and projected points far off the page are
        // treated alike.
        X = std::clamp(X, -1e6, 1e6);
        Y = std::clamp(Y, -1e6, 1e6);
    }
};

// ---- ranges ------------------------------------------------------------

// The data range of x and y that the picture shows before rounding.
struct range {
    double xlo, xhi, ylo, yhi;
    // 1e300 means that no positive value was found; axis_scale tests for it.
    double xpos = 1e300, ypos = 1e300;   // smallest values above 0 (for log axes)
};

// A caller with a value for one axis only passes 1e300 for the other, which is never below the
// stored minimum and so changes nothing. NaN fails the comparisons and is skipped too.
void include_positive(range &r, double x, double y, const CNplotset_property &pp)
{
    // An axis that shows magnitudes can place negative values as well, so they count here by their
    // size.
    if (pp.xabs) x = std::fabs(x);
    if (pp.yabs) y = std::fabs(y);
    if (x > 0.0 && x < r.xpos) r.xpos = x;
    if (y > 0.0 && y < r.ypos) r.ypos = y;
}

// The vector of a record as it is drawn, in data units.
void drawn_vector(const CNdataset_property &dp, const CNvector &v, double &dx, double &dy)
{
    // Used for the data range and for the arrows themselves, so the range always matches the
    // arrows as drawn.
    dx = v.vx;
    dy = v.vy;
    if (dp.vlog) {
        const double len = std::sqrt(v.vx * v.vx + v.vy * v.vy + v.vz * v.vz);
        // Dividing by the length keeps the direction and replaces the magnitude by its scaled
        // logarithm. The length includes vz although only x and y are drawn. A zero vector gets
        // factor 0 instead of a division by zero.
        const double f = len > 0.0 ? CNveclog10(len) * dp.vlogscale / len : 0.0;
        dx *= f;
        dy *= f;
    } else {
        dx *= dp.vscale;
        dy *= dp.vscale;
    }
}

// Starts from the dataset's bounds, widens them by the arrow tips of vector data, looks for the
// smallest positive values, and lets the plot-range options replace each end last.
range data_range(const CNdataset &ds)
{
    const CNplotset_property &pp = ds.plot_property;
    range r{ds.xmin, ds.xmax, ds.ymin, ds.ymax};
    if (ds.datatype == CN_VECTOR && ds.vecbox) {
        // the arrow tips belong in the picture too
        for (const CNvector *v = ds.vecbox->vectorhead; v; v = v->next) {
            double dx, dy;
            drawn_vector(ds.data_property, *v, dx, dy);
            const double tx = v->x + dx, ty = v->y + dy;
            // An infinite or NaN tip is left out, since it would ruin the range for the other
            // arrows.
            if (std::isfinite(tx)) { r.xlo = std::min(r.xlo, tx); r.xhi = std::max(r.xhi, tx); }
            if (std::isfinite(ty)) { r.ylo = std::min(r.ylo, ty); r.yhi = std::max(r.yhi, ty); }
            include_positive(r, v->x, v->y, pp);
            include_positive(r, tx, ty, pp);
        }
    }
    // The walk over the remaining data is needed only for logarithmic axes, as nothing else uses
    // xpos and ypos.
    if (pp.xlog || pp.ylog) {
        for (const CNcurve *c = ds.curvehead; c; c = c->next)
            for (const CNpoint *p = c->pointhead; p; p = p->next)
                include_positive(r, p->x, p->y, pp);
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
    // These come last so that a limit given by the user also wins over the arrow tips.
    if (pp.flag & CN_PS_VXMIN) r.xlo = pp.vxmin;
    if (pp.flag & CN_PS_VXMAX) r.xhi = pp.vxmax;
    if (pp.flag & CN_PS_VYMIN) r.ylo = pp.vymin;
    if (pp.flag & CN_PS_VYMAX) r.yhi = pp.vymax;
    return r;
}

// The shown scale of one axis from its data range and options.
CNsvg_scale axis_scale(double lo, double hi, double pos, bool log, bool absval, int ticks,
                       bool autorange, bool fixed_lo, bool fixed_hi)
{
    if (lo > hi) std::swap(lo, hi);
    // The range of magnitudes starts at 0 when the values cross or touch it: -3..5 becomes 0..5,
    // while -5..-2 becomes 2..5.
    if (absval) {
        const double a = std::fabs(lo), b = std::fabs(hi);
        lo = lo <= 0.0 && hi >= 0.0 ? 0.0 : std::min(a, b);
        hi = std::max(a, b);
    }
    // A log axis cannot start at or below 0, so it starts at the smallest positive value: 0..100
    // with pos = 0.5 becomes 0.5..100. Without a usable pos the scale chooser replaces the end.
    if (log && !(lo > 0.0) && pos < 1e300 && pos < hi)
        lo = pos;
    return CNchoose_svg_scale(lo, hi, ticks, log, autorange, fixed_lo, fixed_hi);
}

// Span of an axis in the units its pixels are spread over.
double span(const CNsvg_scale &s, bool log)
{
    // On a log axis this is the number of decades, so equal scaling compares decades there.
    return log ? std::log10(s.hi) - std::log10(s.lo) : s.hi - s.lo;
}

bool has_legend(const CNdataset &ds)
{
    // A legend needs the sidelabel option, a 2D or 3D curve dataset and at least one labelled
    // curve. layout uses the answer to reserve the room at the right.
    if (!ds.plot_property.sidelabel)
        return false;
    if (ds.datatype != CN_CURVE2D && ds.datatype != CN_CURVE3D)
        return false;
    for (const CNcurve *c = ds.curvehead; c; c = c->next)
        if (has_text(c->property.linelabel))
            return true;
    return false;
}

// The page frame of a 3D picture: the dataset's view on its data box. With
// a window given among the view options, that window of the view plane
// fills the plot area; otherwise the projected data box does.
void layout3d(picture &pic)
{
    const CNdataset &ds = pic.ds;
    CNview &v = pic.view;
    CNinitialize_view(&v, ds.xmin, ds.xmax, ds.ymin, ds.ymax, ds.zmin, ds.zmax);
    // The range of viewport coordinates to fit into the plot area. With a window option the unit
    // square stays; otherwise the projected box replaces it.
    double bx0 = 0.0, bx1 = 1.0, by0 = 0.0, by1 = 1.0;
    if (ds.view) {
        CNset_view_property(&v, ds.view.get());
        if (ds.view->flag & CN_VW_WINDOW) {
            // The window option is taken as a multiple of the largest data extent: with extents
            // 10, 4 and 2, a window xmin of -0.5 becomes -5 in world units.
            const double ext = std::max({ds.xmax - ds.xmin, ds.ymax - ds.ymin, ds.zmax - ds.zmin});
            v.worldwindow.xmin = v.window.xmin * ext;
            v.worldwindow.xmax = v.window.xmax * ext;
            v.worldwindow.ymin = v.window.ymin * ext;
            v.worldwindow.ymax = v.window.ymax * ext;
            // The world window was changed after the view options were set, so the transformation
            // has to be computed again before any point goes through it.
            CNcalculate_view_transfo(&v);
        }
    }
    if (!(ds.view && (ds.view->flag & CN_VW_WINDOW))) {
        // Starts inside out, so the first usable corner sets both ends.
        bx0 = by0 = 1e300;
        bx1 = by1 = -1e300;
        for (int k = 0; k < 8; ++k) {
            // The bits of k choose the corner: bit 1 for x, 2 for y, 4 for z. k = 5 is xmax, ymin,
            // zmax.
            const CNcoord c = CNtransform_point(
                CNcoord{k & 1 ? ds.xmax : ds.xmin, k & 2 ? ds.ymax : ds.ymin,
                        k & 4 ? ds.zmax : ds.zmin},
                v.transform);
            bx0 = std::min(bx0, c.x); bx1 = std::max(bx1, c.x);
            by0 = std::min(by0, c.y); by1 = std::max(by1, c.y);
        }
        // room round the box for the tick labels
        const double m = 0.06 * std::max(bx1 - bx0, by1 - by0);
        // The margin is 6 percent of the larger side and is added on all four sides.
        bx0 -= m; bx1 += m; by0 -= m; by1 += m;
    }
    // A box without width or height, or with ends that are not finite, falls back to the unit
    // square, so the divisions below have a positive divisor.
    if (!(bx1 > bx0) || !(by1 > by0) || !std::isfinite(bx1 - bx0) || !std::isfinite(by1 - by0)) {
        bx0 = by0 = 0.0;
        bx1 = by1 = 1.0;
    }
    // One scale for both directions keeps the proportions, and the spare room is halved. A plot
    // area of 500 by 300 and a box of 2 by 1 give min(250, 300) = 250 pixels per unit, with 25
    // pixels free above and below.
    pic.sc = std::min(pic.W / (bx1 - bx0), pic.H / (by1 - by0));
    pic.ox = pic.L + (pic.W - pic.sc * (bx1 - bx0)) / 2.0 - pic.sc * bx0;
    pic.oy = pic.T + (pic.H + pic.sc * (by1 - by0)) / 2.0 + pic.sc * by0;
    // From here on map() sends points through the view instead of the axes.
    pic.projected = true;
}

// Places the plot area and sets up both axes.
void layout(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    pic.legend = has_legend(ds);
    // A subtitle takes a second text line, so the plot area starts 16 pixels lower.
    const double top = has_text(pp.subtitle) ? 64.0 : 48.0;
    const double left = 78.0, bottom = 58.0;
    const double right = pic.legend ? LEGEND_WIDTH + 20.0 : 24.0;
    double L = left, T = top, W = WIDTH - left - right, H = HEIGHT - top - bottom;

    const range r = data_range(ds);
    pic.sx = axis_scale(r.xlo, r.xhi, r.xpos, pp.xlog, pp.xabs, pp.xticks, pp.xautorange,
                        pp.flag & CN_PS_VXMIN, pp.flag & CN_PS_VXMAX);
    pic.sy = axis_scale(r.ylo, r.yhi, r.ypos, pp.ylog, pp.yabs, pp.yticks, pp.yautorange,
                        pp.flag & CN_PS_VYMIN, pp.flag & CN_PS_VYMAX);

    // 3D pictures take the whole area and stop here: the shape options and the flat axes set up
    // below do not apply to them.
    if (ds.datatype == CN_CURVE3D) {
        pic.L = L; pic.T = T; pic.W = W; pic.H = H;
        layout3d(pic);
        return;
    }

    // the shape of the plot area: equal units, a given height to width
    // ratio, or the whole page
    double ratio = 0.0;
    // The ratio is height over width. An x span of 10 and a y span of 5 give 0.5, so one unit is
    // equally long both ways. This option takes precedence over fitpage and xyratio.
    if (pp.equalscale) {
        const double a = span(pic.sx, pp.xlog), b = span(pic.sy, pp.ylog);
        if (a > 0.0 && b > 0.0 && std::isfinite(a / b)) ratio = b / a;
    } else if (!pp.fitpage) {
        ratio = pp.xyratio;
    }
    if (ratio > 0.0 && std::isfinite(ratio)) {
        // Shrinks the side that is too long and centres the rest. In an area of 500 by 300 a ratio
        // of 0.5 gives height 250 and moves the top by 25; a ratio of 1 gives width 300 and moves
        // the left edge by 100.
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
    pic.L = L; pic.T = T; pic.W = W; pic.H = H;

    pic.ax = CNsvg_axis{pic.sx.lo, pic.sx.hi, L, L + W, pp.xlog != 0, pp.xabs != 0};
    // The low end maps to the bottom edge, because page y grows downwards.
    pic.ay = CNsvg_axis{pic.sy.lo, pic.sy.hi, T + H, T, pp.ylog != 0, pp.yabs != 0};
    // Flipping swaps only the pixel ends; the scale and its ticks stay in ascending order.
    if (pp.xflip) std::swap(pic.ax.p0, pic.ax.p1);
    if (pp.yflip) std::swap(pic.ay.p0, pic.ay.p1);
}

// ---- axes and labels -----------------------------------------------------

void text_element(std::string &out, double x, double y, const char *anchor, std::string_view s,
                  const char *extra = nullptr)
{
    // Without an anchor the text starts at x, the SVG default. The string s is escaped, but extra
    // is written as it stands and must already be valid attribute text.
    out += "<text";
    attr(out, "x", x);
    attr(out, "y", y);
    if (anchor) attr(out, "text-anchor", anchor);
    if (extra) { out += ' '; out += extra; }
    out += '>';
    CNappend_xml_text(out, s);
    out += "</text>\n";
}

void number_text(std::string &out, double x, double y, const char *anchor, double v,
                 double scale)
{
    // The label is formatted into a local buffer and written to the document before that buffer
    // goes away.
    char buf[CN_SVG_NUMBER_ROOM];
    text_element(out, x, y, anchor, std::string_view(buf, CNformat_svg_label(buf, v, scale)));
}

// Grid lines at the labelled ticks, under the data.
void draw_grid(picture &pic)
{
    if (!pic.ds.plot_property.grid) return;
    const double B = pic.T + pic.H, R = pic.L + pic.W;
    path g(pic.out);
    // lift() after each line keeps the next one from being joined to it.
    for (double v : pic.sx.major) { g.to(pic.px(v), pic.T); g.to(pic.px(v), B); g.lift(); }
    for (double v : pic.sy.major) { g.to(pic.L, pic.py(v)); g.to(R, pic.py(v)); g.lift(); }
    if (g.end_data())
        pic.out += " class=\"grid\" fill=\"none\" stroke=\"#d0d0d0\" stroke-width=\"0.5\"/>\n";
}

void draw_axes(picture &pic)
{
    std::string &out = pic.out;
    const CNplotset_property &pp = pic.ds.plot_property;
    const double B = pic.T + pic.H;
    // All labels of one axis are formatted with the same scale, the larger magnitude of its two
    // ends. Log axes pass 0.
    const double xscale = pp.xlog ? 0.0 : std::max(std::fabs(pic.sx.lo), std::fabs(pic.sx.hi));
    const double yscale = pp.ylog ? 0.0 : std::max(std::fabs(pic.sy.lo), std::fabs(pic.sy.hi));

    // Rectangle and tick path inherit fill and stroke from this group, so both are closed without
    // attributes of their own.
    out += "<g class=\"axes\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\">\n<rect";
    attr(out, "x", pic.L); attr(out, "y", pic.T); attr(out, "width", pic.W); attr(out, "height", pic.H);
    out += "/>\n";
    path t(out);
    // Ticks point outwards, 5 pixels for labelled ones and 3 for the others.
    for (double v : pic.sx.major) { t.to(pic.px(v), B); t.to(pic.px(v), B + 5); t.lift(); }
    for (double v : pic.sx.minor) { t.to(pic.px(v), B); t.to(pic.px(v), B + 3); t.lift(); }
    for (double v : pic.sy.major) { t.to(pic.L, pic.py(v)); t.to(pic.L - 5, pic.py(v)); t.lift(); }
    for (double v : pic.sy.minor) { t.to(pic.L, pic.py(v)); t.to(pic.L - 3, pic.py(v)); t.lift(); }
    if (t.end_data()) out += "/>\n";
    // The axes group is closed before the labels; text inside it would inherit fill none and a
    // black stroke.
    out += "</g>\n<g class=\"ticklabels\" font-size=\"11\">\n";
    for (double v : pic.sx.major) number_text(out, pic.px(v), B + 18, "middle", v, xscale);
    for (double v : pic.sy.major) number_text(out, pic.L - 8, pic.py(v) + 4, "end", v, yscale);
    out += "</g>\n";
}

// The data box of a 3D picture: its twelve edges, and ticks with labels
// along the three edges that leave the lowest corner.
void draw_axes3d(picture &pic)
{
    std::string &out = pic.out;
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    const double lo[3] = {ds.xmin, ds.ymin, ds.zmin};
    const double hi[3] = {ds.xmax, ds.ymax, ds.zmax};
    double cx[8], cy[8];
    // Corner k uses the same bits as in layout3d: 1 for x, 2 for y, 4 for z.
    for (int k = 0; k < 8; ++k)
        pic.map(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2], cx[k], cy[k]);
    path box(out);
    // An edge is drawn only from the corner whose bit is clear to the one where it is set. That
    // gives each of the twelve edges once: 8 corners times 3 bits, halved.
    for (int k = 0; k < 8; ++k)
        for (int bit = 1; bit <= 4; bit <<= 1)
            if (!(k & bit)) {
                box.to(cx[k], cy[k]);
                box.to(cx[k | bit], cy[k | bit]);
                box.lift();
            }
    if (box.end_data())
        out += " class=\"box\" fill=\"none\" stroke=\"#b0b0b0\" stroke-width=\"0.75\"/>\n";

    double mx, my;
    pic.map((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, mx, my);
    const int ticks[3] = {pp.xticks, pp.yticks, pp.zticks};
    const CNstring *names[3] = {&pp.xlabel, &pp.ylabel, &pp.zlabel};
    const char *fallback[3] = {"x", "y", "z"};
    out += "<g class=\"axes\" font-size=\"11\">\n";
    std::vector<std::pair<double, double>> placed;
    for (int a = 0; a < 3; ++a) {
        // Corners 1, 2 and 4 are the neighbours of corner 0 along x, y and z.
        const int end = 1 << a;
        const double dx = cx[end] - cx[0], dy = cy[end] - cy[0];
        const double len = std::hypot(dx, dy);
        // An axis seen end on has almost no length on the page, and dividing by it would give no
        // direction. The negated test also skips a NaN length.
        if (!(len > 1.0)) continue;
        // ticks point away from the middle of the box
        double nx = -dy / len, ny = dx / len;
        // A negative product means that the normal points towards the middle of the box, so it is
        // turned round.
        if (nx * ((cx[0] + cx[end]) / 2 - mx) + ny * ((cy[0] + cy[end]) / 2 - my) < 0) {
            nx = -nx;
            ny = -ny;
        }
        path line(out);
        line.to(cx[0], cy[0]);
        line.to(cx[end], cy[end]);
        // With both ends fixed the range stays at the data bounds and only the round ticks inside
        // it are kept.
        const CNsvg_scale sc = CNchoose_svg_scale(lo[a], hi[a], ticks[a], false, true, true, true);
        const double scale = std::max(std::fabs(sc.lo), std::fabs(sc.hi));
        // Labels are gathered apart because the tick path is still open in the document; they
        // follow once it is ended.
        std::string labels;
        for (double v : sc.major) {
            // The tick's place along the edge as a fraction. A flat extent gives 0, so its ticks
            // fall on the corner.
            const double f = hi[a] > lo[a] ? (v - lo[a]) / (hi[a] - lo[a]) : 0.0;
            const double x = cx[0] + f * dx, y = cy[0] + f * dy;
            line.lift();
            line.to(x, y);
            line.to(x + 4 * nx, y + 4 * ny);
            // at the shared corner the labels of two axes would collide
            const double lx = x + 16 * nx, ly = y + 16 * ny;
            bool crowded = false;
            // placed is shared by the three axes, so a label also gives way to those of the axes
            // drawn before. The tick itself has already been drawn and stays.
            for (const auto &p : placed)
                if (std::fabs(p.first - lx) < 24.0 && std::fabs(p.second - ly) < 12.0) crowded = true;
            if (crowded) continue;
            placed.emplace_back(lx, ly);
            number_text(labels, lx, ly + 4, "middle", v, scale);
        }
        if (line.end_data()) out += " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
        out += labels;
        const char *name = has_text(*names[a]) ? names[a]->c_str() : fallback[a];
        text_element(out, (cx[0] + cx[end]) / 2 + 40 * nx, (cy[0] + cy[end]) / 2 + 40 * ny + 4,
                     "middle", name, "font-size=\"12\"");
    }
    out += "</g>\n";
}

void draw_titles(picture &pic)
{
    std::string &out = pic.out;
    const CNdataset &ds = pic.ds;
    const CNplotset_property &pp = ds.plot_property;
    const double mid = pic.L + pic.W / 2.0;
    out += "<g class=\"titles\">\n";
    // without a top label the dataset's name is the title
    const CNstring &title = has_text(pp.toplabel) ? pp.toplabel : ds.label;
    if (has_text(title))
        text_element(out, WIDTH / 2.0, 26, "middle", title.c_str(),
                     "font-size=\"16\" font-weight=\"bold\"");
    if (has_text(pp.subtitle))
        text_element(out, WIDTH / 2.0, 46, "middle", pp.subtitle.c_str());
    // In 3D pictures the axis names were written along the box edges, so they are left out here.
    if (has_text(pp.xlabel) && !pic.projected)
        text_element(out, mid, pic.T + pic.H + 40, "middle", pp.xlabel.c_str());
    if (has_text(pp.ylabel) && !pic.projected) {
        out += "<text x=\"0\" y=\"0\" text-anchor=\"middle\" transform=\"translate(";
        // Stays 58 pixels left of the plot area but at least 20 from the page edge. The text sits
        // at 0, 0 of its own system, so the rotation turns it about its anchor.
        CNappend_svg_coord(out, std::max(20.0, pic.L - 58.0));
        out += ',';
        CNappend_svg_coord(out, pic.T + pic.H / 2.0);
        out += ") rotate(-90)\">";
        CNappend_xml_text(out, pp.ylabel.c_str());
        out += "</text>\n";
    }
    if (ds.datatype == CN_GRID4D && ds.grid && ds.grid->zarray && ds.grid->nz > 0) {
        std::string note = "plane z = ";
        // The same middle index as in draw_grid4d, so the note names the plane that is drawn: nz =
        // 5 and nz = 4 both give index 2. The two must be changed together.
        CNappend_svg_label(note, ds.grid->zarray[ds.grid->nz / 2], 0.0);
        text_element(out, pic.L + pic.W, pic.T + pic.H + 40, "end", note, "font-size=\"10\"");
    }
    if (has_text(pp.comment))
        text_element(out, 8, HEIGHT - 8, nullptr, pp.comment.c_str(), "font-size=\"10\"");
    out += "</g>\n";
}

// ---- curves --------------------------------------------------------------

void draw_markers(picture &pic, const CNpoint *head, int markertype, int markersize, int color)
{
    const int shape = CNsvg_marker_shape(markertype);
    if (shape == 0) return;
    const double r = CNsvg_marker_radius(markersize);
    // All markers of a curve share one path element and therefore one colour; points that cannot
    // be shown are skipped.
    path m(pic.out);
    for (const CNpoint *p = head; p; p = p->next) {
        double x, y;
        pic.map(p->x, p->y, p->z, x, y);
        if (!std::isnan(x) && !std::isnan(y))
            CNappend_svg_marker(m.text(), shape, x, y, r);
    }
    if (!m.end_data()) return;
    marker_paint(pic.out, shape, color);
    pic.out += " stroke-width=\"1\"/>\n";
}

void draw_curve(picture &pic, const CNcurve &c)
{
    const CNcurve_property &p = c.property;
    // A filled curve needs its path even when no line is drawn; the stroke attributes are then
    // left out.
    if (CNsvg_has_line(p.linetype) || p.filltype > 0) {
        path l(pic.out);
        for (const CNpoint *q = c.pointhead; q; q = q->next) {
            double x, y;
            pic.map(q->x, q->y, q->z, x, y);
            l.to(x, y);
        }
        if (l.end_data()) {
            attr(pic.out, "fill", p.filltype > 0 ? CNsvg_color(p.fillcolor) : "none");
            if (p.filltype > 0) pic.out += " fill-opacity=\"0.4\"";
            if (CNsvg_has_line(p.linetype))
                stroke(pic.out, p.linecolor, p.linetype, p.linewidth);
            pic.out += " stroke-linejoin=\"round\"/>\n";
        }
    }
    // Outside the condition above, so a curve without line and fill still shows its markers.
    draw_markers(pic, c.pointhead, p.markertype, p.markersize, p.markercolor);
}

// The level label of a contour curve at a point along its drawn length.
// The point moves with the level index, so the labels of nested closed
// curves, which often start at the same side, do not sit on one another;
// a label too close to one already placed is left out.
void contour_label(picture &pic, const CNcurve &c, std::vector<std::pair<double, double>> &placed)
{
    if (!has_text(c.property.linelabel)) return;
    std::vector<std::pair<double, double>> pts;
    for (const CNpoint *q = c.pointhead; q; q = q->next) {
        double x, y;
        pic.map(q->x, q->y, q->z, x, y);
        // Points that cannot be shown must go first, since a single NaN would spoil all the
        // lengths summed after it.
        if (!std::isnan(x) && !std::isnan(y)) pts.emplace_back(x, y);
    }
    // at[i] is the drawn length from the first point to point i, in pixels.
    std::vector<double> at(pts.size(), 0.0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        at[i] = at[i - 1] + std::hypot(pts[i].first - pts[i - 1].first,
                                       pts[i].second - pts[i - 1].second);
    const double total = pts.empty() ? 0.0 : at.back();
    // This also turns away lists of no or one point, so the search below can rely on at least two.
    if (!(total >= MIN_LABELLED_LENGTH)) return;
    // Keeps the label between 15 and 85 percent of the length and spreads neighbouring IDs: ID 0
    // gives 0.5, ID 1 about 0.77, ID 2 about 0.33. Negative IDs are treated as 0.
    const double frac = 0.15 + 0.7 * std::fmod(0.5 + 0.382 * (c.ID < 0 ? 0 : c.ID), 1.0);
    // Each further try moves on by a quarter of the length and wraps round: 0.5, 0.75, 0, 0.25. If
    // all four places are taken, the curve gets no label.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double want = total * std::fmod(frac + 0.25 * attempt, 1.0);
        // Finds the segment i - 1 to i that contains the wanted length. The search stops at the
        // last point, so i stays a valid index.
        std::size_t i = 1;
        while (i + 1 < pts.size() && at[i] < want) ++i;
        const double d = at[i] - at[i - 1];
        // Two equal points give a segment of length 0; the fraction is then 0 instead of a
        // division by zero.
        const double f = d > 0.0 ? std::clamp((want - at[i - 1]) / d, 0.0, 1.0) : 0.0;
        const double x = pts[i - 1].first + f * (pts[i].first - pts[i - 1].first);
        const double y = pts[i - 1].second + f * (pts[i].second - pts[i - 1].second);
        // A place outside the plot area counts as taken, because the clip path would hide the
        // label.
        bool crowded = x < pic.L || x > pic.L + pic.W || y < pic.T || y > pic.T + pic.H;
        for (const auto &p : placed)
            if (std::hypot(p.first - x, p.second - y) < 28.0) crowded = true;
        if (crowded) continue;
        placed.emplace_back(x, y);
        std::string extra = "fill=\"";
        extra += CNsvg_color(c.property.linecolor);
        extra += '"';
        text_element(pic.out, x, y + 3.5, "middle", c.property.linelabel.c_str(), extra.c_str());
        return;
    }
}

void draw_contour_curves(picture &pic, const CNcurve *head)
{
    // Every curve is drawn before the first label, so no line runs over a label.
    for (const CNcurve *c = head; c; c = c->next)
        draw_curve(pic, *c);
    if (!pic.ds.data_property.contlabel) return;
    // white halos keep the labels legible over the lines
    pic.out += "<g class=\"levels\" font-size=\"10\" stroke=\"#ffffff\" stroke-width=\"3\" "
               "paint-order=\"stroke\">\n";
    std::vector<std::pair<double, double>> placed;
    for (const CNcurve *c = head; c; c = c->next)
        contour_label(pic, *c, placed);
    pic.out += "</g>\n";
}

void draw_legend(picture &pic)
{
    std::string &out = pic.out;
    const double x = WIDTH - LEGEND_WIDTH - 8.0;
    double y = pic.T + 12.0;
    out += "<g class=\"legend\" font-size=\"11\">\n";
    for (const CNcurve *c = pic.ds.curvehead; c; c = c->next) {
        const CNcurve_property &p = c->property;
        if (!has_text(p.linelabel)) continue;
        // Rows are 16 pixels apart. The first one that would start below the plot area is replaced
        // by dots and ends the list.
        if (y > pic.T + pic.H) {
            text_element(out, x, y, nullptr, "...");
            break;
        }
        if (CNsvg_has_line(p.linetype)) {
            out += "<path d=\"M";
            pair(out, x, y - 4);
            out += "h24\" fill=\"none\"";
            stroke(out, p.linecolor, p.linetype, p.linewidth);
            out += "/>\n";
        }
        const int shape = CNsvg_marker_shape(p.markertype);
        if (shape)
            marker_element(out, shape, x + 12, y - 4, CNsvg_marker_radius(p.markersize),
                           p.markercolor);
        text_element(out, x + 30, y, nullptr, p.linelabel.c_str());
        y += 16.0;
    }
    out += "</g>\n";
}

// ---- contour data ---------------------------------------------------------

double node_x(const CNnode *n) { return n && n->coord ? n->coord->x : NAN; }
// A missing node or coordinate yields NaN, which breaks paths and is skipped by the boundary
// search.
double node_y(const CNnode *n) { return n && n->coord ? n->coord->y : NAN; }
double node_t(const CNnode *n) { return n ? n->t : NAN; }

// The value range that the fill colours spread over.
void value_range(const CNdataset &ds, double &lo, double &hi)
{
    // Takes the cmin and cmax options when they form a range, then the z bounds. If those are
    // equal, a range of width 1 is made, such as 3.5..4.5 around 4, so dividing by hi - lo works.
    lo = ds.data_property.cmin;
    hi = ds.data_property.cmax;
    if (!(lo < hi)) { lo = ds.zmin; hi = ds.zmax; }
    if (!(lo < hi)) { lo = std::min(lo, hi) - 0.5; hi = lo + 1.0; }
}

void fill_cell(picture &pic, const CNnode *const *nodes, int n, double lo, double hi)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += node_t(nodes[i]);
    char color[8];
    // A node without a value makes the mean NaN, which ramp_color paints like the lowest value.
    ramp_color(color, (sum / n - lo) / (hi - lo));
    path p(pic.out);
    for (int i = 0; i < n; ++i) p.to(pic.px(node_x(nodes[i])), pic.py(node_y(nodes[i])));
    p.close();
    if (!p.end_data()) return;
    // the cell's own colour round its edge closes the seams that
    // antialiasing leaves between neighbours
    attr(pic.out, "fill", color);
    attr(pic.out, "stroke", color);
    // The stroke width comes from the group that draw_cell_fill opens.
    pic.out += "/>\n";
}

// Cells coloured by their mean value: filled contours at the resolution of
// the mesh.
void draw_cell_fill(picture &pic)
{
    double lo, hi;
    value_range(pic.ds, lo, hi);
    pic.out += "<g class=\"fill\" stroke-width=\"0.5\" stroke-linejoin=\"round\">\n";
    for (const CNrect *r = pic.ds.recthead; r; r = r->next) {
        const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
        fill_cell(pic, n, 4, lo, hi);
    }
    for (const CNtria *t = pic.ds.triahead; t; t = t->next) {
        const CNnode *n[3] = {t->node1, t->node2, t->node3};
        fill_cell(pic, n, 3, lo, hi);
    }
    pic.out += "</g>\n";
}

void draw_mesh(picture &pic)
{
    // The whole mesh is one path with a closed piece per cell, which keeps the document smaller
    // than one element per cell.
    path m(pic.out);
    const auto cell = [&](const CNnode *const *n, int k) {
        for (int i = 0; i < k; ++i) m.to(pic.px(node_x(n[i])), pic.py(node_y(n[i])));
        m.close();
    };
    for (const CNrect *r = pic.ds.recthead; r; r = r->next) {
        const CNnode *n[4] = {r->node1, r->node2, r->node3, r->node4};
        cell(n, 4);
    }
    for (const CNtria *t = pic.ds.triahead; t; t = t->next) {
        const CNnode *n[3] = {t->node1, t->node2, t->node3};
        cell(n, 3);
    }
    if (m.end_data())
        pic.out += " class=\"mesh\" fill=\"none\" stroke=\"#a0a0a0\" stroke-width=\"0.5\"/>\n";
}

// The outline of the data: the grid's rectangle, or the triangle edges
// that belong to one triangle only. Edges are matched by the places of their
// ends, not by their nodes: polygons are triangulated on copies of their
// corners, so two polygons that meet share no node.
void draw_boundary(picture &pic)
{
    const CNdataset &ds = pic.ds;
    path b(pic.out);
    // Data on a grid needs only the four corners, taken from the grid's own bounds; the edge
    // search is for triangles.
    if (ds.grid && ds.grid->xarray && ds.grid->yarray) {
        const CNgrid4D &g = *ds.grid;
        b.to(pic.px(g.xmin), pic.py(g.ymin));
        b.to(pic.px(g.xmax), pic.py(g.ymin));
        b.to(pic.px(g.xmax), pic.py(g.ymax));
        b.to(pic.px(g.xmin), pic.py(g.ymax));
        b.close();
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
                // Neighbouring triangles may run along a shared edge in opposite directions.
                // Putting the smaller end first makes both entries equal.
                if (c < a) std::swap(a, c);
                edges.push_back({a, c});
            }
        }
        // Sorting brings equal edges together, so one pass can count each run.
        std::sort(edges.begin(), edges.end());
        for (std::size_t i = 0; i < edges.size();) {
            std::size_t j = i + 1;
            while (j < edges.size() && edges[j] == edges[i]) ++j;
            // A run of one is an edge with a triangle on one side only. Two triangles that share a
            // side give 6 entries and 5 different edges, of which 4 are drawn. The coordinates
            // must match exactly.
            if (j - i == 1) {
                b.to(pic.px(edges[i].first.first), pic.py(edges[i].first.second));
                b.to(pic.px(edges[i].second.first), pic.py(edges[i].second.second));
                b.lift();
            }
            i = j;
        }
    }
    if (b.end_data())
        pic.out += " class=\"boundary\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
}

void draw_contour(picture &pic)
{
    // The order matters: the fill goes lowest, then mesh and outline, and the curves with their
    // labels end on top.
    const CNdataset_property &dp = pic.ds.data_property;
    if (dp.contstyle == 2)
        draw_cell_fill(pic);
    if (dp.meshplot)
        draw_mesh(pic);
    if (dp.boundary)
        draw_boundary(pic);
    draw_contour_curves(pic, pic.ds.curvehead);
}

// A copy of n doubles in an array of the library's kind, or null.
double *copy_array(const double *src, int n)
{
    double *a = CNcreate_1D_double_array(n);
    if (a) std::copy(src, src + n, a);
    return a;
}

// The x-y plane of a 4D grid at its middle z coordinate: one cell per grid
// point reaching half way to its neighbours, coloured by value, and the
// contour curves of the plane at the dataset's levels.
void draw_grid4d(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNgrid4D *g = ds.grid.get();
    if (!g || !g->xarray || !g->yarray || !g->zarray || !g->tarray) return;
    if (g->nx < 1 || g->ny < 1 || g->nz < 1) return;
    const int nx = g->nx, ny = g->ny, k = g->nz / 2;
    const long long plane = static_cast<long long>(nx) * ny;
    // The value array must cover nx * ny * nz entries before any is read. The plane size is
    // computed in long long, as nx * ny may not fit an int.
    if (plane * g->nz > g->nt) return;
    // Values run fastest along x, then y, then z, so plane k starts at nx * ny * k.
    const double *t = g->tarray + plane * k;
    const double *x = g->xarray, *y = g->yarray;
    // Cell borders lie half way between neighbours, and the outer cells reach as far outwards as
    // inwards. Coordinates 0, 1, 3 give borders -0.5, 0.5, 2 and 4. A single point gets a cell of
    // width 1.
    const auto edge = [](const double *c, int n, int i, int side) {
        if (n == 1) return c[0] + 0.5 * side;
        if (side < 0) return i > 0 ? 0.5 * (c[i - 1] + c[i]) : c[0] - 0.5 * (c[1] - c[0]);
        return i < n - 1 ? 0.5 * (c[i] + c[i + 1]) : c[n - 1] + 0.5 * (c[n - 1] - c[n - 2]);
    };
    double lo = g->tmin, hi = g->tmax;
    if (!(lo < hi)) { lo = std::min(lo, hi) - 0.5; hi = lo + 1.0; }
    pic.out += "<g class=\"cells\" stroke=\"none\" shape-rendering=\"crispEdges\">\n";
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x0 = pic.px(edge(x, nx, i, -1)), x1 = pic.px(edge(x, nx, i, 1));
            const double y0 = pic.py(edge(y, ny, j, -1)), y1 = pic.py(edge(y, ny, j, 1));
            // On a log axis a border at or below 0 has no position, so that cell is left out.
            if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) continue;
            char color[8];
            ramp_color(color, (t[i + static_cast<long long>(j) * nx] - lo) / (hi - lo));
            pic.out += "<rect";
            // The smaller position and the absolute size are needed because page y runs downwards
            // and axes may be flipped, while a rect must not have a negative size.
            attr(pic.out, "x", std::min(x0, x1));
            attr(pic.out, "y", std::min(y0, y1));
            attr(pic.out, "width", std::fabs(x1 - x0));
            attr(pic.out, "height", std::fabs(y1 - y0));
            attr(pic.out, "fill", color);
            pic.out += "/>\n";
        }
    pic.out += "</g>\n";

    // the contour curves of the plane, traced by the contour layer on a
    // contour dataset of its own with exactly the levels of the grid
    if (!ds.cstephead || nx < 2 || ny < 2) return;
    // The slice gets copies, so deleting it later does not touch the grid's own arrays.
    double *cx = copy_array(x, nx), *cy = copy_array(y, ny), *cz = copy_array(t, nx * ny);
    CNdataset *slice = nullptr;
    if (cx && cy && cz)
        slice = CNget_rectilinear_contour_data("", "", cx, cy, cz, nx, ny, 0, 0, 0);
    if (!slice) {
        // Without a slice nobody has taken over the copies, so they are released here.
        CNfree_1D_double_array(cx);
        CNfree_1D_double_array(cy);
        CNfree_1D_double_array(cz);
        return;
    }
    CNcopy_contstep_list(slice->cstephead, slice->csteptail, ds.cstephead);
    slice->data_property.stepmethod = CN_STEP_LEVELS;
    slice->data_property.linetypes = ds.data_property.linetypes;
    slice->data_property.logx = ds.data_property.logx;
    slice->data_property.logy = ds.data_property.logy;
    slice->data_property.logz = ds.data_property.logz;
    CNslice_contours(slice, 0);
    // The curves belong to the slice and must be drawn before it is deleted. Whether they get
    // labels depends on the contlabel of the picture's dataset, not on the slice.
    draw_contour_curves(pic, slice->curvehead);
    CNdelete_dataset(slice);
}

// ---- vectors ------------------------------------------------------------

void draw_vectors(picture &pic)
{
    const CNdataset &ds = pic.ds;
    const CNvectorbox *vb = ds.vecbox.get();
    if (!vb) return;
    const CNdataset_property &dp = ds.data_property;
    // Shafts and heads need a line type; the tail markers further down are drawn even when it is
    // off.
    if (CNsvg_has_line(vb->linetype)) {
        path a(pic.out);
        for (const CNvector *v = vb->vectorhead; v; v = v->next) {
            double dx, dy;
            drawn_vector(dp, *v, dx, dy);
            const double x0 = pic.px(v->x), y0 = pic.py(v->y);
            // The tip is computed in data units and then mapped, so on a log axis the arrow ends
            // at the true position of that value.
            const double x1 = pic.px(v->x + dx), y1 = pic.py(v->y + dy);
            // An arrow with one end that cannot be shown is dropped whole; path alone would keep a
            // lone starting point.
            if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) continue;
            a.to(x0, y0);
            a.to(x1, y1);
            a.lift();
            const double len = std::hypot(x1 - x0, y1 - y0);
            // Arrows of half a pixel or less get no head, which also keeps the divisions by len
            // away from 0. A 10 pixel arrow gets barbs of 3.5, and from about 23 pixels on they
            // stay at 8.
            if (dp.vhead && len > 0.5) {
                // two barbs at 25 degrees from the shaft, at most 8 pixels long
                const double h = std::min(8.0, 0.35 * len);
                arrow_barbs(a, x1, y1, (x0 - x1) / len, (y0 - y1) / len, h, 0.436332);
                a.lift();
            }
        }
        if (a.end_data()) {
            pic.out += " class=\"vectors\" fill=\"none\"";
            stroke(pic.out, vb->linecolor, vb->linetype, vb->linewidth);
            pic.out += "/>\n";
        }
    }
    if (dp.vtail) {
        const int shape = CNsvg_marker_shape(vb->markertype);
        if (shape == 0) return;
        path m(pic.out);
        for (const CNvector *v = vb->vectorhead; v; v = v->next) {
            const double x = pic.px(v->x), y = pic.py(v->y);
            // Tail markers have a fixed radius of 2 pixels and sit at the starting point of the
            // vector.
            if (!std::isnan(x) && !std::isnan(y)) CNappend_svg_marker(m.text(), shape, x, y, 2.0);
        }
        if (m.end_data()) {
            marker_paint(pic.out, shape, vb->markercolor);
            pic.out += "/>\n";
        }
    }
}

// ---- annotations -----------------------------------------------------------

// Page position of an annotation point: data coordinates, or with absolute
// set fractions of the plot area from its lower left corner.
void annotation_point(const picture &pic, const CNannotation &a, const CNcoord &c, double &x,
                      double &y)
{
    if (a.property.absolute) {
        x = pic.L + c.x * pic.W;
        // The fraction counts upwards from the bottom edge while page y grows downwards, hence 1 -
        // y: 0, 0 is the lower left corner and 1, 1 the upper right.
        y = pic.T + (1.0 - c.y) * pic.H;
        if (!std::isfinite(x) || !std::isfinite(y)) x = y = NAN;
        x = std::clamp(x, -1e6, 1e6);
        y = std::clamp(y, -1e6, 1e6);
    } else {
        pic.map(c.x, c.y, c.z, x, y);
    }
}

void draw_annotation(picture &pic, const CNannotation &a)
{
    std::string &out = pic.out;
    const CNannotation_property &p = a.property;
    double x1, y1, x2, y2;
    annotation_point(pic, a, a.pt1, x1, y1);
    annotation_point(pic, a, a.pt2, x2, y2);
    switch (a.type) {
    case CN_AN_RECT: {
        // the four corners mapped one by one, so log and flipped axes hold
        double xa, ya, xb, yb;
        // Each of the other two corners takes x from one point and y from the other.
        CNcoord c12{a.pt1.x, a.pt2.y, a.pt1.z}, c21{a.pt2.x, a.pt1.y, a.pt2.z};
        annotation_point(pic, a, c21, xa, ya);
        annotation_point(pic, a, c12, xb, yb);
        if (!CNsvg_has_line(p.linetype) && p.filltype <= 0) return;
        path r(out);
        // The corners go round the outline; pt1, pt2 and the two mixed corners in any other order
        // would cross.
        r.to(x1, y1); r.to(xa, ya); r.to(x2, y2); r.to(xb, yb); r.close();
        if (!r.end_data()) return;
        attr(out, "fill", p.filltype > 0 ? CNsvg_color(p.fillcolor) : "none");
        if (CNsvg_has_line(p.linetype)) stroke(out, p.linecolor, p.linetype, p.linewidth);
        out += "/>\n";
        return;
    }
    case CN_AN_LINE:
    case CN_AN_ARROW: {
        if (!CNsvg_has_line(p.linetype)) return;
        path l(out);
        l.to(x1, y1);
        l.to(x2, y2);
        const double len = std::hypot(x2 - x1, y2 - y1);
        // The head needs both ends on the page and a shaft longer than half a pixel, so that the
        // direction can be computed.
        if (a.type == CN_AN_ARROW && len > 0.5 && !std::isnan(len)) {
            const double h = std::min(10.0, 0.4 * len);
            l.lift();
            // The head sits at pt2; its barbs are 40 percent of the length, at most 10 pixels,
            // which is reached at a length of 25.
            arrow_barbs(l, x2, y2, (x1 - x2) / len, (y1 - y2) / len, h, 0.4);
        }
        if (!l.end_data()) return;
        out += " fill=\"none\"";
        stroke(out, p.linecolor, p.linetype, p.linewidth);
        out += "/>\n";
        return;
    }
    case CN_AN_POINT: {
        const int shape = CNsvg_marker_shape(p.markertype);
        if (shape == 0 || std::isnan(x1) || std::isnan(y1)) return;
        marker_element(out, shape, x1, y1, CNsvg_marker_radius(p.markersize), p.markercolor);
        return;
    }
    case CN_AN_TEXT: {
        if (!has_text(p.linelabel) || std::isnan(x1) || std::isnan(y1)) return;
        std::string extra = "fill=\"";
        // Text annotations take their fill from the line colour option.
        extra += CNsvg_color(p.linecolor);
        extra += '"';
        text_element(out, x1, y1, nullptr, p.linelabel.c_str(), extra.c_str());
        return;
    }
    default:
        return;
    }
}

// Called twice for each document: with true inside the clipped data group and with false after the
// legend, so each annotation is drawn in exactly one of the passes.
void draw_annotations(picture &pic, bool clipped)
{
    for (const CNannotation *a = pic.ds.annothead; a; a = a->next)
        if ((a->property.doclip != 0) == clipped)
            draw_annotation(pic, *a);
}

// ---- the document -----------------------------------------------------------

void draw_data(picture &pic)
{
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
        // The mesh goes under the curves: the case falls through on purpose to the loop that draws
        // them.
        draw_mesh(pic);
        [[fallthrough]];
    default:
        for (const CNcurve *c = pic.ds.curvehead; c; c = c->next) draw_curve(pic, *c);
        break;
    }
}

} // namespace

void CNdraw_dataset_svg(std::string &out, const CNdataset *ds)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
           "viewBox=\"0 0 640 480\" font-family=\"DejaVu Sans, Arial, sans-serif\" "
           "font-size=\"12\">\n";
    // Without a dataset the result is still a complete document, only empty.
    if (!ds) {
        out += "</svg>\n";
        return;
    }
    out += "<title>";
    if (has_text(ds->label)) CNappend_xml_text(out, ds->label.c_str());
    out += "</title>\n<desc>";
    CNappend_xml_text(out, CNdatatype(ds->datatype));
    out += " dataset ";
    out += std::to_string(ds->ID);
    if (has_text(ds->origin)) {
        out += " from ";
        CNappend_xml_text(out, CNstring_concat(ds->origin.c_str()));
    }
    // The background has to be the first thing painted, as SVG paints in document order.
    out += "</desc>\n<rect width=\"640\" height=\"480\" fill=\"#ffffff\"/>\n";

    picture pic(out, *ds);
    // Must run before anything that uses positions; the clip rectangle just below already needs
    // the plot area.
    layout(pic);
    out += "<defs><clipPath id=\"plotarea\"><rect";
    attr(out, "x", pic.L); attr(out, "y", pic.T); attr(out, "width", pic.W); attr(out, "height", pic.H);
    out += "/></clipPath></defs>\n";

    // The 3D box and the flat grid lie under the data, while the flat axes follow after it so that
    // the frame stays visible.
    if (pic.projected)
        draw_axes3d(pic);
    else
        draw_grid(pic);
    // Only this group is clipped to the plot area; titles, legend and the second pass of
    // annotations may reach beyond it.
    out += "<g class=\"data\" clip-path=\"url(#plotarea)\">\n";
    draw_data(pic);
    if (ds->data_property.annotate)
        draw_annotations(pic, true);
    out += "</g>\n";
    if (!pic.projected)
        draw_axes(pic);
    draw_titles(pic);
    if (pic.legend)
        draw_legend(pic);
    if (ds->data_property.annotate) {
        out += "<g class=\"annotations\">\n";
        draw_annotations(pic, false);
        out += "</g>\n";
    }
    out += "</svg>\n";
}
