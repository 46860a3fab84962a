// Files: the owner of a list of datasets, reading one and writing them.
#include "api/access.h"

#include <utility>

#include "foreign/ruzo2r.h"
#include "foreign/ziru3d.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"
#include "writer/kelvaro.h"

namespace plotdata {

void DatasetDeleter::operator()(CNdataset *ds) const
{
    CNdelete_dataset(ds);
}

Dataset File::Impl::adopt(CNdataset *ds)
{
    OwnedDataset owner(ds);
    owned.reserve(owned.size() + 1);
    handles.reserve(handles.size() + 1);
    owned.push_back(std::move(owner));
    handles.push_back(Access::dataset(ds));
    if (next_id <= ds->ID)
        next_id = ds->ID + 1;
    return handles.back();
}

// A moved-from File holds no owner at all (moving allocates nothing, so it
// cannot fail); it reads as empty and gets a new owner when something is
// added to it.
File::File() = default;
File::~File() = default;
File::File(File &&other) noexcept = default;
File &File::operator=(File &&other) noexcept = default;

namespace {
const std::vector<Message> no_messages;
} // namespace

std::span<const Dataset> File::datasets() const
{
    if (!impl_)
        return {};
    return impl_->handles;
}

std::size_t File::size() const
{
    return impl_ ? impl_->handles.size() : 0;
}

bool File::empty() const
{
    return size() == 0;
}

const Dataset &File::operator[](std::size_t i) const
{
    if (i >= size())
        throw std::out_of_range("plotdata::File: no dataset " + std::to_string(i));
    return impl_->handles[i];
}

const std::vector<Message> &File::messages() const
{
    return impl_ ? impl_->messages : no_messages;
}

void File::append(File &&other)
{
    if (this == &other || !other.impl_)
        return;
    Impl &from = *other.impl_;
    Impl &to = Access::impl(*this);
    to.owned.reserve(to.owned.size() + from.owned.size());
    to.handles.reserve(to.handles.size() + from.handles.size());
    to.messages.reserve(to.messages.size() + from.messages.size());
    for (OwnedDataset &ds : from.owned)
        to.owned.push_back(std::move(ds));
    to.handles.insert(to.handles.end(), from.handles.begin(), from.handles.end());
    to.messages.insert(to.messages.end(), std::make_move_iterator(from.messages.begin()),
                       std::make_move_iterator(from.messages.end()));
    if (to.next_id < from.next_id)
        to.next_id = from.next_id;
    other.impl_.reset();
}

namespace {

// The datasets of one QOX file, in the reader's order; the cells go, the
// datasets become the File's.
void read_qox(Access::FileImpl &impl, const std::string &path)
{
    CNdataset *chainhead = nullptr;
    CNdataset *chaintail = nullptr;
    CNdslist *head = nullptr;
    CNdslist *tail = nullptr;
    int dataID = 0;
    CNread_kelvaro(path.c_str(), nullptr, 1, chainhead, chaintail, head, tail, &dataID, 0);
    struct Cells {
        CNdslist *&head, *&tail;
        ~Cells() { CNdelete_dslist_list(head, tail); }
    } cells{head, tail};
    // each dataset is taken over one by one, so none is lost when memory
    // for a handle runs out part way
    for (CNdslist *d = head; d != nullptr; d = d->next) {
        CNdataset *ds = d->dataset;
        d->dataset = nullptr;
        if (ds)
            impl.adopt(ds);
    }
}

} // namespace

File read(const std::string &path, Format format, const MessageHandler &handler)
{
    File file;
    Access::FileImpl &impl = Access::impl(file);
    Call call(impl.messages, handler);
    switch (format) {
    case Format::qox:
        read_qox(impl, path);
        break;
    case Format::zentra:
        // the converters read the text form, ID 1
        if (CNdataset *ds = CNread_ziru3D(path.c_str(), nullptr, 1, 0, 1, 0))
            impl.adopt(ds);
        break;
    case Format::morvik:
        if (CNdataset *ds = CNread_ruzo2R(path.c_str(), nullptr, 1, 0, 1, 0))
            impl.adopt(ds);
        break;
    }
    if (file.empty())
        throw call.error("Error! No data available!");
    call.done();
    return file;
}

namespace {

void write_list(const std::string &path, std::span<const Dataset> datasets, Binary binary,
                Exact exact, std::vector<Message> &kept, const MessageHandler &handler)
{
    Call call(kept, handler);
    struct Cells {
        CNdslist *head = nullptr, *tail = nullptr;
        ~Cells() { CNdelete_dslist_list(head, tail); }
    } cells;
    for (const Dataset &d : datasets) {
        if (!Access::record(d))
            throw Error("plotdata::write: an empty dataset handle", {});
        if (!CNinsert_dslist(cells.head, cells.tail, Access::mutable_record(d)))
            throw std::bad_alloc();
    }
    // as the converters write: the list alone, no chain of meshes
    if (CNwrite_kelvaro(path.c_str(), nullptr, 1, nullptr, nullptr, cells.head, cells.tail,
                        binary == Binary::yes ? 1 : 0, 0, exact == Exact::yes ? 1 : 0) != 0)
        throw call.error("cat: error writing " + path);
    call.done();
}

} // namespace

void write(const std::string &path, const File &file, Binary binary, Exact exact,
           const MessageHandler &handler)
{
    std::vector<Message> kept;
    write_list(path, file.datasets(), binary, exact, kept, handler);
}

void write(const std::string &path, std::span<const Dataset> datasets, Binary binary,
           Exact exact, const MessageHandler &handler)
{
    std::vector<Message> kept;
    write_list(path, datasets, binary, exact, kept, handler);
}

} // namespace plotdata
