// plotdata._core: the public C++ API as seen from Python. Only conversion
// lives here: numpy arrays in (as spans over their memory when they are
// float64 and C-contiguous, a converted copy otherwise) and out (views of
// the library's records, read-only, each keeping its owner alive), and the
// messages of every call handed back to the Python layer, which turns them
// into warnings and exceptions.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <plotdata/plotdata.h>

namespace py = pybind11;
namespace pd = plotdata;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

static_assert(sizeof(std::size_t) == sizeof(py::ssize_t),
              "index arrays are handed out as numpy intp without a copy");

// The messages of one call. Warnings and errors are kept for the Python
// layer; progress lines are printed on Python's sys.stdout as they come when
// the caller asked for them. The library may give messages from its tracing
// threads, so the list is locked.
class Messages {
public:
    explicit Messages(bool verbose) : verbose_(verbose) {}

    pd::MessageHandler handler() {
        return [this](const pd::Message &m) { take(m); };
    }

    // [(severity, text)] for the Python layer, in the order given.
    py::list to_python() const {
        std::lock_guard<std::mutex> lock(mutex_);
        py::list out;
        for (const auto &m : kept_)
            out.append(py::make_tuple(m.severity == pd::Severity::error ? "error" : "warning",
                                      m.text));
        return out;
    }

private:
    // The standard error stream is the converters' stream for warnings and
    // errors, so a line on it is one even when its severity says info.
    void take(const pd::Message &m) noexcept {
        if (m.severity != pd::Severity::info || m.channel == pd::Channel::err) {
            std::lock_guard<std::mutex> lock(mutex_);
            try {
                kept_.push_back(m);
            } catch (...) {
                // out of memory while keeping a message: the message is lost,
                // the call goes on
            }
            return;
        }
        if (!verbose_)
            return;
        py::gil_scoped_acquire gil;
        try {
            py::module_::import("sys").attr("stdout").attr("write")(m.text + "\n");
        } catch (py::error_already_set &e) {
            e.discard_as_unraisable("plotdata progress output");
        } catch (...) {
        }
    }

    bool verbose_;
    mutable std::mutex mutex_;
    std::vector<pd::Message> kept_;
};

// The Python class plotdata.Error, raised when an API call throws
// plotdata::Error: str() is the library's message, .messages the warnings
// and errors of the call as (severity, text) pairs.
// (a handle held for the life of the process: no destructor after the
// interpreter has gone)
py::handle &error_type() {
    static py::handle type;
    return type;
}

// The library makes its records from process-wide pools that are not
// thread-safe, so its calls and the frees of what they made go one at a
// time, under the library's lock. A call is waited for only without the
// GIL (a call that holds the lock takes the GIL to print a progress line).
// A free never waits: Python code run by a progress line may free a file
// while its own thread holds the lock, so a free that cannot have the lock
// at once is left to the holder, which does it before it lets go.
class Library {
public:
    // Holds the lock for a call (waiting for it; the GIL must be released).
    class Call {
    public:
        Call() { lock().lock(); }
        ~Call() { release(); }
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
    };

    // Frees p now if the lock is free, else hands it to the holder.
    template <class T>
    static void free(T *p) noexcept {
        if (lock().try_lock()) {
            delete p;
            release();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(pending_lock());
            try {
                pending().emplace_back(p, [](void *q) { delete static_cast<T *>(q); });
            } catch (...) {
                // no memory to queue it: the object is lost rather than freed
                // while another thread uses the pools
                return;
            }
        }
        // the holder may have let go in the meantime, before seeing p
        if (lock().try_lock())
            release();
    }

private:
    using Pending = std::vector<std::pair<void *, void (*)(void *)>>;

    // Frees what was left to the holder, then lets go of the lock. The lock
    // is let go while pending_lock is held, so that a free queued after the
    // last look finds the lock free.
    static void release() noexcept {
        for (;;) {
            Pending todo;
            {
                std::lock_guard<std::mutex> guard(pending_lock());
                if (pending().empty()) {
                    lock().unlock();
                    return;
                }
                todo.swap(pending());
            }
            for (auto &[q, del] : todo)
                del(q);
        }
    }

