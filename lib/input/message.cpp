// The message sink: the calling thread's current one, or the terminal.
#include "input/message.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Each thread has its own: a worker that writes on behalf of a caller is
// handed the caller's sink explicitly, and API callers on different threads
// collect their own messages.
thread_local CNmessage_sink *current_sink = nullptr;

std::FILE *stream_of(CNchannel channel)
{
    return channel == CNchannel::out ? stdout : stderr;
}

// Writes text where it goes: the sink, or the terminal when there is none.
// A sink that throws (out of memory while keeping a message) must not carry
// an exception through the C-shaped readers above, and its text must not be
// lost either: it then goes to the terminal.
void deliver(CNmessage_sink *sink, CNseverity severity, CNchannel channel,
             std::string_view text)
{
    if (sink) {
        try {
            sink->message(severity, channel, text);
            return;
        } catch (...) {
        }
    }
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream_of(channel));
}

} // namespace

CNmessage_sink *CNmessage_sink_current()
{
    return current_sink;
}

CNmessage_scope::CNmessage_scope(CNmessage_sink *sink) : previous_(current_sink)
{
    current_sink = sink;
}

CNmessage_scope::~CNmessage_scope()
{
    current_sink = previous_;
}

void CNmessage(CNseverity severity, CNchannel channel, const char *fmt, ...)
{
    // nearly every message is a line well under this: it is formatted here
    // without touching the heap
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) {
        // a conversion printf cannot make writes nothing there either
        va_end(again);
        return;
    }
    const std::size_t len = static_cast<std::size_t>(n);
    if (len < sizeof buf) {
        va_end(again);
        deliver(current_sink, severity, channel, std::string_view(buf, len));
        return;
    }
    std::string text;
    try {
        text.resize(len);
    } catch (...) {
        // no room for the long text: the terminal still gets it whole
        std::vfprintf(stream_of(channel), fmt, again);
        va_end(again);
        return;
    }
    std::vsnprintf(text.data(), len + 1, fmt, again);
    va_end(again);
    deliver(current_sink, severity, channel, text);
}

void CNmessage_text(CNseverity severity, CNchannel channel, std::string_view text)
{
    deliver(current_sink, severity, channel, text);
}

void CNmessage_flush(CNchannel channel)
{
    if (!current_sink)
        std::fflush(stream_of(channel));
}

namespace {

int rank(CNseverity s)
{
    return s == CNseverity::error ? 2 : s == CNseverity::warning ? 1 : 0;
}

} // namespace

void CNmessage_lines::end_line(CNchannel channel, CNseverity ending)
{
    Pending &p = pending_[channel == CNchannel::out ? 0 : 1];
    const CNseverity severity = p.started ? p.severity : ending;
    lines_.push_back({severity, channel, std::move(p.text)});
    p.text.clear();
    p.severity = CNseverity::info;
    p.started = false;
}

void CNmessage_lines::message(CNseverity severity, CNchannel channel, std::string_view text)
{
    Pending &p = pending_[channel == CNchannel::out ? 0 : 1];
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view part = text.substr(0, nl);
        if (!part.empty()) {
            p.text.append(part);
            if (!p.started || rank(severity) > rank(p.severity))
                p.severity = severity;
            p.started = true;
        }
        if (nl == std::string_view::npos)
            break;
        end_line(channel, severity);
        text.remove_prefix(nl + 1);
    }
}

void CNmessage_lines::finish()
{
    for (CNchannel channel : {CNchannel::out, CNchannel::err})
        if (pending_[channel == CNchannel::out ? 0 : 1].started)
            end_line(channel, CNseverity::info);
}

void CNmessage_buffer::message(CNseverity severity, CNchannel channel, std::string_view text)
{
    text_.append(text);
    try {
        pieces_.push_back({severity, channel, text_.size()});
    } catch (...) {
        text_.resize(text_.size() - text.size());
        throw;
    }
}

void CNmessage_buffer::replay()
{
    std::size_t begin = 0;
    for (const Piece &p : pieces_) {
        CNmessage_text(p.severity, p.channel,
                       std::string_view(text_).substr(begin, p.end - begin));
        begin = p.end;
    }
    clear();
}

void CNmessage_buffer::clear()
{
    text_.clear();
    pieces_.clear();
}
