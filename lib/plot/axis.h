// Axes of a picture: the range shown, its ticks, and the mapping of data
// values onto pixel positions along linear or logarithmic axes.
#pragma once

#include <vector>

// The range of an axis and where its ticks go.
struct CNplot_scale {
    double lo = 0.0;                // shown range, lo < hi (both > 0 on a log axis)
    double hi = 1.0;
    std::vector<double> major;      // labelled ticks, ascending, within lo..hi
    std::vector<double> minor;      // unlabelled ticks (log axes: 2..9 per decade)
};

// Chooses the shown range and the ticks of an axis over the data range
// lo..hi (in either order; equal, infinite or NaN ends are widened or
// replaced). nticks is the wished number of intervals (clamped to 1..50).
// With autorange an end that is not fixed moves out to the next round tick;
// without it the range is kept and cut into nticks equal parts (linear) or
// labelled at its decades (log). On a log axis lo and hi must be above 0
// for the data to show; ends at or below 0 are replaced.
CNplot_scale CNchoose_plot_scale(double lo, double hi, int nticks, bool log, bool autorange,
                               bool fixed_lo, bool fixed_hi);

// The round step for an interval of width step: 1, 2, 2.5 or 5 times a power
// of ten, not below step (step > 0 and finite).
double CNround_plot_step(double step);

// Maps data values of one axis onto pixel positions: lo goes to p0, hi to p1.
struct CNplot_axis {
    double lo = 0.0;
    double hi = 1.0;
    double p0 = 0.0;
    double p1 = 1.0;
    bool log = false;
    bool abs = false;   // values are shown by their magnitude

    // The pixel position of v, or NaN when v cannot be shown (NaN, or not
    // above 0 on a log axis). Positions far outside are clamped to +-1e6.
    double map(double v) const;
};

#include <string>

// The texts of the labelled ticks of a scale, and the note that goes with
// them: on a linear axis whose labels would repeat their leading digits the
// ticks less a common offset ("+1000"), and labels of very large or small
// magnitude divided by a common power of ten ("×10⁻⁶"); the note tells both,
// empty when neither is used.
struct CNplot_ticklabels {
    std::vector<std::string> text;
    std::string note;
};
CNplot_ticklabels CNplot_tick_labels(const CNplot_scale &s, bool log);
