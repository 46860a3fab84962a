// Opening plain files, directories and compressed files read through their
// decompression commands, and the buffered stream under all of them.
#include "input/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include "file_helpers.h"

namespace fs = std::filesystem;

namespace {

using filetest::names_in;
using filetest::write_file;

const char PACKED_TEXT[] =
    "$ DATA=CURVE2D NAME=\"packed\"\n"
    "% linelabel=\"first\"\n"
    "0 0\n1 1.5\n2 4\n\n"
    "% linelabel=\"second\"\n"
    "0 3\n1 2\n2 1\n";

// The fixtures sit beside this file.
fs::path data_dir() { return fs::path(__FILE__).parent_path() / "data"; }

std::string slurp(CNstream *fp)
{
    std::string s;
    while (fp->fill()) {
        s.append(reinterpret_cast<const char *>(fp->data()), fp->avail());
        fp->consume(fp->avail());
    }
    return s;
}

// The standard input comes from a pipe that a thread fills with the given
// bytes, for the life of the object.
class StdinFromPipe {
public:
    explicit StdinFromPipe(std::string bytes)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        saved_ = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        writer_ = std::thread([fd = fds[1], bytes = std::move(bytes)] {
            // small writes, so that the reader meets short reads
            for (std::size_t at = 0; at < bytes.size();) {
                ssize_t w = write(fd, bytes.data() + at, std::min<std::size_t>(3, bytes.size() - at));
                if (w <= 0)
                    break;
                at += static_cast<std::size_t>(w);
            }
            close(fd);
        });
    }
    ~StdinFromPipe()
    {
        writer_.join();
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
    std::thread writer_;
};

// The stream gives the header line of PACKED_TEXT through the header reader
// and then the rest of the text.
void expect_packed_text(CNstream *fp)
{
    char line[100];
    int lineno = 0;
    ASSERT_EQ(CNread_header(fp, &lineno, line, sizeof line), 1);
    EXPECT_STREQ(line, "DATA=CURVE2D NAME=\"packed\"\n");
    EXPECT_EQ(slurp(fp), std::string(PACKED_TEXT).substr(29));
}

// Every test runs in a scratch directory of its own, so that relative names
// (and anything a shell might create) land there.
class OpenFile : public filetest::ScratchFolder {
protected:
    OpenFile() : ScratchFolder("stream_open_", true) {}
};

// Plain text on the standard input reads exactly, also when it is shorter
// than a signature or starts like one.
TEST_F(OpenFile, PlainStandardInputReadsExactly)
{
    std::string big;
    for (int i = 0; big.size() < 300000; ++i)
        big += std::to_string(i) + " " + std::to_string(i * 0.5) + "\n";
    const std::vector<std::string> texts = {
        "", "a", "\x1f", "ab\n", "BZh text\n", "BZ\n", "\x1f\x8a\n", "\xfd" "7zXZ!\n",
        PACKED_TEXT, big,
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        StdinFromPipe in(text);
        std::unique_ptr<CNstream> fp;
        int ispipe = 7;
        ASSERT_EQ(CNopen_file("-", fp, &ispipe), 1);
        EXPECT_EQ(ispipe, 0);
        EXPECT_EQ(slurp(fp.get()), text);
        CNclose_file(fp, ispipe);
    }
}

TEST_F(OpenFile, PlainFilesByName)
{
    // only a name with more than its ending, and ending exactly in ".Z",
    // ".gz", ".bz2", ".xz" or ".zst", is packed
    for (const char *name : {"data.z", "x.Zip", ".Z", "plain", ".gz", ".bz2", ".xz", ".zst",
                             "a.GZ", "b.gzip", "c.zst.txt", "d.Xz", "e.bz", "f.tgz.1"}) {
        SCOPED_TRACE(name);
        write_file(name, "text of " + std::string(name) + "\n");
        std::unique_ptr<CNstream> fp;
        int ispipe = 7;
        ASSERT_EQ(CNopen_file(name, fp, &ispipe), 1);
        ASSERT_TRUE(fp);
        EXPECT_EQ(ispipe, 0);
        EXPECT_FALSE(fp->is_pipe());
        EXPECT_EQ(slurp(fp.get()), "text of " + std::string(name) + "\n");
        CNclose_file(fp, ispipe);
        EXPECT_FALSE(fp);
    }
}

TEST(CompressedEnding, IsTheEndingThatSelectsADecompressionCommand)
{
    const struct {
        const char *name;
        const char *ending;
    } cases[] = {
        {"run.qox.Z", ".Z"},         {"run.qox.gz", ".gz"},   {"run.qox.bz2", ".bz2"},
        {"run.qox.xz", ".xz"},       {"run.qox.zst", ".zst"}, {"dir.gz/run.qox", ""},
        {"a.gz", ".gz"},             {"x.gz.Z", ".Z"},        {"run.qox", ""},
        {".gz", ""},                 {".Z", ""},              {"a.GZ", ""},
        {"b.gzip", ""},              {"c.zst.txt", ""},       {"d.Xz", ""},
        {"e.bz", ""},                {"f.tgz", ""},           {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CNcompressed_ending(c.name), c.ending) << "name \"" << c.name << '"';
}

TEST_F(OpenFile, PackedFileThroughThePipe)
{
    fs::copy_file(data_dir() / "packed.qox.Z", "packed.qox.Z");
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    ASSERT_EQ(CNopen_file("packed.qox.Z", fp, &ispipe), 1);
    EXPECT_EQ(ispipe, 1);
    EXPECT_TRUE(fp->is_pipe());
    expect_packed_text(fp.get());
    // the command is waited for: its exit status comes back on close
    EXPECT_EQ(fp->close(), 0);
    CNclose_file(fp, ispipe);
    EXPECT_FALSE(fp);
}

// A decompression that fails is reported when the stream is closed; what
// was read before stays read.
TEST_F(OpenFile, FailedDecompressionIsReportedOnClose)
{
    const std::string warning =
        "   warning : decompression of damaged.qox.Z failed; its data may be incomplete\n";
    fs::copy_file(data_dir() / "damaged.qox.Z", "damaged.qox.Z");
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("damaged.qox.Z", fp, &ispipe), 1);
    std::string text = slurp(fp.get());
    CNclose_file(fp, ispipe);
    std::string err = testing::internal::GetCapturedStderr();
    // the command's own message comes first, in its own words
    ASSERT_GE(err.size(), warning.size());
    EXPECT_EQ(err.substr(err.size() - warning.size()), warning);
    EXPECT_EQ(err.find(warning), err.size() - warning.size());
    EXPECT_EQ(text.rfind("$ DATA=CURVE2D NAME=\"damaged\"\n0 0\n", 0), 0u);
    EXPECT_NE(text.find("\n999 "), std::string::npos);
    EXPECT_EQ(text.find("\n1000 "), std::string::npos);

    // a sound file is closed without a word
    fs::copy_file(data_dir() / "packed.qox.Z", "packed.qox.Z");
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("packed.qox.Z", fp, &ispipe), 1);
    EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
    CNclose_file(fp, ispipe);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A read that fails (here: reading a directory's descriptor) ends the input
// early, and closing the stream says so; the end of a file does not.
TEST_F(OpenFile, FailedReadIsReportedOnClose)
{
    fs::create_directory("adir");
    int fd = ::open("adir", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::unique_ptr<CNstream> fp = CNstream::from_fd(fd, 0, "adir");
    EXPECT_EQ(fp->getc(), CNstream::END);
    EXPECT_TRUE(fp->read_failed());
    testing::internal::CaptureStderr();
    CNclose_file(fp, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   warning : reading adir failed; its data may be incomplete\n");

    write_file("plain", "1 2\n");
    int ispipe = 0;
    ASSERT_EQ(CNopen_file("plain", fp, &ispipe), 1);
    EXPECT_EQ(slurp(fp.get()), "1 2\n");
    EXPECT_FALSE(fp->read_failed());
    testing::internal::CaptureStderr();
    CNclose_file(fp, ispipe);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Closing a pipe that still holds data (the reader stopped at an end line)
// lets the command finish its output; it does not fail on a broken pipe.
TEST_F(OpenFile, ClosingEarlyLetsTheCommandFinish)
{
    fs::copy_file(data_dir() / "long.qox.Z", "long.qox.Z");
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("long.qox.Z", fp, &ispipe), 1);
    char line[100];
    int lineno = 0;
    ASSERT_EQ(CNread_header(fp.get(), &lineno, line, sizeof line), 1);
    EXPECT_STREQ(line, "DATA=CURVE2D NAME=\"first\"\n");
    EXPECT_EQ(fp->close(), 0);
    CNclose_file(fp, ispipe);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(OpenFile, NameReachesTheCommandUntouched)
{
    // Names a shell would act on; the file must be read under exactly this
    // name and nothing else may appear in the directory.
    const std::vector<std::string> names = {
        "a;touch pwned1;b.Z",
        "$(touch pwned2).Z",
        "`touch pwned3`.Z",
        "it's \"quoted\" & spaced | x > y.Z",
    };
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        fs::copy_file(data_dir() / "packed.qox.Z", name);
        std::unique_ptr<CNstream> fp;
        int ispipe = 0;
        ASSERT_EQ(CNopen_file(name.c_str(), fp, &ispipe), 1);
        EXPECT_EQ(ispipe, 1);
        EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
        EXPECT_EQ(fp->close(), 0);
        CNclose_file(fp, ispipe);
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{name});
        fs::remove(name);
    }
}

TEST_F(OpenFile, MissingPackedFileRunsNoShell)
{
    // The command starts and fails on its own; the stream is empty and no
    // shell ever saw the name.
    const std::string name = "gone;touch pwned;$(touch pwned2) 'q\".Z";
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file(name.c_str(), fp, &ispipe), 1);
    EXPECT_EQ(slurp(fp.get()), "");
    EXPECT_NE(fp->close(), 0);
    CNclose_file(fp, ispipe);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_TRUE(names_in(dir_).empty());
}

TEST_F(OpenFile, CommandLengthIsBounded)
{
    // "uncompress -c " and the name make at most 999 characters
    const std::string fits = std::string(985 - 2, 'n') + ".Z";
    const std::string too_long = std::string(986 - 2, 'n') + ".Z";
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CNopen_file(fits.c_str(), fp, &ispipe), 1);
    EXPECT_EQ(ispipe, 1);
    CNclose_file(fp, ispipe);
    testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    EXPECT_EQ(CNopen_file(too_long.c_str(), fp, &ispipe), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cat : couldn't open file " + too_long + "\n");
    EXPECT_FALSE(fp);
}

TEST_F(OpenFile, RefusedInputs)
{
    fs::create_directory("adir");
    fs::create_directory("packed.Z");
    struct Row {
        const char *name;
        const char *message;
    };
    const Row rows[] = {
        {"adir", "cat : \"adir\" is a directory!\n"},
        {"missing.qox", "cat : couldn't open file missing.qox\n"},
        {"", "cat : couldn't open file \n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CNstream> fp;
        int ispipe = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CNopen_file(row.name, fp, &ispipe), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message);
        EXPECT_FALSE(fp);
    }
    // a directory behind a .Z name is the command's to refuse: it says so
    // itself and the stream is empty
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("packed.Z", fp, &ispipe), 1);
    EXPECT_EQ(slurp(fp.get()), "");
    CNclose_file(fp, ispipe);
    testing::internal::GetCapturedStderr();
}

// The compressed kinds beside .Z, each read through its own command.
struct Kind {
    const char *ending;
    const char *program;  // as the messages name it, with its option
};
const Kind KINDS[] = {
    {".gz", "gzip -dc"},
    {".bz2", "bzip2 -dc"},
    {".xz", "xz -dc"},
    {".zst", "zstd -dc"},
};

// Names the kind in test names and messages.
void PrintTo(const Kind &kind, std::ostream *os) { *os << kind.ending; }

// Whether an executable of this name is in a folder of PATH.
bool on_path(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t from = 0;
    for (;;) {
        std::size_t to = dirs.find(':', from);
        std::string dir = dirs.substr(from, to == std::string::npos ? std::string::npos : to - from);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
            return true;
        if (to == std::string::npos)
            return false;
        from = to + 1;
    }
}

std::string fixture_bytes(const std::string &name)
{
    std::ifstream in(data_dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One test per kind; a kind whose command is not installed is skipped.
class CompressedKind : public OpenFile, public testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        OpenFile::SetUp();
        std::string command = GetParam().program;
        std::string program = command.substr(0, command.find(' '));
        if (!on_path(program))
            GTEST_SKIP() << program << " is not installed";
    }
    std::string fixture() const { return std::string("packed.qox") + GetParam().ending; }
};

TEST_P(CompressedKind, ReadsThroughItsCommand)
{
    fs::copy_file(data_dir() / fixture(), fixture());
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file(fixture().c_str(), fp, &ispipe), 1);
    EXPECT_EQ(ispipe, 1);
    EXPECT_TRUE(fp->is_pipe());
    expect_packed_text(fp.get());
    CNclose_file(fp, ispipe);
    EXPECT_FALSE(fp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file cut in the middle makes the command fail; the warning names the
// command, the file and the command's exit status, after whatever the
// command said itself.
TEST_P(CompressedKind, CutFileIsReportedWithItsCommand)
{
    const std::string name = std::string("cut.qox") + GetParam().ending;
    const std::string whole = fixture_bytes(fixture());
    ASSERT_GT(whole.size(), 20u);
    write_file(name, whole.substr(0, whole.size() / 2));
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file(name.c_str(), fp, &ispipe), 1);
    slurp(fp.get());
    CNclose_file(fp, ispipe);
    std::string err = testing::internal::GetCapturedStderr();

    const std::string head = "   warning : decompression of " + name + " by " +
                             GetParam().program + " failed (status ";
    const std::string tail = "); its data may be incomplete\n";
    std::size_t at = err.rfind(head);
    ASSERT_NE(at, std::string::npos) << err;
    ASSERT_TRUE(err.ends_with(tail)) << err;
    std::string status = err.substr(at + head.size(), err.size() - tail.size() - at - head.size());
    ASSERT_FALSE(status.empty()) << err;
    EXPECT_EQ(status.find_first_not_of("0123456789"), std::string::npos) << err;
    EXPECT_NE(std::stoi(status), 0);
    // the warning is the last line
    EXPECT_EQ(err.find('\n', at), err.size() - 1);
}

TEST_P(CompressedKind, NameReachesTheCommandAsOneArgument)
{
    // names a shell would act on, and one the command could take for an
    // option; each must be read under exactly this name, and nothing else
    // may appear in the directory
    const std::vector<std::string> stems = {
        "a;touch pwned1;b", "$(touch pwned2)", "`touch pwned3`",
        "it's \"quoted\" & spaced | x > y", "-t", "--help",
    };
    for (const std::string &stem : stems) {
        const std::string name = stem + GetParam().ending;
        SCOPED_TRACE(name);
        fs::copy_file(data_dir() / fixture(), name);
        std::unique_ptr<CNstream> fp;
        int ispipe = 0;
        testing::internal::CaptureStderr();
        ASSERT_EQ(CNopen_file(name.c_str(), fp, &ispipe), 1);
        EXPECT_EQ(ispipe, 1);
        EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
        EXPECT_EQ(fp->close(), 0);
        CNclose_file(fp, ispipe);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{name});
        fs::remove(name);
    }
}

