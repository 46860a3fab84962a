#include "writer/output.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Powers of ten that a double holds exactly: multiplying or dividing by one
// of them rounds once.
constexpr double exact_pow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int max_exact_pow10 = 22;

// 1e-17 .. 1e28 as the nearest doubles: the decades the fast path handles
// (an exponent e with 5 - e an exact power of ten) and one above.
constexpr int min_decade = -17;
constexpr int max_decade = 27;
constexpr double decades[] = {
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6,
    1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,  1e4,  1e5,  1e6,
    1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15, 1e16, 1e17, 1e18,
    1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27, 1e28};
static_assert(sizeof decades / sizeof decades[0] == max_decade - min_decade + 2);

char *format_double_exact(char *p, double v)
{
    // CN_NUMBER_ROOM covers every "%g" text, so this cannot run short.
    return std::to_chars(p, p + CN_NUMBER_ROOM, v, std::chars_format::general, 6).ptr;
}

// Six significant digits of a > 0 as an integer in [100000, 999999] and the
// decimal exponent of the first digit, when a multiplication by an exact
// power of ten decides them beyond doubt; false where only the exact
// conversion can (far exponents, subnormals, values next to a tie).
bool six_digits(double a, std::uint32_t &digits, int &exp10)
{
    // a lies in [2^b, 2^(b+1)) with b its unbiased binary exponent;
    // subnormals (exponent field 0) go the exact way.
    int field = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff);
    if (field == 0) return false;
    int b = field - 1023;
    // floor(b * log10(2)), exact for |b| < 1024; it is floor(log10(a)) or
    // one less, which one comparison with the next power settles (a value
    // next to that power may still land one off; the checks below catch it).
    int e = (b * 78913) >> 18;
    if (e < min_decade || e >= max_decade) return false;
    if (a >= decades[e + 1 - min_decade]) ++e;
    double scaled = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 2) return false;
        int k = 5 - e;
        if (k > max_exact_pow10 || k < -max_exact_pow10) return false;
        scaled = k >= 0 ? a * exact_pow10[k] : a / exact_pow10[-k];
        if (scaled >= 1e6) { ++e; continue; }
        if (scaled < 1e5) return false;  // product rounded across 1e5
        break;
    }
    // scaled < 2^20, so it is within 2^-34 of the exact product, and its
    // fraction is computed exactly. Close to one half the rounding
    // direction is not known here.
    auto whole = static_cast<std::uint32_t>(scaled);
    double frac = scaled - whole;
    if (std::fabs(frac - 0.5) < 1e-9) return false;
    if (frac > 0.5) ++whole;
    if (whole == 1000000) { whole = 100000; ++e; }
    digits = whole;
    exp10 = e;
    return true;
}

}  // namespace

char *CNformat_double(char *p, double v)
{
    if (v == 0 || !std::isfinite(v)) return format_double_exact(p, v);
    std::uint32_t n;
    int x;
    if (!six_digits(std::fabs(v), n, x)) return format_double_exact(p, v);

    char d[6];
    for (int i = 5; i >= 0; --i) { d[i] = static_cast<char>('0' + n % 10); n /= 10; }
    int len = 6;  // significant digits left once trailing zeros are dropped
    while (len > 1 && d[len - 1] == '0') --len;

    if (v < 0) *p++ = '-';
    // The text is assembled in a fixed block with loops of fixed length
    // and copied out whole; variable-length copies of a few bytes would
    // cost more than the digits themselves.
    char t[16] = {};
    int size;
    if (x < -4 || x >= 6) {
        t[0] = d[0];
        t[1] = '.';
        for (int i = 1; i < 6; ++i) t[i + 1] = d[i];
        int at = len > 1 ? len + 1 : 1;
        int ax = x < 0 ? -x : x;  // at most 27 here, so two digits
        char e[4] = {'e', x < 0 ? '-' : '+', static_cast<char>('0' + ax / 10),
                     static_cast<char>('0' + ax % 10)};
        std::memcpy(t + at, e, sizeof e);
        size = at + 4;
    } else if (x >= 0) {
        for (int i = 0; i < 6; ++i) t[i + (i > x)] = d[i];
        t[x + 1] = '.';
        size = len > x + 1 ? len + 1 : x + 1;
    } else {
        t[0] = '0';
        t[1] = '.';
        t[2] = t[3] = t[4] = '0';
        int at = 2 + (-x - 1);
        for (int i = 0; i < 6; ++i) t[at + i] = d[i];
        size = at + len;
    }
    std::memcpy(p, t, sizeof t);
    return p + size;
}

char *CNformat_int(char *p, int v)
{
    return std::to_chars(p, p + CN_NUMBER_ROOM, v).ptr;
}

CNoutput::CNoutput(FILE *fp) : fp_(fp), buf_(new char[CAPACITY]) {}

CNoutput::~CNoutput()
{
    // finish() is the checked path; this only keeps bytes from being lost
    // when a caller returns early.
    if (len_) flush();
}

bool CNoutput::flush()
{
    if (!failed_ && len_ && std::fwrite(buf_.get(), 1, len_, fp_) != len_)
        failed_ = true;
    len_ = 0;
    return !failed_;
}

