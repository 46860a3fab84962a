// A strict reader of the XML that the pictures are made of: declaration,
// nested elements, double-quoted attributes, character data with the five
// predefined entities, all in valid UTF-8. It says what is wrong, and counts
// the elements by name for the tests to look at.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// After a failure, count still holds the elements whose names were read up to that point, possibly
// the failing one too, so a test should look at error first.
struct xml_report {
    std::string error;                  // empty when well formed
    std::map<std::string, int> count;   // elements by name
};

// Steps from lead byte to lead byte: the lead byte gives the length n, and the n - 1 bytes after
// it must be continuation bytes. C3 A9 passes with n = 2, since A9 & C0 is 80; a lone C3 fails
// because i + n runs past the end. Empty input passes.
inline bool xml_valid_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // ED followed by A0 or more would encode a surrogate, U+D800 to U+DFFF, which UTF-8 does
        // not allow.
        if (n == 3 && c == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;
        i += n;
    }
    return true;
}

inline xml_report xml_check(std::string_view s)
{
    xml_report r;
    if (!xml_valid_utf8(s)) {
        r.error = "not UTF-8";
        return r;
    }
    const auto fail = [&](const std::string &what, std::size_t at) {
        r.error = what + " at byte " + std::to_string(at);
        return r;
    };
    // The closing semicolon is part of the match, so an entity without it is refused, and so are
    // numeric references such as &#10;.
    const auto entity_ok = [&](std::size_t at) {
        for (const char *e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (s.substr(at).starts_with(e)) return true;
        return false;
    };
    const auto name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == ':' || c == '_';
    };
    std::size_t i = 0;
    if (s.starts_with("<?xml")) {
        i = s.find("?>");
        if (i == std::string_view::npos) return fail("unclosed declaration", 0);
        i += 2;
    }
    // Names of the elements not yet closed, innermost last. It is empty before the root and again
    // after it, so root_done is needed to tell the two apart.
    std::vector<std::string> open;
    bool root_done = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c != '<') {
            if (c == '&' && !entity_ok(i)) return fail("bad entity", i);
            if (c == '>') return fail("raw >", i);
            if (open.empty() && c != '\n' && c != ' ') return fail("text outside the root", i);
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r')
                return fail("control character", i);
            // A good entity is stepped over one byte at a time: past the ampersand, amp; reads as
            // ordinary text.
            ++i;
            continue;
        }
        if (s.substr(i).starts_with("</")) {
            std::size_t j = i + 2;
            while (j < s.size() && name_char(s[j])) ++j;
            const std::string name(s.substr(i + 2, j - i - 2));
            if (j >= s.size() || s[j] != '>') return fail("bad end tag", i);
            if (open.empty() || open.back() != name) return fail("mismatched </" + name + ">", i);
            open.pop_back();
            if (open.empty()) root_done = true;
            i = j + 1;
            continue;
        }
        if (root_done) return fail("second root element", i);
        std::size_t j = i + 1;
        while (j < s.size() && name_char(s[j])) ++j;
        const std::string name(s.substr(i + 1, j - i - 1));
        // Comments, CDATA sections and doctypes end here, since ! is no name character.
        if (name.empty()) return fail("bad start tag", i);
        ++r.count[name];
        std::vector<std::string> attrs;
        for (;;) {
            while (j < s.size() && s[j] == ' ') ++j;
            if (j >= s.size()) return fail("unclosed tag <" + name, i);
            if (s[j] == '>') { open.push_back(name); ++j; break; }
            if (s.substr(j).starts_with("/>")) {
                j += 2;
                // A self-closing element never enters open, so it completes the root only when
                // nothing encloses it.
                if (open.empty()) root_done = true;
                break;
            }
            std::size_t k = j;
            while (k < s.size() && name_char(s[k])) ++k;
            const std::string attr(s.substr(j, k - j));
            if (attr.empty() || k + 1 >= s.size() || s[k] != '=' || s[k + 1] != '"')
                return fail("bad attribute in <" + name, j);
            for (const std::string &a : attrs)
                if (a == attr) return fail("attribute " + attr + " twice in <" + name, j);
            attrs.push_back(attr);
            // For <a b="x"/> at byte 0, j is 3 and k is 4 here. k goes to 6, the first byte of the
            // value, stops at the quote at 7, and j resumes at 8 on the />.
            k += 2;
            while (k < s.size() && s[k] != '"') {
                if (s[k] == '<') return fail("< in attribute", k);
                if (s[k] == '&' && !entity_ok(k)) return fail("bad entity in attribute", k);
                ++k;
            }
            if (k >= s.size()) return fail("unclosed attribute", j);
            j = k + 1;
        }
        i = j;
    }
    if (!open.empty()) return fail("unclosed <" + open.back() + ">", s.size());
    if (!root_done) return fail("no root element", 0);
    return r;
}
