// The API's side of its public types: the records behind the handles, the
// owner of a File's datasets, and the scope that collects the library's
// messages during one API call.
#pragma once

#include <plotdata/plotdata.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/message.h"

struct CNdataset;
struct CNcurve;

namespace plotdata {

// Frees a dataset with everything it owns.
struct DatasetDeleter {
    void operator()(CNdataset *ds) const;
};
using OwnedDataset = std::unique_ptr<CNdataset, DatasetDeleter>;

struct File::Impl {
    // The records; handles[i] refers to owned[i]. Both only grow, and the
    // records never move, so handles stay valid as the File grows or moves.
    std::vector<OwnedDataset> owned;
    std::vector<Dataset> handles;
    std::vector<Message> messages;
    // the ID the next dataset of this File gets, as a reader counts them
    int next_id = 0;

    // Takes ds over and appends its handle; ds must not be null.
    Dataset adopt(CNdataset *ds);
};

struct Contours::Impl {
    File file;
    std::vector<Level> levels;
};

// Friend of the public types: reaches the records behind the handles.
struct Access {
    using FileImpl = File::Impl;
    using ContoursImpl = Contours::Impl;
    static const CNdataset *record(const Dataset &d)
    {
        return static_cast<const CNdataset *>(d.record_);
    }
    static CNdataset *mutable_record(const Dataset &d)
    {
        // The records are the File's own; the writer's and the mesh
        // builder's interfaces take them non-const without changing what a
        // handle shows.
        return const_cast<CNdataset *>(record(d));
    }
    static Dataset dataset(const CNdataset *ds)
    {
        Dataset d;
        d.record_ = ds;
        return d;
    }
    static const CNcurve *record(const Curve &c) { return static_cast<const CNcurve *>(c.record_); }
    static Curve curve(const CNcurve *c)
    {
        Curve h;
        h.record_ = c;
        return h;
    }
    // The owner of f's records, made when f has none (new or moved from).
    static FileImpl &impl(File &f)
    {
        if (!f.impl_)
            f.impl_ = std::make_unique<FileImpl>();
        return *f.impl_;
    }
    static Contours make_contours(std::unique_ptr<ContoursImpl> impl)
    {
        Contours c;
        c.impl_ = std::move(impl);
        return c;
    }
};

// Receives the library's messages during one API call as whole lines (the
// library's line sink joins the pieces): kept in a list and handed to the
// caller's handler as each line is complete.
class MessageCollector : public CNmessage_sink {
public:
    MessageCollector(std::vector<Message> &kept, const MessageHandler &handler);
    void message(CNseverity severity, CNchannel channel, std::string_view text) override;
    // Ends the lines still open (text without a final newline).
    void finish();
    // The error lines of the call joined by newlines; when there are none,
    // the lines written on standard error; empty when neither.
    std::string error_text() const;
    // The messages the call gave so far.
    std::vector<Message> call_messages() const;
    // Rethrows what the caller's handler threw, once the library is left.
    void rethrow() const;

private:
    void deliver();
    CNmessage_lines lines_;
    std::size_t delivered_ = 0;
    std::vector<Message> &kept_;
    std::size_t first_ = 0;
    MessageHandler handler_;
    std::exception_ptr thrown_;
};

// One API call into the library: every message the library gives while it
// lives goes to the collector, none to the terminal.
class Call {
public:
    Call(std::vector<Message> &kept, const MessageHandler &handler)
        : collector_(kept, handler), scope_(&collector_) {}
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
    ~Call() { collector_.finish(); }
    // Closes the open lines and rethrows a handler's exception; the call's
    // messages are then complete.
    void done()
    {
        collector_.finish();
        collector_.rethrow();
    }
    // An Error with the library's error lines, or fallback when it gave none.
    [[nodiscard]] Error error(const std::string &fallback)
    {
        collector_.finish();
        std::string text = collector_.error_text();
        return Error(text.empty() ? fallback : text, collector_.call_messages());
    }

private:
    MessageCollector collector_;
    CNmessage_scope scope_;
};

// lower-case copy of an option keyword, as the tokenizer gives it
std::string lower_keyword(std::string_view keyword);

} // namespace plotdata
