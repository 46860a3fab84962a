// Writes the large CONTOUR and GRID4D inputs timed by bench/grids.sh and
// the CONTCURVE polygons timed by bench/contcurve.sh. The files depend only
// on the arguments, so every run times the same bytes.
//
//   gen_grids contour smooth|noisy text|bin N INTERP NLEVELS OUTFILE
//   gen_grids grid4d text|bin N OUTFILE
//   gen_grids contcurve text|bin N OUTFILE
//
// contour: one N x N CONTOUR block with its x and y coordinates given, the
//          option interp=INTERP and, when NLEVELS > 0, a contours list of
//          NLEVELS levels spread over the value range (else the default
//          levels). smooth is a few waves over the grid, noisy the same
//          waves with noise of a third of their amplitude at every point.
// grid4d:  one N x N x N GRID4D block with its coordinates given.
// contcurve: one CONTCURVE block of one polygon of N points scattered
//          uniformly over a 1000 x 1000 square, no two at the same place,
//          with the waves of the smooth grid as their values.
// Text arrays are written ten numbers to a line in "%g" form; binary arrays
// carry the values their text form reads back.
#include "writer/output.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lcg.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: gen_grids contour smooth|noisy text|bin N INTERP NLEVELS OUTFILE\n"
                         "       gen_grids grid4d text|bin N OUTFILE\n"
                         "       gen_grids contcurve text|bin N OUTFILE\n");
    return 2;
}

// v as its "%g" text reads it back.
double as_text(double v)
{
    char b[CN_NUMBER_ROOM];
    return std::strtod(std::string(b, CNformat_double(b, v)).c_str(), nullptr);
}

// One array: after "% BINARY=True" in binary, else ten numbers to a line.
void write_array(CNoutput &out, const std::vector<double> &a, bool binary)
{
    if (binary) {
        out.write("% BINARY=True\n");
        for (double v : a) out.put_binary_double(v);
        return;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char *p = out.reserve(CN_NUMBER_ROOM + 2);
        p = CNformat_double(p, a[i]);
        *p++ = (i % 10 == 9 || i + 1 == a.size()) ? '\n' : ' ';
        out.commit(p);
    }
}

std::vector<double> axis(int n, double lo, double hi)
{
    std::vector<double> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i)] = as_text(n > 1 ? lo + i * (hi - lo) / (n - 1) : lo);
    return a;
}

void write_axis(CNoutput &out, char name, const std::vector<double> &a, bool binary)
{
    out.write("% N");
    out.put(name);
    out.put('=');
    out.put_int(static_cast<int>(a.size()));
    out.write("\n% ");
    out.put(name);
    out.write("GRID\n");
    write_array(out, a, binary);
}

void contour(CNoutput &out, bool noisy, bool binary, int n, int interp, int nlevels)
{
    const double pi = 3.14159265358979323846;
    std::vector<double> x = axis(n, 0.0, 10.0), y = axis(n, -5.0, 5.0);
    std::vector<double> z(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    Lcg rng{20260101};
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double xi = x[static_cast<std::size_t>(i)], yj = y[static_cast<std::size_t>(j)];
            double v = std::sin(xi * pi / 5.0) * std::cos(yj * pi / 5.0) + 0.1 * xi;
            if (noisy) v += (rng.next() - 0.5) * 0.66;
            z[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] =
                as_text(v);
        }
    out.write(noisy ? "$ DATA=CONTOUR NAME=\"noisy\"\n" : "$ DATA=CONTOUR NAME=\"smooth\"\n");
    out.write("% interp=");
    out.put_int(interp);
    out.put('\n');
    if (nlevels > 0) {
        // levels spread over the range the waves cover
        out.write("% contours=(");
        for (int k = 0; k < nlevels; ++k) {
            if (k) out.put(' ');
            char b[CN_NUMBER_ROOM];
            out.write(std::string_view(b, static_cast<std::size_t>(
                                              CNformat_double(b, -0.9 + 2.8 * (k + 0.5) / nlevels) - b)));
        }
        out.write(")\n");
    }
    write_axis(out, 'X', x, binary);
    write_axis(out, 'Y', y, binary);
    out.write("# z-array\n");
    write_array(out, z, binary);
}

