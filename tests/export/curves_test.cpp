// Curve export: the level each traced curve gets, and the CSV and GeoJSON
// text of small datasets built in memory.
#include "export/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/dataset.h"
#include "model/point.h"

namespace {

// Lets unique_ptr free a dataset through the library's own function, also when an assertion leaves
// the test early.
struct DatasetDeleter {
    void operator()(CNdataset *ds) const { CNdelete_dataset(ds); }
};
using Dataset = std::unique_ptr<CNdataset, DatasetDeleter>;

// The x and y ranges are fixed at 0 to 1; only the z range varies, and it decides which contour
// levels count as inside.
Dataset make(short type, const char *label, double zmin, double zmax)
{
    return Dataset(CNmake_dataset("in.qox", label, type, 0, 1, 0, 1, zmin, zmax, 0, 1, 0, 1,
                                  zmin, zmax, 0));
}

// Takes coordinates as flat x, y, z triples; an empty list gives a curve without points. The curve
// is linked into the dataset's list, so the caller must not free the returned pointer.
CNcurve *add_curve(CNdataset *ds, int id, std::initializer_list<double> xyz)
{
    CNcurve *C = CNinsert_curve(ds->curvehead, ds->curvetail, id);
    const double *v = xyz.begin();
    // Written as i + 2 < size because size - 2 would wrap around for an empty list.
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
        CNinsert_tailpoint(C->points, v[i], v[i + 1], v[i + 2], 0);
    return C;
}

// Output of f written through a CNoutput into memory.
template <class F>
std::string written(F f)
{
    char *buf = nullptr;
    std::size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    {
        // The inner scope ends the CNoutput before its stream is closed; finish() has to report 0,
        // meaning no write error.
        CNoutput out(fp);
        f(out);
        EXPECT_EQ(out.finish(), 0);
    }
    // open_memstream guarantees buf and len only after a flush or close, so the close comes before
    // the string is built. The buffer then belongs to the caller and needs free.
    std::fclose(fp);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// The tracer numbers only the levels strictly inside the value range, so a
// curve's ID counts those and no others.
TEST(CurveLevel, CountsOnlyTheLevelsInsideTheRange)
{
    Dataset ds = make(CN_CONTOUR, "field", 0, 10);
    // Of the six levels only 2 and 5 lie strictly between 0 and 10, since the ends are excluded.
    // So ID 0 gives 2, ID 1 gives 5, and ID 2 finds nothing although more levels are in the list.
    for (double v : {-1.0, 0.0, 2.0, 5.0, 10.0, 12.0})
        CNinsert_contstep(ds->cstephead, ds->csteptail, v);
    const struct {
        int id;
        bool found;
        double level;
    } rows[] = {{0, true, 2.0}, {1, true, 5.0}, {2, false, 0}, {-1, false, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        CNcurve *C = add_curve(ds.get(), row.id, {0, 0, 0});
        double level = -99;
        EXPECT_EQ(CNcurve_level(ds.get(), C, &level), row.found);
        if (row.found)
            EXPECT_EQ(level, row.level);
    }
    Dataset curves = make(CN_CURVE2D, "plain", 0, 10);
    // A level inside the range is present, so the refusal can only come from the dataset not being
    // a contour.
    CNinsert_contstep(curves->cstephead, curves->csteptail, 2.0);
    double level = 0;
    EXPECT_FALSE(CNcurve_level(curves.get(), add_curve(curves.get(), 0, {1, 2, 3}), &level));
}

TEST(CurveExport, CsvRowsQuoteTheNameAndLeaveNoLevelForPlainCurves)
{
    Dataset ds = make(CN_CURVE3D, "a, \"b\"", 0, 1);
    add_curve(ds.get(), 0, {0.1, 1e22, -0.0, 3.14159265358979, NAN, INFINITY});
    // A curve without points yields no row but still uses up its number, so the next one appears
    // as curve 3.
    add_curve(ds.get(), 1, {});
    add_curve(ds.get(), 2, {5, 6, 7});
    EXPECT_EQ(written([&](CNoutput &out) {
                  CNexport_csv_header(out);
                  CNexport_dataset_csv(out, ds.get());
              }),
              "dataset,curve,level,point,x,y,z\n"
              "\"a, \"\"b\"\"\",1,,1,0.1,1e+22,-0\n"
              "\"a, \"\"b\"\"\",1,,2,3.14159265358979,nan,inf\n"
              "\"a, \"\"b\"\"\",3,,1,5,6,7\n");
}

// A LineString needs two positions at least: a curve of one point is a
// Point, or readers of the document refuse it.
TEST(CurveExport, GeoJsonFeaturesCarryLevelAndLabelAndNullForNonFinite)
{
    Dataset ds = make(CN_CONTOUR, "field", 0, 10);
    CNinsert_contstep(ds->cstephead, ds->csteptail, 2.5);
    CNcurve *C = add_curve(ds.get(), 0, {0, 1, 2.5, INFINITY, 2, 2.5});
    C->property.linelabel = CNcreate_string("2.5");
    add_curve(ds.get(), 1, {});
    Dataset space = make(CN_CURVE3D, "s", 0, 1);
    add_curve(space.get(), 0, {1, 2, 3});
    EXPECT_EQ(written([&](CNoutput &out) {
                  // One flag serves both datasets, so the comma between features is also written
                  // where the second dataset begins.
                  bool first = true;
                  CNexport_geojson_begin(out);
                  CNexport_dataset_geojson(out, ds.get(), &first);
                  CNexport_dataset_geojson(out, space.get(), &first);
                  CNexport_geojson_end(out);
              }),
              "{\"type\": \"FeatureCollection\", \"features\": [\n"
              "{\"type\": \"Feature\", \"properties\": {\"dataset\": \"field\", \"curve\": 1, "
              "\"level\": 2.5, \"label\": \"2.5\"}, \"geometry\": {\"type\": \"LineString\", "
              "\"coordinates\": [[0, 1], [null, 2]]}},\n"
              "{\"type\": \"Feature\", \"properties\": {\"dataset\": \"s\", \"curve\": 1, "
              "\"level\": null, \"label\": null}, \"geometry\": {\"type\": \"Point\", "
              "\"coordinates\": [1, 2, 3]}}\n"
              "]}\n");
}

}  // namespace
