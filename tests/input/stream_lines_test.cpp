// Line reading, comment and blank stripping and marked lines on CNstream.
#include "input/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every table also runs with the bytes handed out a few at a time, so that
// each case meets the buffer boundaries at every position.
const std::size_t CHUNKS[] = {SIZE_MAX, 1, 2, 3, 5};

// The result is the length of the text with its newline, or -1 at the end of input, where the
// buffer must hold an empty string.
struct Piece {
    int result;       // what CNgetline returns
    std::string text; // what the buffer holds afterwards
};

// maxlen covers the newline and the terminator as well, so a piece holds at most maxlen - 2
// characters of the line. The counter starts at 0 and counts physical lines, so a line continued
// twice adds 3.
struct GetlineCase {
    const char *name;
    std::string input;
    int maxlen;
    std::vector<Piece> pieces; // successive calls, the last one at the end
    int lines;                 // counter after the last call
};

TEST(CNgetline, ReturnsPhysicalLines)
{
    // With maxlen 6, "abcdefghij" comes as "abcd", "efgh" and "ij", each closed with a newline,
    // and the counter rises once for the whole line. A caller therefore cannot tell from the text
    // alone whether a line was cut. A buffer of 2 has no room for a character and gives -1 with
    // nothing counted.
    const std::vector<GetlineCase> cases = {
        {"plain lines", "abc\ndef\n", 100, {{4, "abc\n"}, {4, "def\n"}, {-1, ""}}, 2},
        {"empty input", "", 100, {{-1, ""}}, 0},
        {"blank line", "\n\n", 100, {{1, "\n"}, {1, "\n"}, {-1, ""}}, 2},
        {"continuation joins without separator", "a b \\\n c\nz\n", 100,
         {{7, "a b  c\n"}, {2, "z\n"}, {-1, ""}}, 3},
        {"two continuations", "a\\\nb\\\nc\n", 100, {{4, "abc\n"}, {-1, ""}}, 3},
        {"backslash not before newline stays", "a\\b\n", 100, {{4, "a\\b\n"}, {-1, ""}}, 1},
        // a last line without newline reads as if it had one
        {"continued line at the end of input", "abc\\\ndef", 100,
         {{7, "abcdef\n"}, {-1, ""}}, 2},
        {"last line without newline", "x\ny", 100, {{2, "x\n"}, {2, "y\n"}, {-1, ""}}, 2},
        {"backslash at the end of input continues onto nothing", "ab\\", 100,
         {{3, "ab\n"}, {-1, ""}}, 2},
        {"the same with the newline", "ab\\\n", 100, {{3, "ab\n"}, {-1, ""}}, 2},
        {"last line of exactly maxlen-2 characters", "abcd", 6, {{5, "abcd\n"}, {-1, ""}}, 1},
        {"longer last line still comes in pieces", "abcdefg", 6,
         {{5, "abcd\n"}, {4, "efg\n"}, {-1, ""}}, 1},
        {"exactly maxlen-2 characters", "abcd\nz\n", 6, {{5, "abcd\n"}, {2, "z\n"}, {-1, ""}}, 2},
        {"longer line comes in pieces", "abcdefghij\n", 6,
         {{5, "abcd\n"}, {5, "efgh\n"}, {3, "ij\n"}, {-1, ""}}, 1},
        {"piece boundary then newline", "abcdefgh\nk\n", 6,
         {{5, "abcd\n"}, {5, "efgh\n"}, {2, "k\n"}, {-1, ""}}, 2},
        // the backslash fills the buffer; the continuation still joins
        {"continuation at the piece boundary", "abc\\\nde\n", 6,
         {{5, "abcd\n"}, {2, "e\n"}, {-1, ""}}, 2},
        {"backslash given back at the boundary", "abcd\\\nef\n", 6,
         {{5, "abcd\n"}, {3, "ef\n"}, {-1, ""}}, 2},
        {"buffer too small for any line", "abc\n", 2, {{-1, ""}}, 0},
        {"smallest usable buffer", "ab\n", 3, {{2, "a\n"}, {2, "b\n"}, {-1, ""}}, 1},
        // carriage returns before a newline are part of the line end
        {"CRLF lines", "abc\r\ndef\r\n", 100, {{4, "abc\n"}, {4, "def\n"}, {-1, ""}}, 2},
        {"CRLF blank line", "\r\n", 100, {{1, "\n"}, {-1, ""}}, 1},
        {"lone CR is text", "a\rb\n\r", 100, {{4, "a\rb\n"}, {1, "\n"}, {-1, ""}}, 2},
        {"CR CR LF keeps the first CR", "a\r\r\n", 100, {{3, "a\r\n"}, {-1, ""}}, 1},
        {"CRLF continuation", "ab\\\r\ncd\r\n", 100, {{5, "abcd\n"}, {-1, ""}}, 2},
        {"CRLF after exactly maxlen-2 characters", "abcd\r\nz\r\n", 6,
         {{5, "abcd\n"}, {2, "z\n"}, {-1, ""}}, 2},
        {"lone CR at the piece boundary", "abcd\rx\n", 6,
         {{5, "abcd\n"}, {3, "\rx\n"}, {-1, ""}}, 1},
        // as "abc\r\n" would be
        {"CR at the end of input", "abc\r", 100, {{4, "abc\n"}, {-1, ""}}, 1},
        {"CR after a backslash at the end of input", "ab\\\r", 100, {{3, "ab\n"}, {-1, ""}}, 2},
        {"text CR before the last character stays", "a\rb", 100, {{4, "a\rb\n"}, {-1, ""}}, 1},
    };
    // SIZE_MAX hands out the input in one go; the small sizes split pairs such as backslash and
    // newline or CR and LF across two fills.
    for (std::size_t chunk : CHUNKS)
    for (const GetlineCase &tc : cases) {
        SCOPED_TRACE(tc.name);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(tc.input, chunk);
        // Eight extra bytes behind maxlen and the filler 'Q' make a write past the limit visible
        // without leaving the vector.
        std::vector<char> line(static_cast<std::size_t>(tc.maxlen) + 8, 'Q');
        int lineno = 0;
        for (std::size_t k = 0; k < tc.pieces.size(); ++k) {
            SCOPED_TRACE("call " + std::to_string(k + 1));
            int r = CNgetline(fp.get(), line.data(), &lineno, tc.maxlen);
            EXPECT_EQ(r, tc.pieces[k].result);
            // Building the string needs a terminator, and one can be expected only if the buffer
            // has at least one byte.
            if (tc.maxlen > 0) {
                EXPECT_EQ(std::string(line.data()), tc.pieces[k].text);
            }
            // the buffer is never written beyond maxlen
            for (std::size_t j = static_cast<std::size_t>(std::max(tc.maxlen, 0)); j < line.size(); ++j)
                ASSERT_EQ(line[j], 'Q') << "byte " << j << " written";
        }
        // The call that returned -1 is included, so reaching the end must not count a further
        // line.
        EXPECT_EQ(lineno, tc.lines);
    }
}

