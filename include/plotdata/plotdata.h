// plotdata: read, build, contour and write plot data from C++.
//
// A File owns the datasets it read or was given; a Dataset, a Curve and the
// spans they hand out are views into those records, valid as long as the
// File that owns them (or the File it was moved into) lives. Nothing here
// copies point data unless the function says it returns values.
//
// Errors: every function of this header that fails throws plotdata::Error,
// whose what() is the library's own message for the failure (for a read,
// the reader's message, as the converters print it). The layers below the
// API never throw; the API turns their null or status results into Error.
// As in the standard library, File::operator[] past the end throws
// std::out_of_range and exhausted memory std::bad_alloc; an exception a
// MessageHandler throws is rethrown once the library call has finished.
//
// Messages: nothing is printed on the terminal. Every message the library
// gives during a call goes to the call's MessageHandler when one is given,
// and is kept in File::messages() for the calls that make or change a File.
//
// Point values of a grid are stored x fastest: the value at x[i], y[j] is
// values[i + nx * j], which is a C array values[ny][nx] (numpy shape
// (ny, nx)). A 4D grid adds z: values[i + nx * (j + ny * k)], numpy shape
// (nz, ny, nx).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plotdata/point.h>

namespace plotdata {

// The file formats read: QOX, and the count-prefixed 3D (zentra) and 2D
// (morvik) curve files in their text form.
enum class Format { qox, zentra, morvik };

// Whether write() puts the numeric arrays in binary (little-endian) form.
enum class Binary : bool { no = false, yes = true };

// Whether write() gives text numbers the shortest digits that read back to
// the same double (the converters' --exact) instead of "%g".
enum class Exact : bool { no = false, yes = true };

// How a grid is cut into cells for contouring (the file option interp):
// one rectangle per grid cell, two or four triangles per cell, or one flat
// rectangle per value (cell plot).
enum class Layout { rect = 0, tria2 = 1, tria4 = 2, rect2 = 3 };

// What kind of data a dataset holds. contour covers both the gridded
// CONTOUR blocks (grid() is set) and contours of triangulated points
// (CONTCURVE blocks and add_scattered; grid() is empty).
enum class DatasetType { contour, curve2d, curve3d, mesh, mesh_quantity, grid4d, vector, unknown };

enum class Severity { info, warning, error };

// The stream the converters write a message on.
enum class Channel { out, err };

// One line of library output, without its newline; empty lines are dropped.
struct Message {
    Severity severity = Severity::info;
    Channel channel = Channel::out;
    std::string text;
};

// Called with every message as it is given (from the calling thread).
using MessageHandler = std::function<void(const Message &)>;

// The failure of an API call: what() is the library's message (the lines of
// its error messages joined by newlines); messages() every message the call
// collected up to the failure.
class Error : public std::runtime_error {
public:
    Error(const std::string &what, std::vector<Message> messages);
    const std::vector<Message> &messages() const noexcept { return messages_; }

private:
    std::vector<Message> messages_;
};

// Option keyword/value pairs, applied in order exactly as the pairs of a
// "%" option line of the dataset's block: every file option works by its
// keyword (case does not matter). A value is the option's text itself, as
// it stands inside the quotes of key="value" in a file: quotes or
// parentheses at its ends are part of it. A pair no option takes gives the
// reader's warning, not an error.
using Options = std::vector<std::pair<std::string, std::string>>;

// One point as the library stores it (<plotdata/point.h>): a curve's
// points are one contiguous array of these, handed out without a copy.

// The extent of a dataset's data.
struct Bounds {
    double xmin, xmax;
    double ymin, ymax;
    double zmin, zmax;
};

// A view of the arrays of a gridded CONTOUR dataset (values x fastest).
struct Grid {
    std::span<const double> x;        // nx coordinates
    std::span<const double> y;        // ny coordinates
    std::span<const double> values;   // nx * ny values
    std::size_t nx = 0;
    std::size_t ny = 0;
};

// A view of the arrays of a GRID4D dataset (values x fastest, then y).
struct Grid4D {
    std::span<const double> x;        // nx coordinates
    std::span<const double> y;        // ny coordinates
    std::span<const double> z;        // nz coordinates
    std::span<const double> values;   // nx * ny * nz values
    std::size_t nx = 0;
    std::size_t ny = 0;
    std::size_t nz = 0;
};

// A copy of a dataset's mesh: cells refer to nodes by their index in nodes.
struct Mesh {
    struct Node {
        double x, y, z;   // the node's point
        double t;         // the value at the node
        int id;
    };
    struct Triangle {
        std::array<std::size_t, 3> nodes;
        int region;
    };
    std::vector<Node> nodes;
    std::vector<Triangle> triangles;
    std::vector<std::array<std::size_t, 4>> rectangles;   // nodes in order round the cell
};

// One vector of a VECTOR dataset: a position and three components.
struct Vector {
    double x, y, z;
    double vx, vy, vz;
};

// A curve of a dataset (a drawn curve, or a traced contour curve).
class Curve {
public:
    // The points, in drawing order.
    std::span<const Point> points() const;
    int id() const;
    // The curve's line label (a contour curve: its level as "%.3g"); empty
    // when it has none.
    std::string label() const;
    // The curve's own options as the writer writes them ("linetype" -> "2").
    Options options() const;

private:
    friend struct Access;
    const void *record_ = nullptr;
};

// A contour level with the curves traced at it (none when the level lies
// outside the values' range).
struct Level {
    double value = 0.0;
    std::vector<Curve> curves;
};

// A dataset of a File: a handle, cheap to copy, valid while its File lives.
class Dataset {
public:
    DatasetType type() const;
    // The library's display name of the type: "2D Curve", "Contour", ...
    std::string type_name() const;
    // The NAME the writer gives the block (empty for a made-up name).
    std::string name() const;
    // The dataset's label (the NAME read, or the name made up for it).
    std::string label() const;
    // The file the dataset was read from ("" for a built one).
    std::string origin() const;
    int id() const;
    Bounds bounds() const;