int CNoutput::finish()
{
    flush();
    if (!failed_ && (std::fflush(fp_) != 0 || std::ferror(fp_))) failed_ = true;
    return failed_ ? -1 : 0;
}

void CNoutput::write_long(const char *s, std::size_t n)
{
    while (n) {
        if (len_ == CAPACITY) flush();
        std::size_t m = CAPACITY - len_ < n ? CAPACITY - len_ : n;
        std::memcpy(buf_.get() + len_, s, m);
        len_ += m;
        s += m;
        n -= m;
    }
}

namespace {

// The permission bits a file created by open() with mode 0666 gets.
mode_t created_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

namespace {

// The temporary file a signal has to remove: at most one output is open at
// a time, and the handler reads only this pointer. It is set once the file
// exists and cleared once it was renamed or removed.
std::atomic<const char *> guarded_name{nullptr};

constexpr int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[3];
bool installed[3] = {};

extern "C" void remove_temporary_and_die(int sig)
{
    const char *name = guarded_name.exchange(nullptr);
    if (name) unlink(name);
    // end the program as the signal would have without this handler
    signal(sig, SIG_DFL);
    raise(sig);
}

// Installs the handler for each signal the program does not ignore, so an
// output written under nohup keeps ignoring its hangup.
void guard(const char *name)
{
    guarded_name.store(name);
    for (int i = 0; i < 3; ++i) {
        struct sigaction now;
        if (sigaction(guarded_signals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = remove_temporary_and_die;
        sigemptyset(&act.sa_mask);
        for (int sig : guarded_signals) sigaddset(&act.sa_mask, sig);
        installed[i] = sigaction(guarded_signals[i], &act, &previous_actions[i]) == 0;
    }
}

void unguard()
{
    for (int i = 0; i < 3; ++i) {
        if (installed[i]) sigaction(guarded_signals[i], &previous_actions[i], nullptr);
        installed[i] = false;
    }
    guarded_name.store(nullptr);
}

// The folder part of target with its final slash ("" for a bare name).
std::string folder_of(const std::string &target)
{
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

}  // namespace

CNoutput_file::CNoutput_file(const char *target) : target_(target ? target : "")
{
    switch (open_temporary(target_.c_str())) {
    case Temp::opened:
        break;
    case Temp::in_place:
        fp_ = std::fopen(target_.c_str(), "w");
        break;
    case Temp::refused:
        refused_ = true;
        reason_ = std::strerror(errno);
        break;
    }
}

CNoutput_file::~CNoutput_file()
{
    discard();
}

CNoutput_file::Temp CNoutput_file::open_temporary(const char *target)
{
    const std::size_t len = std::strlen(target);
    if (len == 0 || target[len - 1] == '/') return Temp::in_place;
    struct stat st;
    mode_t mode;
    bool exists = lstat(target, &st) == 0;
    if (exists) {
        // what only writing in place keeps: the link, the owner, the other
        // names of the file, and the refusal of a file we may not write
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
            faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0)
            return Temp::in_place;
        mode = st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
    } else {
        if (errno != ENOENT) return Temp::in_place;
        mode = created_file_mode();
    }

    // An unpredictable name in the target's folder, created exclusively;
    // when that name is too long (or cannot be made for another reason) a
    // short one in the same folder, so that the rename stays within it.
    if (make_temporary(std::string(target) + "-XXXXXX.qox.tmp", 8, mode, exists, st))
        return Temp::opened;
    if (make_temporary(folder_of(target_) + ".qox-XXXXXX.tmp", 4, mode, exists, st))
        return Temp::opened;
    // A name not taken yet loses nothing when written directly.
    return exists ? Temp::refused : Temp::in_place;
}

bool CNoutput_file::make_temporary(std::string name, int suffix, mode_t mode, bool exists,
                                   const struct stat &st)
{
    const int fd = mkostemps(name.data(), suffix, O_CLOEXEC);
    if (fd < 0) return false;
    struct stat made;
    bool ok = fchmod(fd, mode) == 0 && fstat(fd, &made) == 0;
    if (ok && exists && made.st_gid != st.st_gid) ok = fchown(fd, -1, st.st_gid) == 0;
    FILE *fp = ok ? fdopen(fd, "w") : nullptr;
    if (!fp) {
        const int why = errno;
        close(fd);
        unlink(name.c_str());
        errno = why;
        return false;
    }
    fp_ = fp;
    temp_ = std::move(name);
    guard(temp_.c_str());
    guarded_ = true;
    return true;
}

int CNoutput_file::commit()
{
    if (!fp_) return -1;
    const int closed = std::fclose(fp_);
    fp_ = nullptr;
    if (temp_.empty()) return closed == 0 ? 0 : -1;
    if (closed != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int why = errno;
        unlink(temp_.c_str());
        unguard();
        guarded_ = false;
        errno = why;
        temp_.clear();
        return -1;
    }
    unguard();
    guarded_ = false;
    temp_.clear();
    return 0;
}

void CNoutput_file::discard()
{
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        // the handler must be gone before the name it reads is freed
        if (guarded_) unguard();
        guarded_ = false;
        temp_.clear();
    }
}
