/*
 * Condenses a dataset into a CNdataset_summary and prints that struct as text lines or as a JSON
 * object. CNsummarize_dataset does the reading of the dataset, and both printers work from the
 * struct alone. The options are obtained by letting the option writers produce their text and
 * splitting it back into pairs, so the summary follows whatever those writers put out.
 */
#include "export/summary.h"

#include "export/json.h"
#include "contour/rectmesh.h"
#include "model/dataset.h"
#include "options/format.h"

namespace {

const char *type_name(const CNdataset *ds)
{
    switch (ds->datatype) {
    case CN_CONTOUR:
        // The parent is tested before the grid, so a contour dataset that has both is named
        // QOXMESH. With neither it is CONTCURVE.
        return ds->parent ? "QOXMESH" : ds->grid ? "CONTOUR" : "CONTCURVE";
    case CN_CURVE2D: return "CURVE2D";
    case CN_CURVE3D: return "CURVE3D";
    case CN_MESH_PARENT:
    case CN_MESH_CHILD: return "QOXMESH";
    case CN_GRID4D: return "GRID4D";
    case CN_VECTOR: return ds->parent ? "QOXMESH" : "VECTOR";
    default: return "UNKNOWN";
    }
}

template <class R>
long long count(const R *head)
{
    // The whole list is walked, so the cost grows with its length; a null head gives 0.
    long long n = 0;
    for (; head; head = head->next) ++n;
    return n;
}

std::string trim(const std::string &s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const std::size_t b = s.find_last_not_of(" \t\n");
    return s.substr(a, b - a + 1);
}

// "% key = value" lines of the option writers as pairs; a value in quotes
// loses them.
void option_pairs(const std::string &text, std::vector<std::pair<std::string, std::string>> &out)
{
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        // For a last line without a newline, end is the size of the text, so from passes it and
        // the loop stops.
        from = end + 1;
        if (line.starts_with("%")) line.erase(0, 1);
        // Only the first = separates, so a value may hold more of them: % key = "a=b" gives key
        // and a=b.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            out.emplace_back(trim(line), std::string());
            continue;
        }
        std::string value = trim(line.substr(eq + 1));
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            // the writer escapes '#' and '\\' inside quotes
            std::string plain;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                // Skipping the backslash leaves the character behind it: "a\#b" becomes a#b, while
                // a backslash before other characters stays.
                if (value[i] == '\\' && i + 2 < value.size() &&
                    (value[i + 1] == '\\' || value[i + 1] == '#'))
                    ++i;
                plain += value[i];
            }
            value = plain;
        }
        out.emplace_back(trim(line.substr(0, eq)), value);
    }
}

void text_number(std::string &out, double v)
{
    char text[CN_SHORTEST_ROOM];
    out.append(text, CNformat_shortest(text, v));
}

}  // namespace

CNdataset_summary CNsummarize_dataset(CNdataset *ds)
{
    CNdataset_summary s;
    s.type = type_name(ds);
    s.name = ds->label ? ds->label.c_str() : "";
    if (ds->plot_property.toplabel) {
        s.has_label = true;
        s.label = ds->plot_property.toplabel.c_str();
    }
    // the counts are those of the mesh, built here if it waits
    CNensure_mesh(ds);
    s.curves = count(ds->curvehead);
    for (const CNcurve *C = ds->curvehead; C; C = C->next)
        s.points += static_cast<long long>(C->points.size());
    // Without curves the points are those of the dataset's own point list, as for a mesh.
    if (!ds->curvehead) s.points = count(ds->pointhead);
    s.triangles = count(ds->triahead);
    s.rectangles = count(ds->recthead);
    if (ds->vecbox) s.vectors = count(ds->vecbox->vectorhead);
    // The grid of a vector dataset is left out, so grid_axes stays 0 and both printers treat it as
    // having none.
    if (ds->grid && ds->datatype != CN_VECTOR) {
        s.grid_axes = ds->datatype == CN_GRID4D ? 3 : 2;
        s.nx = ds->grid->nx;
        s.ny = ds->grid->ny;
        s.nz = s.grid_axes == 3 ? ds->grid->nz : 0;
    }
    s.xmin = ds->xmin;
    s.xmax = ds->xmax;
    s.ymin = ds->ymin;
    s.ymax = ds->ymax;
    s.zmin = ds->zmin;
    s.zmax = ds->zmax;
    for (const CNcontstep *C = ds->cstephead; C; C = C->next) s.levels.push_back(C->value);

    // The three writers share one string, which is split into pairs only after the last of them.
    // The plotset writer is handed grid_axes, so that has to be set by now.
    std::string text;
    CNwrite_view_options(text, ds->view.get());
    CNwrite_plotset_options(text, &ds->plot_property, s.grid_axes, true);
    CNwrite_dataset_options(text, &ds->data_property, true);
    option_pairs(text, s.options);
    return s;
}

