// What the fuzz targets share: quiet standard output, a report channel that
// survives libFuzzer's -close_fd_mask, the failure of a target's own check,
// which ends the run like a crash so that libFuzzer keeps the input, the
// walk over the lines a writer wrote, and the removal of the contour levels
// that no writing brings back.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "model/contstep.h"

namespace fuzzcheck {

// A copy of the standard error descriptor taken before libFuzzer may close
// it; the check failures are written there.
inline int &report_fd()
{
    static int fd = 2;
    return fd;
}

// Call from LLVMFuzzerInitialize: the library's progress lines go nowhere,
// the reports keep a way out.
inline void init()
{
    const int fd = dup(2);
    if (fd >= 0) report_fd() = fd;
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

inline void say(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(report_fd(), text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The first byte where two texts part, with some context of both.
inline std::string first_difference(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const std::size_t from = i > 60 ? i - 60 : 0;
    auto cut = [&](std::string_view s) {
        std::string_view part = from < s.size() ? s.substr(from, 160) : std::string_view();
        std::string out;
        for (char c : part) {
            if (c == '\n') out += "\\n";
            else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
        return out;
    };
    return "first difference at byte " + std::to_string(i) + " (sizes " +
           std::to_string(a.size()) + " and " + std::to_string(b.size()) + ")\n  first : " +
           cut(a) + "\n  second: " + cut(b) + "\n";
}

// The bytes as one line, as the line reader hands a line over: it ends
// with its first newline (the reader joins continued lines, so no line
// holds a newline anywhere else), and a NUL ends it as a C string.
inline std::string one_line(const void *data, std::size_t size)
{
    std::string line(static_cast<const char *>(data), size);
    const std::size_t end = line.find_first_of(std::string_view("\n\0", 2));
    if (end != std::string::npos) line.resize(line[end] == '\n' ? end + 1 : end);
    return line;
}

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {})
{
    say("\n==== fuzz check failed: ");
    say(what);
    say("\n");
    say(detail);
    say("\n");
    std::abort();
}

// Ends the run when the two texts differ.
inline void require_same(std::string_view what, std::string_view first, std::string_view second)
{
    if (first != second) fail(what, first_difference(first, second));
}

// Every line of a writing, each of which must start with mark: the line
// with that mark blanked, as a reader hands it to a parser, goes to
// each(line, from, to), with [from, to) the line's place in text (without
// its newline). A line without the mark ends the run with message.
template <class Each>
void for_each_written_line(const std::string &text, char mark, const char *message, Each each)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        const std::size_t from = pos;
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.empty() || line[0] != mark) fail(message, line);
        line[0] = ' ';
        each(line, from, nl);
    }
}

// Takes the levels of +-infinity out of a step list: they are written as
// "inf", which the level reader ignores as a word, so they cannot come back.
inline void drop_infinite_levels(CNcontstep *&head, CNcontstep *&tail)
{
    for (CNcontstep *S = head; S;) {
        CNcontstep *next = S->next;
        if (std::isinf(S->value)) CNdelete_contstep(head, tail, S);
        S = next;
    }
}

} // namespace fuzzcheck
