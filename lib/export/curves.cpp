/*
 * Writes the curves of a dataset to a CNoutput as CSV rows or GeoJSON features. Both writers walk
 * the curve list in order, number the curves from 1 and ask CNcurve_level for the contour level.
 * For GeoJSON the caller writes the opening, then each dataset with one shared first flag, then
 * the end; the flag keeps the commas between features right across datasets.
 */
#include "export/curves.h"

#include <charconv>
#include <cmath>
#include <string>

#include "export/json.h"
#include "model/dataset.h"
#include "model/point.h"
#include "options/format.h"

bool CNcurve_level(const CNdataset *ds, const CNcurve *C, double *level)
{
    if (ds->datatype != CN_CONTOUR) return false;
    // the tracer numbers only the levels it traced: those inside the range
    int id = 0;
    // Levels equal to zmin or zmax are skipped without using up an ID. With a range of 0 to 10 and
    // steps 0, 2, 5, 10, ID 0 gives 2, ID 1 gives 5 and ID 2 finds nothing.
    for (const CNcontstep *S = ds->cstephead; S; S = S->next) {
        if (!(S->value > ds->zmin && S->value < ds->zmax)) continue;
        if (id == C->ID) {
            *level = S->value;
            return true;
        }
        ++id;
    }
    return false;
}

namespace {

const char *dataset_name(const CNdataset *ds) { return ds->label ? ds->label.c_str() : ""; }

// The name as one CSV field.
std::string csv_field(const char *text)
{
    std::string s(text);
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        // A quote inside a quoted field is doubled, so a"b becomes "a""b".
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

void put_number(CNoutput &out, double v)
{
    // The digits go straight into the output's buffer: room is reserved first, and commit gets the
    // end of what was written.
    char *p = out.reserve(CN_SHORTEST_ROOM);
    out.commit(CNformat_shortest(p, v));
}

}  // namespace

void CNexport_csv_header(CNoutput &out) { out.write("dataset,curve,level,point,x,y,z\n"); }

void CNexport_dataset_csv(CNoutput &out, const CNdataset *ds)
{
    const std::string name = csv_field(dataset_name(ds));
    long long curve = 0;
    for (const CNcurve *C = ds->curvehead; C; C = C->next) {
        ++curve;
        double level = 0;
        // The part shared by the rows of a curve is built once. Curve 2 at level 0.5 of a dataset
        // p gives "p,2,0.5,", and without a level "p,2,,", where the field stays empty but keeps
        // its comma.
        std::string lead = name + "," + std::to_string(curve) + ",";
        if (CNcurve_level(ds, C, &level)) {
            char text[CN_SHORTEST_ROOM];
            lead.append(text, CNformat_shortest(text, level));
        }
        lead += ',';
        long long point = 0;
        for (const CNpoint_data &P : C->points) {
            out.write(lead);
            char *p = out.reserve(24);
            out.commit(std::to_chars(p, p + 24, ++point).ptr);
            out.put(',');
            put_number(out, P.x);
            out.put(',');
            put_number(out, P.y);
            out.put(',');
            put_number(out, P.z);
            out.put('\n');
        }
    }
}

void CNexport_geojson_begin(CNoutput &out)
{
    out.write("{\"type\": \"FeatureCollection\", \"features\": [");
}

void CNexport_geojson_end(CNoutput &out) { out.write("\n]}\n"); }

void CNexport_dataset_geojson(CNoutput &out, const CNdataset *ds, bool *first)
{
    const bool three = ds->datatype == CN_CURVE3D;
    long long curve = 0;
    for (const CNcurve *C = ds->curvehead; C; C = C->next) {
        ++curve;
        // The number is already taken here, so an empty curve leaves a gap and the numbers agree
        // with those in the CSV rows.
        if (C->points.empty()) continue;
        out.write(*first ? "\n" : ",\n");
        *first = false;
        out.write("{\"type\": \"Feature\", \"properties\": {\"dataset\": ");
        CNjson_string(out, dataset_name(ds));
        out.write(", \"curve\": ");
        out.write(std::to_string(curve));
        out.write(", \"level\": ");
        double level = 0;
        if (CNcurve_level(ds, C, &level)) CNjson_number(out, level);
        else out.write("null");
        out.write(", \"label\": ");
        if (C->property.linelabel) CNjson_string(out, C->property.linelabel.c_str());
        else out.write("null");
        // a LineString takes two positions at least, so a curve of one
        // point is a Point
        const bool single = C->points.size() == 1;
        auto position = [&](const CNpoint_data *P) {
            out.put('[');
            CNjson_number(out, P->x);
            out.write(", ");
            CNjson_number(out, P->y);
            if (three) {
                out.write(", ");
                CNjson_number(out, P->z);
            }
            out.put(']');
        };
        if (single) {
            out.write("}, \"geometry\": {\"type\": \"Point\", \"coordinates\": ");
            position(C->points.data());
            out.write("}}");
            continue;
        }
        out.write("}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [");
        for (const CNpoint_data &P : C->points) {
            // The address tells the first point apart, so no comma precedes it.
            if (&P != C->points.data()) out.write(", ");
            position(&P);
        }
        out.write("]}}");
    }
}
