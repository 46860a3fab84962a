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

// a line is as severe as the most severe of its pieces
CNseverity worse(CNseverity a, CNseverity b)
{
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

} // namespace

MessageCollector::MessageCollector(std::vector<Message> &kept, const MessageHandler &handler)
    : kept_(kept), first_(kept.size()), handler_(handler)
{
}

void MessageCollector::message(CNseverity severity, CNchannel channel, std::string_view text)
{
    Pending &p = channel == CNchannel::out ? out_ : err_;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view piece = text.substr(0, nl);
        p.text.append(piece);
        p.severity = worse(p.severity, severity);
        if (nl == std::string_view::npos)
            return;
        emit(p, channel);
        text.remove_prefix(nl + 1);
    }
}

void MessageCollector::emit(Pending &p, CNchannel channel)
{
    if (!p.text.empty()) {
        Message m{to_public(p.severity), channel == CNchannel::out ? Channel::out : Channel::err,
                  std::move(p.text)};
        kept_.push_back(std::move(m));
        // The handler runs inside a library function, which must not see an
        // exception: keep the first one for rethrow().
        if (handler_ && !thrown_) {
            try {
                handler_(kept_.back());
            } catch (...) {
                thrown_ = std::current_exception();
            }
        }
    }
    p.text.clear();
    p.severity = CNseverity::info;
}

void MessageCollector::finish()
{
    emit(out_, CNchannel::out);
    emit(err_, CNchannel::err);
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
