// printf-style appending to a string, for the option writers.
#pragma once

#include <string>

// Appends the printf conversion of fmt and its arguments to out.
void CNappend_printf(std::string &out, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
