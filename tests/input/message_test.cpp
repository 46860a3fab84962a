// The message sink: where CNmessage text goes with and without a sink, the
// scopes that install one, and the collecting sinks.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "input/message.h"

namespace {

// Checks where text sent through CNmessage and CNmessage_text ends up: on stdout or stderr while
// no sink is installed, otherwise in the sink of the innermost CNmessage_scope. Most tests install
// a sink in an inner block, send text, and after the block compare what the sink holds, or what
// gtest captured from the streams, with the expected result. Lines joined by CNmessage_lines and
// pieces replayed from CNmessage_buffer are brought into the same form as directly recorded text,
// so one equality and one printer serve them all.
struct Piece {
    CNseverity severity;
    CNchannel channel;
    std::string text;
    bool operator==(const Piece &o) const
    {
        return severity == o.severity && channel == o.channel && text == o.text;
    }
};

std::ostream &operator<<(std::ostream &os, const Piece &p)
{
    // Indexed by the enum's value, so the order here must follow the numbering of CNseverity from
    // 0; a severity added there needs a name here, or the lookup runs past the array.
    static const char *const names[] = {"info", "warning", "error"};
    return os << names[static_cast<int>(p.severity)]
              << (p.channel == CNchannel::out ? " out \"" : " err \"") << p.text << "\"";
}

// Keeps every piece as it arrives.
class Recorder : public CNmessage_sink {
public:
    void message(CNseverity severity, CNchannel channel, std::string_view text) override
    {
        // The view owns no characters, so the text is copied; the pieces are compared after the
        // sending call has returned.
        pieces.push_back({severity, channel, std::string(text)});
    }
    std::vector<Piece> pieces;
};

TEST(MessageTest, WithoutASinkTheTextGoesToItsStreamInStdioOrder)
{
    // Stops here if a sink is already installed, since everything below depends on the text
    // reaching the real streams.
    ASSERT_EQ(CNmessage_sink_current(), nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Plain stdio calls alternate with message calls on the same stream. Messages that bypassed
    // the stdio buffer could overtake the "a" still waiting in it.
    std::printf("a");
    CNmessage(CNseverity::info, CNchannel::out, "%d-%s", 1, "b");
    std::fputs("c", stdout);
    // The view covers only "d\n"; "xyz" would show up if the text were read up to its null
    // terminator instead of by its length.
    CNmessage_text(CNseverity::warning, CNchannel::out, std::string_view("d\nxyz", 2));
    std::fprintf(stderr, "e");
    // Width 5 pads 3.14 to " 3.14", which is where the space after "e" in the expected text comes
    // from.
    CNmessage(CNseverity::error, CNchannel::err, "%5.2f|", 3.14159);
    CNmessage_text(CNseverity::error, CNchannel::err, "");
    std::fputs("f\n", stderr);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "e 3.14|f\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a1-bcd\n");
}

// Every text arrives whole, as one piece, whatever its length: those about
// the size of the formatting buffer and far beyond it.
TEST(MessageTest, TextOfAnyLengthArrivesWholeInOnePiece)
{
    // The formatted message is five characters longer than n ("<", "|42>"), so n = 509 gives 514,
    // while CNmessage_text gets exactly n. With n = 0 the empty text must still arrive as a piece.
    for (std::size_t n : {0u, 1u, 254u, 509u, 510u, 511u, 512u, 513u, 1023u, 5000u, 200000u}) {
        SCOPED_TRACE("length " + std::to_string(n));
        std::string long_word(n, 'x');
        // Every seventh character varies (a, h, o, v, c, ...), so a dropped or shifted stretch
        // changes the text even where the length still matches.
        for (std::size_t i = 0; i < n; i += 7) long_word[i] = static_cast<char>('a' + i % 26);
        Recorder r;
        {
            CNmessage_scope scope(&r);
            CNmessage(CNseverity::warning, CNchannel::err, "<%s|%d>", long_word.c_str(), 42);
            CNmessage_text(CNseverity::info, CNchannel::out, long_word);
        }
        // Fatal, because the next checks index both pieces.
        ASSERT_EQ(r.pieces.size(), 2u);
        EXPECT_EQ(r.pieces[0], (Piece{CNseverity::warning, CNchannel::err,
                                      "<" + long_word + "|42>"}));
        EXPECT_EQ(r.pieces[1], (Piece{CNseverity::info, CNchannel::out, long_word}));
    }
    // and without a sink the terminal gets it whole too
    std::string big(70000, 'q');
    testing::internal::CaptureStderr();
    CNmessage(CNseverity::error, CNchannel::err, "%s%s\n", big.c_str(), big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), big + big + "\n");
}

