// Word splitting, pair parsing, the pair walk and typed keyword assignment.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "options/tokenizer.h"
#include "options_helpers.h"

namespace {

// Feeds option text through the word splitter, the pair parser and the typed assignment functions,
// and compares tables, fields and messages with literal expectations. The order follows the data:
// CNgetwords2 makes a word table, CNfill_argval_tables turns one into a keyword table and a value
// table matched by index, CNparse_line goes from a raw buffer to those two tables, and CNdownshift
// walks them. The later tests take one value as text and check its conversion, range checks and
// default. Calls whose messages matter run inside capture, so their results are stored in
// variables outside the lambda.
std::vector<std::string> words_of(const CNwordtable &t)
{
    std::vector<std::string> w;
    for (int i = 0; i < t.count(); ++i) w.emplace_back(t[i]);
    return w;
}

using Words = std::vector<std::string>;

// Expected complaint when the leading word is "%". The parser puts the line's leading word after
// "# arg:", so a row with another leading word has to spell out its own message.
const std::string bad_pct = "bad # arg: % [arg=value] [arg=value]...\n";

// keywords[i] belongs to values[i]. The result alone does not tell why the tables are empty: 1 can
// mean a line with no pairs, and 0 covers both a line with no text and a malformed one, which err
// tells apart.
struct LineCase {
    const char *line;
    int result;
    Words keywords;
    Words values;
    std::string err;
};

TEST(ParseLine, KeywordAndValueTables)
{
    // The leading word is skipped, so "%" and "datafile" serve equally. Keywords come out in lower
    // case while values keep theirs: XLABEL=Abc gives xlabel and Abc. One enclosing pair of quotes
    // or parentheses is taken off a value, so f=((1,2),3) gives (1,2),3.
    const LineCase cases[] = {
        {"% xlabel = 'Time (s)' grid xticks=5 # note", 1, {"xlabel", "grid", "xticks"},
         {"Time (s)", "true", "5"}, ""},
        {"datafile title=(a, b)", 1, {"title"}, {"a, b"}, ""},
        {"% f=((1,2),3)", 1, {"f"}, {"(1,2),3"}, ""},
        {"% XLABEL=Abc", 1, {"xlabel"}, {"Abc"}, ""},
        // the four spellings of a pair and a bare keyword
        {"% a=1 b= 2 c =3 d = 4 e", 1, {"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "true"},
         ""},
        // a bare keyword followed by a pair
        {"% grid x=1", 1, {"grid", "x"}, {"true", "1"}, ""},
        // a word with text before its '=' after a bare keyword is its own pair
        {"% grid x=1 y", 1, {"grid", "x", "y"}, {"true", "1", "true"}, ""},
        // «key=» takes the next word whatever it holds
        {"% a= b=2", 1, {"a"}, {"b=2"}, ""},
        // '=' inside a quoted value stays part of it
        {"% t=\"a=b\" u='it\"s'", 1, {"t", "u"}, {"a=b", "it\"s"}, ""},
        // an escaped blank still separates, an escaped '#' is no comment
        {"% label=a\\ b note=\\#1", 1, {"label", "b", "note"}, {"a", "true", "#1"}, ""},
        // an unmatched opening quote is removed alone
        {"% x='abc def", 1, {"x"}, {"abc def"}, ""},
        // only the leading word: nothing to take
        {"%", 1, {}, {}, ""},
        {"   ", 1, {}, {}, ""},
        // empty, comment only
        {"", 0, {}, {}, ""},
        {"# just a comment", 0, {}, {}, ""},
        // malformed: a lone '=' at the end, an empty keyword, «key=» at the end;
        // the pairs before the fault are dropped too
        {"% a = ", 0, {}, {}, bad_pct},
        {"% =3", 0, {}, {}, bad_pct},
        {"% x=1 y=2 bad=", 0, {}, {}, bad_pct},
        {"% x=1 bad =", 0, {}, {}, bad_pct},
        // the message shows at most 50 characters of the leading word
        {"012345678901234567890123456789012345678901234567890123456789 =", 0, {}, {},
         "bad # arg: 01234567890123456789012345678901234567890123456789"
         " [arg=value] [arg=value]...\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string buf(c.line);
        // Padding makes the buffer really as long as the maxlen passed below, and the string
        // supplies writable memory, which the parser needs because it cuts comments in place.
        buf.resize(CN_OPTION_LINE_MAX, '\0');
        CNwordtable args, vals;
        int r = 0;
        Captured cap = capture([&] { r = CNparse_line(buf.data(), CN_OPTION_LINE_MAX, args, vals); });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(words_of(args), c.keywords);
        EXPECT_EQ(words_of(vals), c.values);
        EXPECT_EQ(cap.err, c.err);
        EXPECT_EQ(cap.out, "");
    }
}

TEST(ParseLine, CutsTheCommentInPlace)
{
    std::string buf = "% a=1 # rest";
    buf.resize(CN_OPTION_LINE_MAX, '\0');
    CNwordtable args, vals;
    EXPECT_EQ(CNparse_line(buf.data(), CN_OPTION_LINE_MAX, args, vals), 1);
    // The text now ends where the '#' stood, and the blank before it stays. A caller that still
    // needs the comment must copy the line before parsing.
    EXPECT_STREQ(buf.c_str(), "% a=1 ");
}

TEST(ParseLine, StoresAtMost99Words)
{
    std::string line = "%";
    // The command word and w1 to w149 make 150 words. The text has 638 characters, so the word
    // limit is reached while the line length is not.
    for (int i = 1; i < 150; ++i) line += " w" + std::to_string(i);
    line.resize(CN_OPTION_LINE_MAX * 2, '\0');
    CNwordtable args, vals;
    int r = 0;
    Captured cap = capture([&] { r = CNparse_line(line.data(), static_cast<int>(line.size()), args, vals); });
    EXPECT_EQ(r, 1);
    // word 0 is the command word, so 98 bare keywords remain
    ASSERT_EQ(args.count(), 98);
    EXPECT_STREQ(args[97], "w98");
    EXPECT_STREQ(vals[97], "true");
    std::string expected;
    // Of the 150 words 99 are stored; the other 51 produce one message each, yet the line is still
    // accepted with result 1.
    for (int i = 0; i < 51; ++i) expected += "The word-table is full!The word is not being saved!\n";
    EXPECT_EQ(cap.err, expected);
}

TEST(ParseLine, RefusesALineThatDoesNotFitItsBuffer)
{
    // 999 characters fit a buffer of 1000
    std::string fits = "% a=1 b=" + std::string(999 - 8, 'x');
    ASSERT_EQ(fits.size(), 999u);
    fits.push_back('\0');
    CNwordtable args, vals;
    EXPECT_EQ(CNparse_line(fits.data(), CN_OPTION_LINE_MAX, args, vals), 1);
    ASSERT_EQ(args.count(), 2);
    EXPECT_EQ(std::string(vals[1]).size(), 991u);

    // no terminator within the buffer: nothing of it is read beyond maxlen
    // and no pair survives (the last one might have been cut anywhere)
    std::vector<char> full(CN_OPTION_LINE_MAX, 'x');
    // Apart from its missing terminator this is a well-formed line, "% a=xxx...", so the refusal
    // can come only from the length.
    full[0] = '%';
    full[1] = ' ';
    full[2] = 'a';
    full[3] = '=';
    int r = 1;
    Captured cap = capture([&] { r = CNparse_line(full.data(), CN_OPTION_LINE_MAX, args, vals); });
    EXPECT_EQ(r, 0);
    // Both tables still held the two pairs of the call above, so zero here shows that a refused
    // line also empties them.
    EXPECT_EQ(args.count(), 0);
    EXPECT_EQ(vals.count(), 0);
    EXPECT_EQ(cap.err,
              "CNparse_line() : Warning - option line longer than 999 characters ignored!\n");
}

struct WordsCase {
    const char *text;
    Words with_equal;     // CNgetwords
    Words without_equal;  // CNgetwords2
};

TEST(GetWords, SeparatorsQuotesParenthesesAndEscapes)
{
    const WordsCase cases[] = {
        {"x=1,y=2", {"x", "1", "y", "2"}, {"x=1", "y=2"}},
        {"a[b]c:d\te", {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
        {"'a b' c", {"'a b'", "c"}, {"'a b'", "c"}},
        {"\"it's x\" y", {"\"it's x\"", "y"}, {"\"it's x\"", "y"}},
        {"t=(a, b) u", {"t", "(a, b)", "u"}, {"t=(a, b)", "u"}},
        {"((1,2),3) 4", {"((1,2),3)", "4"}, {"((1,2),3)", "4"}},
        // a stray ')' is ordinary text
        {"(a) b) c", {"(a)", "b)", "c"}, {"(a)", "b)", "c"}},
        // a newline ends a word even inside a quote; the quote stays open
        {"'a\nb c'", {"'a", "b c'"}, {"'a", "b c'"}},
        {"a\\ b", {"a", "b"}, {"a", "b"}},
        {"\\'a b", {"'a b"}, {"'a b"}},
        {"\\\\", {"\\"}, {"\\"}},
        {"ab\\", {"ab"}, {"ab"}},
        {"=", {}, {"="}},
        {"", {}, {}},
        {"  ,, ", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CNwordtable t;
        EXPECT_EQ(CNgetwords(c.text, t), static_cast<int>(c.with_equal.size()));
        EXPECT_EQ(words_of(t), c.with_equal);
        // The same table is passed again, so this call must replace the words of the first one and
        // not add to them.
        EXPECT_EQ(CNgetwords2(c.text, t), static_cast<int>(c.without_equal.size()));
        EXPECT_EQ(words_of(t), c.without_equal);
    }
}

TEST(GetWords, WordsLongerThan999CharactersAreCut)
{
    const std::string exact = "k=" + std::string(997, 'a');
    // 2 + 1500 + 5 = 1507 characters, with the blank of "(c d)" far behind the cut at 999. If
    // grouping stopped at the cut, "d)" would turn up as a word of its own.
    const std::string longer = "k=" + std::string(1500, 'b') + "(c d)";
    CNwordtable t;
    Captured quiet = capture([&] { CNgetwords2((exact + " z=1").c_str(), t); });
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(words_of(t), (Words{exact, "z=1"}));

    // the cut keeps the word's place: the words after it are untouched, and
    // quotes or parentheses in the dropped part still group characters
    Captured cap = capture([&] { CNgetwords2((longer + " z=1").c_str(), t); });
    EXPECT_EQ(words_of(t), (Words{longer.substr(0, 999), "z=1"}));
    EXPECT_EQ(cap.err, "The word is longer than 999 characters! Only its first 999 "
                       "characters are kept!\n");
}

TEST(SaveWord, CapacityMinusOneWordsAndSizeZero)
{
    CNwordtable t(3);
    CNsaveword(t, "a", 0);
    EXPECT_EQ(t.count(), 0);
    Captured cap = capture([&] {
        CNsaveword(t, "one", 5);
        CNsaveword(t, "two", 5);
        CNsaveword(t, "three", 7);
    });
    EXPECT_EQ(words_of(t), (Words{"one", "two"}));
    EXPECT_EQ(cap.err, "The word-table is full!The word is not being saved!\n");
    CNfreewords(t);
    EXPECT_EQ(t.count(), 0);
}

TEST(ParsePairs, TakesOnePairAndKeepsTheLeadingWord)
{
    CNwordtable w;
    // The splitter leaves A=1 in one piece but makes three words of "B = 2", so the table starts
    // as cmd, A=1, B, =, 2, c. The calls to CNparse_pairs take one, three and then one word from
    // behind cmd.
    CNgetwords2("cmd A=1 B = 2 c", w);
    std::string k, v;
    EXPECT_EQ(CNparse_pairs(w, k, v), 1);
    EXPECT_EQ(k, "a");
    EXPECT_EQ(v, "1");
    EXPECT_EQ(words_of(w), (Words{"cmd", "B", "=", "2", "c"}));
    EXPECT_EQ(CNparse_pairs(w, k, v), 1);
    EXPECT_EQ(k, "b");
    EXPECT_EQ(v, "2");
    EXPECT_EQ(CNparse_pairs(w, k, v), 1);
    EXPECT_EQ(k, "c");
    EXPECT_EQ(v, "true");
    EXPECT_EQ(words_of(w), (Words{"cmd"}));
    EXPECT_EQ(CNparse_pairs(w, k, v), -1);
}

TEST(FillTables, UnequalCapacitiesKeepTheTablesParallel)
{
    CNwordtable w;
    CNgetwords2("% a=1 b=2 c=3", w);
    // Two words fit vals and nine would fit args. The third pair is dropped from both tables,
    // since a keyword stored without its value would leave the two counts different.
    CNwordtable args(10), vals(3);
    Captured cap = capture([&] { EXPECT_EQ(CNfill_argval_tables(w, args, vals), 1); });
    EXPECT_EQ(words_of(args), (Words{"a", "b"}));
    EXPECT_EQ(words_of(vals), (Words{"1", "2"}));
    EXPECT_EQ(cap.err, "The word-table is full!The word is not being saved!\n");
}

class Downshift : public testing::Test {
protected:
    void SetUp() override
    {
        std::string line = "% a=1 b=2 c=3";
        line.resize(CN_OPTION_LINE_MAX, '\0');
        // The line's buffer ends with SetUp while the tests go on using the tables. A fatal
        // failure here keeps the test body from running on half-filled tables.
        ASSERT_EQ(CNparse_line(line.data(), CN_OPTION_LINE_MAX, args, vals), 1);
    }
    CNwordtable args, vals;
};

TEST_F(Downshift, RemovesOrSkipsThePairAtTheIndex)
{
    int i = 0;
    // With flag 1 the pair at i is removed and i stays, because the next pair has moved into its
    // place; with flag 0 i goes up by one. A loop built on this must not advance i itself.
    CNdownshift(1, i, args, vals);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(words_of(args), (Words{"b", "c"}));
    EXPECT_EQ(words_of(vals), (Words{"2", "3"}));
    CNdownshift(0, i, args, vals);
    EXPECT_EQ(i, 1);
    CNdownshift(1, i, args, vals);
    EXPECT_EQ(words_of(args), (Words{"b"}));
    EXPECT_EQ(words_of(vals), (Words{"2"}));
}

TEST_F(Downshift, InvalidIndexChangesNothing)
{
    const std::string warning = "CNdownshift() : Warning - invalid array index!\n";
    // past the end, at the end with nothing to remove, and negative
    const std::array<std::pair<int, int>, 3> cases = {{{0, 4}, {1, 3}, {1, -1}}};
    for (auto [flag, index] : cases) {
        SCOPED_TRACE(index);
        int i = index;
        Captured cap = capture([&] { CNdownshift(flag, i, args, vals); });
        EXPECT_EQ(cap.err, warning);
        EXPECT_EQ(i, index);
        EXPECT_EQ(args.count(), 3);
        EXPECT_EQ(vals.count(), 3);
    }
}

TEST(StripKeyword, RemovesOneEnclosingPair)
{
    // The first character decides: without an opening quote or parenthesis the text is left alone,
    // as abc) shows. A closing mark goes only if it matches the opening one, so "abc' loses just
    // its first character.
    const std::pair<const char *, const char *> cases[] = {
        {"\"abc\"", "abc"}, {"'abc'", "abc"}, {"(abc)", "abc"},   {"((a))", "(a)"},
        {"(abc", "abc"},    {"\"abc'", "abc'"}, {"abc)", "abc)"}, {"'", ""},
        {"", ""},           {"a'b'", "a'b'"},
    };
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(CNstrip_keyword(in), out);
    }
}

// chkmin and chkmax switch the two checks on; with 0 the limit is ignored, so 60 passes a maximum
// of 50. The limits themselves are allowed values.
struct IntCase {
    const char *value;
    int idefault, imin, imax, chkmin, chkmax;
    int expected;
    const char *err;
};

TEST(AssignInt, RangeChecksAndMessages)
{
    const IntCase cases[] = {
        {"60", 4, 1, 50, 1, 1, 4,
         "   Options : *** xticks    = 60 is greater than allowed value (50)!\n"
         "             *** xticks    reset to 4\n"},
        {"-3", 4, 1, 50, 1, 1, 4,
         "   Options : *** xticks    = -3 is less than allowed value! (1)\n"
         "             *** xticks    reset to 4\n"},
        {"60", 4, 1, 50, 0, 0, 60, ""},
        {"-3", 4, 1, 50, 0, 1, -3, ""},
        {"50", 4, 1, 50, 1, 1, 50, ""},
        {" 12xyz", 4, 1, 50, 1, 1, 12, ""},
        // text converts to 0, which the minimum check then rejects
        {"abc", 4, 1, 50, 1, 1, 4,
         "   Options : *** xticks    = 0 is less than allowed value! (1)\n"
         "             *** xticks    reset to 4\n"},
        // the minimum check sees the value the maximum check replaced
        {"60", 0, 1, 50, 1, 1, 0,
         "   Options : *** xticks    = 60 is greater than allowed value (50)!\n"
         "             *** xticks    reset to 0\n"
         "   Options : *** xticks    = 0 is less than allowed value! (1)\n"
         "             *** xticks    reset to 0\n"},
        // out of the int range: saturated instead of undefined
        {"99999999999", 4, 1, 50, 0, 0, INT_MAX, ""},
        {"-99999999999", 4, 1, 50, 0, 0, INT_MIN, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // No row expects 77, so a field that was never written is noticed.
        int field = 77;
        Captured cap = capture([&] {
            CNassign_int_keyword(&field, c.value, "xticks", c.idefault, c.imin, c.imax, c.chkmin,
                                 c.chkmax, 0);
        });
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(cap.err, c.err);
        EXPECT_EQ(cap.out, "");
    }
}

struct DoubleCase {
    const char *value;
    double ddefault, dmin, dmax;
    int chkmin, chkmax;
    double expected;
    const char *err;
};

TEST(AssignDouble, RangeChecksAndMessages)
{
    // A minimum of 1e-99 serves as "greater than zero": 0 is rejected and replaced by 1. Its
    // message shows 0.000000 because the limit is printed with six decimals, unlike the value.
    const DoubleCase cases[] = {
        {"0", 1.0, 1e-99, 0.0, 1, 0, 1.0,
         "   Options : *** xscale    = 0 is less than allowed value (0.000000)!\n"
         "             *** xscale    reset to 1\n"},
        {"1e6", 1.0, 1e-99, 0.0, 1, 0, 1e6, ""},
        {"0.005", 0.75, 0.01, 4.0, 1, 1, 0.75,
         "   Options : *** xscale    = 0.005 is less than allowed value (0.010000)!\n"
         "             *** xscale    reset to 0.75\n"},
        {"4.5", 0.75, 0.01, 4.0, 1, 1, 0.75,
         "   Options : *** xscale    = 4.5 is greater than allowed value (4.000000)!\n"
         "             *** xscale    reset to 0.75\n"},
        {"-2.5", 0.75, 0.01, 4.0, 0, 0, -2.5, ""},
        {"abc", 0.75, 0.01, 4.0, 0, 0, 0.0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        double field = 77.0;
        Captured cap = capture([&] {
            CNassign_double_keyword(&field, c.value, "xscale", c.ddefault, c.dmin, c.dmax,
                                    c.chkmin, c.chkmax, 0);
        });
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(cap.err, c.err);
    }

    // Comparisons with NaN are false, so neither limit rejects it and no default is put in.
    double field = 0.0;
    Captured cap = capture([&] {
        CNassign_double_keyword(&field, "nan", "xscale", 1.0, 1e-99, 4.0, 1, 1, 0);
    });
    EXPECT_TRUE(std::isnan(field));
    EXPECT_EQ(cap.err, "");
}

TEST(Assign, VerboseEchoOnStandardOutput)
{
    short b = 0;
    int i = 0;
    double d = 0.0;
    CNstring s;
    Captured cap = capture([&] {
        CNassign_boolean_keyword(&b, "on", "grid", 1);
        CNassign_int_keyword(&i, "60", "xticks", 4, 1, 50, 1, 1, 1);
        CNassign_double_keyword(&d, "2.5", "xyratio", 0.75, 0.01, 4.0, 1, 1, 1);
        CNassign_string_keyword(s, "'A b'", "xlabel", 1);
    });
    // The echo comes after the checks: xticks was given as 60 and shows its default 4. Strings are
    // echoed without their own quotes.
    EXPECT_EQ(cap.out, "   Options : grid          = TRUE\n"
                       "   Options : xticks        = 4\n"
                       "   Options : xyratio       = 2.5\n"
                       "   Options : xlabel        = \"A b\"\n");
    EXPECT_STREQ(s.c_str(), "A b");
}

TEST(AssignBoolean, BadWordLeavesTheFieldAndWritesTwoLines)
{
    // Case does not matter, and tralala counts as true, so a leading t is enough for that.
    const std::pair<const char *, short> cases[] = {
        {"On", 1}, {"off", 0}, {"t", 1}, {"False", 0}, {"tralala", 1},
    };
    for (auto [word, expected] : cases) {
        SCOPED_TRACE(word);
        short f = 7;
        CNassign_boolean_keyword(&f, word, "grid", 0);
        EXPECT_EQ(f, expected);
    }
    short f = 1;
    Captured cap = capture([&] { CNassign_boolean_keyword(&f, "maybe", "grid", 0); });
    EXPECT_EQ(f, 1);
    // Unlike the range messages, this complaint goes to standard output.
    EXPECT_EQ(cap.out, "   Options : *** grid      - Unknown keyvalue = \"maybe\"\n"
                       "             *** Allowed values are :\"TRUE\" \"FALSE\" \"ON\" \"OFF\"\n");
    EXPECT_EQ(cap.err, "");
}

TEST(AssignString, NullValueLeavesTheDestination)
{
    CNstring s("old");
    Captured cap = capture([&] { CNassign_string_keyword(s, nullptr, "xlabel", 1); });
    EXPECT_STREQ(s.c_str(), "old");
    EXPECT_EQ(cap.err, "   Options : *** Cannot copy null value to keyword!\n");
    EXPECT_EQ(cap.out, "");
    CNassign_string_keyword(s, "(new)", "xlabel", 0);
    EXPECT_STREQ(s.c_str(), "new");
}

// alpha appears twice with different types so that the lookup has a choice to make. In the first
// row 12 exceeds the maximum 9 and falls back to the default 5.
constexpr CNkeyword sample_table[] = {
    {"alpha", 0, CN_KEY_INTEGER, 1, 1, 5, 1, 9, 0.0, 0.0, 0.0},
    {"beta", 1, CN_KEY_BOOLEAN, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"alpha", 2, CN_KEY_DOUBLE, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    {"gamma", 3, CN_KEY_STRING, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0},
};

TEST(TableLookup, FirstExactMatchAssignsByTheRowsType)
{
    CNkeyvalue kv;
    const CNkeyword *row = nullptr;
    Captured cap = capture([&] { row = CNassign_table_keyword(sample_table, "alpha", "12", 0, kv); });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, 0);
    EXPECT_EQ(kv.ival, 5);
    EXPECT_NE(cap.err, "");

    // a bad boolean word still finds its row, with FALSE
    cap = capture([&] { row = CNassign_table_keyword(sample_table, "beta", "maybe", 0, kv); });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(kv.bval, 0);

    row = CNassign_table_keyword(sample_table, "gamma", "'x y'", 0, kv);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(kv.sval.c_str(), "x y");

    // A marker value: a name that differs in case or is merely a prefix must return null and leave
    // kv alone.
    kv.ival = 42;
    EXPECT_EQ(CNassign_table_keyword(sample_table, "Alpha", "1", 0, kv), nullptr);
    EXPECT_EQ(CNassign_table_keyword(sample_table, "alph", "1", 0, kv), nullptr);
    EXPECT_EQ(kv.ival, 42);
}

} // namespace
