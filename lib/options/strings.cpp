/*
 * Copies, frees, changes case in and interprets nullable C strings for the option code, with no
 * state kept between calls.
 */
#include "options/strings.h"

#include <cctype>

CNstring CNcreate_string(const char *s)
{
    return CNstring(s);
}

void CNdestroy_string(CNstring &s)
{
    s = nullptr;
}

namespace {
// Case conversion stops at the first 1000 characters, like the fixed
// buffers the strings come from.
constexpr int case_limit = 1000;
}

void CNstring_to_lower(char *s)
{
    if (!s) return;
    for (int i = 0; i < case_limit && s[i]; ++i)
        s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
}

void CNstring_to_upper(char *s)
{
    if (!s) return;
    for (int i = 0; i < case_limit && s[i]; ++i)
        s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
}

// The result points into path and is not a copy; "a/b/" gives an empty string.
const char *CNstring_concat(const char *path)
{
    if (!path) return path;
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int CNstring_to_boolean(const char *s)
{
    if (!s) return -1;
    auto up = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    if (up(s[0]) == 'T') return 1;
    if (up(s[0]) == 'F') return 0;
    // The tests run left to right, so s[2] is read only after two letters matched and no read
    // passes the NUL. "no" gives -1.
    if (up(s[0]) == 'O' && up(s[1]) == 'N' && s[2] == '\0') return 1;
    if (up(s[0]) == 'O' && up(s[1]) == 'F' && up(s[2]) == 'F' && s[3] == '\0') return 0;
    return -1;
}