    // Every option of the dataset as the writer writes it, keyword and value
    // text, in the writer's order (options still at their default are not
    // written, so not listed).
    Options options() const;
    // The value text of one option by its file keyword (case does not
    // matter), or nothing when the dataset does not set it.
    std::optional<std::string> option(std::string_view keyword) const;
    // Common options, typed (their defaults when not set).
    std::string xlabel() const;
    std::string ylabel() const;
    std::string zlabel() const;
    std::string toplabel() const;
    Layout layout() const;

    // The curves: a curve dataset's curves, a contour dataset's traced
    // curves (all levels, in tracing order).
    std::vector<Curve> curves() const;
    // The contour levels in ascending order, each with its traced curves.
    std::vector<Level> levels() const;
    // The grid of a gridded CONTOUR dataset, else nothing.
    std::optional<Grid> grid() const;
    // The grid of a GRID4D dataset, else nothing.
    std::optional<Grid4D> grid4d() const;
    // The mesh of a contour or mesh dataset (a grid's mesh is built on the
    // first call); empty for other types. Throws Error when the memory for
    // the mesh runs out.
    Mesh mesh() const;
    // The vectors of a VECTOR dataset, else none.
    std::vector<Vector> vectors() const;

private:
    friend struct Access;
    const void *record_ = nullptr;
};

// The arrays of one curve for add_curves: z empty for a 2D curve.
struct CurveArrays {
    std::span<const double> x;
    std::span<const double> y;
    std::span<const double> z;
    Options options;   // the curve's own options (linetype, linelabel, ...)
};

// The owner of a list of datasets. Move-only; a moved-from File is empty.
class File {
public:
    File();
    ~File();
    File(File &&) noexcept;
    File &operator=(File &&) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    std::span<const Dataset> datasets() const;
    std::size_t size() const;
    bool empty() const;
    const Dataset &operator[](std::size_t i) const;

    // The messages of the read and of every builder call on this File.
    const std::vector<Message> &messages() const;

