// The exact sign of an orientation determinant: a floating-point value with
// an error bound first, and, when that cannot decide, the determinant summed
// exactly as an expansion of doubles (error-free sums and products).
#include "contour/tristeps.h"

#include <cmath>

#include "contour/fpexact.h"

namespace {

// s + e == a + b exactly, s the rounded sum.
inline void two_sum(double a, double b, double &s, double &e)
{
    s = a + b;
    double bv = s - a;
    double av = s - bv;
    e = (a - av) + (b - bv);
}

// hi + lo == a, each with at most 26 significant bits.
inline void split(double a, double &hi, double &lo)
{
    double c = 134217729.0 * a;   // 2^27 + 1
    double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// p + e == a * b exactly, p the rounded product.
inline void two_product(double a, double b, double &p, double &e)
{
    p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    e = al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}

// An exact sum held as non-overlapping doubles of increasing magnitude.
struct Expansion {
    double part[40];
    int size = 0;

    // Adds b exactly, dropping zero parts. Each call adds at most one part
    // and orient adds 32, so the array cannot overflow.
    void add(double b)
    {
        int out = 0;
        double q = b;
        for (int i = 0; i < size; ++i) {
            double s, e;
            two_sum(q, part[i], s, e);
            q = s;
            if (e != 0.0) part[out++] = e;
        }
        if (q != 0.0) part[out++] = q;
        size = out;
    }
    int sign() const
    {
        if (size == 0) return 0;
        return part[size - 1] > 0.0 ? 1 : -1;
    }
};

// (u1 + u0) * (v1 + v0) added (sign +1) or subtracted (sign -1) exactly.
void add_product(Expansion &x, double u1, double u0, double v1, double v0, double sign)
{
    const double u[2] = {u1, u0};
    const double v[2] = {v1, v0};
    for (double a : u) {
        for (double b : v) {
            double p, e;
            two_product(a, b, p, e);
            x.add(sign * p);
            x.add(sign * e);
        }
    }
}

constexpr double MIN_EXACT = 0x1p-400;
constexpr double MAX_EXACT = 0x1p400;

} // namespace

namespace cntri {

bool exact_range(double c)
{
    double m = std::fabs(c);
    return c == 0.0 || (m >= MIN_EXACT && m <= MAX_EXACT);
}

int orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    double left = (bx - ax) * (cy - ay);
    double right = (by - ay) * (cx - ax);
    double det = left - right;
    // (3 + 16 u) u with u = 2^-53 bounds the rounding error of det relative
    // to |left| + |right| while nothing underflows.
    double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;

    double p1, p0, q1, q0, r1, r0, t1, t0;
    two_sum(bx, -ax, p1, p0);
    two_sum(cy, -ay, q1, q0);
    two_sum(by, -ay, r1, r0);
    two_sum(cx, -ax, t1, t0);
    Expansion x;
    add_product(x, p1, p0, q1, q0, 1.0);
    add_product(x, r1, r0, t1, t0, -1.0);
    return x.sign();
}

} // namespace cntri
