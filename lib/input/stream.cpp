#include "input/stream.h"

#include "input/message.h"
#include "input/numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Bytes fetched by one read(2); one more byte in front of them keeps the last
// byte of the previous fill so that a give-back always has room.
constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 17;
// Longest number text scanned inside the buffer.
constexpr std::size_t NUMBER_WINDOW = 4096;
// The command line of a .Z file ("uncompress -c NAME") is held to the 999
// characters it has always been allowed.
constexpr std::size_t MAX_COMMAND = 999;

// One kind of compressed input: the ending of the file name that selects it
// and the command that writes the file's plain bytes to its output.
struct Decompressor {
    const char *ending;
    const char *program;
    const char *option;
    // .Z keeps its long-standing behaviour: the command-line limit and the
    // plain open and close messages. The other kinds name their command
    // in what they report.
    bool classic;
};

constexpr Decompressor DECOMPRESSORS[] = {
    {".Z", "uncompress", "-c", true},
    {".gz", "gzip", "-dc", false},
    {".bz2", "bzip2", "-dc", false},
    {".xz", "xz", "-dc", false},
    {".zst", "zstd", "-dc", false},
};

// The kind whose ending closes filename (case-sensitive, with at least one
// character in front of it), or null for a plain file.
const Decompressor *decompressor_for(std::string_view name)
{
    for (const Decompressor &d : DECOMPRESSORS) {
        std::string_view ending(d.ending);
        if (name.size() > ending.size() && name.ends_with(ending))
            return &d;
    }
    return nullptr;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_xdigit(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_alnum(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The text of one number as it is scanned; short numbers never touch the heap.
class NumberText {
public:
    void add(int c)
    {
        if (len_ < sizeof small_) {
            small_[len_++] = static_cast<char>(c);
            return;
        }
        if (big_.empty())
            big_.assign(small_, len_);
        big_.push_back(static_cast<char>(c));
        ++len_;
    }
    const char *begin() const { return big_.empty() ? small_ : big_.data(); }
    const char *end() const { return begin() + len_; }

private:
    char small_[96];
    std::size_t len_ = 0;
    std::string big_;
};

double convert(const char *first, const char *last, bool plain_decimal)
{
    if (plain_decimal) {
        const char *from = *first == '+' ? first + 1 : first;
        double value = 0;
        auto [ptr, ec] = std::from_chars(from, last, value);
        if (ec == std::errc() && ptr == last)
            return value;
    }
    // hex floats, inf, nan and results out of range: strtod gives the values
    // (infinity, zero, denormals) that the formatted input functions give
    std::string s(first, last);
    return std::strtod(s.c_str(), nullptr);
}

// Characters taken from the stream, collected as they are accepted.
struct StreamSource {
    CNstream *fp;
    NumberText text;
    int get() { return fp->getc(); }
    void take(int c) { text.add(c); }
    void give_back(int c) { fp->ungetc(c); }
};

// Characters looked at in the stream's buffer without consuming them; the
// number is then the bytes between its start and the cursor. Running off the
// end of the buffer is noted, and the caller scans the stream instead.
struct BufferSource {
    const unsigned char *p;
    const unsigned char *end;
    bool ran_out = false;
    int get()
    {
        if (p < end)
            return *p++;
        ran_out = true;
        return CNstream::END;
    }
    void take(int) {}
    void give_back(int c)
    {
        if (c != CNstream::END)
            --p;
    }
};

// Accepts the longest text, starting with c, that is a number or could
// still become one, like the "%lf" conversion of the formatted input
// functions: the character that ended it is given back, everything before
// it stays taken. 1 for a complete number (plain_decimal tells whether
// from_chars can convert it), 0 for text that is no complete number.
template <class Source>
int match_number(Source &src, int c, bool *plain_decimal)
{
    *plain_decimal = false;
    if (c == '+' || c == '-') {
        src.take(c);
        c = src.get();
    }

    // spelled-out values: inf, infinity, nan, nan(chars)
    auto match = [&](const char *word) {
        for (; *word != '\0'; ++word) {
            if (lower(c) != *word)
                return false;
            src.take(c);
            c = src.get();
        }
        return true;
    };
    if (lower(c) == 'i') {
        bool ok = match("inf") && (lower(c) != 'i' || match("inity"));
        src.give_back(c);
        return ok ? 1 : 0;
    }
    if (lower(c) == 'n') {
        if (!match("nan")) {
            src.give_back(c);
            return 0;
        }
        if (c == '(') {
            src.take(c);
            c = src.get();
            while (is_alnum(c) || c == '_') {
                src.take(c);
                c = src.get();
            }
            if (c != ')') {
                src.give_back(c);
                return 0;
            }
            src.take(c);
            c = src.get();
        }
        src.give_back(c);
        return 1;
    }

    bool hex = false;
    bool digits = false;
    if (c == '0') {
        src.take(c);
        c = src.get();
        digits = true;
        if (c == 'x' || c == 'X') {
            // "0x" still needs a hex digit to be a number
            src.take(c);
            c = src.get();
            hex = true;
            digits = false;
        }
    }
    auto is_mantissa_digit = [hex](int ch) { return hex ? is_xdigit(ch) : is_digit(ch); };
    while (is_mantissa_digit(c)) {
        src.take(c);
        c = src.get();
        digits = true;
    }
    if (c == '.') {
        src.take(c);
        c = src.get();
        while (is_mantissa_digit(c)) {
            src.take(c);
            c = src.get();
            digits = true;
        }
    }
    if (!digits) {
        src.give_back(c);
        return 0;
    }
    if (lower(c) == (hex ? 'p' : 'e')) {
        src.take(c);
        c = src.get();
        if (c == '+' || c == '-') {
            src.take(c);
            c = src.get();
        }
        if (!is_digit(c)) {
            src.give_back(c);
            return 0;
        }
        while (is_digit(c)) {
            src.take(c);
            c = src.get();
        }
    }
    src.give_back(c);
    *plain_decimal = !hex;
    return 1;
}

// One number in "%lf" form, with the results of this system's formatted
// input functions (the same scanner as the QOX data lines): leading white
// space (newlines too) is skipped without counting. Returns 1 with the value,
// 0 when the text is no number (nothing of it need stay consumed: the caller
// drops the rest of the line, which never holds a newline of the token),
// -1 at the end of the input before any character other than white space.
int scan_double(CNstream *fp, double *value)
{
    int c = fp->getc();
    while (c != CNstream::END && is_space(c))
        c = fp->getc();
    if (c == CNstream::END)
        return -1;
    fp->ungetc(c);
    // The scan sees a window of the buffer; it is final once it stopped
    // inside the window or the input ends there. Longer tokens are absurd
    // but still read, by the character-wise scan below.
    for (std::size_t window = 64; window <= NUMBER_WINDOW; window *= 2) {
        const bool whole = !fp->fill_at_least(window);
        const char *p = reinterpret_cast<const char *>(fp->data());
        const char *end = p + fp->avail();
        if (const char *e = CNscan_double(p, end, value)) {
            if (e < end || whole) {
                fp->consume(static_cast<std::size_t>(e - p));
                return 1;
            }
            continue;
        }
        if (whole)
            return 0;
        BufferSource src{fp->data(), fp->data() + fp->avail()};
        bool plain = false;
        match_number(src, src.get(), &plain);
        if (!src.ran_out)
            return 0;
    }
    bool plain = false;
    StreamSource src{fp, {}};
    int r = match_number(src, fp->getc(), &plain);
    if (r == 1)
        *value = convert(src.text.begin(), src.text.end(), plain);
    return r;
}

// Skips spaces, tabs, line ends and '#' comment lines in the stream, counting
// the newlines; 1 when a significant character is next, -1 at the end.
int skip_blanks(CNstream *fp, int *lineno)
{
    for (;;) {
        int c = fp->getc();
        if (c == CNstream::END)
            return -1;
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\n' || (c == '\r' && fp->peek() == '\n')) {
            if (c == '\r')
                fp->getc();
            ++*lineno;
            continue;
        }
        if (c == '#') {
            while ((c = fp->getc()) != CNstream::END && c != '\n') {
            }
            if (c == CNstream::END)
                return -1;
            ++*lineno;
            continue;
        }
        fp->ungetc(c);
        return 1;
    }
}

// The kind whose signature opens the n bytes at p, or null. bzip2's "BZh"
// must be followed by its block-size digit, so that a text file starting
// with those letters stays a text file.
const Decompressor *decompressor_by_magic(const unsigned char *p, std::size_t n)
{
    auto starts = [&](std::initializer_list<unsigned char> sig) {
        return n >= sig.size() && std::equal(sig.begin(), sig.end(), p);
    };
    if (starts({0x1F, 0x9D}))
        return &DECOMPRESSORS[0];
    if (starts({0x1F, 0x8B}))
        return &DECOMPRESSORS[1];
    if (starts({'B', 'Z', 'h'}) && n >= 4 && p[3] >= '1' && p[3] <= '9')
        return &DECOMPRESSORS[2];
    if (starts({0xFD, '7', 'z', 'X', 'Z', 0x00}))
        return &DECOMPRESSORS[3];
    if (starts({0x28, 0xB5, 0x2F, 0xFD}))
        return &DECOMPRESSORS[4];
    return nullptr;
}

// Writes all n bytes; false on an error.
bool write_all(int fd, const unsigned char *p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Closes every descriptor from 3 on but a and b, in a child that has not
// started a program: it would otherwise hold a copy of each until it ends,
// and a pipe the parent writes (its output, or one of a program that uses
// the library) would not reach its end when the parent closes it.
void close_all_but(int a, int b)
{
    const unsigned lo = static_cast<unsigned>(std::min(a, b));
    const unsigned hi = static_cast<unsigned>(std::max(a, b));
    auto range = [](unsigned first, unsigned last) {
        if (first > last)
            return;
        if (::close_range(first, last, 0) == 0)
            return;
        // kernels without close_range: the descriptors a process has in
        // practice
        for (unsigned fd = first; fd <= last && fd < 65536; ++fd)
            ::close(static_cast<int>(fd));
    };
    if (lo > 3)
        range(3, lo - 1);
    if (hi > lo + 1)
        range(std::max(3u, lo + 1), hi - 1);
    range(std::max(3u, hi + 1), ~0u);
}

// Starts a process that writes the n bytes at head and then everything
// left to read from fd into a new pipe, and returns the pipe's read end:
// bytes already taken from a pipe or terminal cannot be given back to it,
// so a command that is to read the whole input gets them this way. -1 with
// the error number in *err when it could not be started.
int start_feeder(int fd, const unsigned char *head, std::size_t n, pid_t *feeder, int *err)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *err = errno;
        return -1;
    }
    // what stdio holds would otherwise be in the child's copy too, where
    // anything that flushes it at exit would write it a second time
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        *err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // the child only copies bytes: no allocation, no exit handlers
        ::close(fds[0]);
        close_all_but(fd, fds[1]);
        unsigned char buf[1 << 16];
        bool ok = write_all(fds[1], head, n);
        while (ok) {
            ssize_t r = ::read(fd, buf, sizeof buf);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                ok = r == 0;
                break;
            }
            ok = write_all(fds[1], buf, static_cast<std::size_t>(r));
        }
        _exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    *feeder = pid;
    return fds[0];
}