TEST(CNuncomment_line, CutsAtFirstUnescapedHash)
{
    struct Row {
        const char *in;
        const char *out;
    };
    // An escaped hash keeps its backslash, so removing that is left to a later step. A newline
    // behind a comment goes with it, while a line without comment keeps its own.
    const Row rows[] = {
        {"x=1 # note", "x=1 "},
        {"label=a\\#b", "label=a\\#b"},
        {"a\\#b # c # d", "a\\#b "},
        {"#whole line", ""},
        {"no comment\n", "no comment\n"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        char buf[64];
        // The function edits the text in place, so the literal is copied into a writable buffer
        // first.
        std::strcpy(buf, row.in);
        EXPECT_EQ(CNuncomment_line(buf, sizeof buf), static_cast<int>(std::strlen(row.out)));
        EXPECT_STREQ(buf, row.out);
    }
}

TEST(CNuncomment_line, StaysWithinMaxlen)
{
    // Four characters fill the buffer without a terminator, so the search must end at maxlen and
    // return 4.
    char buf[4] = {'a', 'b', 'c', 'd'}; // no terminator within maxlen
    EXPECT_EQ(CNuncomment_line(buf, 4), 4);
    // A hash in the last byte is still found and replaced by the terminator, leaving a length of
    // 3.
    char hash[4] = {'a', 'b', 'c', '#'};
    EXPECT_EQ(CNuncomment_line(hash, 4), 3);
    EXPECT_EQ(hash[3], '\0');
}

TEST(CNskip_blanks, RemovesLeadingSpacesAndTabs)
{
    struct Row {
        const char *in;
        const char *out;
    };
    // Just spaces and tabs are removed, and only in front: a carriage return or newline ends the
    // skipping. The rest moves to the start of the buffer, and the new length is returned.
    const Row rows[] = {
        {"  \t x y ", "x y "},
        {"x", "x"},
        {"   ", ""},
        {"\r x", "\r x"},
        {"\n", "\n"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.in);
        char buf[64];
        std::strcpy(buf, row.in);
        EXPECT_EQ(CNskip_blanks(buf, sizeof buf), static_cast<int>(std::strlen(row.out)));
        EXPECT_STREQ(buf, row.out);
    }
}

TEST(CNget_uncommented_line, StripsBlanksThenComment)
{
    using namespace std::string_literals;
    for (std::size_t chunk : CHUNKS) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // The s suffix keeps the NUL inside the literal; a plain C string would end the input there.
    auto fp = CNstream::from_string(
        "   x=1 # c\n\t abc\n \\#k\n#only\n a\\#b#c\\#d\n  ab\0cd\nlast"s, chunk);
    char buf[100];
    int lineno = 0;
    struct Row {
        int result;
        const char *text;
    };
    // A line that is nothing but a comment gives 0 and an empty text, which differs from -1 at the
    // end of input. The line with the NUL gives "ab", and the rest of it is dropped, since the
    // next call returns the last line.
    const Row rows[] = {{4, "x=1 "},  {4, "abc\n"}, {4, "\\#k\n"}, {0, ""},
                        {4, "a\\#b"}, {2, "ab"},    {5, "last\n"}, {-1, nullptr}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.result);
        EXPECT_EQ(CNget_uncommented_line(fp.get(), buf, &lineno, sizeof buf), row.result);
        if (row.text != nullptr) {
            EXPECT_STREQ(buf, row.text);
        }
    }
    // Seven lines are counted, including the last one, which has no newline.
    EXPECT_EQ(lineno, 7);
    }
}

