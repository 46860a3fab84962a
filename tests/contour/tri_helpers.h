// Shared pieces of the triangulation tests: running idtang and the
// published loops on a point set and writing their results 1-based, as the
// published routine numbers points and triangles.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contour/triangulate.h"
#include "contour/tristeps.h"
#include "published_idtang.h"

namespace tritest {

struct Pts {
    std::vector<double> x, y;
    int n() const { return static_cast<int>(x.size()); }
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
};

// "(a,b,<third>c) ..." for the triples of v, every number from 1.
inline std::string triples_text(const std::vector<int> &v, const char *third)
{
    std::string s;
    for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s(%d,%d,%s%d)", s.empty() ? "" : " ", v[k] + 1,
                      v[k + 1] + 1, third, v[k + 2] + 1);
        s += buf;
    }
    return s;
}

// "(a,b,c) (d,e,f) ..." with point numbers from 1.
inline std::string triangles_text(const std::vector<int> &ipt) { return triples_text(ipt, ""); }

// "(s,e,Tk) ..." with point and triangle numbers from 1.
inline std::string border_text(const std::vector<int> &ipl) { return triples_text(ipl, "T"); }

// One run of the triangulation with what it printed.
struct Run {
    int status = 0;
    int nt = 0, nl = 0;
    std::vector<int> ipt, ipl;
    std::string out, err;
    cntri::Stats stats;
};

inline Run run_triangulate(const Pts &p, cntri::Options options = {})
{
    Run r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.status = cntri::triangulate(p.n(), p.x.data(), p.y.data(), r.nt, r.ipt, r.nl, r.ipl,
                                  options, &r.stats);
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// The failure kind the fast triangulation reported, in the words of the
// published reference.
inline std::string failure_kind(const Run &r)
{
    if (r.status) return "";
    if (r.err.find("identical") != std::string::npos) return "identical";
    if (r.err.find("collinear") != std::string::npos) return "collinear";
    if (r.err.find("out of range") != std::string::npos) return "size";
    return "other: " + r.err;
}

} // namespace tritest
