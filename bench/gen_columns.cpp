// Writes the large COLUMN and VECTOR inputs timed by bench/columns.sh.
// The files depend only on the arguments, so every run times the same bytes.
//
//   gen_columns DIR [ROWS [VECTORS]]
//
// DIR/columns.qox      one COLUMN block: a name line "t a b c d" and ROWS rows
//                      of five numbers, split into ten row sets by blank lines
// DIR/vectors.qox      one VECTOR block of VECTORS text lines
// DIR/vectors_bin.qox  the same vectors as one binary block of six arrays
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lcg.h"

namespace {

// Output through one large buffer; numbers in the "%g" form.
class Out {
public:
    explicit Out(const std::string &path) : f_(std::fopen(path.c_str(), "wb"))
    {
        if (!f_) {
            std::fprintf(stderr, "gen_columns: cannot create %s\n", path.c_str());
            std::exit(1);
        }
        buf_.reserve(1 << 20);
    }
    ~Out()
    {
        flush();
        if (std::fclose(f_) != 0) {
            std::fprintf(stderr, "gen_columns: write error\n");
            std::exit(1);
        }
    }
    void text(const char *s) { buf_.append(s); check(); }
    void num(double v)
    {
        char tmp[64];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::general, 6);
        buf_.append(tmp, r.ptr);
        check();
    }
    void raw(const void *p, std::size_t n)
    {
        flush();
        if (std::fwrite(p, 1, n, f_) != n) {
            std::fprintf(stderr, "gen_columns: write error\n");
            std::exit(1);
        }
    }

private:
    void check() { if (buf_.size() > (1u << 20) - 256) flush(); }
    void flush()
    {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
            std::fprintf(stderr, "gen_columns: write error\n");
            std::exit(1);
        }
        buf_.clear();
    }
    std::FILE *f_;
    std::string buf_;
};

void write_columns(const std::string &dir, long rows)
{
    Out o(dir + "/columns.qox");
    o.text("$ DATA=COLUMN\n% xlabel=\"time\" linetype=2\nt a b c d\n");
    Lcg g{12345};
    long per_set = rows / 10 > 0 ? rows / 10 : 1;
    for (long i = 0; i < rows; ++i) {
        if (i > 0 && i % per_set == 0) o.text("\n");
        o.num(static_cast<double>(i) * 0.001);
        for (int c = 0; c < 4; ++c) {
            o.text(" ");
            o.num((g.next() - 0.5) * 200.0);
        }
        o.text("\n");
    }
}

struct Vectors {
    std::vector<double> x, y, z, vx, vy, vz;
};

Vectors make_vectors(long n)
{
    Vectors v;
    Lcg g{67890};
    long side = 1;
    while (side * side < n) ++side;
    for (long i = 0; i < n; ++i) {
        v.x.push_back(static_cast<double>(i % side) * 0.5);
        v.y.push_back(static_cast<double>(i / side) * 0.5);
        v.z.push_back(g.next() * 10.0);
        v.vx.push_back(g.next() * 2.0 - 1.0);
        v.vy.push_back(g.next() * 2.0 - 1.0);
        v.vz.push_back(g.next() * 0.5);
    }
    return v;
}

void write_vectors(const std::string &dir, long n)
{
    Vectors v = make_vectors(n);
    {
        Out o(dir + "/vectors.qox");
        o.text("$ DATA=VECTOR\n% linecolor=4\n");
        for (long i = 0; i < n; ++i) {
            o.num(v.x[i]); o.text(" ");
            o.num(v.y[i]); o.text(" ");
            o.num(v.z[i]); o.text("  ");
            o.num(v.vx[i]); o.text(" ");
            o.num(v.vy[i]); o.text(" ");
            o.num(v.vz[i]); o.text("\n");
        }
    }
    {
        // The arrays hold the values as the text file gives them, so both
        // inputs describe the same field.
        auto round6 = [](std::vector<double> &a) {
            for (double &d : a) {
                char tmp[64];
                auto r = std::to_chars(tmp, tmp + sizeof tmp, d, std::chars_format::general, 6);
                std::from_chars(tmp, r.ptr, d);
            }
        };
        for (auto *a : {&v.x, &v.y, &v.z, &v.vx, &v.vy, &v.vz}) round6(*a);
        Out o(dir + "/vectors_bin.qox");
        std::string head = "$ DATA=VECTOR\n% linecolor=4\n% BINARY=True npts=" +
                           std::to_string(n) + "\n";
        o.text(head.c_str());
        for (auto *a : {&v.x, &v.y, &v.z, &v.vx, &v.vy, &v.vz})
            o.raw(a->data(), a->size() * sizeof(double));
        o.text("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: gen_columns DIR [ROWS [VECTORS]]\n");
        return 2;
    }
    long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
    long nvec = argc > 3 ? std::atol(argv[3]) : 1000000;
    if (rows < 1 || nvec < 1) {
        std::fprintf(stderr, "gen_columns: counts must be positive\n");
        return 2;
    }
    write_columns(argv[1], rows);
    write_vectors(argv[1], nvec);
    return 0;
}