TEST(CNskip_byte_order_mark, TakesOnlyAWholeMarkInFront)
{
    struct Row {
        const char *name;
        std::string input;
        bool skipped;
        std::string rest;
    };
    // The literals are split before "1" because a hex escape takes in as many hex digits as follow
    // it.
    const Row rows[] = {
        {"mark before a header", "\xEF\xBB\xBF$ DATA=X\n", true, "$ DATA=X\n"},
        {"mark alone", "\xEF\xBB\xBF", true, ""},
        {"two marks: only the first", "\xEF\xBB\xBF\xEF\xBB\xBF" "1", true, "\xEF\xBB\xBF" "1"},
        {"part of a mark stays", "\xEF\xBB" "1 2\n", false, "\xEF\xBB" "1 2\n"},
        {"short input", "\xEF\xBB", false, "\xEF\xBB"},
        {"no mark", "1 2\n", false, "1 2\n"},
        {"empty", "", false, ""},
    };
    // With one byte per chunk the three bytes of the mark arrive separately, so the function must
    // look across fills and leave the bytes in place when the mark is incomplete.
    for (std::size_t chunk : CHUNKS)
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(row.input, chunk);
        EXPECT_EQ(CNskip_byte_order_mark(fp.get()), row.skipped);
        std::string rest;
        // c stays an int until it has been compared with END; narrowed to char first, a data byte
        // could be mistaken for it.
        for (int c; (c = fp->getc()) != CNstream::END;)
            rest += static_cast<char>(c);
        EXPECT_EQ(rest, row.rest);
    }
}