    static std::mutex &lock() {
        static std::mutex m;
        return m;
    }
    static std::mutex &pending_lock() {
        static std::mutex m;
        return m;
    }
    static Pending &pending() {
        static Pending p;
        return p;
    }
};

// A new T (a File or traced contours: records of the library) freed by
// Library::free.
template <class T>
std::shared_ptr<T> library_owned() {
    return std::shared_ptr<T>(new T, [](T *p) { Library::free(p); });
}

// Runs f without the GIL, under the library's lock; a plotdata::Error
// becomes a plotdata.Error.
template <class F>
void run(Messages &messages, F &&f) {
    std::optional<std::string> failure;
    {
        py::gil_scoped_release nogil;
        Library::Call call;
        try {
            f();
        } catch (const pd::Error &e) {
            failure = e.what();
        }
    }
    if (failure) {
        py::object error = error_type()(*failure);
        error.attr("messages") = messages.to_python();
        PyErr_SetObject(error_type().ptr(), error.ptr());
        throw py::error_already_set();
    }
}

// A shared owner kept alive by every array that views its memory.
template <class T>
py::capsule owner_of(std::shared_ptr<T> owner) {
    return py::capsule(new std::shared_ptr<T>(std::move(owner)), [](void *p) {
        delete static_cast<std::shared_ptr<T> *>(p);
    });
}

template <class T> constexpr int numpy_type();
template <> constexpr int numpy_type<double>() { return NPY_DOUBLE; }
template <> constexpr int numpy_type<int>() { return NPY_INT; }
template <> constexpr int numpy_type<py::ssize_t>() { return NPY_INTP; }

// A read-only numpy view of memory that base keeps alive. Straight on
// numpy's C interface: a traced noisy grid has millions of curves, and each
// is one of these.
template <class T>
py::array view(const T *data, std::initializer_list<py::ssize_t> shape,
               std::initializer_list<py::ssize_t> strides, const py::handle &base) {
    static T empty{};
    npy_intp dims[3], steps[3];
    const int nd = static_cast<int>(shape.size());
    std::copy(shape.begin(), shape.end(), dims);
    std::copy(strides.begin(), strides.end(), steps);
    PyObject *a = PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(numpy_type<T>()), nd,
                                       dims, steps, const_cast<T *>(data ? data : &empty),
                                       NPY_ARRAY_ALIGNED, nullptr);
    if (!a)
        throw py::error_already_set();
    Py_INCREF(base.ptr());
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject *>(a), base.ptr()) < 0) {
        Py_DECREF(a);
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::array>(a);
}

// The points of a curve as an (n, columns) view of x, y[, z].
py::array point_view(std::span<const pd::Point> points, py::ssize_t columns,
                     const py::handle &base) {
    return view<double>(points.empty() ? nullptr : &points.front().x,
                        {static_cast<py::ssize_t>(points.size()), columns},
                        {static_cast<py::ssize_t>(sizeof(pd::Point)),
                         static_cast<py::ssize_t>(sizeof(double))},
                        base);
}

// [point_view of every curve], the list made at its full length at once.
template <class Curves>
py::list point_views(const Curves &curves, py::ssize_t columns, const py::handle &base) {
    py::list out(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i)
        PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(i),
                        point_view(curves[i].points(), columns, base).release().ptr());
    return out;
}
static_assert(offsetof(pd::Point, y) == offsetof(pd::Point, x) + sizeof(double) &&
                  offsetof(pd::Point, z) == offsetof(pd::Point, y) + sizeof(double),
              "a point's x, y, z are one (3,) row of a strided view");

// The values as a C-ordered array of the given shape (one to three axes).
py::array values_view(std::span<const double> values, std::initializer_list<py::ssize_t> shape,
                      const py::handle &base) {
    constexpr auto d = static_cast<py::ssize_t>(sizeof(double));
    const py::ssize_t *n = shape.begin();
    switch (shape.size()) {
    case 1: return view<double>(values.data(), {n[0]}, {d}, base);
    case 2: return view<double>(values.data(), {n[0], n[1]}, {n[1] * d, d}, base);
    default: return view<double>(values.data(), {n[0], n[1], n[2]}, {n[1] * n[2] * d, n[2] * d, d}, base);
    }
}

