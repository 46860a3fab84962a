// printf-style appending to a string, for the option writers.
#pragma once

#include <string>

// Appends the printf conversion of fmt and its arguments to out.
void CNappend_printf(std::string &out, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// text as a quoted option value or name that reads back unchanged into a
// record (through the tokenizer and the string assignment, which strip one
// enclosing pair each): a '#' or a backslash gets a backslash in front, a
// text that begins with a quote or '(' is put in parentheses, and the quotes
// are double ones, or single ones when text holds a double quote and no
// single quote (inside quotes the other quote character is plain text).
std::string CNquote_string(const char *text);
