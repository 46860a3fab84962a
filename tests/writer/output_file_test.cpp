// The writer's output file: a regular file is replaced only by a complete
// new one; anything else is written in place.
#include "writer/output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_helpers.h"
#include "model/dslist.h"
#include "writer/kelvaro.h"

namespace fs = std::filesystem;

namespace {

using filetest::names_in;
using filetest::write_file;

std::string read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t mode_of(const fs::path &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every test works in a scratch folder of its own.
class OutputFile : public filetest::ScratchFolder {
protected:
    OutputFile() : ScratchFolder("output_file_", false) {}

    // Writes an empty dataset list (the header and the end line) to name.
    int write_qox(const std::string &name, std::string *err)
    {
        CNdslist *head = nullptr, *tail = nullptr;
        testing::internal::CaptureStderr();
        int r = CNwrite_kelvaro_to_file(name.c_str(), nullptr, nullptr, head, tail, 0, 0);
        *err = testing::internal::GetCapturedStderr();
        return r;
    }
};

TEST_F(OutputFile, ReplacesARegularFileOnlyWhenComplete)
{
    const fs::path target = dir_ / "plot.qox";
    write_file(target, "old\n");
    ::chmod(target.c_str(), 0640);
    {
        CNoutput_file file(target.c_str());
        ASSERT_NE(file.stream(), nullptr);
        ASSERT_FALSE(file.temporary().empty());
        EXPECT_EQ(fs::path(file.temporary()).parent_path(), dir_);
        EXPECT_EQ(std::fputs("new\n", file.stream()), 1);
        std::fflush(file.stream());
        // while the new text is written, the target still holds the old one
        EXPECT_EQ(read_file(target), "old\n");
        EXPECT_EQ(names_in(dir_).size(), 2u);
        EXPECT_EQ(file.commit(), 0);
    }
    EXPECT_EQ(read_file(target), "new\n");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"plot.qox"});

    // abandoned without commit: the temporary goes, the target stays
    {
        CNoutput_file file(target.c_str());
        ASSERT_NE(file.stream(), nullptr);
        std::fputs("lost\n", file.stream());
    }
    EXPECT_EQ(read_file(target), "new\n");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"plot.qox"});
}

TEST_F(OutputFile, NewFileGetsTheModeOfADirectCreate)
{
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        const fs::path target = dir_ / ("new" + std::to_string(mask) + ".qox");
        const mode_t old = umask(mask);
        std::string err;
        int r = write_qox(target.string(), &err);
        umask(old);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(mode_of(target), 0666u & ~mask);
        EXPECT_EQ(read_file(target).rfind("# \n# QOXDAT Plot Format", 0), 0u);
    }
}

// A write that fails (here: the file-size limit of the process) leaves an
// existing target as it was and no new file at all.
TEST_F(OutputFile, FailedWriteLeavesTheTargetIntact)
{
    const fs::path target = dir_ / "plot.qox";
    write_file(target, "old contents\n");

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // less than the header of any QOX file (some 130 bytes), more than the
    // message that the captured standard error stream receives
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string err_replace, err_new;
    int r_replace = write_qox(target.string(), &err_replace);
    int r_new = write_qox((dir_ / "fresh.qox").string(), &err_new);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(r_replace, -1);
    EXPECT_EQ(err_replace, "cat: error writing " + target.string() + "\n");
    EXPECT_EQ(read_file(target), "old contents\n");
    EXPECT_EQ(r_new, -1);
    EXPECT_EQ(err_new, "cat: error writing " + (dir_ / "fresh.qox").string() + "\n");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"plot.qox"});
}