using MarkedReader = int (*)(CNstream *, int *, char *, int);

// Result 1 means a marked line was taken and its marker and following blanks removed, 0 that the
// next significant line is of another kind, and -1 that the input ended. A 0 lets the caller try
// another reader on the same stream.
TEST(MarkedLines, ReadOrLeaveTheNextLine)
{
    struct Row {
        const char *name;
        MarkedReader reader;
        const char *input;
        int result;
        const char *text; // buffer after a result of 1
        int lines;
        int next;         // next character of the stream afterwards
    };
    // On a 0 the blank lines, comments and leading blanks in front are already used up and
    // counted: "\n  5 6\n" leaves the stream at '5' with the counter at 1. A marked line without
    // newline is counted, a comment without newline is not.
    const Row rows[] = {
        {"header after blanks and comments", CNread_header,
         "\n# comment\n  \t\n$ DATA=CURVE2D\n0 0\n", 1, "DATA=CURVE2D\n", 4, '0'},
        {"header with comment", CNread_header, "$DATA=X # note\nz", 1, "DATA=X ", 1, 'z'},
        {"digit is not a header", CNread_header, "\n  5 6\n", 0, nullptr, 1, '5'},
        {"option is not a header", CNread_header, "% x=1\n", 0, nullptr, 0, '%'},
        {"option line", CNread_option, "# c\n%  linelabel=\"a\"\n", 1, "linelabel=\"a\"\n", 2,
         CNstream::END},
        {"header is not an option", CNread_option, "$ DATA=X\n", 0, nullptr, 0, '$'},
        {"only blanks", CNread_header, "  \n\t\n", -1, nullptr, 2, CNstream::END},
        {"comment without newline at the end", CNread_header, "# c", -1, nullptr, 0,
         CNstream::END},
        {"marked line without newline", CNread_header, "$ DATA=X", 1, "DATA=X\n", 1,
         CNstream::END},
        {"CRLF lines", CNread_header, "# c\r\n\r\n$ DATA=X\r\n", 1, "DATA=X\n", 3, CNstream::END},
        {"lone CR is significant", CNread_header, "\r$ X\n", 0, nullptr, 0, '\r'},
    };
    for (std::size_t chunk : CHUNKS)
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto fp = CNstream::from_string(row.input, chunk);
        char buf[100];
        int lineno = 0;
        EXPECT_EQ(row.reader(fp.get(), &lineno, buf, sizeof buf), row.result);
        if (row.text != nullptr) {
            EXPECT_STREQ(buf, row.text);
        }
        EXPECT_EQ(lineno, row.lines);
        // This check comes last because getc takes the character out of the stream.
        EXPECT_EQ(fp->getc(), row.next);
    }
}

// The cut line reader tells a NUL byte in the piece it keeps.
TEST(CNget_uncommented_line_cut, TellsANulByte)
{
    // The length 15 keeps the NUL in the input: 11 bytes for the first line with its newline and 4
    // for the second.
    auto fp = CNstream::from_string(std::string("% a=1\0 b=2\n1 2\n", 15));
    char buf[100];
    int lineno = 0, cut = 0, nul = 0;
    // The length 5 covers the text before the NUL; " b=2" behind it is not delivered.
    EXPECT_EQ(CNget_uncommented_line_cut(fp.get(), buf, &lineno, sizeof buf, &cut, &nul), 5);
    EXPECT_STREQ(buf, "% a=1");
    EXPECT_EQ(nul, 1);
    // The second call starts at "1 2", so the first one used up its line to the newline. The NUL
    // flag must go back to 0 here, which means the function sets it on both calls and the caller
    // need not clear it.
    EXPECT_EQ(CNget_uncommented_line_cut(fp.get(), buf, &lineno, sizeof buf, &cut, &nul), 4);
    EXPECT_EQ(nul, 0);
    EXPECT_EQ(lineno, 2);
}

} // namespace
