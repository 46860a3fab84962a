// Polylines reduced to the resolution they are drawn at: points that do not
// change the drawing by more than a tolerance (in pixels) are dropped, so a
// curve of millions of points costs what its picture shows.
#pragma once

#include <vector>

// A point on the page, in pixels.
struct CNplot_xy {
    double x = 0.0, y = 0.0;
};

// Takes the points of polylines one at a time and appends the kept ones to
// out; a run of the polyline ends with a point whose x is NaN in out (so
// out holds runs of at least one point, each followed by its end mark).
//
// Two stages: points that fall into one column of the tolerance's width,
// one after the other, are replaced by the first, the lowest, the highest
// and the last of them (a dense curve over x keeps its envelope); then a
// point that lies within the tolerance of the line from the last kept
// point, further along it, replaces the previous one.
class CNpolyline_simplifier {
public:
    CNpolyline_simplifier(double tol, std::vector<CNplot_xy> &out);
    CNpolyline_simplifier(const CNpolyline_simplifier &) = delete;
    CNpolyline_simplifier &operator=(const CNpolyline_simplifier &) = delete;
    // A point of the current run; a NaN or infinite coordinate ends the run.
    void add(double x, double y);
    // Ends the current run (nothing happens when none is open).
    void end_run();

private:
    void flush_column();
    void feed(double x, double y);
    void emit(double x, double y);

    double tol_;
    std::vector<CNplot_xy> &out_;
    // the column stage
    bool col_open_ = false;
    double col_key_ = 0.0;
    CNplot_xy first_, last_, low_, high_;
    long long low_at_ = 0, high_at_ = 0, count_ = 0;
    // the line stage
    bool anchored_ = false, directed_ = false, pending_ = false;
    CNplot_xy anchor_, dir_, cand_;
    double reach_ = 0.0;
    bool run_open_ = false;
};