TEST_P(CompressedKind, RecognisedByItsFirstBytesUnderAnyName)
{
    for (const char *name : {"packed.data", "packed", "-x"}) {
        SCOPED_TRACE(name);
        fs::copy_file(data_dir() / fixture(), name);
        std::unique_ptr<CNstream> fp;
        int ispipe = 0;
        testing::internal::CaptureStderr();
        ASSERT_EQ(CNopen_file(name, fp, &ispipe), 1);
        EXPECT_EQ(ispipe, 1);
        EXPECT_TRUE(fp->is_pipe());
        EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
        CNclose_file(fp, ispipe);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_P(CompressedKind, StandardInputFromAPipeLosesNoByte)
{
    StdinFromPipe in(fixture_bytes(fixture()));
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("-", fp, &ispipe), 1);
    EXPECT_EQ(ispipe, 1);
    EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
    CNclose_file(fp, ispipe);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The process that hands the standard input on to the command holds no
// other descriptor of the process: a pipe the process writes must reach its
// end as soon as the process closes its own end, or whoever reads it waits
// for as long as that process lives.
TEST_P(CompressedKind, FeederHoldsNoOtherDescriptor)
{
    int in[2], go[2], done[2], other[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string bytes = fixture_bytes(fixture());
    ASSERT_GT(bytes.size(), 10u);
    // A process of the test's own writes the input: its first bytes at once,
    // the rest when told, and then it keeps the pipe open until it is
    // stopped. So the feeder is still there when the other pipe is looked
    // at, and this process holds no end of the input the feeder could get.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(in[0]);
        char c;
        if (write(in[1], bytes.data(), 10) != 10 || read(go[0], &c, 1) != 1 ||
            write(in[1], bytes.data() + 10, bytes.size() - 10) !=
                static_cast<ssize_t>(bytes.size() - 10) ||
            write(done[1], &c, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(in[1]);
    close(go[0]);
    close(done[1]);
    ASSERT_EQ(pipe2(other, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(other[0], F_SETFL, O_NONBLOCK), 0);
    const int saved = dup(STDIN_FILENO);
    dup2(in[0], STDIN_FILENO);
    close(in[0]);

    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    const int opened = CNopen_file("-", fp, &ispipe);
    // the rest of the input, and once the feeder has taken it from the pipe
    // it is past any closing it does
    char c = 'g';
    EXPECT_EQ(write(go[1], &c, 1), 1);
    EXPECT_EQ(read(done[0], &c, 1), 1);
    int left = 0;
    while (opened == 1 && ioctl(STDIN_FILENO, FIONREAD, &left) == 0 && left > 0)
        sched_yield();
    close(other[1]);
    // End of input: no one else holds the write end. The command started
    // after the feeder may hold it for an instant, as its descriptors marked
    // close-on-exec are closed a little after this process goes on; a feeder
    // that kept it would hold it for good.
    ssize_t r = -1;
    int err = 0;
    for (int tries = 0; tries < 1000000 && r != 0; ++tries) {
        r = read(other[0], &c, 1);
        err = errno;
        if (r != 0)
            sched_yield();
    }
    close(other[0]);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(go[1]);
    close(done[0]);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(r, 0) << std::strerror(err);
    EXPECT_EQ(ispipe, 1);
    EXPECT_EQ(slurp(fp.get()), PACKED_TEXT);
    CNclose_file(fp, ispipe);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    dup2(saved, STDIN_FILENO);
    close(saved);
}

TEST_P(CompressedKind, CutStandardInputIsReportedWithItsCommand)
{
    const std::string whole = fixture_bytes(fixture());
    StdinFromPipe in(whole.substr(0, whole.size() / 2));
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(CNopen_file("-", fp, &ispipe), 1);
    slurp(fp.get());
    CNclose_file(fp, ispipe);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("   warning : decompression of - by " + std::string(GetParam().program) +
                       " failed (status "),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompressedKind, testing::ValuesIn(KINDS),
                         [](const testing::TestParamInfo<Kind> &info) {
                             return std::string(info.param.ending + 1);
                         });

// Sets PATH for the life of the object and puts the old value back.
class PathFor {
public:
    explicit PathFor(const std::string &path)
    {
        const char *old = std::getenv("PATH");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathFor()
    {
        if (had_)
            setenv("PATH", old_.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(OpenFile, MissingCommandIsNamed)
{
    // no command can be found on a search path of one empty folder; .Z
    // keeps its plain message, the other kinds name command and file
    struct Row {
        const char *name;
        std::string message;
    };
    const std::string why = std::string(" (") + std::strerror(ENOENT) + ")\n";
    const Row rows[] = {
        {"packed.qox.Z", "cat : couldn't open file packed.qox.Z\n"},
        {"packed.qox.gz", "   warning : cannot start gzip -dc for packed.qox.gz" + why},
        {"packed.qox.bz2", "   warning : cannot start bzip2 -dc for packed.qox.bz2" + why},
        {"packed.qox.xz", "   warning : cannot start xz -dc for packed.qox.xz" + why},
        {"packed.qox.zst", "   warning : cannot start zstd -dc for packed.qox.zst" + why},
    };
    fs::create_directory("nobin");
    PathFor path((dir_ / "nobin").string());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fs::copy_file(data_dir() / row.name, row.name);
        std::unique_ptr<CNstream> fp;
        int ispipe = 7;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CNopen_file(row.name, fp, &ispipe), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message);
        EXPECT_FALSE(fp);
        EXPECT_EQ(ispipe, 0);
    }
}

// A text of many CRLF and LF lines of every length around the buffer size,
// so that line ends, carriage returns and continuations fall on every kind
// of refill boundary.
std::string long_text(std::vector<std::string> &lines)
{
    std::string text;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    while (text.size() < 600000) {
        std::size_t len = next() % 400;
        std::string body;
        for (std::size_t k = 0; k < len; ++k)
            body.push_back(static_cast<char>('a' + next() % 26));
        if (next() % 7 == 0 && !body.empty()) {
            // continued over two physical lines
            std::size_t cut = next() % body.size();
            text += body.substr(0, cut) + "\\\r\n" + body.substr(cut);
        } else {
            text += body;
        }
        text += next() % 2 ? "\r\n" : "\n";
        lines.push_back(body + "\n");
    }
    return text;
}

void expect_lines(CNstream *fp, const std::vector<std::string> &lines)
{
    std::vector<char> buf(5120);
    int lineno = 0;
    std::size_t n = 0;
    int r;
    while ((r = CNgetline(fp, buf.data(), &lineno, static_cast<int>(buf.size()))) != -1) {
        ASSERT_LT(n, lines.size());
        ASSERT_EQ(std::string(buf.data(), static_cast<std::size_t>(r)), lines[n]) << "line " << n;
        ++n;
    }
    EXPECT_EQ(n, lines.size());
}

TEST_F(OpenFile, LongFileReadsLineByLine)
{
    std::vector<std::string> lines;
    write_file("long.qox", long_text(lines));
    std::unique_ptr<CNstream> fp;
    int ispipe = 0;
    ASSERT_EQ(CNopen_file("long.qox", fp, &ispipe), 1);
    expect_lines(fp.get(), lines);
    CNclose_file(fp, ispipe);
}

TEST(CNstream, PipeDeliversEveryLine)
{
    // writes of odd sizes make reads end at arbitrary places
    std::vector<std::string> lines;
    const std::string text = long_text(lines);
    // a failed check stops reading early: the writer then gets EPIPE
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        std::size_t off = 0, step = 1;
        while (off < text.size()) {
            std::size_t n = std::min(step, text.size() - off);
            ssize_t w = write(fds[1], text.data() + off, n);
            if (w <= 0)
                break;
            off += static_cast<std::size_t>(w);
            step = step * 3 % 70001 + 1;
        }
        close(fds[1]);
    });
    auto fp = CNstream::from_fd(fds[0], 0);
    expect_lines(fp.get(), lines);
    fp->close();
    writer.join();
}

TEST(CNstream, RawReadsMixWithCharacters)
{
    std::string bytes(400000, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(k * 7 % 251);
    char tmpl[] = "/tmp/stream_raw_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    unlink(tmpl);

    auto check = [&](std::unique_ptr<CNstream> fp) {
        std::string got;
        int c = fp->getc();
        got.push_back(static_cast<char>(c));
        std::string big(250000, '\0');
        ASSERT_EQ(fp->read(big.data(), big.size()), big.size());
        got += big;
        // give-back after a raw read, and peek
        c = fp->getc();
        fp->ungetc(c);
        EXPECT_EQ(fp->peek(), c);
        std::string small(10, '\0');
        ASSERT_EQ(fp->read(small.data(), small.size()), small.size());
        got += small;
        std::string rest(bytes.size(), '\0');
        rest.resize(fp->read(rest.data(), rest.size()));
        got += rest;
        EXPECT_EQ(fp->getc(), CNstream::END);
        EXPECT_EQ(got.size(), bytes.size());
        EXPECT_TRUE(got == bytes);
    };
    check(CNstream::from_fd(fd, 0));
    check(CNstream::from_string(bytes));
}

TEST(CNstream, GiveBackAcrossRefills)
{
    // every byte read, given back and read again, over a pipe whose reads
    // end after every single byte
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (char ch : std::string("ab\r\ncd")) {
            ASSERT_EQ(write(fds[1], &ch, 1), 1);
            usleep(1000);
        }
        close(fds[1]);
    });
    auto fp = CNstream::from_fd(fds[0], 0);
    std::string got;
    for (int c = fp->getc(); c != CNstream::END; c = fp->getc()) {
        fp->ungetc(c);
        ASSERT_EQ(fp->getc(), c);
        got.push_back(static_cast<char>(c));
        // a peek that has to wait for the next byte keeps the give-back
        fp->peek();
        fp->ungetc(c);
        ASSERT_EQ(fp->getc(), c);
    }
    EXPECT_EQ(got, "ab\r\ncd");
    writer.join();
}

} // namespace
