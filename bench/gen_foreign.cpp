// Writes two large count-prefixed curve files for the benchmark: a zentra
// file (x y z per point) and a morvik file (x y per point), the same points
// in both, split into curves of equal length. The content depends only on
// the arguments, so every run times the same bytes.
//
//   gen_foreign OUTDIR [NPOINTS [NCURVES]]   (defaults 5000000 and 50)

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A small deterministic generator (xorshift64*), the same on every machine.
struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed) {}
    double next01()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        std::uint64_t r = s * 2685821657736338717ULL;
        return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
    }
};

// An output file with one large buffer; numbers in "%g" form via to_chars.
class Out {
public:
    explicit Out(const std::string &path) : f_(std::fopen(path.c_str(), "wb"))
    {
        if (!f_) {
            std::perror(path.c_str());
            std::exit(1);
        }
        buf_.reserve(1 << 20);
    }
    ~Out()
    {
        flush();
        if (std::fclose(f_) != 0) {
            std::perror("fclose");
            std::exit(1);
        }
    }
    void text(const char *s) { buf_ += s; maybe_flush(); }
    void number(double v, char sep)
    {
        char tmp[64];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::general, 6);
        buf_.append(tmp, r.ptr);
        buf_.push_back(sep);
        maybe_flush();
    }
    void integer(long long v, char sep)
    {
        char tmp[32];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
        buf_.push_back(sep);
        maybe_flush();
    }

private:
    void maybe_flush()
    {
        if (buf_.size() >= (1 << 20)) flush();
    }
    void flush()
    {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
            std::perror("fwrite");
            std::exit(1);
        }
        buf_.clear();
    }
    std::FILE *f_;
    std::string buf_;
};

void write_file(const std::string &path, int ndim, long long npoints, long long ncurves)
{
    Out out(path);
    Rng rng(20261222);
    out.text("# benchmark input: generated, do not edit\n");
    out.text("% toplabel=\"generated curves\" xlabel=Time ylabel=Signal\n");
    if (ndim == 3)
        out.text("0 1000 -50 50 -10 10\n");
    else
        out.text("0 1000 -50 50\n");
    out.integer(ncurves, '\n');
    long long done = 0;
    for (long long c = 0; c < ncurves; ++c) {
        long long n = npoints / ncurves + (c < npoints % ncurves ? 1 : 0);
        char opt[64];
        std::snprintf(opt, sizeof opt, "%% linelabel=\"curve %lld\" linecolor=%lld\n", c,
                      c % 10 + 1);
        out.text(opt);
        out.integer(n, '\n');
        for (long long j = 0; j < n; ++j, ++done) {
            double x = static_cast<double>(done) * 1000.0 / static_cast<double>(npoints);
            double y = 100.0 * rng.next01() - 50.0;
            double z = 20.0 * rng.next01() - 10.0;
            out.number(x, ' ');
            out.number(y, ndim == 3 ? ' ' : '\n');
            if (ndim == 3) out.number(z, '\n');
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [NPOINTS [NCURVES]]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    long long npoints = argc > 2 ? std::atoll(argv[2]) : 5000000;
    long long ncurves = argc > 3 ? std::atoll(argv[3]) : 50;
    if (npoints < 1 || ncurves < 1 || ncurves > npoints) {
        std::fprintf(stderr, "%s: need 1 <= NCURVES <= NPOINTS\n", argv[0]);
        return 2;
    }
    write_file(dir + "/big.zentra", 3, npoints, ncurves);
    write_file(dir + "/big.morvik", 2, npoints, ncurves);
    return 0;
}
