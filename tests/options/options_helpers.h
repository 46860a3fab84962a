// Shared helpers of the options tests: run option text through the tokenizer
// into a property parser the way the readers do, and capture the messages.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "options/tokenizer.h"

// What a call printed on the two standard streams.
struct Captured {
    std::string out;
    std::string err;
};

template <class F>
Captured capture(F &&f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// Parses one option line (after a leading command word) and offers each pair
// to parse(keyword, value), which returns 1 when it took the pair. Returns the
// keywords nobody took.
template <class F>
std::vector<std::string> apply_line(const std::string &line, F &&parse)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.resize(std::max<std::size_t>(buf.size() + 1, CN_OPTION_LINE_MAX), '\0');
    CNwordtable args;
    CNwordtable vals;
    CNparse_line(buf.data(), CN_OPTION_LINE_MAX, args, vals);
    int i = 0;
    while (i < args.count()) CNdownshift(parse(args[i], vals[i]), i, args, vals);
    std::vector<std::string> left;
    for (int k = 0; k < args.count(); ++k) left.emplace_back(args[k]);
    return left;
}

// apply_line for the options of one line, with "%" as the command word.
template <class F>
std::vector<std::string> apply_options(const std::string &options, F &&parse)
{
    return apply_line("% " + options, parse);
}

// Reads back what an option writer produced, line by line.
template <class F>
std::vector<std::string> apply_written(const std::string &text, F &&parse)
{
    std::vector<std::string> left;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto l = apply_line(line, parse);
        left.insert(left.end(), l.begin(), l.end());
    }
    return left;
}