TEST_F(OutputFile, WhatARenameWouldChangeIsWrittenInPlace)
{
    // a symbolic link stays a link; the file it names gets the text
    const fs::path real = dir_ / "real.qox";
    const fs::path link = dir_ / "link.qox";
    write_file(real, "old\n");
    fs::create_symlink(real, link);
    std::string err;
    EXPECT_EQ(write_qox(link.string(), &err), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real).rfind("# \n# QOXDAT", 0), 0u);

    // a file with a second name: both names still show the same new text
    const fs::path other = dir_ / "other.qox";
    fs::create_hard_link(real, other);
    {
        CNoutput_file file(real.c_str());
        ASSERT_NE(file.stream(), nullptr);
        EXPECT_TRUE(file.temporary().empty());
        std::fputs("linked\n", file.stream());
        EXPECT_EQ(file.commit(), 0);
    }
    EXPECT_EQ(read_file(other), "linked\n");

    // a device: no temporary file is made beside it
    const std::vector<std::string> before = names_in("/dev");
    {
        CNoutput_file file("/dev/null");
        ASSERT_NE(file.stream(), nullptr);
        EXPECT_TRUE(file.temporary().empty());
        EXPECT_EQ(file.commit(), 0);
    }
    EXPECT_EQ(names_in("/dev"), before);
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"link.qox", "other.qox", "real.qox"}));
}

TEST_F(OutputFile, UnopenableTargetsAreRefusedAsBefore)
{
    std::string err;
    fs::create_directory(dir_ / "sub");
    EXPECT_EQ(write_qox((dir_ / "sub").string(), &err), -1);
    EXPECT_EQ(err, "cat: can't open " + (dir_ / "sub").string() + "\n");
    EXPECT_EQ(write_qox((dir_ / "missing/plot.qox").string(), &err), -1);
    EXPECT_EQ(err, "cat: can't open " + (dir_ / "missing/plot.qox").string() + "\n");
    EXPECT_EQ(write_qox((dir_ / "slash/").string(), &err), -1);
    EXPECT_EQ(write_qox("", &err), -1);
    EXPECT_EQ(err, "cat: can't open \n");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"sub"});
    EXPECT_TRUE(names_in(dir_ / "sub").empty());
}

// A signal that ends the program while the temporary file is being written
// removes that file first and then ends the program as it would have; the
// target keeps what it held. A signal the program ignores stays ignored.
TEST_F(OutputFile, EndingSignalsRemoveTheTemporaryFile)
{
    const fs::path target = dir_ / "plot.qox";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        write_file(target, "old contents\n");
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CNoutput_file file(target.c_str());
            if (!file.stream() || file.temporary().empty()) _exit(10);
            std::fputs("partial\n", file.stream());
            std::fflush(file.stream());
            raise(sig);
            _exit(11);  // not reached: the signal ends the child
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(read_file(target), "old contents\n");
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"plot.qox"}) << "signal " << sig;
    }

    // ignored (as under nohup): the write goes on and completes
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGHUP, SIG_IGN);
        CNoutput_file file(target.c_str());
        if (!file.stream()) _exit(10);
        raise(SIGHUP);
        std::fputs("new\n", file.stream());
        _exit(file.commit() == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(target), "new\n");

    // after the output is done the program's own handling is back
    {
        CNoutput_file file((dir_ / "other.qox").c_str());
        ASSERT_NE(file.stream(), nullptr);
        EXPECT_EQ(file.commit(), 0);
    }
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// An existing file whose temporary file cannot be made is not written in
// place: here the folder refuses new files (the test needs a user that
// permissions apply to).
TEST_F(OutputFile, ExistingFileWithoutATemporaryFileIsKept)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path sub = dir_ / "ro";
    fs::create_directory(sub);
    const fs::path target = sub / "plot.qox";
    write_file(target, "old contents\n");
    ::chmod(sub.c_str(), 0555);
    std::string err;
    const int r = write_qox(target.string(), &err);
    ::chmod(sub.c_str(), 0755);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(err, "Couldn't write \"" + target.string() +
                       "\" safely (Permission denied): the existing file is kept\n");
    EXPECT_EQ(read_file(target), "old contents\n");
    EXPECT_EQ(names_in(sub), std::vector<std::string>{"plot.qox"});
}

// A target name too long for the temporary name beside it is written
// through a short temporary name in the same folder.
TEST_F(OutputFile, LongNameUsesAShortTemporaryName)
{
    const fs::path target = dir_ / (std::string(250, 'n') + ".qox");
    write_file(target, "old contents\n");
    std::string err;
    EXPECT_EQ(write_qox(target.string(), &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(target).rfind("# \n# QOXDAT Plot Format", 0), 0u);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{target.filename().string()});
}

} // namespace
