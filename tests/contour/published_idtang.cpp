// The published IDTANG and its loops, kept 1-based as published so that
// each statement can be read against the routine.
#include "published_idtang.h"

#include <cmath>
#include <utility>

#include "contour/triangulate.h"
#include "contour/tristeps.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace reftri {

namespace {

// Triangulates scattered points: takes the closest pair, sorts the others by distance from its
// midpoint, forms a first triangle and joins the remaining points one at a time. Each new point is
// tied to the border segments it sees, then edges are exchanged as idxchg decides. Border segments
// name their triangle by number, so an exchange must keep both tables in step. Numbers count from
// 1 inside the main routine and from 0 in what is returned.
constexpr double EPSLN = 1.0e-6;
// Limits the passes over the edge list for one added point, so that exchanges that keep undoing
// each other still come to an end.
constexpr int NREP = 100;

struct Points {
    const double *xd;
    const double *yd;
    double x(int i) const { return xd[i - 1]; }
    double y(int i) const { return yd[i - 1]; }
    double side(int a, int b, int c) const
    {
        return (y(c) - y(a)) * (x(b) - x(a)) - (x(c) - x(a)) * (y(b) - y(a));
    }
    int xchg(int p1, int p2, int p3, int p4) const
    {
        return idxchg(xd, yd, p1 - 1, p2 - 1, p3 - 1, p4 - 1);
    }
};

} // namespace

// Needs at least two points, since points 1 and 2 are read before the loops. The first pair found
// wins a tie, and a and b are left alone when false is returned.
bool published_closest_pair(int ndp, const double *xd, const double *yd, int &a, int &b)
{
    Points P{xd, yd};
    double dsqmn = (P.x(2) - P.x(1)) * (P.x(2) - P.x(1)) + (P.y(2) - P.y(1)) * (P.y(2) - P.y(1));
    int ipmn1 = 1, ipmn2 = 2;
    for (int i = 1; i <= ndp - 1; ++i) {
        for (int j = i + 1; j <= ndp; ++j) {
            double dsqi = (P.x(j) - P.x(i)) * (P.x(j) - P.x(i)) + (P.y(j) - P.y(i)) * (P.y(j) - P.y(i));
            if (dsqi == 0.0) return false;
            if (dsqi < dsqmn) {
                dsqmn = dsqi;
                ipmn1 = i;
                ipmn2 = j;
            }
        }
    }
    a = ipmn1 - 1;
    b = ipmn2 - 1;
    return true;
}

// Equal weights come out as the swaps leave them, not in input order: {2, 2, 1} gives 2, 1, 0,
// because index 0 is swapped to the end. A stable sort would give 2, 0, 1.
std::vector<int> published_selection_order(const std::vector<double> &w)
{
    std::vector<double> wk(w);
    std::vector<int> iwp(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) iwp[i] = static_cast<int>(i);
    const int m = static_cast<int>(w.size());
    for (int j = 0; j + 1 < m; ++j) {
        double v = wk[j];
        int jmn = j;
        for (int k = j; k < m; ++k) {
            if (wk[k] < v) {
                v = wk[k];
                jmn = k;
            }
        }
        std::swap(iwp[j], iwp[jmn]);
        wk[jmn] = wk[j];
    }
    return iwp;
}

