// The speed floor of a text conversion: read every number of a text file
// with std::from_chars and write it back with std::to_chars, nothing else.
//
//   qoxfloor INFILE OUTFILE
//
// Lines that do not start like a number (headers, options, comments) are
// copied unchanged; blank-separated numbers of a data line are converted
// one by one and written with one blank between them. The input is read in
// one go and the output goes through one large buffer, so the figure is
// what number conversion and the bytes themselves cost.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool starts_number(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qoxfloor INFILE OUTFILE\n");
        return 2;
    }
    FILE *in = std::fopen(argv[1], "rb");
    if (!in) { std::perror(argv[1]); return 1; }
    std::string text;
    {
        std::vector<char> chunk(1 << 20);
        std::size_t n;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) text.append(chunk.data(), n);
        std::fclose(in);
    }
    FILE *out = std::fopen(argv[2], "wb");
    if (!out) { std::perror(argv[2]); return 1; }

    const std::size_t cap = 1 << 20;
    std::vector<char> buf(cap + 4096);
    std::size_t len = 0;
    bool ok = true;
    auto flush = [&] {
        if (len && std::fwrite(buf.data(), 1, len, out) != len) ok = false;
        len = 0;
    };

    long long numbers = 0;
    const char *p = text.data(), *end = p + text.size();
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', end - p));
        if (!eol) eol = end;
        if (len > cap) flush();
        if (p < eol && starts_number(*p)) {
            bool first = true;
            while (p < eol) {
                while (p < eol && (*p == ' ' || *p == '\t')) ++p;
                if (p == eol) break;
                double v;
                auto r = std::from_chars(p, eol, v);
                if (r.ec != std::errc()) break;
                p = r.ptr;
                if (!first) buf[len++] = ' ';
                first = false;
                len = std::to_chars(buf.data() + len, buf.data() + len + 32, v).ptr - buf.data();
                ++numbers;
                if (len > cap) flush();
            }
        } else {
            std::size_t n = eol - p;
            if (n > 4000) { flush(); if (std::fwrite(p, 1, n, out) != n) ok = false; }
            else { std::memcpy(buf.data() + len, p, n); len += n; }
        }
        buf[len++] = '\n';
        p = eol + 1;
    }
    flush();
    if (std::fclose(out) != 0) ok = false;
    if (!ok) { std::fprintf(stderr, "qoxfloor: error writing %s\n", argv[2]); return 1; }
    std::fprintf(stderr, "qoxfloor: %lld numbers\n", numbers);
    return 0;
}
