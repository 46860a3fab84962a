// Library messages: progress lines, warnings and errors, all sent to one sink.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The standard stream a message is written on when it reaches the terminal.
enum class CNchannel { out, err };

// What a message is, for callers that sort them: the API hands warnings to
// Python as warnings and errors as the text of an exception.
enum class CNseverity { info, warning, error };

// Receives every message piece as the library would have written it with
// printf: a piece may be part of a line, a whole line or several lines.
// Pieces arrive in the order the library writes them. Should message
// throw, the piece goes to the terminal instead and the library goes on.
class CNmessage_sink {
public:
    virtual ~CNmessage_sink() = default;
    virtual void message(CNseverity severity, CNchannel channel, std::string_view text) = 0;
};

// The calling thread's sink; null sends the text to standard output or
// standard error exactly as printf would have.
CNmessage_sink *CNmessage_sink_current();

// Installs sink (null: the terminal) for the calling thread for the life of
// the scope, then restores the one before.
class CNmessage_scope {
public:
    explicit CNmessage_scope(CNmessage_sink *sink);
    ~CNmessage_scope();
    CNmessage_scope(const CNmessage_scope &) = delete;
    CNmessage_scope &operator=(const CNmessage_scope &) = delete;

private:
    CNmessage_sink *previous_;
};

// Sends the printf conversion of fmt and its arguments to the current sink.
void CNmessage(CNseverity severity, CNchannel channel, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Sends text as it stands to the current sink.
void CNmessage_text(CNseverity severity, CNchannel channel, std::string_view text);
// Flushes the standard stream of channel when the terminal is the sink, so
// that what was written so far is seen before what comes next; a sink has
// nothing to flush.
void CNmessage_flush(CNchannel channel);

// One line of messages as a collecting sink puts it together: its text
// without the newline, the stream it was written on, and the highest
// severity among the pieces that put text on it (a blank line has the
// severity of the piece that ended it).
struct CNmessage_line {
    CNseverity severity;
    CNchannel channel;
    std::string text;
};

// A sink that keeps what it receives as whole lines, in the order they are
// completed; the pieces of the two channels are joined separately, as a
// terminal with two streams would show them.
class CNmessage_lines : public CNmessage_sink {
public:
    void message(CNseverity severity, CNchannel channel, std::string_view text) override;
    // Ends the lines still waiting for their newline, so that lines() holds
    // everything received.
    void finish();
    const std::vector<CNmessage_line> &lines() const { return lines_; }
    // Forgets the completed lines, for a caller that has taken them; a line
    // still waiting for its newline stays and completes as before.
    void clear_lines() { lines_.clear(); }

private:
    struct Pending {
        std::string text;
        CNseverity severity = CNseverity::info;
        bool started = false;
    };
    void end_line(CNchannel channel, CNseverity ending);

    std::vector<CNmessage_line> lines_;
    Pending pending_[2];
};

// A sink that keeps the pieces it receives so that another thread can hand
// them on later, in the same order, to its own sink.
class CNmessage_buffer : public CNmessage_sink {
public:
    void message(CNseverity severity, CNchannel channel, std::string_view text) override;
    // Sends every piece kept to the calling thread's sink, then forgets them.
    void replay();
    void clear();
    bool empty() const { return pieces_.empty(); }

private:
    struct Piece {
        CNseverity severity;
        CNchannel channel;
        std::size_t end; // of its text in text_
    };
    std::string text_;
    std::vector<Piece> pieces_;
};