TEST(MessageTest, ScopesNestAndRestoreTheSinkBefore)
{
    Recorder outer, inner;
    {
        CNmessage_scope a(&outer);
        EXPECT_EQ(CNmessage_sink_current(), &outer);
        CNmessage_text(CNseverity::info, CNchannel::out, "1");
        {
            CNmessage_scope b(&inner);
            EXPECT_EQ(CNmessage_sink_current(), &inner);
            CNmessage_text(CNseverity::info, CNchannel::out, "2");
            {
                // the terminal for a while, inside a collecting scope
                CNmessage_scope c(nullptr);
                EXPECT_EQ(CNmessage_sink_current(), nullptr);
                testing::internal::CaptureStdout();
                CNmessage_text(CNseverity::info, CNchannel::out, "3");
                std::fflush(stdout);
                EXPECT_EQ(testing::internal::GetCapturedStdout(), "3");
            }
            EXPECT_EQ(CNmessage_sink_current(), &inner);
            CNmessage_text(CNseverity::info, CNchannel::out, "4");
        }
        EXPECT_EQ(CNmessage_sink_current(), &outer);
        CNmessage_text(CNseverity::info, CNchannel::out, "5");
    }
    EXPECT_EQ(CNmessage_sink_current(), nullptr);
    // Joins the texts in arrival order, so one short string shows both which messages a recorder
    // got and their order.
    auto texts = [](const Recorder &r) {
        std::string s;
        for (const Piece &p : r.pieces) s += p.text;
        return s;
    };
    // Each recorder holds only what was sent while it was the innermost sink: 1 and 5 outside, 2
    // and 4 inside. The 3 went to stdout under the null scope.
    EXPECT_EQ(texts(outer), "15");
    EXPECT_EQ(texts(inner), "24");
}

