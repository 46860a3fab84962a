#include "contour/levels.h"

#include "input/message.h"
#include "options/dataset_property.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Most steps the constant methods make, and most values one run of log
// levels holds.
constexpr int max_steps = 50;
constexpr int max_log_values = 51;

// A double truncated toward zero into an int. Out-of-range values saturate
// and NaN gives 0, so limits or steps that are infinite or NaN end up as a
// count the callers already know how to handle instead of undefined
// behaviour.
int truncate_to_int(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

// Levels must be finite: NaN breaks the ordering of the list, and an
// infinite level is crossed by no cell.
void insert_level(CNcontstep *&cstephead, CNcontstep *&csteptail, double value)
{
    if (std::isfinite(value)) CNinsert_contstep(cstephead, csteptail, value);
}

double round_to_pow(double x, int n)
{
    const double p = std::pow(10.0, n);
    return std::floor(x / p + 0.5 + 1e-8) * p;
}

void calculate_const_cstep(double lo, double hi, double step,
                           CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    // The levels come from repeated addition. Far from zero a step can be
    // smaller than the spacing of doubles, so an addition may leave the
    // value where it was; making levels stops there instead of spinning.
    double v = std::floor(lo / step + 1e-30) * step;
    while (v < lo) {
        const double next = v + step;
        if (next == v) return;
        v = next;
    }
    while (v <= hi + 1e-30) {
        insert_level(cstephead, csteptail, v);
        const double next = v + step;
        if (next == v) return;
        v = next;
    }
}

void calculate_const_nsteps(double lo, double hi, int n,
                            CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    if (n == 0) {
        insert_level(cstephead, csteptail, 0.5 * (lo + hi));
        return;
    }
    const double delta = (hi - lo) / n;
    for (int i = 0; i < n; ++i) insert_level(cstephead, csteptail, lo + i * delta);
    // The last level is the upper limit itself, not the sum's rounding of it.
    insert_level(cstephead, csteptail, hi);
}

void use_const_cstep(double lo, double hi, double *cstep, int *nsteps,
                     CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    double step = *cstep;
    int n = *nsteps;

    if (step < 1e-30) {
        CNmessage(CNseverity::warning, CNchannel::out,
                  "   ***Warning : Contour step size (%g) is too small!\n", step);
        CNmessage(CNseverity::warning, CNchannel::out,
                  "   Recalculating the contour step size...\n");
        if (n <= 0) n = 10;
        step = CNround_to_decimal((hi - lo) / n);
    }

    n = truncate_to_int((hi - lo) / step);
    if (n <= 0 || n > max_steps) {
        if (n <= 0) {
            CNmessage(CNseverity::warning, CNchannel::out, "   ***Warning : Too few contours %d\n",
                      n);
        } else {
            CNmessage(CNseverity::warning, CNchannel::out, "   ***Warning : Too many contours %d\n",
                      n);
            CNmessage(CNseverity::warning, CNchannel::out,
                      "      Maximum no of contour steps is %d\n", max_steps);
        }
        CNmessage(CNseverity::warning, CNchannel::out,
                  "   Recalculating the contour step size...\n");
        n = (n > max_steps) ? max_steps : 10;
        const double d = hi - lo;
        step = CNround_to_decimal(d / n);
        n = truncate_to_int(std::trunc(d / step) + 1.0);
        // Rounding the step to one digit may shrink it below d / n; halving
        // the count brings the number of steps back under the maximum.
        while (n > max_steps) {
            n = n / 2;
            step = CNround_to_decimal(d / n);
            n = truncate_to_int(std::trunc(d / step) + 1.0);
        }
    }

    calculate_const_cstep(lo, hi, step, cstephead, csteptail);
    *cstep = step;
    *nsteps = n;
}

void use_const_nsteps(double lo, double hi, double *cstep, int *nsteps,
                      CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    int n = *nsteps;
    if (n < 0 || n > max_steps) {
        if (n < 0)
            CNmessage(CNseverity::warning, CNchannel::out, "   ***Warning : Too few  contours %d\n",
                      n);
        else
            CNmessage(CNseverity::warning, CNchannel::out, "   ***Warning : Too many contours %d\n",
                      n);
        CNmessage(CNseverity::warning, CNchannel::out,
                  "   Recalculating the contour step size...\n");
        n = (n > max_steps) ? max_steps : 10;
    }
    *cstep = (n == 0) ? 0.0 : (hi - lo) / n;
    *nsteps = n;
    calculate_const_nsteps(lo, hi, n, cstephead, csteptail);
}

// Stores the decade values of magnitudes in [lo, hi], with p - 1 (or, for
// p = 10, p - 2) fractions of each decade, from the power of ten above hi
// downwards; at most 51 values, returned ascending with the given sign.
void fill_logctr_array(double lo, double hi, double lhi, double s, int p, int sign,
                       double *values, int *count)
{
    const double ratio = std::pow(10.0, -s);
    const double top_exponent = std::floor(lhi / s + 1e-30) * s;
    double v = std::pow(10.0, top_exponent + s);
    // Just below the largest double the power of ten above hi is not
    // representable; nothing of that decade lies within hi, so start one
    // decade lower instead of multiplying infinity forever.
    if (std::isinf(v)) v = std::pow(10.0, top_exponent);

    int k = 0;
    while (v > lo && k < max_log_values) {
        if (!std::isfinite(v)) break;   // hi itself infinite: no decade to start from
        if (v <= hi) values[k++] = v;
        if (p > 1) {
            const int last = (p == 10) ? 2 : 1;
            for (int j = p - 1; j >= last && k < max_log_values; --j) {
                const double u = v * j / p;
                if (lo <= u && u <= hi) values[k++] = u;
            }
        }
        const double next = v * ratio;
        if (next == v) break;
        v = next;
    }

    if (sign == -1) {
        for (int i = 0; i < k; ++i) values[i] = -values[i];
    } else {
        std::reverse(values, values + k);
    }
    *count = k;
}

void insert_log_run(double lo, double hi, double lhi, int p, int sign,
                    CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    double values[max_log_values];
    int k = 0;
    fill_logctr_array(lo, hi, lhi, 1.0, p, sign, values, &k);
    for (int i = 0; i < k; ++i) insert_level(cstephead, csteptail, values[i]);
}

void calculate_log_steps(double lo, double hi, int logzstep,
                         CNcontstep *&cstephead, CNcontstep *&csteptail)
{
    if (lo > hi) std::swap(lo, hi);
    const int losign = (lo < 0) ? -1 : 1;
    const int p = std::clamp(logzstep, 1, 10);

    if (lo >= 0 || hi <= 0) {
        const double a = std::min(std::fabs(lo), std::fabs(hi));
        const double b = std::max(std::fabs(lo), std::fabs(hi));
        insert_log_run(a, b, CNlog10(b), p, losign, cstephead, csteptail);
        return;
    }

    // Both signs: each side gets its own run of decades, both reaching
    // down to the same smallest magnitude unless one side is far smaller.
    const double ln = CNlog10(-lo);
    const double lp = CNlog10(hi);
    const double lmax = std::max(ln, lp);
    const double lmin = std::min(ln, lp);
    const int ndec = std::min(max_log_values / (2 * p),
                              truncate_to_int(lmax - lmin + 10));
    const double low = lmax - ndec;
    const auto lowest = [&](double l) { return (l > low) ? low : l - std::min(ndec, 5); };

    insert_log_run(std::pow(10.0, lowest(ln)), -lo, ln, p, -1, cstephead, csteptail);
    insert_log_run(std::pow(10.0, lowest(lp)), hi, lp, p, 1, cstephead, csteptail);
}

} // namespace