py::dict options_dict(const pd::Options &options) {
    py::dict d;
    for (const auto &[keyword, value] : options)
        d[py::str(keyword)] = py::str(value);
    return d;
}

std::span<const double> span_of(const Doubles &a) {
    return {a.data(), static_cast<std::size_t>(a.size())};
}

std::span<const double> span_of(const std::optional<Doubles> &a) {
    return a ? span_of(*a) : std::span<const double>{};
}

void require_1d(const Doubles &a, const char *what) {
    if (a.ndim() != 1)
        throw py::value_error(std::string(what) + " must be a one-dimensional array");
}

void require_length(const Doubles &a, py::ssize_t n, const char *what) {
    require_1d(a, what);
    if (a.shape(0) != n)
        throw py::value_error(std::string(what) + " has " + std::to_string(a.shape(0)) +
                              " values, " + std::to_string(n) + " expected");
}

const char *type_word(pd::DatasetType t) {
    switch (t) {
    case pd::DatasetType::contour: return "contour";
    case pd::DatasetType::curve2d: return "curve2d";
    case pd::DatasetType::curve3d: return "curve3d";
    case pd::DatasetType::mesh: return "mesh";
    case pd::DatasetType::mesh_quantity: return "mesh_quantity";
    case pd::DatasetType::grid4d: return "grid4d";
    case pd::DatasetType::vector: return "vector";
    case pd::DatasetType::unknown: break;
    }
    return "unknown";
}

// A dataset handle with the File that owns it.
struct PyDataset {
    std::shared_ptr<pd::File> file;
    pd::Dataset dataset;

    py::capsule base() const { return owner_of(file); }

    py::list curves() const {
        return point_views(dataset.curves(), 3, base());
    }

    py::list curve_options() const {
        py::list out;
        for (const pd::Curve &c : dataset.curves())
            out.append(options_dict(c.options()));
        return out;
    }

    py::list contours() const {
        py::capsule owner = base();
        py::list out;
        for (const pd::Level &level : dataset.levels())
            for (const pd::Curve &c : level.curves)
                out.append(py::make_tuple(level.value, point_view(c.points(), 2, owner)));
        return out;
    }

    py::array levels() const {
        std::vector<pd::Level> levels = dataset.levels();
        py::array_t<double> out(static_cast<py::ssize_t>(levels.size()));
        auto w = out.mutable_unchecked<1>();
        for (std::size_t i = 0; i < levels.size(); ++i)
            w(static_cast<py::ssize_t>(i)) = levels[i].value;
        return out;
    }

    // Grid coordinates and values: the CONTOUR grid's x, y and (ny, nx)
    // values, or the 4D grid's x, y, z and (nz, ny, nx) values.
    py::object coordinate(char axis) const {
        if (auto g = dataset.grid()) {
            if (axis == 'x') return values_view(g->x, {static_cast<py::ssize_t>(g->nx)}, base());
            if (axis == 'y') return values_view(g->y, {static_cast<py::ssize_t>(g->ny)}, base());
            return py::none();
        }
        if (auto g = dataset.grid4d()) {
            if (axis == 'x') return values_view(g->x, {static_cast<py::ssize_t>(g->nx)}, base());
            if (axis == 'y') return values_view(g->y, {static_cast<py::ssize_t>(g->ny)}, base());
            return values_view(g->z, {static_cast<py::ssize_t>(g->nz)}, base());
        }
        return py::none();
    }

    py::object values() const {
        if (auto g = dataset.grid())
            return values_view(g->values,
                               {static_cast<py::ssize_t>(g->ny), static_cast<py::ssize_t>(g->nx)},
                               base());
        if (auto g = dataset.grid4d())
            return values_view(g->values,
                               {static_cast<py::ssize_t>(g->nz), static_cast<py::ssize_t>(g->ny),
                                static_cast<py::ssize_t>(g->nx)},
                               base());
        return py::none();
    }

