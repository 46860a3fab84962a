#include "plot/axis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plot/text.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A range of positive width that still leaves room for ticks in double
// precision; infinite and NaN ends become the nearest sensible value.
void repair_linear(double &lo, double &hi)
{
    if (!std::isfinite(lo)) lo = std::isfinite(hi) ? hi - 1.0 : 0.0;
    if (!std::isfinite(hi)) hi = lo + 1.0;
    if (lo > hi) std::swap(lo, hi);
    // keep the width finite
    lo = std::max(lo, -1e300);
    hi = std::min(hi, 1e300);
    const double mag = std::max(std::fabs(lo), std::fabs(hi));
    if (hi - lo <= mag * 1e-12 || hi - lo < 1e-290) {
        const double d = mag > 0.0 ? mag * 0.05 : 0.5;
        lo -= d;
        hi += d;
    }
}

void repair_log(double &lo, double &hi)
{
    if (std::isnan(lo)) lo = 0.0;
    if (std::isnan(hi)) hi = 0.0;
    if (lo > hi) std::swap(lo, hi);
    if (!(hi > 0.0)) {
        lo = 1.0;
        hi = 10.0;
    }
    hi = std::min(hi, 1e300);
    if (!(lo > 0.0) || lo < 1e-300)
        lo = std::max(hi * 1e-3, 1e-300);
    if (hi <= lo * (1.0 + 1e-9)) {
        lo /= 2.0;
        hi *= 2.0;
    }
}

CNplot_scale linear_scale(double lo, double hi, int n, bool autorange, bool fixed_lo,
                         bool fixed_hi)
{
    CNplot_scale s;
    repair_linear(lo, hi);
    if (!autorange) {
        s.lo = lo;
        s.hi = hi;
        for (int i = 0; i <= n; ++i)
            s.major.push_back(i == n ? hi : lo + (hi - lo) * i / n);
        return s;
    }
    // among the round steps near the wished one, the one whose rounded
    // range wastes least room, with between half and one and a half times
    // the wished number of intervals; on a tie the one nearer that number
    const double raw = (hi - lo) / n;
    const double e = std::floor(std::log10(raw));
    // the range stays tight, so a step is only of use if at least two of
    // its ticks fall inside it (-2.45..2.45 in steps of 2.5 shows only 0)
    const auto inside = [lo, hi](double c) {
        return std::floor(hi / c + 1e-9) - std::ceil(lo / c - 1e-9) + 1.0;
    };
    double step = CNround_plot_step(raw);
    double best = inside(step) >= 2.0
                      ? std::ceil(hi / step) * step - std::floor(lo / step) * step
                      : INFINITY;
    double best_miss = std::fabs(std::ceil(hi / step) - std::floor(lo / step) - n);
    for (double d = e - 1.0; d <= e + 1.0; d += 1.0)
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double c = m * std::pow(10.0, d);
            const double count = std::ceil(hi / c) - std::floor(lo / c);
            const double width = count * c;
            const double miss = std::fabs(count - n);
            if (!(count >= (n + 1) / 2) || !(count <= n + n / 2 + 1) || !std::isfinite(width) ||
                !(inside(c) >= 2.0))
                continue;
            if (width < best * (1.0 - 1e-9) ||
                (width <= best * (1.0 + 1e-9) && miss < best_miss)) {
                best = width;
                best_miss = miss;
                step = c;
            }
        }
    double klo = std::floor(lo / step);
    double khi = std::ceil(hi / step);
    // a step rounded up keeps the count near n; the guard only protects
    // against ranges so wide that the quotients lose their meaning
    if (!(khi - klo <= 4.0 * n + 4.0) || !std::isfinite(klo) || !std::isfinite(khi))
        return linear_scale(lo, hi, n, false, fixed_lo, fixed_hi);
    // the range stays tight round the data; the ticks are the round values
    // inside it
    (void)fixed_lo;
    (void)fixed_hi;
    s.lo = lo;
    s.hi = hi;
    const double eps = step * 1e-9;
    for (double k = klo; k <= khi; k += 1.0) {
        const double v = k * step;
        if (v >= s.lo - eps && v <= s.hi + eps)
            s.major.push_back(v);
    }
    return s;
}

