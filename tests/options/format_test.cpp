// Quoted option values: what the writers put between quotes reads back
// through the tokenizer as the text it came from.
#include "options/format.h"

#include <gtest/gtest.h>

#include <string>

#include "options/tokenizer.h"

namespace {

// The string a record gets for "toplabel=<written>" on an option line: the
// value the tokenizer gives, as the string assignment stores it.
std::string read_back(const std::string &written)
{
    std::string line = "datafile toplabel=" + written + "\n";
    CNwordtable keys(CN_MAX_WORDS), vals(CN_MAX_WORDS);
    if (!CNparse_line(line.data(), static_cast<int>(line.size()) + 1, keys, vals) ||
        keys.count() != 1)
        return "<not one pair>";
    CNstring stored;
    CNassign_string_keyword(stored, vals[0], "toplabel", 0);
    return stored.c_str() ? stored.c_str() : "<null>";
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
        // a first quote or parenthesis would go to the second strip
        {"(x, y) [m]", "\"((x, y) [m])\""},
        {"(m/s)", "\"((m/s))\""},
        {"((a))", "\"(((a)))\""},
        {"(open", "\"((open)\""},
        {"x (y)", "\"x (y)\""},
        {"50# done", "\"50\\# done\""},
        {"#", "\"\\#\""},
        {"C:\\data\\", "\"C:\\\\data\\\\\""},
        {"a\\#b", "\"a\\\\\\#b\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"\"", "'(\")'"},
        {"\"hi\" there", "'(\"hi\" there)'"},
        {"it's", "\"it's\""},
        {"'quoted'", "\"('quoted')\""},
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

} // namespace