    // z: a CONTOUR grid's values, a 4D grid's z coordinates.
    py::object z() const {
        if (dataset.grid())
            return values();
        return coordinate('z');
    }

    py::object vectors() const {
        auto vs = std::make_shared<std::vector<pd::Vector>>(dataset.vectors());
        static_assert(sizeof(pd::Vector) == 6 * sizeof(double), "a vector is a row of six doubles");
        const double *data = vs->empty() ? nullptr : &vs->front().x;
        auto n = static_cast<py::ssize_t>(vs->size());
        return view<double>(data, {n, 6},
                            {static_cast<py::ssize_t>(sizeof(pd::Vector)),
                             static_cast<py::ssize_t>(sizeof(double))},
                            owner_of(std::move(vs)));
    }

    std::string repr() const {
        return "<plotdata.Dataset " + dataset.type_name() + " \"" + dataset.label() + "\">";
    }
};

// A dataset's mesh (a copy the arrays view).
struct PyMesh {
    std::shared_ptr<pd::Mesh> mesh;

    py::ssize_t nodes_count() const { return static_cast<py::ssize_t>(mesh->nodes.size()); }
    const pd::Mesh::Node *first_node() const {
        return mesh->nodes.empty() ? nullptr : &mesh->nodes.front();
    }
    static constexpr auto node_stride = static_cast<py::ssize_t>(sizeof(pd::Mesh::Node));
    static constexpr auto tria_stride = static_cast<py::ssize_t>(sizeof(pd::Mesh::Triangle));

    py::array nodes() const {
        const auto *n = first_node();
        return view<double>(n ? &n->x : nullptr, {nodes_count(), 3},
                            {node_stride, static_cast<py::ssize_t>(sizeof(double))},
                            owner_of(mesh));
    }
    py::array node_values() const {
        const auto *n = first_node();
        return view<double>(n ? &n->t : nullptr, {nodes_count()}, {node_stride}, owner_of(mesh));
    }
    py::array node_ids() const {
        const auto *n = first_node();
        return view<int>(n ? &n->id : nullptr, {nodes_count()}, {node_stride}, owner_of(mesh));
    }
    py::array triangles() const {
        const auto *t = mesh->triangles.empty() ? nullptr : &mesh->triangles.front();
        return view<py::ssize_t>(
            t ? reinterpret_cast<const py::ssize_t *>(t->nodes.data()) : nullptr,
            {static_cast<py::ssize_t>(mesh->triangles.size()), 3},
            {tria_stride, static_cast<py::ssize_t>(sizeof(std::size_t))}, owner_of(mesh));
    }
    py::array regions() const {
        const auto *t = mesh->triangles.empty() ? nullptr : &mesh->triangles.front();
        return view<int>(t ? &t->region : nullptr,
                         {static_cast<py::ssize_t>(mesh->triangles.size())}, {tria_stride},
                         owner_of(mesh));
    }
    py::array rectangles() const {
        const auto *r = mesh->rectangles.empty() ? nullptr : mesh->rectangles.front().data();
        return view<py::ssize_t>(reinterpret_cast<const py::ssize_t *>(r),
                                 {static_cast<py::ssize_t>(mesh->rectangles.size()), 4},
                                 {static_cast<py::ssize_t>(4 * sizeof(std::size_t)),
                                  static_cast<py::ssize_t>(sizeof(std::size_t))},
                                 owner_of(mesh));
    }
};

py::tuple with_messages(py::object result, const Messages &messages) {
    return py::make_tuple(std::move(result), messages.to_python());
}

pd::Format format_of(const std::string &name) {
    if (name == "qox") return pd::Format::qox;
    if (name == "zentra") return pd::Format::zentra;
    if (name == "morvik") return pd::Format::morvik;
    throw py::value_error("format must be \"qox\", \"zentra\" or \"morvik\", not \"" + name + "\"");
}

pd::Layout layout_of(int layout) {
    if (layout < 0 || layout > 3)
        throw py::value_error("layout must be 0, 1, 2 or 3, not " + std::to_string(layout));
    return static_cast<pd::Layout>(layout);
}