void CNselect_contour_step(double *cmin, double *cmax, short stepmethod,
                           double *cstep, int *nsteps, int logzstep,
                           CNcontstep *&cstephead, CNcontstep *&csteptail,
                           int verbose)
{
    CNselect_cstep(cmin, cmax, stepmethod, cstep, nsteps, logzstep,
                   (stepmethod == CN_STEP_LOG) ? calculate_log_steps : nullptr,
                   cstephead, csteptail, verbose);
}

void CNselect_cstep(double *cmin, double *cmax, short stepmethod,
                    double *cstep, int *nsteps, int logzstep,
                    CNlevel_function levelfunc,
                    CNcontstep *&cstephead, CNcontstep *&csteptail,
                    int verbose)
{
    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "      cmin        = %g\n", *cmin);
        CNmessage(CNseverity::info, CNchannel::out, "      cmax        = %g\n", *cmax);
        if (levelfunc) {
            CNmessage(CNseverity::info, CNchannel::out, "      Step method = %s\n", "User-defined");
        } else {
            CNmessage(CNseverity::info, CNchannel::out, "      Step method = %d\n", stepmethod);
            CNmessage(CNseverity::info, CNchannel::out, "        step size = %g\n", *cstep);
            CNmessage(CNseverity::info, CNchannel::out, "        num steps = %d\n", *nsteps);
        }
        CNmessage(CNseverity::info, CNchannel::out, "        logzstep  = %d\n", logzstep);
    }

    double hi = *cmax;
    double lo = *cmin;
    double step = *cstep;
    int n = *nsteps;

    if (hi < lo) {
        CNmessage(CNseverity::warning, CNchannel::err, "   ***Error: contour-max < contour-min!\n");
        CNmessage(CNseverity::warning, CNchannel::err,
                  "      Interchanging max and min contour limits...\n");
        std::swap(hi, lo);
        *cmax = hi;
        *cmin = lo;
    }

    if (std::fabs(hi - lo) < 1e-30) {
        CNmessage(CNseverity::error, CNchannel::err, "   ***Error: contour-max = contour-min!\n");
        CNmessage(CNseverity::error, CNchannel::err,
                  "      Cannot take contours of a horizontal plane!\n");
        return;
    }

    bool made = false;
    if (levelfunc) {
        if (verbose)
            CNmessage(CNseverity::info, CNchannel::out, "\nUsing user-defined function...");
        levelfunc(lo, hi, logzstep, cstephead, csteptail);
        if (cstephead) {
            made = true;
        } else {
            CNmessage(CNseverity::warning, CNchannel::out,
                      "Warning - No contours found using user-defined function!\n");
            CNmessage(CNseverity::warning, CNchannel::out,
                      "Recalculating using constant-step size contours...\n");
        }
    }

    if (!made) {
        if (stepmethod == CN_STEP_SIZE) {
            use_const_cstep(lo, hi, &step, &n, cstephead, csteptail);
            *cstep = step;
        } else {
            use_const_nsteps(lo, hi, &step, &n, cstephead, csteptail);
            *nsteps = n;
        }
    }

    if (verbose) {
        CNmessage(CNseverity::info, CNchannel::out, "\n");
        CNmessage(CNseverity::info, CNchannel::out, "      Contours will be calculated");
        CNmessage(CNseverity::info, CNchannel::out, " between the following limits:\n");
        CNmessage(CNseverity::info, CNchannel::out, "         Maximum value             = %.5g\n",
                  hi);
        CNmessage(CNseverity::info, CNchannel::out, "         Minimum value             = %.5g\n",
                  lo);
        if (stepmethod == CN_STEP_LOG) {
            CNmessage(CNseverity::info, CNchannel::out, "      Using log10 contour steps...\n");
            CNmessage(CNseverity::info, CNchannel::out, "         Contours per decibel      = %d\n",
                      logzstep);
        } else {
            CNmessage(CNseverity::info, CNchannel::out,
                      "      Using constant-sized contour steps...\n");
            CNmessage(CNseverity::info, CNchannel::out,
                      "         Contour step size         = %.5g\n", step);
        }
        CNmessage(CNseverity::info, CNchannel::out, "         Number of contours        = %d\n",
                  CNcount_contsteps(cstephead, csteptail));
        // NaN limits make no level at all; there is then no first or last.
        if (cstephead) {
            CNmessage(CNseverity::info, CNchannel::out,
                      "         Smallest-valued contour   = %.5g\n", cstephead->value);
            CNmessage(CNseverity::info, CNchannel::out,
                      "         Largest -valued contour   = %.5g\n", csteptail->value);
        }
    }

    if (verbose == 2) {
        CNmessage(CNseverity::info, CNchannel::out, "\n   Contour steps are:\n");
        int i = 0;
        for (CNcontstep *C = cstephead; C; C = C->next) {
            CNmessage(CNseverity::info, CNchannel::out, " i=%d  value=%g\n", i++, C->value);
        }
    }
}

double CNround_to_decimal(double x)
{
    // NaN and infinity have no leading digit; they are passed on as they are.
    if (!std::isfinite(x)) return x;
    if (std::fabs(x) < 1e-8) return x;
    const double e = std::log10(std::fabs(x));
    int n = static_cast<int>(e);   // |x| >= 1e-8 and finite: e lies in [-8, 309)
    if (e <= 1e-8) n--;
    return round_to_pow(x, n);
}

double CNlog10(double x)
{
    if (x < 0) return -30.0;
    if (x < 1e-99) return -99.0;
    return std::log10(x);
}