// Starts the command of d on filename, the name as one argument that no
// shell sees, and returns the read end of its output pipe; -1 with the
// error number in *err when it could not be started. With input >= 0 the
// command reads that descriptor as its standard input instead, and gets no
// name.
int spawn_decompressor(const Decompressor &d, const char *filename, pid_t *child, int *err,
                       int input = -1)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *err = errno;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0) {
        *err = rc;
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    rc = posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (rc == 0 && input >= 0)
        rc = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // the command gets no other descriptor of the process: a pipe the
    // process writes without close-on-exec (its standard input's writer, a
    // pipe of a program that uses the library) must reach its end when the
    // process closes it, not when the command ends
    if (rc == 0)
        rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    std::string prog(d.program);
    std::string opt(d.option);
    std::string options_end("--");
    std::string name(filename);
    // the newer commands are told where their options end, so that a name
    // starting with '-' is still read as a name
    std::vector<char *> argv{prog.data(), opt.data()};
    if (input < 0) {
        if (!d.classic)
            argv.push_back(options_end.data());
        argv.push_back(name.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (rc == 0)
        rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        *err = rc;
        ::close(fds[0]);
        return -1;
    }
    *child = pid;
    return fds[0];
}

} // namespace

// --- CNstream -------------------------------------------------------------

