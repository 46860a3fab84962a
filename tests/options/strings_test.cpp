// Owned nullable strings and the string helpers.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "options/strings.h"

namespace {

TEST(CNstringTest, NullEmptyCopyAndMove)
{
    CNstring null;
    EXPECT_EQ(null.c_str(), nullptr);
    EXPECT_TRUE(null.is_null());
    EXPECT_EQ(CNcreate_string(nullptr).c_str(), nullptr);

    // An empty string is a real, non-null text and must stay distinct from a null one, since null
    // means that no text was given.
    CNstring empty = CNcreate_string("");
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");

    CNstring a("label");
    CNstring b = a;
    ASSERT_NE(b.c_str(), a.c_str());   // a copy owns its own text
    EXPECT_STREQ(b.c_str(), "label");
    b.data()[0] = 'L';
    EXPECT_STREQ(a.c_str(), "label");

    b = null;
    EXPECT_TRUE(b.is_null());
    b = a;
    b = b;   // self-assignment keeps the text
    EXPECT_STREQ(b.c_str(), "label");

    // The text moves into c, and a is not read again, so nothing here depends on what a move
    // leaves behind.
    CNstring c = std::move(a);
    EXPECT_STREQ(c.c_str(), "label");
    CNdestroy_string(c);
    EXPECT_TRUE(c.is_null());
    CNdestroy_string(c);   // destroying a null string is harmless
    EXPECT_TRUE(c.is_null());
}

// A first letter t or f in either case decides alone, so "tralala" gives 1, while on and off must
// match as whole words and "OFFICE" gives -1. Digits and a leading blank are not accepted.
TEST(StringToBoolean, WordsAndPrefixes)
{
    const std::pair<const char *, int> cases[] = {
        {"TRUE", 1},     {"t", 1},     {"True", 1},   {"tralala", 1}, {"Tuesday", 1},
        {"on", 1},       {"ON", 1},    {"oN", 1},     {"FALSE", 0},   {"f", 0},
        {"fast", 0},     {"off", 0},   {"Off", 0},    {"OFFICE", -1}, {"ONE", -1},
        {"o", -1},       {"yes", -1},  {"1", -1},     {"0", -1},      {"", -1},
        {" true", -1},
    };
    for (auto [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(CNstring_to_boolean(word), expected);
    }
    EXPECT_EQ(CNstring_to_boolean(nullptr), -1);
}

TEST(StringCase, ConvertsInPlaceUpToTheFirst1000Characters)
{
    std::string s = "AbC-1 xY";
    CNstring_to_lower(s.data());
    EXPECT_EQ(s, "abc-1 xy");
    CNstring_to_upper(s.data());
    EXPECT_EQ(s, "ABC-1 XY");

    // Of 1200 letters the first 1000 change and the last 200 keep their case, so longer text ends
    // up mixed without any error.
    std::string longer(1200, 'A');
    CNstring_to_lower(longer.data());
    EXPECT_EQ(longer, std::string(1000, 'a') + std::string(200, 'A'));
    CNstring_to_upper(nullptr);   // no crash on null
}

TEST(StringConcat, FileNameAfterTheLastSlash)
{
    const std::pair<const char *, const char *> cases[] = {
        {"dir/sub/file.qox", "file.qox"}, {"file.qox", "file.qox"}, {"/abs", "abs"},
        {"dir/", ""},                     {"", ""},
    };
    for (auto [path, tail] : cases) {
        SCOPED_TRACE(path);
        // A path ending in a slash gives an empty string, not null.
        EXPECT_STREQ(CNstring_concat(path), tail);
    }
    const char *p = "a/b";
    // The slash of "a/b" is at index 1, so the result is p + 2. Nothing is allocated, and the
    // result is valid only as long as the path itself.
    EXPECT_EQ(CNstring_concat(p), p + 2);   // a pointer into the same string
}

} // namespace