TEST(MessageTest, AnotherThreadDoesNotWriteIntoThisThreadsSink)
{
    Recorder mine;
    CNmessage_scope scope(&mine);
    testing::internal::CaptureStderr();
    // The sink belongs to the thread that installed it: the new thread starts with none, although
    // a scope is open here, and its message goes to stderr.
    std::thread other([] {
        EXPECT_EQ(CNmessage_sink_current(), nullptr);
        CNmessage(CNseverity::warning, CNchannel::err, "from %s\n", "elsewhere");
    });
    // Joined before this thread sends its own message and before the capture is read, so the other
    // thread's text is complete by then.
    other.join();
    CNmessage_text(CNseverity::warning, CNchannel::err, "here\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "from elsewhere\n");
    ASSERT_EQ(mine.pieces.size(), 1u);
    EXPECT_EQ(mine.pieces[0].text, "here\n");
}

// A sink that cannot keep a message (out of memory) loses nothing: the text
// goes to the terminal and the caller goes on.
TEST(MessageTest, TextASinkCannotTakeGoesToTheTerminal)
{
    class Full : public CNmessage_sink {
    public:
        void message(CNseverity, CNchannel, std::string_view) override { throw std::bad_alloc(); }
    } full;
    // Declared after the sink, so it is destroyed first and the sink outlives its installation.
    CNmessage_scope scope(&full);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The exception thrown by the sink must not leave this call; if it did, the test would fail
    // before the second message.
    CNmessage(CNseverity::error, CNchannel::err, "lost? %d\n", 0);
    CNmessage_text(CNseverity::info, CNchannel::out, "kept\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kept\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lost? 0\n");
}

TEST(MessageLinesTest, PiecesAreJoinedIntoLinesPerChannel)
{
    using S = CNseverity;
    using C = CNchannel;
    struct Row {
        const char *what;
        std::vector<Piece> pieces;
        std::vector<Piece> lines;   // text without the newline
    };
    // In the second row the first newline ends an empty warning line. The info piece then starts
    // with the newline that ends the "***Warning" line; it adds no text to that line, so the line
    // stays a warning and only the "Skipping" line is info.
    const std::vector<Row> rows = {
        {"a warning in two pieces is one warning line",
         {{S::warning, C::err, "   warning (line   5) CURVE2D : "},
          {S::warning, C::err, "need 2 items\n"}},
         {{S::warning, C::err, "   warning (line   5) CURVE2D : need 2 items"}}},
        {"a piece that only ends a line does not lend it its severity",
         {{S::warning, C::out, "\n   ***Warning : unrecognized data-type \"x\""},
          {S::info, C::out, "\n   Skipping UNKNOWN data...(line 4)\n"}},
         {{S::warning, C::out, ""},
          {S::warning, C::out, "   ***Warning : unrecognized data-type \"x\""},
          {S::info, C::out, "   Skipping UNKNOWN data...(line 4)"}}},
        {"the highest severity on a line wins",
         {{S::info, C::out, "a "}, {S::error, C::out, "b "}, {S::warning, C::out, "c\n"}},
         {{S::error, C::out, "a b c"}}},
        {"the two channels are joined apart, lines in the order they end",
         {{S::info, C::out, "progress "},
          {S::warning, C::err, "warned\n"},
          {S::info, C::out, "done\n"}},
         {{S::warning, C::err, "warned"}, {S::info, C::out, "progress done"}}},
        {"several lines in one piece, and an unfinished last one",
         {{S::error, C::err, "one\ntwo\n\nthree"}},
         {{S::error, C::err, "one"},
          {S::error, C::err, "two"},
          {S::error, C::err, ""},
          {S::error, C::err, "three"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CNmessage_lines lines;
        {
            CNmessage_scope scope(&lines);
            for (const Piece &p : row.pieces) CNmessage_text(p.severity, p.channel, p.text);
        }
        // Turns text still waiting for its newline into a line, such as "three" in the last row;
        // where every line has ended it adds nothing.
        lines.finish();
        std::vector<Piece> got;
        for (const CNmessage_line &l : lines.lines()) got.push_back({l.severity, l.channel, l.text});
        EXPECT_EQ(got, row.lines);
    }
}

TEST(MessageLinesTest, ClearingTheLinesKeepsTheUnfinishedOne)
{
    CNmessage_lines lines;
    // Called directly, without a scope. "first" is complete, while "sec" stays open on out and
    // "half " on err, hence the single line counted below.
    lines.message(CNseverity::info, CNchannel::out, "first\nsec");
    lines.message(CNseverity::warning, CNchannel::err, "half ");
    ASSERT_EQ(lines.lines().size(), 1u);
    lines.clear_lines();
    EXPECT_TRUE(lines.lines().empty());
    lines.message(CNseverity::info, CNchannel::out, "ond\n");
    // The open line keeps its severity as well as its text through the clearing: finished by an
    // info piece, "half done" is still a warning.
    lines.message(CNseverity::info, CNchannel::err, "done\n");
    std::vector<Piece> got;
    for (const CNmessage_line &l : lines.lines()) got.push_back({l.severity, l.channel, l.text});
    const std::vector<Piece> expected = {{CNseverity::info, CNchannel::out, "second"},
                                         {CNseverity::warning, CNchannel::err, "half done"}};
    EXPECT_EQ(got, expected);
}

TEST(MessageBufferTest, ReplayHandsThePiecesOnInOrderToTheCurrentSink)
{
    CNmessage_buffer buffer;
    EXPECT_TRUE(buffer.empty());
    {
        CNmessage_scope scope(&buffer);
        CNmessage(CNseverity::warning, CNchannel::err, "w%d ", 1);
        CNmessage_text(CNseverity::info, CNchannel::out, "");
        CNmessage_text(CNseverity::info, CNchannel::out, "progress\n");
        // The temporary string dies at the end of this statement, so the replay further down
        // succeeds only if the buffer kept its own copy of the text.
        CNmessage(CNseverity::error, CNchannel::err, "%s\n", std::string(3000, 'e').c_str());
    }
    EXPECT_FALSE(buffer.empty());
    Recorder r;
    {
        // The filling scope has ended by now, so the recorder, not the buffer itself, is the
        // current sink during the replay.
        CNmessage_scope scope(&r);
        buffer.replay();
    }
    // Replaying also empties the buffer; the next round reuses it and expects "late" alone.
    EXPECT_TRUE(buffer.empty());
    const std::vector<Piece> expected = {
        {CNseverity::warning, CNchannel::err, "w1 "},
        {CNseverity::info, CNchannel::out, ""},
        {CNseverity::info, CNchannel::out, "progress\n"},
        {CNseverity::error, CNchannel::err, std::string(3000, 'e') + "\n"}};
    EXPECT_EQ(r.pieces, expected);

    // replayed with no sink, the pieces reach the terminal
    {
        CNmessage_scope scope(&buffer);
        CNmessage_text(CNseverity::warning, CNchannel::err, "late\n");
    }
    testing::internal::CaptureStderr();
    buffer.replay();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "late\n");
    // cleared, nothing is handed on
    {
        CNmessage_scope scope(&buffer);
        CNmessage_text(CNseverity::warning, CNchannel::err, "dropped\n");
    }
    buffer.clear();
    Recorder none;
    {
        CNmessage_scope scope(&none);
        // Replaying an empty buffer sends nothing, not even an empty piece.
        buffer.replay();
    }
    EXPECT_TRUE(none.pieces.empty());
}

} // namespace