CNstream::~CNstream() { close(); }

std::unique_ptr<CNstream> CNstream::from_string(std::string_view bytes)
{
    return from_string(bytes, bytes.size());
}

std::unique_ptr<CNstream> CNstream::from_string(std::string_view bytes, std::size_t chunk)
{
    std::unique_ptr<CNstream> s(new CNstream);
    s->cap_ = bytes.size() + 1;
    s->buf_.reset(new unsigned char[s->cap_]);
    s->buf_[0] = ' ';
    if (!bytes.empty())
        std::memcpy(s->buf_.get() + 1, bytes.data(), bytes.size());
    s->pos_ = 1;
    s->mem_end_ = s->cap_;
    s->chunk_ = std::max<std::size_t>(chunk, 1);
    s->end_ = 1 + std::min(bytes.size(), s->chunk_);
    s->memory_ = true;
    return s;
}

std::unique_ptr<CNstream> CNstream::from_fd(int fd, pid_t child, const char *name)
{
    std::unique_ptr<CNstream> s(new CNstream);
    s->name_ = name ? name : "";
    s->cap_ = BUFFER_BYTES + 1;
    s->buf_.reset(new unsigned char[s->cap_]);
    s->buf_[0] = ' ';
    s->pos_ = 1;
    s->end_ = 1;
    s->fd_ = fd;
    s->child_ = child;
    return s;
}

