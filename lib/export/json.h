// JSON text: strings with every character that needs it escaped, numbers in
// the shortest form that reads back exactly.
#pragma once

#include <string>
#include <string_view>

#include "writer/output.h"

// Appends s as a JSON string: quotes around it; the quote, the backslash and
// the control characters escaped; bytes that are not UTF-8 written as
// U+FFFD, so that the document stays valid UTF-8.
void CNjson_string(std::string &out, std::string_view s);
void CNjson_string(CNoutput &out, std::string_view s);

// Appends v as a JSON number in the shortest form that reads back to the
// same double, or null for an infinity or a NaN, which JSON cannot hold.
void CNjson_number(std::string &out, double v);
void CNjson_number(CNoutput &out, double v);
