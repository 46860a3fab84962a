// The API's message collector and its Error.
#include "api/access.h"

#include <utility>

#include "options/strings.h"

namespace plotdata {

Error::Error(const std::string &what, std::vector<Message> messages)
    : std::runtime_error(what), messages_(std::move(messages))
{
}

namespace {

Severity to_public(CNseverity s)
{
    switch (s) {
    case CNseverity::warning: return Severity::warning;
    case CNseverity::error: return Severity::error;
    default: return Severity::info;
    }
}

} // namespace

MessageCollector::MessageCollector(std::vector<Message> &kept, const MessageHandler &handler)
    : kept_(kept), first_(kept.size()), handler_(handler)
{
}

void MessageCollector::message(CNseverity severity, CNchannel channel, std::string_view text)
{
    lines_.message(severity, channel, text);
    deliver();
}

void MessageCollector::finish()
{
    lines_.finish();
    deliver();
}

void MessageCollector::deliver()
{
    const std::vector<CNmessage_line> &lines = lines_.lines();
    for (; delivered_ < lines.size(); ++delivered_) {
        const CNmessage_line &line = lines[delivered_];
        // the blank lines that space out the terminal text carry nothing
        if (line.text.empty())
            continue;
        kept_.push_back({to_public(line.severity),
                         line.channel == CNchannel::out ? Channel::out : Channel::err, line.text});
        // The handler runs inside a library function, which must not see an
        // exception: the first one is kept for rethrow().
        if (handler_ && !thrown_) {
            try {
                handler_(kept_.back());
            } catch (...) {
                thrown_ = std::current_exception();
            }
        }
    }
    // the call's lines are kept once, in kept_, not also here until it ends
    lines_.clear_lines();
    delivered_ = 0;
}

std::string MessageCollector::error_text() const
{
    std::string errors, stderr_lines;
    for (std::size_t i = first_; i < kept_.size(); ++i) {
        const Message &m = kept_[i];
        std::string &to = m.severity == Severity::error ? errors : stderr_lines;
        if (m.severity != Severity::error && m.channel != Channel::err)
            continue;
        if (!to.empty())
            to += '\n';
        to += m.text;
    }
    return errors.empty() ? stderr_lines : errors;
}

std::vector<Message> MessageCollector::call_messages() const
{
    return std::vector<Message>(kept_.begin() + static_cast<std::ptrdiff_t>(first_), kept_.end());
}

void MessageCollector::rethrow() const
{
    if (thrown_)
        std::rethrow_exception(thrown_);
}

std::string lower_keyword(std::string_view keyword)
{
    std::string s(keyword);
    CNstring_to_lower(s.data());
    return s;
}

} // namespace plotdata