bool CNstream::refill()
{
    if (pos_ < end_)
        return true;
    if (memory_) {
        // the bytes are all there: the next chunk of them is made visible
        end_ += std::min(chunk_, mem_end_ - end_);
        return pos_ < end_;
    }
    if (at_end_ || fd_ < 0)
        return false;
    if (end_ > 1)
        buf_[0] = buf_[end_ - 1];
    ssize_t n;
    do {
        n = ::read(fd_, buf_.get() + 1, cap_ - 1);
    } while (n < 0 && errno == EINTR);
    pos_ = 1;
    if (n <= 0) {
        // a read error ends the input like the end of the file does, and
        // is remembered so that closing the stream can report it
        end_ = 1;
        at_end_ = true;
        read_error_ = n < 0;
        return false;
    }
    end_ = 1 + static_cast<std::size_t>(n);
    return true;
}

int CNstream::refill_getc() { return refill() ? buf_[pos_++] : END; }

void CNstream::ungetc(int c)
{
    if (c == END || pos_ == 0)
        return;
    buf_[--pos_] = static_cast<unsigned char>(c);
}

bool CNstream::fill() { return refill(); }

bool CNstream::fill_at_least(std::size_t n)
{
    if (avail() >= n)
        return true;
    if (memory_) {
        while (avail() < n && end_ < mem_end_)
            end_ += std::min(chunk_, mem_end_ - end_);
        return avail() >= n;
    }
    if (pos_ > 1) {
        // the byte before the unread ones stays in front for ungetc()
        std::size_t keep = end_ - pos_;
        buf_[0] = buf_[pos_ - 1];
        std::memmove(buf_.get() + 1, buf_.get() + pos_, keep);
        pos_ = 1;
        end_ = 1 + keep;
    }
    while (avail() < n && !at_end_ && fd_ >= 0 && end_ < cap_) {
        ssize_t r = ::read(fd_, buf_.get() + end_, cap_ - end_);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            at_end_ = true;
            read_error_ = r < 0;
            break;
        }
        end_ += static_cast<std::size_t>(r);
    }
    return avail() >= n;
}

std::size_t CNstream::read(void *dst, std::size_t n)
{
    auto *out = static_cast<unsigned char *>(dst);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == end_ && !at_end_ && fd_ >= 0 && n - done >= (cap_ - 1) / 2) {
            // large reads go straight to the caller's memory
            ssize_t r = ::read(fd_, out + done, n - done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                at_end_ = true;
                read_error_ = r < 0;
                break;
            }
            done += static_cast<std::size_t>(r);
            buf_[0] = out[done - 1];
            pos_ = end_ = 1;
            continue;
        }
        if (!refill())
            break;
        std::size_t k = std::min(avail(), n - done);
        std::memcpy(out + done, data(), k);
        consume(k);
        done += k;
    }
    return done;
}

