// Buffered output of the QOX writer: one large buffer over a FILE*, every
// write checked, numbers formatted byte for byte as printf's "%g" and "%d".
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>
#include "options/format.h"

// Longest text of one number: "%g" of any double is at most 13 characters
// ("-1.23457e-308"), "%d" of an int at most 11, the shortest exact form 24.
constexpr std::size_t CN_NUMBER_ROOM = CN_SHORTEST_ROOM;

// Writes v as printf("%g", v) would, starting at p (CN_NUMBER_ROOM bytes of
// room); returns the end of the text. Not terminated.
char *CNformat_double(char *p, double v);
// Writes v as printf("%d", v) would; returns the end of the text.
char *CNformat_int(char *p, int v);

// Stores the 8 bytes of v at p in little-endian order; returns p + 8.
inline char *CNstore_le_double(char *p, double v)
{
    auto bits = std::bit_cast<std::uint64_t>(v);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i) { r = (r << 8) | (bits & 0xff); bits >>= 8; }
        bits = r;
    }
    std::memcpy(p, &bits, sizeof bits);
    return p + sizeof bits;
}

// Stores the 4 bytes of v at p in little-endian order; returns p + 4.
inline char *CNstore_le_int(char *p, std::int32_t v)
{
    auto bits = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) { p[i] = static_cast<char>(bits & 0xff); bits >>= 8; }
    return p + 4;
}

// The output file of the writer. A regular file, or a name not taken yet, is
// written to a new temporary file beside it, which replaces the target only
// when commit() has closed it without error: until then the target keeps
// what it held, and a failed write leaves nothing behind. Everything a
// rename would treat differently from writing in place is opened directly:
// devices, pipes, symbolic links, files of another owner, with several
// links or not writable. A new name whose temporary file cannot be made is
// created directly; an existing regular file whose temporary file cannot be
// made, not even under a short name in its folder, is refused (refused()
// and reason() tell why), since a write in place that fails would destroy
// it. While a temporary file is open, SIGINT, SIGTERM and SIGHUP remove it
// before they end the program.
class CNoutput_file {
public:
    explicit CNoutput_file(const char *target);
    // Closes the stream; an uncommitted temporary file is removed.
    ~CNoutput_file();
    CNoutput_file(const CNoutput_file &) = delete;
    CNoutput_file &operator=(const CNoutput_file &) = delete;

    // The stream to write, or null when the output could not be opened
    // (errno then tells why).
    FILE *stream() const { return fp_; }
    // Closes the stream and puts a temporary file in the target's place;
    // 0 on success, -1 when closing or renaming failed (the temporary file
    // is then removed, and errno tells why).
    int commit();
    // The temporary file being written, empty when writing directly.
    const std::string &temporary() const { return temp_; }
    // True when the target exists and no temporary file could be made for
    // it: stream() is then null and the target untouched; reason() is the
    // text of the error that stopped the last attempt.
    bool refused() const { return refused_; }
    const std::string &reason() const { return reason_; }

private:
    enum class Temp { opened, in_place, refused };
    Temp open_temporary(const char *target);
    bool make_temporary(std::string name, int suffix, mode_t mode, bool exists,
                        const struct stat &st);
    void discard();

    std::string target_;
    std::string temp_;
    std::string reason_;
    FILE *fp_ = nullptr;
    bool refused_ = false;
    bool guarded_ = false;
};

// A sink that collects bytes in one buffer and hands them to the stream in
// large blocks. After the first failed write it keeps accepting bytes but
// drops them, so callers need not check every call; failed() and finish()
// tell the outcome.
class CNoutput {
public:
    static constexpr std::size_t CAPACITY = std::size_t(1) << 20;

    explicit CNoutput(FILE *fp);
    ~CNoutput();
    CNoutput(const CNoutput &) = delete;
    CNoutput &operator=(const CNoutput &) = delete;

    void write(std::string_view s)
    {
        if (s.size() <= CAPACITY - len_) {
            std::memcpy(buf_.get() + len_, s.data(), s.size());
            len_ += s.size();
        } else {
            write_long(s.data(), s.size());
        }
    }
    void put(char c)
    {
        if (len_ == CAPACITY) flush();
        buf_[len_++] = c;
    }
    void put_double(double v) { commit(format_double(reserve(CN_NUMBER_ROOM), v)); }
    // Writes v at p (CN_NUMBER_ROOM bytes of room) in the sink's number form:
    // "%g", or the shortest digits that read back to v when set_exact(true).
    char *format_double(char *p, double v) const
    {
        return exact_ ? CNformat_shortest(p, v) : CNformat_double(p, v);
    }
    void set_exact(bool exact) { exact_ = exact; }
    bool exact() const { return exact_; }
    void put_int(int v) { commit(CNformat_int(reserve(CN_NUMBER_ROOM), v)); }
    // Appends the 8 bytes of v in little-endian order.
    void put_binary_double(double v) { commit(CNstore_le_double(reserve(8), v)); }

    // Room for at least n bytes (n <= CAPACITY) at the returned cursor;
    // commit() takes the cursor past what was written there.
    char *reserve(std::size_t n)
    {
        if (n > CAPACITY - len_) flush();
        return buf_.get() + len_;
    }
    void commit(char *end) { len_ = static_cast<std::size_t>(end - buf_.get()); }

    // Hands the buffered bytes to the stream; false once any write failed.
    bool flush();
    // Flushes the buffer and the stream; 0 when every byte reached the
    // stream, -1 otherwise.
    int finish();
    bool failed() const { return failed_; }

private:
    void write_long(const char *s, std::size_t n);

    FILE *fp_;
    std::unique_ptr<char[]> buf_;
    std::size_t len_ = 0;
    bool failed_ = false;
    bool exact_ = false;
};
