// Small contour datasets built by hand and the text of the curves that
// tracing leaves on them, shared by the tracing tests.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/dataset.h"

namespace ctest {

struct DatasetDeleter {
    void operator()(CNdataset *ds) const { CNdelete_dataset(ds); }
};
using Dataset = std::unique_ptr<CNdataset, DatasetDeleter>;

// A rectangular grid: the value of point (i, j) is v[i + j * x.size()].
struct Grid {
    std::vector<double> x, y, v;
};

// Layouts of the hand-built mesh.
constexpr int RECTS = 0;    // one rectangle (a, b, d, c) per cell
constexpr int TRIAS = 1;    // two triangles (a, b, c) and (d, b, c) per cell

// A CN_CONTOUR dataset whose mesh is built here from the grid, with the
// corners a = (i, j), b = (i, j+1), c = (i+1, j), d = (i+1, j+1) of every
// cell; bounds and the contour range come from the data.
inline Dataset grid_dataset(const Grid &g, int layout)
{
    const std::size_t nx = g.x.size(), ny = g.y.size();
    double b[6] = {1e99, -1e99, 1e99, -1e99, 1e99, -1e99};
    auto widen = [](double *lo, double *hi, double v) {
        if (v < *lo) *lo = v;
        if (v > *hi) *hi = v;
    };
    for (double v : g.x) widen(&b[0], &b[1], v);
    for (double v : g.y) widen(&b[2], &b[3], v);
    for (double v : g.v) widen(&b[4], &b[5], v);
    Dataset ds(CNmake_dataset("grid.qox", "grid", CN_CONTOUR, b[0], b[1], b[2], b[3], b[4],
                              b[5], b[0], b[1], b[2], b[3], b[4], b[5], 0));
    ds->data_property.cmin = b[4];
    ds->data_property.cmax = b[5];

    std::vector<CNnode *> nodes(nx * ny);
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < ny; ++j) {
            CNpoint *P = CNinsert_tailpoint(ds->pointhead, ds->pointtail, g.x[i], g.y[j], 0.0,
                                            static_cast<int>(i * ny + j));
            nodes[i + j * nx] = CNinsert_tailnode(ds->nodehead, ds->nodetail, P,
                                                  g.v[i + j * nx], static_cast<int>(i * ny + j));
        }
    int id = 0;
    for (std::size_t i = 0; i + 1 < nx; ++i)
        for (std::size_t j = 0; j + 1 < ny; ++j) {
            CNnode *a = nodes[i + j * nx], *bb = nodes[i + (j + 1) * nx];
            CNnode *c = nodes[i + 1 + j * nx], *d = nodes[i + 1 + (j + 1) * nx];
            if (layout == RECTS) {
                CNinsert_rect(ds->recthead, ds->recttail, a, bb, d, c, id++);
            } else {
                CNinsert_tria(ds->triahead, ds->triatail, a, bb, c, 0, id++);
                CNinsert_tria(ds->triahead, ds->triatail, d, bb, c, 0, id++);
            }
        }
    return ds;
}

// Makes the levels explicit (the chooser is then not called).
inline void set_levels(CNdataset *ds, const std::vector<double> &levels)
{
    CNdelete_contstep_list(ds->cstephead, ds->csteptail);
    for (double v : levels) CNinsert_contstep(ds->cstephead, ds->csteptail, v);
    ds->data_property.stepmethod = CN_STEP_LEVELS;
}

// One line per curve: "ID label ltN lcN: (x,y) (x,y) ...", the points in %g.
// A point whose z is not the level of its curve's first point, or whose ID
// is not 0, is marked with a "!".
inline std::string curves_text(const CNcurve *curvehead)
{
    std::string s;
    char buf[200];
    for (const CNcurve *C = curvehead; C; C = C->next) {
        const CNcurve_property &p = C->property;
        std::snprintf(buf, sizeof buf, "%d %s lt%d lc%d:", C->ID,
                      p.linelabel ? p.linelabel.c_str() : "-", p.linetype, p.linecolor);
        s += buf;
        for (const CNpoint_data &P : C->points) {
            const bool odd = P.z != C->points.front().z || P.ID != 0;
            std::snprintf(buf, sizeof buf, " (%g,%g)%s", P.x, P.y, odd ? "!" : "");
            s += buf;
        }
        s += "\n";
    }
    return s;
}

inline std::string curves_text(const CNdataset *ds)
{
    return curves_text(ds->curvehead);
}

// Every field of every curve and point, the numbers in hexadecimal, so two
// texts are equal only when the curves agree to the last bit.
inline std::string exact_curves_text(const CNcurve *curvehead)
{
    std::string s;
    char buf[300];
    for (const CNcurve *C = curvehead; C; C = C->next) {
        const CNcurve_property &p = C->property;
        std::snprintf(buf, sizeof buf, "curve %d flag %d '%s' lw%d lt%d lc%d ms%d mt%d mc%d ft%d fc%d\n",
                      C->ID, p.flag, p.linelabel ? p.linelabel.c_str() : "-", p.linewidth,
                      p.linetype, p.linecolor, p.markersize, p.markertype, p.markercolor,
                      p.filltype, p.fillcolor);
        s += buf;
        for (const CNpoint_data &P : C->points) {
            std::snprintf(buf, sizeof buf, "  %a %a %a %d\n", P.x, P.y, P.z, P.ID);
            s += buf;
        }
    }
    return s;
}

inline std::string exact_curves_text(const CNdataset *ds)
{
    return exact_curves_text(ds->curvehead);
}

} // namespace ctest