CNplot_scale log_scale(double lo, double hi, int n, bool autorange, bool fixed_lo,
                      bool fixed_hi)
{
    CNplot_scale s;
    repair_log(lo, hi);
    double dlo = std::floor(std::log10(lo) + 1e-9);
    double dhi = std::ceil(std::log10(hi) - 1e-9);
    if (dhi <= dlo) dhi = dlo + 1.0;
    s.lo = autorange && !fixed_lo ? std::pow(10.0, dlo) : lo;
    s.hi = autorange && !fixed_hi ? std::pow(10.0, dhi) : hi;
    // every k-th decade is labelled so that about n labels remain
    const double decades = dhi - dlo;
    const double every = std::max(1.0, std::ceil(decades / std::max(n, 1)));
    const double eps = 1e-9;
    for (double d = dlo; d <= dhi; d += 1.0) {
        const double p = std::pow(10.0, d);
        const bool in = p >= s.lo * (1 - eps) && p <= s.hi * (1 + eps);
        if (in && std::fmod(d - dlo, every) == 0.0)
            s.major.push_back(p);
        else if (in)
            s.minor.push_back(p);
        if (decades <= 6.0)
            for (int m = 2; m <= 9; ++m) {
                const double q = m * p;
                if (q >= s.lo * (1 - eps) && q <= s.hi * (1 + eps))
                    s.minor.push_back(q);
            }
    }
    // a range inside one decade gets its two ends as labels
    if (s.major.size() < 2) {
        s.major.clear();
        s.major.push_back(s.lo);
        s.major.push_back(s.hi);
    }
    std::sort(s.minor.begin(), s.minor.end());
    return s;
}

} // namespace

double CNround_plot_step(double step)
{
    const double e = std::floor(std::log10(step));
    const double p = std::pow(10.0, e);
    const double f = step / p;
    // the mantissa is compared with a little room, so a step of exactly 2
    // computed as 1.9999999 stays 2
    double m = f <= 1.0 + 1e-9   ? 1.0
               : f <= 2.0 + 1e-9 ? 2.0
               : f <= 2.5 + 1e-9 ? 2.5
               : f <= 5.0 + 1e-9 ? 5.0
                                 : 10.0;
    return m * p;
}

CNplot_scale CNchoose_plot_scale(double lo, double hi, int nticks, bool log, bool autorange,
                               bool fixed_lo, bool fixed_hi)
{
    const int n = std::clamp(nticks, 1, 50);
    return log ? log_scale(lo, hi, n, autorange, fixed_lo, fixed_hi)
               : linear_scale(lo, hi, n, autorange, fixed_lo, fixed_hi);
}

double CNplot_axis::map(double v) const
{
    if (abs) v = std::fabs(v);
    double t;
    if (log) {
        if (!(v > 0.0)) return NaN;
        t = (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    } else {
        if (std::isnan(v)) return NaN;
        t = (v - lo) / (hi - lo);
    }
    const double p = p0 + t * (p1 - p0);
    if (std::isnan(p)) return NaN;
    return std::clamp(p, -1e6, 1e6);
}

namespace {

// "10" followed by the exponent in superscript digits.
std::string power_of_ten(int e)
{
    static const char *const digits[10] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string s = "10";
    if (e < 0) s += "⁻";
    const std::string d = std::to_string(e < 0 ? -e : e);
    for (char c : d) s += digits[c - '0'];
    return s;
}

std::string label(double v, double scale)
{
    char buf[CN_PLOT_NUMBER_ROOM];
    return std::string(buf, CNformat_plot_label(buf, v, scale));
}

} // namespace

CNplot_ticklabels CNplot_tick_labels(const CNplot_scale &s, bool log)
{
    CNplot_ticklabels r;
    const std::vector<double> &m = s.major;
    if (m.empty()) return r;
    if (log || m.size() < 2) {
        for (double v : m) r.text.push_back(label(v, 0.0));
        return r;
    }
    const double step = std::fabs(m[1] - m[0]);
    double top = 0.0;
    for (double v : m) top = std::max(top, std::fabs(v));
    double offset = 0.0;
    if (step > 0.0 && top / step >= 1e4 && std::isfinite(top / step)) {
        // the round number below the first tick at the decade of the range
        const double width = std::fabs(m.back() - m.front()) + step;
        const double p = std::pow(10.0, std::ceil(std::log10(width)));
        offset = std::floor(std::min(m.front(), m.back()) / p) * p;
        if (!std::isfinite(offset)) offset = 0.0;
    }
    double rest = 0.0;
    for (double v : m) rest = std::max(rest, std::fabs(v - offset));
    int e = 0;
    if (rest > 0.0 && (rest >= 1e5 || rest < 1e-3) && std::isfinite(rest))
        e = static_cast<int>(std::floor(std::log10(rest)));
    const double div = std::pow(10.0, e);
    for (double v : m) {
        // a tick a hair off a whole step carries the error of the
        // subtraction, and is put back on the step; any other value (the
        // levels of a colour bar need not be whole steps) is kept
        double w = (v - offset) / div;
        const double st = step / div;
        if (st > 0.0 && std::isfinite(w / st)) {
            const double k = std::round(w / st);
            if (std::fabs(w / st - k) < 1e-6) w = k * st;
        }
        r.text.push_back(label(w, rest / div));
    }
    if (e != 0) {
        r.note = "×";
        r.note += power_of_ten(e);
    }
    if (offset != 0.0) {
        if (!r.note.empty()) r.note += ' ';
        r.note += offset > 0.0 ? "+" : "−";
        r.note += label(std::fabs(offset), 0.0);
    }
    return r;
}
