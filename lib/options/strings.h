// Owned, nullable strings and the small string helpers used by every layer.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

// An owned copy of a C string that may be null (a missing label is not the
// same as an empty one). Copying copies the text.
class CNstring {
public:
    CNstring() = default;
    CNstring(std::nullptr_t) {}
    explicit CNstring(const char *s) { assign(s); }
    explicit CNstring(std::string_view s) { assign(s.data(), s.size()); }
    CNstring(const CNstring &o) { if (o.p_) assign(o.p_.get()); }
    CNstring(CNstring &&) noexcept = default;
    CNstring &operator=(const CNstring &o)
    {
        if (this != &o) { if (o.p_) assign(o.p_.get()); else p_.reset(); }
        return *this;
    }
    CNstring &operator=(CNstring &&) noexcept = default;
    CNstring &operator=(std::nullptr_t) { p_.reset(); return *this; }

    // The text, or null.
    const char *c_str() const { return p_.get(); }
    char *data() { return p_.get(); }
    bool is_null() const { return !p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }

private:
    void assign(const char *s)
    {
        if (s) assign(s, std::strlen(s)); else p_.reset();
    }
    // When memory is exhausted the string becomes null instead of throwing.
    void assign(const char *s, std::size_t n)
    {
        std::unique_ptr<char[]> q(new (std::nothrow) char[n + 1]);
        if (q) {
            if (n) std::memcpy(q.get(), s, n);
            q[n] = '\0';
        }
        p_ = std::move(q);
    }
    std::unique_ptr<char[]> p_;
};

// A copy of s, or a null string when s is null.
CNstring CNcreate_string(const char *s);
// Releases the text and leaves the string null.
void CNdestroy_string(CNstring &s);
// Converts letters in place, up to the NUL but at most the first 1000.
void CNstring_to_lower(char *s);
void CNstring_to_upper(char *s);
// The file-name part of a path: after the last '/', or the whole path.
const char *CNstring_concat(const char *path);
// 1 for T... or ON, 0 for F... or OFF (case-insensitive), -1 otherwise.
int CNstring_to_boolean(const char *s);