int CNstream::close()
{
    int status = 0;
    if (fd_ >= 0) {
        if (child_ > 0) {
            // drain the pipe: the command then ends on its own, and its
            // status tells only how the decompression went
            ssize_t n;
            do {
                n = ::read(fd_, buf_.get(), cap_);
            } while (n > 0 || (n < 0 && errno == EINTR));
        }
        ::close(fd_);
        fd_ = -1;
    }
    at_end_ = true;
    mem_end_ = end_;
    pos_ = end_;
    if (child_ > 0) {
        int ws = 0;
        pid_t r;
        do {
            r = ::waitpid(child_, &ws, 0);
        } while (r < 0 && errno == EINTR);
        if (r == child_)
            status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        child_ = -1;
    }
    if (feeder_ > 0) {
        // the command has read all it wanted; what the feeder still holds
        // would go nowhere
        ::kill(feeder_, SIGKILL);
        pid_t r;
        do {
            r = ::waitpid(feeder_, nullptr, 0);
        } while (r < 0 && errno == EINTR);
        feeder_ = -1;
    }
    return status;
}

// --- opening and closing ----------------------------------------------------

std::string_view CNcompressed_ending(std::string_view filename)
{
    const Decompressor *d = decompressor_for(filename);
    return d ? std::string_view(d->ending) : std::string_view();
}