py::tuple read_file(const std::string &path, const std::string &format, bool verbose) {
    pd::Format f = format_of(format);
    Messages messages(verbose);
    auto file = library_owned<pd::File>();
    run(messages, [&] { *file = pd::read(path, f, messages.handler()); });
    py::list out;
    for (const pd::Dataset &d : file->datasets())
        out.append(PyDataset{file, d});
    return with_messages(out, messages);
}

py::tuple write_file(const std::string &path, const std::vector<const PyDataset *> &datasets,
                     bool binary, bool exact, bool verbose) {
    std::vector<pd::Dataset> list;
    list.reserve(datasets.size());
    for (const PyDataset *d : datasets) {
        if (!d)
            throw py::type_error("write() takes datasets, not None");
        list.push_back(d->dataset);
    }
    Messages messages(verbose);
    run(messages, [&] {
        pd::write(path, std::span<const pd::Dataset>(list), binary ? pd::Binary::yes : pd::Binary::no,
                  exact ? pd::Exact::yes : pd::Exact::no, messages.handler());
    });
    return with_messages(py::none(), messages);
}

// One dataset built on a File of its own by build(file, handler).
template <class Build>
py::tuple build(bool verbose, Build &&b) {
    Messages messages(verbose);
    auto file = library_owned<pd::File>();
    std::optional<pd::Dataset> made;
    run(messages, [&] { made = b(*file, messages.handler()); });
    return with_messages(py::cast(PyDataset{file, *made}), messages);
}

// curves: [(x, y, z or None, options)], one dataset of them all.
py::tuple curve(const std::string &name,
                const std::vector<std::tuple<Doubles, Doubles, std::optional<Doubles>, pd::Options>> &curves,
                const pd::Options &options, bool verbose) {
    std::vector<pd::CurveArrays> arrays;
    for (const auto &[x, y, z, opts] : curves) {
        require_1d(x, "x");
        require_length(y, x.shape(0), "y");
        if (z)
            require_length(*z, x.shape(0), "z");
        arrays.push_back({span_of(x), span_of(y), span_of(z), opts});
    }
    return build(verbose, [&](pd::File &file, const pd::MessageHandler &h) {
        return file.add_curves(name, std::span<const pd::CurveArrays>(arrays), options, h);
    });
}

void grid_shape(const Doubles &z, const std::optional<Doubles> &x, const std::optional<Doubles> &y,
                py::ssize_t &nx, py::ssize_t &ny) {
    if (z.ndim() != 2)
        throw py::value_error("z must be a two-dimensional array of shape (ny, nx)");
    ny = z.shape(0);
    nx = z.shape(1);
    if (x)
        require_length(*x, nx, "x");
    if (y)
        require_length(*y, ny, "y");
}

py::tuple grid(const std::string &name, const Doubles &z, const Doubles &x, const Doubles &y,
               const pd::Options &options, bool verbose) {
    py::ssize_t nx = 0, ny = 0;
    grid_shape(z, x, y, nx, ny);
    return build(verbose, [&](pd::File &file, const pd::MessageHandler &h) {
        return file.add_grid(name, span_of(z), static_cast<std::size_t>(nx),
                             static_cast<std::size_t>(ny), span_of(x), span_of(y), options, h);
    });
}

py::tuple points(const std::string &name, const Doubles &x, const Doubles &y, const Doubles &z,
                 const pd::Options &options, bool verbose) {
    require_1d(x, "x");
    require_length(y, x.shape(0), "y");
    require_length(z, x.shape(0), "z");
    return build(verbose, [&](pd::File &file, const pd::MessageHandler &h) {
        return file.add_scattered(name, span_of(x), span_of(y), span_of(z), options, h);
    });
}

