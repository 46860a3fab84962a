// Quoted option values: what the writers put between quotes reads back
// through the tokenizer as the text it came from.
#include "options/format.h"

#include <gtest/gtest.h>

#include <string>

#include "options/tokenizer.h"

namespace {

// The value the tokenizer gives for "toplabel=<written>" on an option line.
std::string read_back(const std::string &written)
{
    std::string line = "datafile toplabel=" + written + "\n";
    CNwordtable keys(CN_MAX_WORDS), vals(CN_MAX_WORDS);
    if (!CNparse_line(line.data(), static_cast<int>(line.size()) + 1, keys, vals) ||
        keys.count() != 1)
        return "<not one pair>";
    return vals[0];
}

TEST(CNquote_string, WritesWhatReadsBack)
{
    struct Row {
        const char *text;
        const char *written;
        bool reads_back = true;
    };
    const Row rows[] = {
        {"plain words", "\"plain words\""},
        {"", "\"\""},
        {"(x, y) [m]", "\"(x, y) [m]\""},
        {"50# done", "\"50\\# done\""},
        {"#", "\"\\#\""},
        {"C:\\data\\", "\"C:\\\\data\\\\\""},
        {"a\\#b", "\"a\\\\\\#b\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"\"", "'\"'"},
        {"it's", "\"it's\""},
        {"'quoted'", "\"'quoted'\""},
        {"it's \"x\"", "\"it's \"x\"\""},
        // both quote kinds and a blank after the inner quotes: no quoting
        // the tokenizer knows keeps this whole
        {"a \"b c\" it's", "\"a \"b c\" it's\"", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const std::string written = CNquote_string(r.text);
        EXPECT_EQ(written, r.written);
        if (r.reads_back) {
            EXPECT_EQ(read_back(written), r.text);
        }
    }
    EXPECT_EQ(CNquote_string(nullptr), "\"\"");
}

TEST(CNquote_string_fit, CutsToTheLongestStartThatFits)
{
    struct Row {
        const char *name;
        std::string text;
        std::size_t lineroom, wordroom;
        std::string written;
        bool cut;
    };
    const std::string u = "\xc3\xa9";   // two bytes of one character
    const Row rows[] = {
        {"fits", "abcd", 6, 6, "\"abcd\"", false},
        {"fits without room to spare", "abcd", 6, 999, "\"abcd\"", false},
        {"the line", "abcdef", 6, 999, "\"abcd\"", true},
        {"the word", "abcdef", 999, 6, "\"abcd\"", true},
        {"escapes take line room", "a#b#c", 6, 999, "\"a\\#b\"", true},
        {"escapes take no word room", "a#b#c", 999, 7, "\"a\\#b\\#c\"", false},
        {"not inside a character", "ab" + u + "c", 5, 999, "\"ab\"", true},
        {"a whole character", "a" + u + "c", 5, 999, "\"a" + u + "\"", true},
        {"the quote kind of what is kept", "ab\"'", 5, 999, "'ab\"'", true},
        {"nothing left", "abc", 2, 999, "\"\"", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        testing::internal::CaptureStderr();
        const std::string written = CNquote_string_fit(r.text.c_str(), r.lineroom, r.wordroom);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, r.written);
        EXPECT_LE(written.size(), r.lineroom);
        EXPECT_EQ(err.empty(), !r.cut) << err;
    }

    testing::internal::CaptureStderr();
    CNquote_string_fit("abcdef", 6, 999);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   warning : a label of 6 characters is cut to its first 4 to fit its line\n");
}

TEST(CNquote_string_fit, TheCutTextReadsBackWhole)
{
    // a label of some 1000 characters with escapes, cut for a line and for
    // a word of the splitter's length that opens with "toplabel="
    std::string text;
    for (int i = 0; i < 100; ++i) text += "label #" + std::to_string(i) + " ";
    testing::internal::CaptureStderr();
    const std::string line = CNquote_string_fit(text.c_str(), 500, CN_MAX_WORDLEN);
    const std::string word =
        CNquote_string_fit(text.c_str(), std::string::npos, CN_MAX_WORDLEN - 9);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(line.size(), 500u);
    ASSERT_LE(word.size(), static_cast<std::size_t>(2 * CN_MAX_WORDLEN));
    for (const std::string &w : {line, word}) {
        const std::string back = read_back(w);
        EXPECT_EQ(text.compare(0, back.size(), back), 0) << back;
        EXPECT_GT(back.size(), 400u);
    }
    EXPECT_EQ(read_back(word).size(), static_cast<std::size_t>(CN_MAX_WORDLEN - 9 - 2));
}

} // namespace