namespace {

// Puts the decompression command in front of the plain stream fp when the
// input starts with the signature of a compressed kind. False, with a
// message and nothing left open, when that command cannot be started.
bool open_by_signature(const char *filename, std::unique_ptr<CNstream> &fp, int *ispipe)
{
    fp->fill_at_least(6);
    const Decompressor *d = decompressor_by_magic(fp->data(), fp->avail());
    if (d == nullptr)
        return true;
    const int fd = fp->fd_for_status();
    int err = 0;
    int input = -1;
    pid_t feeder = 0;
    struct stat st;
    off_t here = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        here = ::lseek(fd, 0, SEEK_CUR);
    const off_t start = here - static_cast<off_t>(fp->avail());
    if (here >= 0 && start >= 0 && ::lseek(fd, start, SEEK_SET) == start) {
        // a file is read again from where the stream started
        input = fd;
    } else {
        input = start_feeder(fd, fp->data(), fp->avail(), &feeder, &err);
    }
    pid_t child = 0;
    int out = input >= 0 ? spawn_decompressor(*d, filename, &child, &err, input) : -1;
    if (input != fd && input >= 0)
        ::close(input);
    fp->close();
    fp.reset();
    if (out < 0) {
        if (feeder > 0) {
            ::kill(feeder, SIGKILL);
            while (::waitpid(feeder, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        CNmessage(CNseverity::warning, CNchannel::err,
                  "   warning : cannot start %s %s for %s (%s)\n", d->program, d->option, filename,
                  std::strerror(err));
        return false;
    }
    fp = CNstream::from_fd(out, child, filename);
    fp->attach_feeder(feeder);
    fp->set_command(std::string(d->program) + " " + d->option);
    *ispipe = 1;
    return true;
}

} // namespace

int CNopen_file(const char *filename, std::unique_ptr<CNstream> &fp, int *ispipe)
{
    *ispipe = 0;
    fp.reset();
    if (const Decompressor *d = decompressor_for(filename)) {
        // the length the command would have written out as one line
        std::size_t command = std::strlen(d->program) + 1 + std::strlen(d->option) + 1 +
                              std::strlen(filename);
        if (d->classic && command > MAX_COMMAND) {
            CNmessage(CNseverity::error, CNchannel::err, "cat : couldn't open file %s\n", filename);
            return 0;
        }
        pid_t child = 0;
        int err = 0;
        int fd = spawn_decompressor(*d, filename, &child, &err);
        if (fd >= 0) {
            fp = CNstream::from_fd(fd, child, filename);
            *ispipe = 1;
        } else if (!d->classic) {
            CNmessage(CNseverity::warning, CNchannel::err,
                      "   warning : cannot start %s %s for %s (%s)\n", d->program, d->option,
                      filename, std::strerror(err));
            return 0;
        }
    } else {
        int fd;
        if (std::strcmp(filename, "-") == 0) {
            // a copy of the descriptor: closing the stream leaves the
            // standard input itself in place
            fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        } else {
            do {
                fd = ::open(filename, O_RDONLY | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd >= 0)
            fp = CNstream::from_fd(fd, 0, filename);
    }
    if (!fp) {
        CNmessage(CNseverity::error, CNchannel::err, "cat : couldn't open file %s\n", filename);
        return 0;
    }
    struct stat st;
    if (fstat(fp->fd_for_status(), &st) == 0 && S_ISDIR(st.st_mode)) {
        CNmessage(CNseverity::error, CNchannel::err, "cat : \"%s\" is a directory!\n", filename);
        CNclose_file(fp, *ispipe);
        return 0;
    }
    if (!*ispipe)
        return open_by_signature(filename, fp, ispipe) ? 1 : 0;
    return 1;
}

void CNclose_file(std::unique_ptr<CNstream> &fp, int)
{
    // the stream knows whether a decompression command is behind it and
    // waits for it, so no child is left behind whatever flag is passed
    if (fp) {
        // Data cut short by a failing device or file system would otherwise
        // pass for the whole file.
        if (fp->read_failed())
            CNmessage(CNseverity::warning, CNchannel::err,
                      "   warning : reading %s failed; its data may be incomplete\n", fp->name());
        const Decompressor *d = fp->is_pipe() ? decompressor_for(fp->name()) : nullptr;
        const std::string command = fp->command();
        int status = fp->close();
        if (status != 0 && !command.empty()) {
            CNmessage(CNseverity::warning, CNchannel::err,
                      "   warning : decompression of %s by %s failed (status %d); its data may be "
                      "incomplete\n",
                      fp->name(), command.c_str(), status);
        } else if (status != 0) {
            if (d == nullptr || d->classic)
                CNmessage(CNseverity::warning, CNchannel::err,
                          "   warning : decompression of %s failed; its data may be incomplete\n",
                          fp->name());
            else
                CNmessage(CNseverity::warning, CNchannel::err,
                          "   warning : decompression of %s by %s %s failed (status %d); its data "
                          "may be incomplete\n",
                          fp->name(), d->program, d->option, status);
        }
        fp.reset();
    }
}

// --- lines ------------------------------------------------------------------

bool CNskip_byte_order_mark(CNstream *fp)
{
    if (!fp->fill_at_least(3))
        return false;
    const unsigned char *p = fp->data();
    if (p[0] != 0xEF || p[1] != 0xBB || p[2] != 0xBF)
        return false;
    fp->consume(3);
    return true;
}

namespace {

// CNgetline, telling in *full whether it stopped because the buffer was full
// (the line goes on in the next piece).
int read_line(CNstream *fp, char *line, int *lineno, int maxlen, bool *full)
{
    *full = false;
    // room for at least one character, the newline and the NUL
    if (maxlen < 3) {
        if (maxlen > 0)
            line[0] = '\0';
        return -1;
    }
    const std::size_t limit = static_cast<std::size_t>(maxlen) - 2;
    std::size_t i = 0;
    int prev = ' ';
    int before_cr = ' ';  // prev as it was when a carriage return was stored
    bool consumed = false;
    for (;;) {
        // Copy in one go the run of buffered bytes that cannot end the line:
        // up to the next newline, less a carriage return that may open a
        // CRLF line end, and no more than fits.
        if (i < limit && fp->fill()) {
            const unsigned char *p = fp->data();
            std::size_t w = std::min(fp->avail(), limit - i);
            const void *nl = std::memchr(p, '\n', w);
            std::size_t k = nl ? static_cast<std::size_t>(static_cast<const unsigned char *>(nl) - p) : w;
            if (k > 0 && p[k - 1] == '\r')
                --k;
            if (k > 0) {
                std::memcpy(line + i, p, k);
                i += k;
                prev = p[k - 1];
                fp->consume(k);
                consumed = true;
            }
        }
        int c = fp->getc();
        if (c == CNstream::END) {
            if (!consumed) {
                line[i] = '\0';
                return -1;
            }
            // A last line without its newline reads as if the newline were
            // there: a carriage return before it belongs to the line end, a
            // backslash before it continues onto an empty line.
            if (prev == '\r') {
                --i;
                prev = before_cr;
            }
            if (prev == '\\') {
                --i;
                ++*lineno;
            }
            ++*lineno;
            line[i++] = '\n';
            line[i] = '\0';
            return static_cast<int>(i);
        }
        consumed = true;
        // a carriage return right before a newline belongs to the line end
        if (c == '\r' && fp->peek() == '\n') {
            fp->getc();
            c = '\n';
        }
        if (c == '\n') {
            if (prev == '\\') {
                // continued line: drop the backslash, join without separator
                --i;
                ++*lineno;
                prev = c;
                continue;
            }
            ++*lineno;
            line[i++] = '\n';
            line[i] = '\0';
            return static_cast<int>(i);
        }
        if (i >= limit) {
            // full: the next call starts with this character
            fp->ungetc(c);
            *full = true;
            line[i++] = '\n';
            line[i] = '\0';
            return static_cast<int>(i);
        }
        if (c == '\r')
            before_cr = prev;
        line[i++] = static_cast<char>(c);
        prev = c;
    }
}

} // namespace

int CNgetline(CNstream *fp, char *line, int *lineno, int maxlen)
{
    bool full = false;
    return read_line(fp, line, lineno, maxlen, &full);
}

int CNuncomment_line(char *line, int maxlen)
{
    int i = 0;
    for (; i < maxlen && line[i] != '\0'; ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] != '\\')) {
            line[i] = '\0';
            break;
        }
    }
    return i;
}

int CNskip_blanks(char *line, int maxlen)
{
    if (maxlen <= 0)
        return 0;
    std::size_t len = strnlen(line, static_cast<std::size_t>(maxlen));
    std::size_t n = 0;
    while (n < len && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    if (n > 0) {
        std::memmove(line, line + n, len - n);
        line[len - n] = '\0';
    }
    return static_cast<int>(len - n);
}

namespace {

// Blank and comment stripping of a line of len characters (up to its NUL,
// if any) just read: CNskip_blanks, then CNuncomment_line, on the length
// already known.
int clean_line(char *line, std::size_t len)
{
    std::size_t blanks = 0;
    while (blanks < len && (line[blanks] == ' ' || line[blanks] == '\t'))
        ++blanks;
    if (blanks > 0) {
        std::memmove(line, line + blanks, len - blanks + 1);
        len -= blanks;
    }
    for (const char *from = line;;) {
        const void *hit = std::memchr(from, '#', len - static_cast<std::size_t>(from - line));
        if (hit == nullptr)
            return static_cast<int>(len);
        std::size_t at = static_cast<std::size_t>(static_cast<const char *>(hit) - line);
        if (at == 0 || line[at - 1] != '\\') {
            line[at] = '\0';
            return static_cast<int>(at);
        }
        from = line + at + 1;
    }
}

// Reads and drops the pieces of a line that did not fit, up to its newline.
void skip_line_rest(CNstream *fp, int *lineno, int maxlen)
{
    std::vector<char> scratch(static_cast<std::size_t>(maxlen));
    bool full = true;
    while (full && read_line(fp, scratch.data(), lineno, maxlen, &full) != -1) {
    }
}

// The body of the uncommented-line readers. With cut given, the rest of a
// line too long for the buffer is dropped (*cut tells whether it was); with
// nul given, *nul tells whether the piece held a NUL byte.
int get_uncommented_line(CNstream *fp, char *line, int *lineno, int maxlen, int *cut, int *nul)
{
    bool full = false;
    if (cut)
        *cut = 0;
    if (nul)
        *nul = 0;
    int n = read_line(fp, line, lineno, maxlen, &full);
    if (n == -1)
        return -1;
    const std::size_t len = strnlen(line, static_cast<std::size_t>(n));
    if (nul && len < static_cast<std::size_t>(n))
        *nul = 1;
    if (cut && full) {
        skip_line_rest(fp, lineno, maxlen);
        *cut = 1;
    }
    return clean_line(line, len);
}

// Shared body of CNread_header and CNread_option; cut and nul as for
// get_uncommented_line.
int read_marked_line(CNstream *fp, int *lineno, char *line, int maxlen, int marker, int *cut,
                     int *nul)
{
    if (cut)
        *cut = 0;
    if (nul)
        *nul = 0;
    if (skip_blanks(fp, lineno) == -1)
        return -1;
    int c = fp->getc();
    if (c != marker) {
        fp->ungetc(c);
        return 0;
    }
    return get_uncommented_line(fp, line, lineno, maxlen, cut, nul) == -1 ? -1 : 1;
}

} // namespace

int CNget_uncommented_line(CNstream *fp, char *line, int *lineno, int maxlen)
{
    return get_uncommented_line(fp, line, lineno, maxlen, nullptr, nullptr);
}

int CNget_uncommented_line_cut(CNstream *fp, char *line, int *lineno, int maxlen, int *cut,
                               int *nul)
{
    return get_uncommented_line(fp, line, lineno, maxlen, cut, nul);
}

void CNskip_line_rest(CNstream *fp, int *lineno, int maxlen)
{
    skip_line_rest(fp, lineno, maxlen);
}

int CNget_uncommented_line_piece(CNstream *fp, char *line, int *lineno, int maxlen, int *more,
                                 int *nul)
{
    *more = 0;
    *nul = 0;
    bool full = false;
    int n = read_line(fp, line, lineno, maxlen, &full);
    if (n == -1)
        return -1;
    const std::size_t len = strnlen(line, static_cast<std::size_t>(n));
    if (len < static_cast<std::size_t>(n))
        *nul = 1;
    const int kept = clean_line(line, len);
    // a piece that still ends with the newline was ended by nothing but the
    // buffer's size
    if (full && !*nul && kept > 0 && line[kept - 1] == '\n')
        *more = 1;
    else if (full)
        skip_line_rest(fp, lineno, maxlen);
    return kept;
}

int CNget_line_piece(CNstream *fp, char *line, int *lineno, int maxlen, int prev, int *more,
                     int *nul)
{
    *more = 0;
    *nul = 0;
    bool full = false;
    int n = read_line(fp, line, lineno, maxlen, &full);
    if (n == -1) {
        line[0] = '\0';
        return 0;
    }
    std::size_t len = strnlen(line, static_cast<std::size_t>(n));
    bool ended = false;
    if (len < static_cast<std::size_t>(n)) {
        *nul = 1;
        ended = true;
    }
    for (std::size_t i = 0; i < len; ++i) {
        if (line[i] == '#' && (i > 0 ? line[i - 1] : prev) != '\\') {
            line[i] = '\0';
            len = i;
            ended = true;
            break;
        }
    }
    if (full && !ended)
        *more = 1;
    else if (full)
        skip_line_rest(fp, lineno, maxlen);
    return static_cast<int>(len);
}

int CNread_header(CNstream *fp, int *lineno, char *line, int maxlen)
{
    return read_marked_line(fp, lineno, line, maxlen, '$', nullptr, nullptr);
}

int CNread_header_cut(CNstream *fp, int *lineno, char *line, int maxlen, int *cut, int *nul)
{
    return read_marked_line(fp, lineno, line, maxlen, '$', cut, nul);
}

int CNread_option(CNstream *fp, int *lineno, char *line, int maxlen)
{
    return read_marked_line(fp, lineno, line, maxlen, '%', nullptr, nullptr);
}

// --- numbers and their messages --------------------------------------------

int CNrd_dbl(CNstream *fp, double *value, int *lineno)
{
    if (skip_blanks(fp, lineno) == -1)
        return -1;
    for (;;) {
        int r = scan_double(fp, value);
        if (r == 1)
            return 1;
        if (r == -1) {
            CNerr_message(0, *lineno);
            return -1;
        }
        // not a number: the rest of the line is dropped, then try again
        int c;
        while ((c = fp->getc()) != CNstream::END && c != '\n') {
        }
        if (c == CNstream::END) {
            CNerr_message(0, *lineno);
            return -1;
        }
        ++*lineno;
    }
}

void CNerr_message(int errcode, int lineno)
{
    switch (errcode) {
    case 0:
        CNmessage(CNseverity::error, CNchannel::err, "Error: End-of-File encountered at line #%d\n",
                  lineno);
        break;
    case 1:
        CNmessage(CNseverity::error, CNchannel::err, "Error: Plot Curves <= 0 at line #%d\n",
                  lineno);
        break;
    case 2:
        CNmessage(CNseverity::error, CNchannel::err, "Error: Plot Points <= 0 at line #%d\n",
                  lineno);
        break;
    case 4:
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error: Expecting xmin, xmax, etc. Stopped at line #%d\n", lineno);
        break;
    case 5:
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error: Expecting nx, ny. Stopped at line #%d\n", lineno);
        break;
    default:
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error: Incorrect Format! Stopped at line #%d\n", lineno);
        break;
    }
}
