#include "input/message.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

thread_local CNmessage_sink *current_sink = nullptr;

void to_terminal(CNchannel channel, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), channel == CNchannel::out ? stdout : stderr);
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

void CNmessage_text(CNseverity severity, CNchannel channel, std::string_view text)
{
    if (current_sink)
        current_sink->message(severity, channel, text);
    else
        to_terminal(channel, text);
}

void CNmessage(CNseverity severity, CNchannel channel, const char *fmt, ...)
{
    // most messages fit the stack buffer; a longer one is formatted again
    // into a string of its exact size
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        CNmessage_text(severity, channel, std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, again);
    va_end(again);
    text.resize(static_cast<std::size_t>(n));
    CNmessage_text(severity, channel, text);
}
