// Small pieces the API tests share: files in a scratch folder, the body of
// a QOX file without its dated header, and comparisons of curves.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <plotdata/plotdata.h>

#include "file_helpers.h"

namespace apitest {

inline std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A QOX file less the header comment lines the writer dates ("# ..." at the
// top), so that two writes of the same datasets compare equal.
inline std::string qox_body(const std::string &bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == '#') {
        const std::size_t nl = bytes.find('\n', at);
        if (nl == std::string::npos)
            return std::string();
        at = nl + 1;
    }
    return bytes.substr(at);
}

inline std::string golden(const std::string &path)
{
    return std::string(GOLDEN_CASES_DIR) + "/" + path;
}

// Two curves with the same points, exactly.
inline void expect_same_points(const plotdata::Curve &a, const plotdata::Curve &b)
{
    const auto pa = a.points();
    const auto pb = b.points();
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].x, pb[i].x) << "point " << i;
        EXPECT_EQ(pa[i].y, pb[i].y) << "point " << i;
        EXPECT_EQ(pa[i].z, pb[i].z) << "point " << i;
    }
}

// Two datasets with the same levels and, level by level, the same curves.
inline void expect_same_contours(const plotdata::Dataset &a, const plotdata::Dataset &b)
{
    const auto la = a.levels();
    const auto lb = b.levels();
    ASSERT_EQ(la.size(), lb.size());
    for (std::size_t k = 0; k < la.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(la[k].value));
        EXPECT_EQ(la[k].value, lb[k].value);
        ASSERT_EQ(la[k].curves.size(), lb[k].curves.size());
        for (std::size_t c = 0; c < la[k].curves.size(); ++c)
            expect_same_points(la[k].curves[c], lb[k].curves[c]);
    }
}

// The scratch folder of one test (not entered).
class ApiFiles : public filetest::ScratchFolder {
protected:
    ApiFiles() : ScratchFolder("plotdata_api_", false) {}
    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    std::string put(const std::string &name, const std::string &bytes) const
    {
        filetest::write_file(dir_ / name, bytes);
        return path(name);
    }
};

} // namespace apitest