py::tuple vectors(const std::string &name, const Doubles &x, const Doubles &y,
                  const std::optional<Doubles> &z, const Doubles &vx, const Doubles &vy,
                  const std::optional<Doubles> &vz, const pd::Options &options, bool verbose) {
    require_1d(x, "x");
    py::ssize_t n = x.shape(0);
    require_length(y, n, "y");
    require_length(vx, n, "vx");
    require_length(vy, n, "vy");
    if (z)
        require_length(*z, n, "z");
    if (vz)
        require_length(*vz, n, "vz");
    return build(verbose, [&](pd::File &file, const pd::MessageHandler &h) {
        return file.add_vectors(name, span_of(x), span_of(y), span_of(z), span_of(vx),
                                span_of(vy), span_of(vz), options, h);
    });
}

// levels: a sequence of levels, or an int count as the file option nsteps.
py::tuple contour(const Doubles &z, const std::optional<Doubles> &x,
                  const std::optional<Doubles> &y, const py::object &levels, int layout,
                  bool verbose) {
    py::ssize_t nx = 0, ny = 0;
    grid_shape(z, x, y, nx, ny);
    pd::Layout cells = layout_of(layout);
    // evenly spaced indices where no coordinates are given
    auto indices = [](py::ssize_t n) {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (py::ssize_t i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<double>(i);
        return v;
    };
    std::vector<double> xi, yi;
    std::span<const double> xs, ys;
    if (x) xs = span_of(*x); else { xi = indices(nx); xs = xi; }
    if (y) ys = span_of(*y); else { yi = indices(ny); ys = yi; }

    std::optional<int> count;
    std::optional<Doubles> given;
    if (py::isinstance<py::int_>(levels) && !py::isinstance<py::bool_>(levels)) {
        count = levels.cast<int>();
    } else {
        given = levels.cast<Doubles>();
        require_1d(*given, "levels");
    }

    Messages messages(verbose);
    auto traced = library_owned<pd::Contours>();
    run(messages, [&] {
        if (count)
            *traced = pd::contour(span_of(z), static_cast<std::size_t>(nx),
                                  static_cast<std::size_t>(ny), xs, ys, *count, cells,
                                  messages.handler());
        else
            *traced = pd::contour(span_of(z), static_cast<std::size_t>(nx),
                                  static_cast<std::size_t>(ny), xs, ys, span_of(*given), cells,
                                  messages.handler());
    });
    py::capsule owner = owner_of(traced);
    py::list out;
    for (const pd::Level &level : traced->levels())
        out.append(py::make_tuple(level.value, point_views(level.curves, 2, owner)));
    return with_messages(out, messages);
}

py::tuple triangulate(const Doubles &x, const Doubles &y, bool verbose) {
    require_1d(x, "x");
    require_length(y, x.shape(0), "y");
    Messages messages(verbose);
    auto triangles = std::make_shared<std::vector<std::array<std::size_t, 3>>>();
    run(messages, [&] { *triangles = pd::triangulate(span_of(x), span_of(y), messages.handler()); });
    const auto *data = triangles->empty() ? nullptr : triangles->front().data();
    auto m = static_cast<py::ssize_t>(triangles->size());
    py::array out = view<py::ssize_t>(reinterpret_cast<const py::ssize_t *>(data), {m, 3},
                                      {static_cast<py::ssize_t>(3 * sizeof(std::size_t)),
                                       static_cast<py::ssize_t>(sizeof(std::size_t))},
                                      owner_of(std::move(triangles)));
    return with_messages(out, messages);
}

} // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled part of plotdata; use the plotdata package.";
    if (_import_array() < 0)
        throw py::error_already_set();

    error_type() = PyErr_NewException("plotdata.Error", PyExc_RuntimeError, nullptr);
    if (!error_type())
        throw py::error_already_set();
    m.attr("Error") = error_type();

    py::class_<PyMesh>(m, "Mesh", "A dataset's mesh: nodes and the cells over them.")
        .def_property_readonly("nodes", &PyMesh::nodes, "(n, 3) node points x, y, z")
        .def_property_readonly("values", &PyMesh::node_values, "(n,) values at the nodes")
        .def_property_readonly("node_ids", &PyMesh::node_ids, "(n,) node IDs")
        .def_property_readonly("triangles", &PyMesh::triangles, "(m, 3) node indices")
        .def_property_readonly("regions", &PyMesh::regions, "(m,) region of each triangle")
        .def_property_readonly("rectangles", &PyMesh::rectangles,
                               "(k, 4) node indices, in order round each cell");

    py::class_<PyDataset>(m, "Dataset",
                          "A dataset; its arrays are read-only views kept alive by the arrays.")
        .def_property_readonly("type", [](const PyDataset &d) { return d.dataset.type_name(); },
                               "the block type: \"CURVE2D\", \"CONTOUR\", ...")
        .def_property_readonly("kind", [](const PyDataset &d) { return type_word(d.dataset.type()); },
                               "\"curve2d\", \"curve3d\", \"contour\", \"grid4d\", \"vector\", ...")
        .def_property_readonly("name", [](const PyDataset &d) { return d.dataset.name(); })
        .def_property_readonly("label", [](const PyDataset &d) { return d.dataset.label(); })
        .def_property_readonly("origin", [](const PyDataset &d) { return d.dataset.origin(); })
        .def_property_readonly("id", [](const PyDataset &d) { return d.dataset.id(); })
        .def_property_readonly("bounds", [](const PyDataset &d) {
            pd::Bounds b = d.dataset.bounds();
            return py::make_tuple(b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax);
        }, "(xmin, xmax, ymin, ymax, zmin, zmax)")
        .def_property_readonly("options", [](const PyDataset &d) {
            return options_dict(d.dataset.options());
        }, "the options the writer writes, keyword -> value text")
        .def_property_readonly("curves", &PyDataset::curves, "list of (n, 3) arrays x, y, z")
        .def_property_readonly("curve_options", &PyDataset::curve_options,
                               "the curves' own options, one dict per curve")
        .def_property_readonly("contours", &PyDataset::contours,
                               "list of (level, (n, 2) array) of the traced curves")
        .def_property_readonly("levels", &PyDataset::levels, "the contour levels, ascending")
        .def_property_readonly("x", [](const PyDataset &d) { return d.coordinate('x'); })
        .def_property_readonly("y", [](const PyDataset &d) { return d.coordinate('y'); })
        .def_property_readonly("z", &PyDataset::z,
                               "a CONTOUR grid's (ny, nx) values; a 4D grid's z coordinates")
        .def_property_readonly("values", &PyDataset::values,
                               "grid values: (ny, nx), or (nz, ny, nx) for a 4D grid")
        .def_property_readonly("mesh", [](const PyDataset &d) {
            auto mesh = std::make_shared<pd::Mesh>();
            Messages none(false);
            run(none, [&] { *mesh = d.dataset.mesh(); });
            return PyMesh{mesh};
        }, "a copy of the mesh (contour and mesh datasets)")
        .def_property_readonly("vectors", &PyDataset::vectors,
                               "(n, 6) array x, y, z, vx, vy, vz")
        .def("__repr__", &PyDataset::repr);

    m.def("read", &read_file, py::arg("path"), py::arg("format"), py::arg("verbose"));
    m.def("write", &write_file, py::arg("path"), py::arg("datasets"), py::arg("binary"),
          py::arg("exact"), py::arg("verbose"));
    m.def("curve", &curve, py::arg("name"), py::arg("curves"), py::arg("options"),
          py::arg("verbose"));
    m.def("grid", &grid, py::arg("name"), py::arg("z"), py::arg("x"), py::arg("y"),
          py::arg("options"), py::arg("verbose"));
    m.def("points", &points, py::arg("name"), py::arg("x"), py::arg("y"), py::arg("z"),
          py::arg("options"), py::arg("verbose"));
    m.def("vectors", &vectors, py::arg("name"), py::arg("x"), py::arg("y"), py::arg("z").none(true),
          py::arg("vx"), py::arg("vy"), py::arg("vz").none(true), py::arg("options"),
          py::arg("verbose"));
    m.def("contour", &contour, py::arg("z"), py::arg("x").none(true), py::arg("y").none(true),
          py::arg("levels"), py::arg("layout"), py::arg("verbose"));
    m.def("triangulate", &triangulate, py::arg("x"), py::arg("y"), py::arg("verbose"));
}
