/*
 * Keeps the settings of a 3-D view and derives from them the 4 by 4 matrix that takes a data point
 * to the viewport. Points are row vectors, so in a product the left matrix acts first and
 * translations stand in row 3. CNinitialize_view sets defaults for the given data limits,
 * CNparse_view_property stores and flags single options, and CNset_view_property merges the
 * flagged ones into another view. A changed setting reaches the matrix only when
 * CNcalculate_view_transfo runs, which the first and last of these do themselves.
 */
#include "options/view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input/message.h"
#include "options/format.h"
#include "options/tokenizer.h"

namespace {

constexpr int B = CN_KEY_BOOLEAN;
constexpr int D = CN_KEY_DOUBLE;

// Searched in order; no double row is range-checked.
constexpr CNkeyword view_keywords[] = {
    {"eyepos.x", 0, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"eyepos_x", 0, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"eyepos.y", 1, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"eyepos_y", 1, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"eyepos.z", 2, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"eyepos_z", 2, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter.x", 3, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter_x", 3, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter.y", 4, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter_y", 4, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter.z", 5, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"viewcenter_z", 5, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window.xmin", 6, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window_xmin", 6, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window.xmax", 7, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window_xmax", 7, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window.ymin", 8, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window_ymin", 8, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window.ymax", 9, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"window_ymax", 9, D, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"leftworld", 10, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"axislabel", 11, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"axismove", 12, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"axisscale", 13, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"hiddenline", 14, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"paintcube", 15, B, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
};

// Lengths at or below this count as zero.
constexpr double tiny = 1e-99;

void zero_matrix(CNmatrix m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = 0.0;
}

void identity_matrix(CNmatrix m)
{
    zero_matrix(m);
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
}

void scale_matrix(CNmatrix m, double sx, double sy, double sz)
{
    identity_matrix(m);
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
}

void translation_matrix(CNmatrix m, double tx, double ty, double tz)
{
    identity_matrix(m);
    m[3][0] = tx;
    m[3][1] = ty;
    m[3][2] = tz;
}

// A scale of -1 reflects along one axis. An axis other than 0, 1 or 2 gives a message and the
// identity, so the matrix is filled in every case.
void mirror_matrix(CNmatrix m, int axis)
{
    switch (axis) {
    case 0: scale_matrix(m, -1.0, 1.0, 1.0); break;
    case 1: scale_matrix(m, 1.0, -1.0, 1.0); break;
    case 2: scale_matrix(m, 1.0, 1.0, -1.0); break;
    default:
        CNmessage(CNseverity::error, CNchannel::err, "Error: Unrecognized axis-type!\n");
        CNmessage(CNseverity::error, CNchannel::err, "No mirroring will be applied\n");
        identity_matrix(m);
        break;
    }
}

void copy_matrix(CNmatrix dest, const CNmatrix src)
{
    // sizeof names the type because dest, as an array parameter, is only a pointer here.
    std::memcpy(dest, src, sizeof(CNmatrix));
}

// result = a * b; result may be a or b.
void multiply_matrices(const CNmatrix a, const CNmatrix b, CNmatrix result)
{
    // The product is built in t because writing into result directly would change a or b while
    // they are still being read; CNcalculate_view_transfo passes m as both a and result.
    CNmatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            t[i][j] = s;
        }
    copy_matrix(result, t);
}

void fill_matrix(CNmatrix m, double a00, double a01, double a02, double a03, double a10,
                 double a11, double a12, double a13, double a20, double a21, double a22,
                 double a23, double a30, double a31, double a32, double a33)
{
    m[0][0] = a00; m[0][1] = a01; m[0][2] = a02; m[0][3] = a03;
    m[1][0] = a10; m[1][1] = a11; m[1][2] = a12; m[1][3] = a13;
    m[2][0] = a20; m[2][1] = a21; m[2][2] = a22; m[2][3] = a23;
    m[3][0] = a30; m[3][1] = a31; m[3][2] = a32; m[3][3] = a33;
}

// The rotation that puts the eye on the positive z axis and the up vector
// in the upper half of the y-z plane.
void rotation_matrix(CNmatrix r, const CNcoord &eye, const CNcoord &up)
{
    const double ex = eye.x, ey = eye.y, ez = eye.z;
    const double d = std::sqrt(ey * ey + ez * ez);
    const double len = std::sqrt(ex * ex + ey * ey + ez * ez);

    CNmatrix rx, ry, rz;
    // Turns about x until the eye lies in the x-z plane: eye (12, 3, 4) has d 5 and goes to (12,
    // 0, 5). An eye on the x axis has d 0 and is already in that plane, so the division is
    // skipped.
    if (d > tiny)
        fill_matrix(rx, 1, 0, 0, 0, 0, ez / d, ey / d, 0, 0, -ey / d, ez / d, 0, 0, 0, 0, 1);
    else
        identity_matrix(rx);
    // Turns about y until the eye lies on the positive z axis: (12, 0, 5) has length 13 and goes
    // to (0, 0, 13). An eye at the origin has no direction and gets no turn.
    if (len > tiny)
        fill_matrix(ry, d / len, 0, ex / len, 0, 0, 1, 0, 0, -ex / len, 0, d / len, 0, 0, 0, 0, 1);
    else
        identity_matrix(ry);

    CNmatrix rxy;
    multiply_matrices(rx, ry, rxy);
    const CNcoord u = CNtransform_point(up, rxy);
    const double s = std::sqrt(u.x * u.x + u.y * u.y);
    // Turns about z so that u, the up vector after the first two turns, lands at x = 0 and y = s.
    // If up points along the line of sight, s is 0 and no angle is defined, so the identity is
    // used.
    if (s > tiny)
        fill_matrix(rz, u.y / s, u.x / s, 0, 0, -u.x / s, u.y / s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    else
        identity_matrix(rz);
    multiply_matrices(rxy, rz, r);
}

const char *tf(short b)
{
    return b ? "TRUE" : "FALSE";
}

} // namespace

CNview::CNview()
{
    // The default view covers the unit cube. CNwrite_view_options builds such a view to compare
    // against, so a default changed here also changes what is written.
    CNinitialize_view(this, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0);
}

std::unique_ptr<CNview> CNcreate_view()
{
    std::unique_ptr<CNview> view(new (std::nothrow) CNview);
    if (!view) {
        CNmessage(CNseverity::error, CNchannel::err, "Error! Insufficient memory!\n");
        CNmessage(CNseverity::error, CNchannel::err,
                  "Cannot allocate CNview in CNcreate_view()!\n");
        // The process ends here when allocation fails, so the function never returns null.
        std::exit(-1);
    }
    return view;
}

void CNdelete_view(std::unique_ptr<CNview> &view)
{
    view.reset();
}

void CNinitialize_view(CNview *view, double xmin, double xmax, double ymin, double ymax,
                       double zmin, double zmax)
{
    if (!view) return;
    view->flag = 0;
    view->viewcenter = {(xmin + xmax) / 2.0, (ymin + ymax) / 2.0, (zmin + zmax) / 2.0};
    view->eyepos = {1.0, 1.5, 0.5};
    view->upvector = {0.0, 0.0, 1.0};
    view->xmin = xmin;
    view->xmax = xmax;
    view->ymin = ymin;
    view->ymax = ymax;
    view->zmin = zmin;
    view->zmax = zmax;

    view->window = {-0.7, 0.7, -0.7, 0.7};
    // The window is relative to the longest side of the data box, found here: limits 0..10, 0..5
    // and 0..2 give len 10 and a world window of about -7 to 7 in both directions.
    double len = xmax - xmin;
    if (ymax - ymin > len) len = ymax - ymin;
    if (zmax - zmin > len) len = zmax - zmin;
    view->worldwindow = {view->window.xmin * len, view->window.xmax * len,
                         view->window.ymin * len, view->window.ymax * len};

    view->viewport = {0.0, 1.0, 0.0, 1.0};
    view->leftworld = 1;
    view->axisscale = 1;
    view->axislabel = 1;
    view->axismove = 0;
    view->hiddenline = 0;
    view->paintcube = 0;
    view->perspective = 0;
    // Must stay last, since it reads the centre, eye, limits, switches and windows set above.
    CNcalculate_view_transfo(view);
}

// Appends each step to m in the order it acts on a point: centre to the origin, scaling, rotation,
// mirroring, window to viewport. Scaling and rotation work about the origin, so the translation
// has to precede them, and scaling must come before rotation while the data axes still lie along
// x, y and z.
void CNcalculate_view_transfo(CNview *view)
{
    if (!view) return;
    CNmatrix m, step;

    translation_matrix(m, -view->viewcenter.x, -view->viewcenter.y, -view->viewcenter.z);

    // Stretches each axis to the longest side, which makes the data box a cube: sides 10, 5 and 2
    // get the factors 1, 2 and 5. An axis without extent keeps factor 1 instead of dividing by
    // zero.
    if (view->axisscale) {
        const double dx = view->xmax - view->xmin;
        const double dy = view->ymax - view->ymin;
        const double dz = view->zmax - view->zmin;
        double len = dx;
        if (dy > len) len = dy;
        if (dz > len) len = dz;
        scale_matrix(step, dx > tiny ? len / dx : 1.0, dy > tiny ? len / dy : 1.0,
                     dz > tiny ? len / dz : 1.0);
        multiply_matrices(m, step, m);
    }

    // The rotation is normalised by the eye's length, so only the direction of eyepos matters, not
    // its distance.
    rotation_matrix(step, view->eyepos, view->upvector);
    multiply_matrices(m, step, m);

    // Coming after the rotation, the mirroring swaps left and right in the picture, not along the
    // data's own x axis.
    if (view->leftworld) {
        mirror_matrix(step, 0);
        multiply_matrices(m, step, m);
    }

    CNscale_window_to_viewport(step, view->worldwindow.xmin, view->worldwindow.xmax,
                               view->worldwindow.ymin, view->worldwindow.ymax,
                               view->viewport.xmin, view->viewport.xmax, view->viewport.ymin,
                               view->viewport.ymax);
    multiply_matrices(m, step, m);
    copy_matrix(view->transform, m);
}

void CNscale_window_to_viewport(CNmatrix matrix, double wxmin, double wxmax, double wymin,
                                double wymax, double vxmin, double vxmax, double vymin,
                                double vymax)
{
    // Maps the window linearly onto the viewport: -7..7 onto 0..1 gives scale 1/14 and offset 0.5,
    // so 7 becomes 1. The window needs a nonzero width and height because the scales divide by
    // them. z passes through unchanged.
    const double sx = (vxmax - vxmin) / (wxmax - wxmin);
    const double sy = (vymax - vymin) / (wymax - wymin);
    identity_matrix(matrix);
    matrix[0][0] = sx;
    matrix[1][1] = sy;
    matrix[3][0] = vxmin - wxmin * sx;
    matrix[3][1] = vymin - wymin * sy;
}

CNcoord CNtransform_point(CNcoord p, const CNmatrix m)
{
    // Takes p as the row vector (x, y, z, 1) and divides by the fourth component. For the matrices
    // composed by CNcalculate_view_transfo the last column is 0, 0, 0, 1, so the divisor is 1.
    double r[4];
    for (int j = 0; j < 4; ++j) r[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

// Returns 1 for a known keyword even when its boolean text was not understood; the field is then 0
// and its bit is set. The view's transform is not recomputed here; CNset_view_property does that
// for the view it merges into.
int CNparse_view_property(CNview *view, const char *keyword, const char *value, int verbose)
{
    if (!view) return 0;
    CNkeyvalue kv;
    const CNkeyword *row = CNassign_table_keyword(view_keywords, keyword, value, verbose, kv);
    if (!row) return 0;

    // The bit stands for a whole point or window, not one coordinate: after eyepos.x alone, a
    // merge copies this view's y and z as well.
    auto real = [&](double &field, int bit) {
        field = kv.dval;
        view->flag |= bit;
    };
    auto boolean = [&](short &field, int bit) {
        field = kv.bval;
        view->flag |= bit;
    };
    switch (row->id) {
    case 0: real(view->eyepos.x, CN_VW_EYEPOS); break;
    case 1: real(view->eyepos.y, CN_VW_EYEPOS); break;
    case 2: real(view->eyepos.z, CN_VW_EYEPOS); break;
    case 3: real(view->viewcenter.x, CN_VW_VIEWCENTER); break;
    case 4: real(view->viewcenter.y, CN_VW_VIEWCENTER); break;
    case 5: real(view->viewcenter.z, CN_VW_VIEWCENTER); break;
    case 6: real(view->window.xmin, CN_VW_WINDOW); break;
    case 7: real(view->window.xmax, CN_VW_WINDOW); break;
    case 8: real(view->window.ymin, CN_VW_WINDOW); break;
    case 9: real(view->window.ymax, CN_VW_WINDOW); break;
    case 10: boolean(view->leftworld, CN_VW_LEFTWORLD); break;
    case 11: boolean(view->axislabel, CN_VW_AXISLABEL); break;
    case 12: boolean(view->axismove, CN_VW_AXISMOVE); break;
    case 13: boolean(view->axisscale, CN_VW_AXISSCALE); break;
    case 14: boolean(view->hiddenline, CN_VW_HIDDENLINE); break;
    case 15: boolean(view->paintcube, CN_VW_PAINTCUBE); break;
    default: break;
    }
    return 1;
}

void CNset_view_property(CNview *dest, const CNview *src)
{
    if (!dest || !src) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error in CNset_view_property() : Null view structure!\n");
        return;
    }
    const int f = src->flag;
    // With nothing flagged, dest keeps its transform too.
    if (f == 0) return;
    dest->flag |= f;
    if (f & CN_VW_EYEPOS) dest->eyepos = src->eyepos;
    if (f & CN_VW_VIEWCENTER) dest->viewcenter = src->viewcenter;
    // the world window was derived at initialisation and stays as it is
    if (f & CN_VW_WINDOW) dest->window = src->window;
    if (f & CN_VW_LEFTWORLD) dest->leftworld = src->leftworld;
    if (f & CN_VW_AXISSCALE) dest->axisscale = src->axisscale;
    if (f & CN_VW_AXISLABEL) dest->axislabel = src->axislabel;
    if (f & CN_VW_AXISMOVE) dest->axismove = src->axismove;
    if (f & CN_VW_HIDDENLINE) dest->hiddenline = src->hiddenline;
    if (f & CN_VW_PAINTCUBE) dest->paintcube = src->paintcube;
    // The merged settings are combined with dest's own data limits and world window, which are not
    // copied from src.
    CNcalculate_view_transfo(dest);
}

void CNwrite_view_options(std::string &out, const CNview *view)
{
    if (!view) return;
    // The choice of what to write rests on comparison with a fresh default view, not on flag, so
    // an option given with its default value is left out.
    const CNview def;
    // The lines below use both "key = value" and "key= value"; CNparse_pairs reads either form.
    if (view->leftworld != def.leftworld)
        CNappend_printf(out, "%% leftworld = %s\n", tf(view->leftworld));
    if (view->axisscale != def.axisscale)
        CNappend_printf(out, "%% axisscale= %s\n", tf(view->axisscale));
    if (view->axislabel != def.axislabel)
        CNappend_printf(out, "%% axislabel= %s\n", tf(view->axislabel));
    if (view->axismove != def.axismove)
        CNappend_printf(out, "%% axismove = %s\n", tf(view->axismove));
    if (view->hiddenline != def.hiddenline)
        CNappend_printf(out, "%% hiddenline= %s\n", tf(view->hiddenline));
    if (view->paintcube != def.paintcube)
        CNappend_printf(out, "%% paintcube= %s\n", tf(view->paintcube));
}