Result published_idtang(int ndp, const double *xd, const double *yd, bool exact_third)
{
    Result r;
    if (ndp < 4) {
        r.failure = "size";
        return r;
    }
    Points P{xd, yd};

    int ipmn1, ipmn2;
    if (!published_closest_pair(ndp, xd, yd, ipmn1, ipmn2)) {
        r.failure = "identical";
        return r;
    }
    ++ipmn1;
    ++ipmn2;
    const double xdmp = (P.x(ipmn1) + P.x(ipmn2)) / 2.0;
    const double ydmp = (P.y(ipmn1) + P.y(ipmn2)) / 2.0;

    // positions 3..ndp of iwp and wk
    std::vector<int> iwp(ndp + 1, 0);
    std::vector<double> wk(ndp + 1, 0.0);
    int jp1 = 2;
    for (int ip1 = 1; ip1 <= ndp; ++ip1) {
        if (ip1 == ipmn1 || ip1 == ipmn2) continue;
        ++jp1;
        iwp[jp1] = ip1;
        wk[jp1] = (P.x(ip1) - xdmp) * (P.x(ip1) - xdmp) + (P.y(ip1) - ydmp) * (P.y(ip1) - ydmp);
    }
    for (jp1 = 3; jp1 <= ndp - 1; ++jp1) {
        double dsqmn = wk[jp1];
        int jpmn = jp1;
        for (int jp2 = jp1; jp2 <= ndp; ++jp2) {
            if (wk[jp2] < dsqmn) {
                dsqmn = wk[jp2];
                jpmn = jp2;
            }
        }
        std::swap(iwp[jp1], iwp[jpmn]);
        wk[jpmn] = wk[jp1];
    }

    // the first non-collinear point, the skipped ones shifted behind it
    int jp = 3;
    // A point is passed over when the cross product is at most 1e-6 of the dot product in size.
    // For the pair (0,0), (1,0) the point (3,0) gives 0 against 6 and is passed over; (3,1) gives
    // 1 against 7 and is taken.
    for (; jp <= ndp; ++jp) {
        int ip = iwp[jp];
        double dot = (P.x(ipmn1) - P.x(ip)) * (P.x(ipmn2) - P.x(ip)) +
                     (P.y(ipmn1) - P.y(ip)) * (P.y(ipmn2) - P.y(ip));
        double crs = (P.y(ipmn2) - P.y(ip)) * (P.x(ipmn1) - P.x(ip)) -
                     (P.x(ipmn2) - P.x(ip)) * (P.y(ipmn1) - P.y(ip));
        if (std::fabs(crs) > std::fabs(dot) * EPSLN) break;
    }
    // with exact_third, a point off the line of the pair by the exact sign
    // when none is beyond the tolerance
    int exact_side = 0;
    if (jp > ndp && exact_third) {
        for (jp = 3; jp <= ndp; ++jp) {
            const int ip = iwp[jp];
            if (!cntri::exact_range(P.x(ip)) || !cntri::exact_range(P.y(ip)) ||
                !cntri::exact_range(P.x(ipmn1)) || !cntri::exact_range(P.y(ipmn1)) ||
                !cntri::exact_range(P.x(ipmn2)) || !cntri::exact_range(P.y(ipmn2)))
                continue;
            exact_side = cntri::orient(P.x(ipmn1), P.y(ipmn1), P.x(ipmn2), P.y(ipmn2), P.x(ip),
                                       P.y(ip));
            if (exact_side != 0) break;
        }
    }
    if (jp > ndp) {
        r.failure = "collinear";
        return r;
    }
    if (jp != 3) {
        int its = iwp[jp];
        for (int k = jp; k > 3; --k) iwp[k] = iwp[k - 1];
        iwp[3] = its;
    }

    // triangle k: ipt[3k-2..3k]; border segment k: ipl[3k-2..3k]
    std::vector<int> ipt(4, 0);
    std::vector<int> ipl(6 * static_cast<std::size_t>(ndp) + 4, 0);
    auto T = [&](int k, int c) -> int & { return ipt[3 * k - 3 + c]; };
    auto S = [&](int k, int c) -> int & { return ipl[3 * k - 3 + c]; };
    // Resizing may move ipt, so a reference from T must not be kept across a call.
    auto add_tri = [&](int a, int b, int c) {
        ipt.resize(ipt.size() + 3);
        int k = static_cast<int>((ipt.size() - 1) / 3);
        T(k, 1) = a;
        T(k, 2) = b;
        T(k, 3) = c;
        return k;
    };

    int ip1 = ipmn1, ip2 = ipmn2, ip3 = iwp[3];
    int nt = 0;
    ipt.assign(1, 0);
    // The first triangle is made counterclockwise and the border inherits that turn, with the mesh
    // to the left of each segment. A third point found by the exact sign is placed by that sign,
    // since side works in rounded arithmetic.
    if (exact_side != 0 ? exact_side < 0 : P.side(ip1, ip2, ip3) < 0.0)
        nt = add_tri(ip2, ip1, ip3);
    else
        nt = add_tri(ip1, ip2, ip3);
    int nl = 3;
    S(1, 1) = T(1, 1); S(1, 2) = T(1, 2); S(1, 3) = 1;
    S(2, 1) = T(1, 2); S(2, 2) = T(1, 3); S(2, 3) = 1;
    S(3, 1) = T(1, 3); S(3, 2) = T(1, 1); S(3, 3) = 1;

    std::vector<std::pair<int, int>> iwl;
    const std::size_t room = 9 * static_cast<std::size_t>(ndp);
    for (jp1 = 4; jp1 <= ndp; ++jp1) {
        const int p = iwp[jp1];
        // Segment k is seen when p lies to its right by more than the tolerance. For s (0,0), e
        // (1,0), p (0.5,-1) crs is -1 and dot 0.75, so it is seen; a segment nearly in line with p
        // is not.
        auto vis = [&](int k) {
            int s = S(k, 1), e = S(k, 2);
            double dot = (P.x(s) - P.x(p)) * (P.x(e) - P.x(p)) + (P.y(s) - P.y(p)) * (P.y(e) - P.y(p));
            double crs = (P.y(e) - P.y(p)) * (P.x(s) - P.x(p)) - (P.x(e) - P.x(p)) * (P.y(s) - P.y(p));
            return crs <= std::fabs(dot) * (-EPSLN);
        };
        int iliv = 1, ilvs = 1;
        bool prev = vis(1);
        // Finds where the border changes: iliv is the first unseen segment after a seen one, ilvs
        // the first seen after an unseen one, and 1 means no such change was met.
        for (int k = 2; k <= nl; ++k) {
            bool now = vis(k);
            if (now && !prev) {
                ilvs = k;
                if (iliv != 1) break;
            } else if (!now && prev) {
                iliv = k;
                if (ilvs != 1) break;
            }
            prev = now;
        }
        // With no change found, the last segment is taken as the only seen one, so the point is
        // joined all the same.
        if (iliv == 1 && ilvs == 1) ilvs = nl;
        // The border is turned so that the seen segments come last. If 1 and 2 of four are seen,
        // iliv is 3 and ilvs goes from 1 to 5; turning by 2 makes it 3, and segments 3 and 4 are
        // the seen ones.
        if (ilvs < iliv) ilvs += nl;
        const int rot = iliv - 1;
        if (rot > 0) {
            for (int k = 1; k <= rot; ++k) {
                for (int c = 1; c <= 3; ++c) S(nl + k, c) = S(k, c);
            }
            for (int k = 1; k <= nl; ++k) {
                for (int c = 1; c <= 3; ++c) S(k, c) = S(k + rot, c);
            }
            ilvs -= rot;
        }
        const int m = ilvs;

        iwl.clear();
        const int v1 = S(1, 1);
        const int nlt = nl;
        for (int k = m; k <= nlt; ++k) {
            // Read first, as entries m and m + 1 are overwritten below with the segments from the
            // old border to p and from p back to v1.
            const int s = S(k, 1), e = S(k, 2), t = S(k, 3);
            nt = add_tri(e, s, p);
            if (k == m) {
                S(k, 2) = p;
                S(k, 3) = nt;
            }
            if (k == nlt) {
                S(m + 1, 1) = p;
                S(m + 1, 2) = v1;
                S(m + 1, 3) = nt;
            }
            int o = T(t, 3);
            if (T(t, 1) != s && T(t, 1) != e) o = T(t, 1);
            else if (T(t, 2) != s && T(t, 2) != e) o = T(t, 2);
            // The diagonal s-e of the figure p, s, o, e gives way to p-o: t becomes (o, s, p) and
            // the new triangle (e, o, p). Border entries whose side changed triangle are
            // renumbered, and the two far sides are queued for checking.
            if (P.xchg(p, o, s, e)) {
                T(t, 1) = o;
                T(t, 2) = s;
                T(t, 3) = p;
                T(nt, 2) = o;
                if (k == m) S(k, 3) = t;
                if (k == nlt && S(1, 3) == t) S(1, 3) = nt;
                iwl.emplace_back(s, o);
                iwl.emplace_back(o, e);
            }
        }
        nl = m + 1;
        if (iwl.empty()) continue;

        for (int rep = 1; rep <= NREP; ++rep) {
            // A pass handles the c edges present at its start; those queued meanwhile wait for the
            // next one.
            const std::size_t c = iwl.size();
            bool full = false;
            for (std::size_t il = 0; il < c && !full; ++il) {
                const int l1 = iwl[il].first, l2 = iwl[il].second;
                int A = 0, B = 0;
                for (int k = nt; k >= 1; --k) {
                    bool has1 = T(k, 1) == l1 || T(k, 2) == l1 || T(k, 3) == l1;
                    bool has2 = T(k, 1) == l2 || T(k, 2) == l2 || T(k, 3) == l2;
                    if (!has1 || !has2) continue;
                    if (A == 0) {
                        A = k;
                    } else {
                        B = k;
                        break;
                    }
                }
                // An edge on the border, or one removed by an earlier exchange, has fewer than two
                // triangles.
                if (B == 0) continue;
                auto other = [&](int k) {
                    if (T(k, 1) != l1 && T(k, 1) != l2) return T(k, 1);
                    if (T(k, 2) != l1 && T(k, 2) != l2) return T(k, 2);
                    return T(k, 3);
                };
                const int o1 = other(A), o2 = other(B);
                if (!P.xchg(o1, o2, l1, l2)) continue;
                T(A, 1) = o1; T(A, 2) = o2; T(A, 3) = l1;
                T(B, 1) = o2; T(B, 2) = o1; T(B, 3) = l2;
                // Side l1-o2 went from B to A and side l2-o1 from A to B; the other two outer
                // sides kept their triangle.
                for (int k = 1; k <= nl; ++k) {
                    int s = S(k, 1), e = S(k, 2);
                    if ((s == l1 && e == o2) || (s == o2 && e == l1)) S(k, 3) = A;
                    if ((s == l2 && e == o1) || (s == o1 && e == l2)) S(k, 3) = B;
                }
                if (iwl.size() + 4 > room) {
                    full = true;
                    continue;
                }
                iwl.emplace_back(l1, o1);
                iwl.emplace_back(o1, l2);
                iwl.emplace_back(l2, o2);
                iwl.emplace_back(o2, l1);
            }
            if (iwl.size() == c || full) break;
            iwl.erase(iwl.begin(), iwl.begin() + static_cast<std::ptrdiff_t>(c));
        }
    }

    // Exchanges write corners without regard to their turn. With l1 (0,0), l2 (1,0), o1 (0.5,1),
    // o2 (0.5,-1) triangle A has side -1, so its first two corners are swapped here.
    for (int k = 1; k <= nt; ++k) {
        if (P.side(T(k, 1), T(k, 2), T(k, 3)) < 0.0) std::swap(T(k, 1), T(k, 2));
    }

    r.status = 1;
    for (int k = 1; k <= nt; ++k) {
        for (int c = 1; c <= 3; ++c) r.ipt.push_back(T(k, c) - 1);
    }
    for (int k = 1; k <= nl; ++k) {
        r.ipl.push_back(S(k, 1) - 1);
        r.ipl.push_back(S(k, 2) - 1);
        r.ipl.push_back(S(k, 3) - 1);
    }
    // started within the tolerance of the line, only a sound mesh counts
    if (exact_side != 0 && !cntri::sound_mesh(ndp, xd, yd, nt, r.ipt, nl)) {
        r = Result{};
        r.failure = "collinear";
    }
    return r;
}

} // namespace reftri
