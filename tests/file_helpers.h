// Shared pieces of the tests that work on real files: a whole file written
// at once, the names in a folder, and a fixture that gives every test a
// scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace filetest {

namespace fs = std::filesystem;

// Replaces the file with exactly bytes.
inline void write_file(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The names of the entries of dir, sorted.
inline std::vector<std::string> names_in(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every test works in a new folder /tmp/<prefix>XXXXXX (dir_), removed with
// all it holds when the test ends. With enter the folder is also the
// current one during the test, so that relative names land there.
class ScratchFolder : public testing::Test {
protected:
    ScratchFolder(const char *prefix, bool enter) : prefix_(prefix), enter_(enter) {}

    void SetUp() override
    {
        std::string tmpl = std::string("/tmp/") + prefix_ + "XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        if (enter_) {
            old_ = fs::current_path();
            fs::current_path(dir_);
        }
    }
    void TearDown() override
    {
        if (enter_)
            fs::current_path(old_);
        fs::remove_all(dir_);
    }

    fs::path dir_;

private:
    const char *prefix_;
    bool enter_;
    fs::path old_;
};

} // namespace filetest