void CNsummary_text(std::string &out, const CNdataset_summary &s)
{
    out += "  " + s.type + " \"" + s.name + "\"";
    if (s.has_label) out += " label \"" + s.label + "\"";
    out += '\n';
    out += "    curves " + std::to_string(s.curves) + ", points " + std::to_string(s.points);
    // Either count being nonzero prints both, while a vector count of zero is left out; the JSON
    // form gives these counts even when they are zero.
    if (s.triangles || s.rectangles)
        out += ", triangles " + std::to_string(s.triangles) + ", rectangles " +
               std::to_string(s.rectangles);
    if (s.vectors) out += ", vectors " + std::to_string(s.vectors);
    out += '\n';
    if (s.grid_axes) {
        out += "    grid " + std::to_string(s.nx) + " x " + std::to_string(s.ny);
        if (s.grid_axes == 3) out += " x " + std::to_string(s.nz);
        out += '\n';
    }
    const double b[6] = {s.xmin, s.xmax, s.ymin, s.ymax, s.zmin, s.zmax};
    out += "    bounds";
    for (int axis = 0; axis < 3; ++axis) {
        out += axis == 0 ? " x " : axis == 1 ? ", y " : ", z ";
        // The bounds lie in pairs of lower and upper, so axis 1 reads b[2] and b[3], which are
        // ymin and ymax.
        text_number(out, b[2 * axis]);
        out += " .. ";
        text_number(out, b[2 * axis + 1]);
    }
    out += '\n';
    if (!s.levels.empty()) {
        out += "    levels " + std::to_string(s.levels.size()) + ":";
        for (double v : s.levels) {
            out += ' ';
            text_number(out, v);
        }
        out += '\n';
    }
    for (const auto &[key, value] : s.options) out += "    option " + key + " = " + value + "\n";
}

void CNsummary_json(std::string &out, const CNdataset_summary &s)
{
    out += "{\"type\": ";
    CNjson_string(out, s.type);
    out += ", \"name\": ";
    CNjson_string(out, s.name);
    out += ", \"label\": ";
    // has_label tells a missing label, written as null, from one that is present but empty,
    // written as an empty string.
    if (s.has_label) CNjson_string(out, s.label);
    else out += "null";
    out += ", \"counts\": {\"curves\": " + std::to_string(s.curves) +
           ", \"points\": " + std::to_string(s.points) +
           ", \"triangles\": " + std::to_string(s.triangles) +
           ", \"rectangles\": " + std::to_string(s.rectangles) +
           ", \"vectors\": " + std::to_string(s.vectors) + "}";
    out += ", \"grid\": ";
    if (s.grid_axes == 0) {
        out += "null";
    } else {
        out += "{\"nx\": " + std::to_string(s.nx) + ", \"ny\": " + std::to_string(s.ny);
        if (s.grid_axes == 3) out += ", \"nz\": " + std::to_string(s.nz);
        out += "}";
    }
    const double b[6] = {s.xmin, s.xmax, s.ymin, s.ymax, s.zmin, s.zmax};
    // keys runs parallel to b, so a change of order in one has to be made in the other too.
    static const char *const keys[6] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
    out += ", \"bounds\": {";
    for (int i = 0; i < 6; ++i) {
        if (i) out += ", ";
        out += '"';
        out += keys[i];
        out += "\": ";
        CNjson_number(out, b[i]);
    }
    out += "}, \"levels\": [";
    for (std::size_t i = 0; i < s.levels.size(); ++i) {
        if (i) out += ", ";
        CNjson_number(out, s.levels[i]);
    }
    out += "], \"options\": {";
    for (std::size_t i = 0; i < s.options.size(); ++i) {
        if (i) out += ", ";
        // Values are written as JSON strings even when they hold a number, since the pairs carry
        // only text.
        CNjson_string(out, s.options[i].first);
        out += ": ";
        CNjson_string(out, s.options[i].second);
    }
    out += "}}";
}
