/*
 * Thins a polyline while its points arrive, in two chained stages. add() gathers consecutive
 * points of one column, flush_column() hands at most four of them to feed(), and feed() emits a
 * point only where the line turns. Both stages hold points back, so out is complete only after
 * end_run().
 */
#include "plot/simplify.h"

#include <cmath>
#include <limits>

// A zero, negative or NaN tolerance becomes 0.25, since add() divides by it.
CNpolyline_simplifier::CNpolyline_simplifier(double tol, std::vector<CNplot_xy> &out)
    : tol_(tol > 0.0 ? tol : 0.25), out_(out)
{
}

void CNpolyline_simplifier::add(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        end_run();
        return;
    }
    const double key = std::floor(x / tol_);
    // Both keys come from floor, so exact comparison works: at tolerance 0.25, x 10.3 and 10.4
    // both give 41.
    if (col_open_ && key == col_key_) {
        ++count_;
        last_ = {x, y};
        if (y < low_.y) { low_ = last_; low_at_ = count_; }
        if (y > high_.y) { high_ = last_; high_at_ = count_; }
        return;
    }
    flush_column();
    col_open_ = true;
    col_key_ = key;
    first_ = last_ = low_ = high_ = {x, y};
    count_ = low_at_ = high_at_ = 0;
}

void CNpolyline_simplifier::flush_column()
{
    if (!col_open_) return;
    col_open_ = false;
    feed(first_.x, first_.y);
    if (count_ == 0) return;
    // the extremes in the order they were met, each once
    const CNplot_xy *a = &low_, *b = &high_;
    long long at_a = low_at_, at_b = high_at_;
    if (at_b < at_a) { std::swap(a, b); std::swap(at_a, at_b); }
    // Position 0 is the first point and count_ the last, which are fed anyway. For y 5, 9, 2, 6
    // the high is at 1 and the low at 2, so all four go on in order.
    if (at_a > 0 && at_a < count_) feed(a->x, a->y);
    if (at_b > 0 && at_b < count_ && at_b != at_a) feed(b->x, b->y);
    feed(last_.x, last_.y);
}

void CNpolyline_simplifier::emit(double x, double y)
{
    out_.push_back({x, y});
    run_open_ = true;
}

void CNpolyline_simplifier::feed(double x, double y)
{
    if (!anchored_) {
        emit(x, y);
        anchor_ = {x, y};
        anchored_ = true;
        directed_ = pending_ = false;
        return;
    }
    const double rx = x - anchor_.x, ry = y - anchor_.y;
    if (!directed_) {
        const double d = std::hypot(rx, ry);
        if (d < tol_) {
            // too close to tell a direction; kept in case the run ends here
            cand_ = {x, y};
            pending_ = true;
            return;
        }
        dir_ = {rx / d, ry / d};
        directed_ = true;
        cand_ = {x, y};
        pending_ = true;
        reach_ = d;
        return;
    }
    const double along = rx * dir_.x + ry * dir_.y;
    const double across = std::fabs(rx * dir_.y - ry * dir_.x);
    // Stepping back is measured from the furthest reach, so small backward steps cannot add up
    // beyond the tolerance.
    if (across <= tol_ && along >= reach_ - tol_) {
        cand_ = {x, y};
        if (along > reach_) reach_ = along;
        return;
    }
    // the line turns: the last point on it is kept and starts the next
    emit(cand_.x, cand_.y);
    anchor_ = cand_;
    directed_ = pending_ = false;
    // Recurses only once: with the new anchor set and no direction, the call returns early.
    feed(x, y);
}

void CNpolyline_simplifier::end_run()
{
    flush_column();
    // The candidate is not in out yet; without this the run would lose its last point.
    if (pending_) emit(cand_.x, cand_.y);
    if (run_open_) out_.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
    anchored_ = directed_ = pending_ = run_open_ = false;
}