void grid4d(CNoutput &out, bool binary, int n)
{
    std::vector<double> x = axis(n, 0.0, 1.0), y = axis(n, 0.0, 2.0), z = axis(n, -1.0, 1.0);
    std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> t(nn * nn * nn);
    for (std::size_t k = 0; k < nn; ++k)
        for (std::size_t j = 0; j < nn; ++j)
            for (std::size_t i = 0; i < nn; ++i)
                t[(k * nn + j) * nn + i] = as_text(x[i] * x[i] + y[j] - z[k] * y[j]);
    out.write("$ DATA=GRID4D NAME=\"volume\"\n");
    write_axis(out, 'X', x, binary);
    write_axis(out, 'Y', y, binary);
    write_axis(out, 'Z', z, binary);
    out.write("# t-array\n");
    write_array(out, t, binary);
}

void contcurve(CNoutput &out, bool binary, int n)
{
    const double pi = 3.14159265358979323846;
    std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> x, y, z;
    x.reserve(nn);
    y.reserve(nn);
    z.reserve(nn);
    std::set<std::pair<double, double>> taken;   // the triangulation refuses repeated points
    Lcg rng{20260102};
    while (x.size() < nn) {
        double xi = as_text(rng.next() * 1000.0), yi = as_text(rng.next() * 1000.0);
        if (!taken.insert({xi, yi}).second) continue;
        x.push_back(xi);
        y.push_back(yi);
        z.push_back(as_text(std::sin(xi * pi / 250.0) * std::cos(yi * pi / 250.0) + 0.001 * xi));
    }
    out.write("$ DATA=CONTCURVE NAME=\"scattered\"\n");
    if (binary) {
        out.write("% binary npts=");
        out.put_int(n);
        out.put('\n');
        for (const std::vector<double> *a : {&x, &y, &z})
            for (double v : *a) out.put_binary_double(v);
        out.put('\n');
        return;
    }
    for (std::size_t i = 0; i < nn; ++i) {
        char *p = out.reserve(3 * CN_NUMBER_ROOM + 3);
        p = CNformat_double(p, x[i]);
        *p++ = ' ';
        p = CNformat_double(p, y[i]);
        *p++ = ' ';
        p = CNformat_double(p, z[i]);
        *p++ = '\n';
        out.commit(p);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return usage();
    std::string family = argv[1];
    const char *path = nullptr;
    bool contour_family = family == "contour";
    bool three_args = family == "grid4d" || family == "contcurve";
    if (contour_family ? argc != 8 : !three_args || argc != 5) return usage();
    std::string kind = contour_family ? argv[2] : "";
    std::string form = argv[contour_family ? 3 : 2];
    int n = std::atoi(argv[contour_family ? 4 : 3]);
    if (n < 2 || (form != "text" && form != "bin")) return usage();
    if (contour_family && kind != "smooth" && kind != "noisy") return usage();
    path = argv[argc - 1];

    FILE *fp = std::fopen(path, "w");
    if (!fp) {
        std::perror(path);
        return 1;
    }
    CNoutput out(fp);
    out.write("# benchmark input, generated\n");
    if (contour_family)
        contour(out, kind == "noisy", form == "bin", n, std::atoi(argv[5]), std::atoi(argv[6]));
    else if (family == "contcurve")
        contcurve(out, form == "bin", n);
    else
        grid4d(out, form == "bin", n);
    out.write("\n$ END\n");
    int status = out.finish();
    if (std::fclose(fp) != 0) status = -1;
    if (status) {
        std::fprintf(stderr, "gen_grids: error writing %s\n", path);
        return 1;
    }
    return 0;
}