    // Builders. Each makes one dataset from the arrays (copied), applies
    // the options as a block of its type would, appends it and returns it.
    // handler receives the messages of the call as they are given.
    //
    // A curve dataset of one curve: CURVE2D when z is empty, else CURVE3D;
    // the arrays must have the same length.
    Dataset add_curve(const std::string &name, std::span<const double> x,
                      std::span<const double> y, std::span<const double> z = {},
                      const Options &options = {}, const MessageHandler &handler = {});
    // A curve dataset of several curves: CURVE3D when any curve has z.
    Dataset add_curves(const std::string &name, std::span<const CurveArrays> curves,
                       const Options &options = {}, const MessageHandler &handler = {});
    // A gridded CONTOUR dataset, meshed and traced as the reader does with
    // the same arrays and options (values x fastest, nx * ny of them). The
    // block's own joincurve works; its counts, limits and xgrid/ygrid are
    // taken and have no effect, since the arrays say what they would.
    Dataset add_grid(const std::string &name, std::span<const double> values, std::size_t nx,
                     std::size_t ny, std::span<const double> x, std::span<const double> y,
                     const Options &options = {}, const MessageHandler &handler = {});
    // A contour dataset of scattered points (x[i], y[i]) with values z[i]:
    // triangulated and traced as the reader does with a CONTCURVE polygon
    // of four or more corners (fewer points: Error).
    Dataset add_scattered(const std::string &name, std::span<const double> x,
                          std::span<const double> y, std::span<const double> z,
                          const Options &options = {}, const MessageHandler &handler = {});
    // A VECTOR dataset: vector i at (x[i], y[i], z[i]) with components
    // (vx[i], vy[i], vz[i]); z and vz may be empty (0).
    Dataset add_vectors(const std::string &name, std::span<const double> x,
                        std::span<const double> y, std::span<const double> z,
                        std::span<const double> vx, std::span<const double> vy,
                        std::span<const double> vz, const Options &options = {},
                        const MessageHandler &handler = {});

    // Moves the datasets (and messages) of other to the end of this File;
    // other is empty afterwards. Handles into other stay valid and now
    // belong to this File.
    void append(File &&other);

private:
    friend struct Access;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads one file; throws Error with the reader's message when it gives no
// dataset.
File read(const std::string &path, Format format = Format::qox,
          const MessageHandler &handler = {});

// Writes the datasets as one QOX file, the same bytes the converters write
// for the same datasets; throws Error when the file cannot be written.
void write(const std::string &path, const File &file, Binary binary = Binary::no,
           Exact exact = Exact::no, const MessageHandler &handler = {});
// Writes the given datasets (of any Files still alive), in order.
void write(const std::string &path, std::span<const Dataset> datasets,
           Binary binary = Binary::no, Exact exact = Exact::no,
           const MessageHandler &handler = {});

// Traced contours without a File: the levels, each with its curves, as a
// gridded CONTOUR dataset of these arrays would be traced.
class Contours {
public:
    Contours();
    ~Contours();
    Contours(Contours &&) noexcept;
    Contours &operator=(Contours &&) noexcept;
    Contours(const Contours &) = delete;
    Contours &operator=(const Contours &) = delete;

    std::span<const Level> levels() const;
    const std::vector<Message> &messages() const;

private:
    friend struct Access;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Traces values (x fastest, nx * ny) on the coordinates x (nx) and y (ny)
// at the given levels, with the given cell layout.
Contours contour(std::span<const double> values, std::size_t nx, std::size_t ny,
                 std::span<const double> x, std::span<const double> y,
                 std::span<const double> levels, Layout layout = Layout::rect,
                 const MessageHandler &handler = {});
// As above with nlevels levels chosen as the reader chooses a level count
// (the file option nsteps) over the values' range.
Contours contour(std::span<const double> values, std::size_t nx, std::size_t ny,
                 std::span<const double> x, std::span<const double> y, int nlevels,
                 Layout layout = Layout::rect, const MessageHandler &handler = {});

// The triangles of the points (x[i], y[i]) as index triples into the
// points, counter-clockwise, as the library triangulates a polygon (four
// or more points).
std::vector<std::array<std::size_t, 3>> triangulate(std::span<const double> x,
                                                    std::span<const double> y,
                                                    const MessageHandler &handler = {});

} // namespace plotdata
