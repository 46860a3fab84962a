// Deterministic generator of large QOX curve files for the benchmark.
//
//   qoxgen text2d|bin2d|text3d|bin3d NPOINTS NCURVES OUTFILE
//
// The same seed always gives the same bytes. Text values are written in
// "%g" form with per-curve point IDs 0..n-1, so that converting a text file
// to text reproduces it and its binary twin carries the same values.
#include "writer/output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 64-bit linear congruential generator: fixed arithmetic, so the output
// does not depend on the standard library's distributions.
struct Lcg {
    std::uint64_t s;
    std::uint64_t next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 11;
    }
    // A value of six decimal digits in [-1, 1).
    double unit() { return (static_cast<long long>(next() % 2000000) - 1000000) * 1e-6; }
};

int usage()
{
    std::fprintf(stderr, "usage: qoxgen text2d|bin2d|text3d|bin3d NPOINTS NCURVES OUTFILE\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) return usage();
    std::string kind = argv[1];
    long long npoints = std::atoll(argv[2]);
    long long ncurves = std::atoll(argv[3]);
    if (npoints <= 0 || ncurves <= 0 || ncurves > npoints) return usage();
    bool three = kind == "text3d" || kind == "bin3d";
    bool binary = kind == "bin2d" || kind == "bin3d";
    if (!three && kind != "text2d" && kind != "bin2d") return usage();

    FILE *fp = std::fopen(argv[4], "w");
    if (!fp) {
        std::perror(argv[4]);
        return 1;
    }
    CNoutput out(fp);
    out.write("# benchmark input, generated\n");
    out.write(three ? "$ DATA=CURVE3D NAME=\"bench\"\n" : "$ DATA=CURVE2D NAME=\"bench\"\n");
    out.write("% toplabel  = \"generated curves\"\n");

    Lcg rng{20261222};
    std::vector<double> xs, ys, zs;
    for (long long c = 0; c < ncurves; ++c) {
        long long n = npoints / ncurves + (c < npoints % ncurves ? 1 : 0);
        xs.resize(n);
        ys.resize(n);
        zs.resize(n);
        double walk = 0;
        for (long long i = 0; i < n; ++i) {
            // Text and binary forms carry the values the text form reads back.
            char b[CN_NUMBER_ROOM];
            xs[i] = std::strtod(std::string(b, CNformat_double(b, c * 100.0 + i * 0.01)).c_str(), nullptr);
            walk += rng.unit();
            ys[i] = std::strtod(std::string(b, CNformat_double(b, walk)).c_str(), nullptr);
            zs[i] = three ? rng.unit() * 1e3 : 0.0;
            if (three) zs[i] = std::strtod(std::string(b, CNformat_double(b, zs[i])).c_str(), nullptr);
        }
        out.put('\n');
        if (c % 10 == 0) out.write("% linecolor = 2\n");
        if (binary) {
            out.write("% BINARY=True npts=");
            out.put_int(static_cast<int>(n));
            out.put('\n');
            for (double v : xs) out.put_binary_double(v);
            for (double v : ys) out.put_binary_double(v);
            if (three)
                for (double v : zs) out.put_binary_double(v);
        } else {
            for (long long i = 0; i < n; ++i) {
                char *p = out.reserve(4 * CN_NUMBER_ROOM);
                p = CNformat_double(p, xs[i]);
                *p++ = ' ';
                p = CNformat_double(p, ys[i]);
                *p++ = ' ';
                if (three) {
                    p = CNformat_double(p, zs[i]);
                    *p++ = ' ';
                }
                p = CNformat_int(p, static_cast<int>(i));
                *p++ = '\n';
                out.commit(p);
            }
        }
    }
    out.write("\n$ END\n");
    int status = out.finish();
    if (std::fclose(fp) != 0) status = -1;
    if (status) {
        std::fprintf(stderr, "qoxgen: error writing %s\n", argv[4]);
        return 1;
    }
    return 0;
}
