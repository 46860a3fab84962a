// VECTOR blocks: vectors from text lines and binary arrays, IDs, bounds,
// the vector box, the default scales and the arrow styles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/annotation.h"
#include "model/contstep.h"
#include "model/vector.h"
#include "reader/qoxutil.h"
#include "reader/vector.h"
#include "reader_helpers.h"

namespace {

using readertest::bytes_of;
using readertest::read_qox;

// Position, components and ID of one vector. Comparing doubles exactly is fine here because the
// tests use small whole numbers, which come through text and binary input unchanged.
struct Vec {
    double x, y, z, vx, vy, vz;
    int id;
    bool operator==(const Vec &o) const
    {
        return x == o.x && y == o.y && z == o.z && vx == o.vx && vy == o.vy && vz == o.vz &&
               id == o.id;
    }
};

// gtest finds this operator for the element type and prints readable vectors instead of raw bytes
// when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Vec &v)
{
    return os << "(" << v.x << "," << v.y << "," << v.z << " | " << v.vx << "," << v.vy << ","
              << v.vz << " #" << v.id << ")";
}

// Copies the linked list in its own order. A dataset without a vector box gives an empty result,
// so the caller's comparison fails instead of following a null pointer.
std::vector<Vec> vectors_of(const CNdataset *ds)
{
    std::vector<Vec> v;
    if (!ds->vecbox)
        return v;
    for (const CNvector *V = ds->vecbox->vectorhead; V; V = V->next)
        v.push_back({V->x, V->y, V->z, V->vx, V->vy, V->vz, V->ID});
    return v;
}

// The blank line between the two vectors is passed over without a warning and takes no ID. The
// lengths come from the components, 1 for (1,0,0) and 2 for (0,2,0), and the bounds from the
// positions.
TEST(VectorBlock, TwoVectorsBoundsAndBox)
{
    auto r = read_qox("$ DATA=VECTOR NAME=flow\n0 0 0 1 0 0\n\n1 1 0 0 2 0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "\nReading QOX data from file \"dir/data.qox\" : \n"
              "\n   Reading VECTOR data...(line 1)\n"
              "   VECTOR   : Read 2 vectors\n"
              "            : Vector scale factor = 0.106066\n"
              "Found 1 datasets.\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    EXPECT_EQ(ds->datatype, CN_VECTOR);
    EXPECT_STREQ(ds->label.c_str(), "flow");
    EXPECT_EQ(vectors_of(ds), (std::vector<Vec>{{0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 2, 0, 1}}));
    // Positions only, and not widened: z stays 0 to 0.
    EXPECT_EQ(ds->xmin, 0); EXPECT_EQ(ds->xmax, 1);
    EXPECT_EQ(ds->ymin, 0); EXPECT_EQ(ds->ymax, 1);
    EXPECT_EQ(ds->zmin, 0); EXPECT_EQ(ds->zmax, 0);
    EXPECT_EQ(ds->plot_property.vzmax, 0);
    EXPECT_EQ(ds->vecbox->vlenmax, 2);
    EXPECT_EQ(ds->vecbox->vlenmin, 1);
    EXPECT_EQ(ds->vecbox->ID, 0);
    // One flat axis: 0.3 * 1 / sqrt(2) drawn for the longest length 2, or
    // for its logarithm.
    EXPECT_DOUBLE_EQ(ds->data_property.vscale, 0.3 / std::sqrt(2.0) / 2.0);
    // The logarithmic scale divides the same drawn length by log10(2) instead of 2.
    EXPECT_DOUBLE_EQ(ds->data_property.vlogscale, 0.3 / std::sqrt(2.0) / std::log10(2.0));
    // The computed scales are not options given by the user.
    EXPECT_EQ(ds->data_property.flag, 0);
}

TEST(VectorBlock, LogarithmicScaleUsesTheLogOfTheLongestLength)
{
    // 8 vectors along x from 0 to 7, the longest of length 1000.
    std::string text = "$ DATA=VECTOR\n";
    for (int i = 0; i < 8; ++i)
        text += std::to_string(i) + " 0 0 " + (i == 3 ? "1000" : "1") + " 0 0\n";
    auto r = read_qox(text);
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    // With two flat axes the drawn length is 0.2 times the extent over the number of vectors: 0.2
    // * 7 / 8 = 0.175. Divided by the longest length, 1000, this gives 0.000175; the line below
    // divides by log10(1000) = 3.
    EXPECT_DOUBLE_EQ(ds->data_property.vscale, 0.2 * 7 / 8 / 1000);
    EXPECT_DOUBLE_EQ(ds->data_property.vlogscale, 0.2 * 7 / 8 / 3);
}

// A comma does not separate items on a vector line, unlike in CNqox_read_line, so "1,2,3,4,5,6" is
// as short as the line with five numbers. Skipped lines take no ID: the next good vector gets 1.
// Words after the sixth item are ignored.
TEST(VectorBlock, ShortLinesAreSkipped)
{
    auto r = read_qox("$ DATA=VECTOR\n0 0 0 1 0 0\n1 2 3 4 5\n1,2,3,4,5,6\n"
                      "2 2 2 1 1 1 extra words\n");
    EXPECT_EQ(r.err,
              "   warning (line   3) VECTOR  : need 6 items\n"
              "   warning (line   4) VECTOR  : need 6 items\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(vectors_of(r.datasets[0].get()),
              (std::vector<Vec>{{0, 0, 0, 1, 0, 0, 0}, {2, 2, 2, 1, 1, 1, 1}}));
}

// The options are read before the vectors and the scales are computed from the vectors, so the
// computed values must not overwrite the given ones. The printed factor has to be the given one
// too.
TEST(VectorBlock, GivenScalesReplaceTheComputedOnes)
{
    auto r = read_qox("$ DATA=VECTOR\n% vscale=0.5 vlogscale=3\n0 0 0 1 0 0\n1 1 0 0 2 0\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_NE(r.out.find("            : Vector scale factor = 0.5\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.datasets[0]->data_property.vscale, 0.5);
    EXPECT_EQ(r.datasets[0]->data_property.vlogscale, 3);
}

TEST(VectorBlock, ArrowStylesFromCurveOptions)
{
    // The empty row fixes the defaults that the other rows change one by one. The last row holds
    // curve options that are accepted without a message but alter none of the five styles.
    struct Row {
        const char *options;
        short linetype, linecolor, linewidth, markertype, markercolor;
    } rows[] = {
        {"", 1, 0, 1, 4, 0},
        {"linecolor=4", 1, 4, 1, 4, 0},
        {"lt=2 lw=3 mt=5 mc=6", 2, 0, 3, 5, 6},
        {"markersize=3 filltype=2 linelabel=x", 1, 0, 1, 4, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.options);
        auto r = read_qox(std::string("$ DATA=VECTOR\n% ") + row.options + "\n0 0 0 1 1 1\n");
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.datasets.size(), 1u);
        const CNvectorbox *vb = r.datasets[0]->vecbox.get();
        EXPECT_EQ(vb->linetype, row.linetype);
        EXPECT_EQ(vb->linecolor, row.linecolor);
        EXPECT_EQ(vb->linewidth, row.linewidth);
        EXPECT_EQ(vb->markertype, row.markertype);
        EXPECT_EQ(vb->markercolor, row.markercolor);
    }

    // Global-curve options are no VECTOR options.
    auto g = read_qox("$ DATA=VECTOR\n% dlinetype=2\n0 0 0 1 1 1\n");
    EXPECT_EQ(g.err, "   warning : Invalid option \"dlinetype=2\"\n");
}

// Joins the arrays with nothing between them, in the order the block expects: all x, all y, all z,
// then all vx, vy and vz.
std::string arrays(const std::vector<std::vector<double>> &a)
{
    std::string s;
    for (const auto &v : a) s += bytes_of(v);
    return s;
}

TEST(VectorBlock, BinaryArrays)
{
    // Read across the six arrays, the first elements give (0,0,0) with (1,0,0) and the second ones
    // (1,1,0) with (0,2,0). Six arrays of two doubles take 96 bytes.
    const std::string two = arrays({{0, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 2}, {0, 0}});
    // The word binary starts the arrays whatever its value, so BINARY=False works like plain
    // binary. The count may come from an earlier line but serves one set of arrays only. Text
    // reading resumes at the byte right after the last array. When binary comes without npts, text
    // lines are ignored until a later binary line succeeds, which is why 0 0 0 1 0 0 is absent
    // from that row's result.
    struct Row {
        const char *what;
        std::string text;
        std::vector<Vec> vectors;
        std::string err;
    } rows[] = {
        {"binary npts=2 and 96 bytes", "% binary npts=2\n" + two,
         {{0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 2, 0, 1}}, ""},
        {"npts on an earlier line; IDs go on after text vectors",
         "5 5 5 1 1 1\n% npts=2\n% BINARY=False\n" + two + "6 6 6 1 1 1\n",
         {{5, 5, 5, 1, 1, 1, 0}, {0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 0, 2, 0, 2},
          {6, 6, 6, 1, 1, 1, 3}},
         ""},
        {"the count is used once", "% binary npts=2\n" + two + "% binary\n",
         {{0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 2, 0, 1}},
         "   warning (line   3) VECTOR  : \"npts\" has not been defined!\n"},
        {"without npts the text lines after it are ignored",
         "% binary\n0 0 0 1 0 0\n% npts=1 binary\n" + arrays({{7}, {7}, {7}, {1}, {1}, {1}}) +
             "1 1 1 1 1 1\n",
         {{7, 7, 7, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}},
         "   warning (line   2) VECTOR  : \"npts\" has not been defined!\n"},
        {"a count of 0", "% binary npts=0\n1 1 1 1 1 1\n", {},
         "   warning (line   2) VECTOR  : No of array points is less than or equal to 0 : "
         "npts=0\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto r = read_qox("$ DATA=VECTOR\n" + row.text);
        EXPECT_EQ(r.err, row.err);
        // A block left without vectors makes no dataset, so these rows stop here and never index
        // the empty list.
        if (row.vectors.empty()) {
            EXPECT_TRUE(r.datasets.empty());
            continue;
        }
        ASSERT_EQ(r.datasets.size(), 1u);
        EXPECT_EQ(vectors_of(r.datasets[0].get()), row.vectors);
    }
}

TEST(VectorBlock, ShortBinaryArraysAddNothing)
{
    // The text vector ahead of the arrays must survive their failure. It also guarantees a dataset
    // to look at.
    const std::string head = "$ DATA=VECTOR\n0 0 0 1 1 1\n% binary npts=2\n";
    // Five full arrays and one value of the sixth: the block ends inside the
    // last array.
    auto r = read_qox(head + arrays({{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}, {9}}));
    // One message, because five arrays are read in full and the sixth has 8 of its 16 bytes. The
    // five complete arrays still add no vectors.
    EXPECT_EQ(r.err, "   ***Binary read error of data array!\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_EQ(vectors_of(r.datasets[0].get()), (std::vector<Vec>{{0, 0, 0, 1, 1, 1, 0}}));

    // An enormous count on a short file reads what is there and fails.
    auto big = read_qox("$ DATA=VECTOR\n% binary npts=1e15\n" + arrays({{1, 2, 3}}));
    std::string six;
    // Each of the six arrays is tried even after the first has failed, so the message comes six
    // times.
    for (int i = 0; i < 6; ++i) six += "   ***Binary read error of data array!\n";
    EXPECT_EQ(big.err, six);
    EXPECT_TRUE(big.datasets.empty());
    EXPECT_NE(big.out.find("   VECTOR   : Format error - couldn't read data!\n"),
              std::string::npos);
}

// A block with options but no vectors is reported on stdout, not on stderr. It takes no ID, so the
// following CURVE2D dataset gets 0.
TEST(VectorBlock, EmptyBlockMakesNoDataset)
{
    auto r = read_qox("$ DATA=VECTOR\n% linecolor=2\n\n$ DATA=CURVE2D NAME=next\n1 2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "\nReading QOX data from file \"dir/data.qox\" : \n"
              "\n   Reading VECTOR data...(line 1)\n"
              "   VECTOR   : Format error - couldn't read data!\n"
              "\n   Reading CURVE2D  data...(line 4)\n"
              "   CURVE2D  : Read 1 curves\n"
              "Found 1 datasets.\n");
    ASSERT_EQ(r.datasets.size(), 1u);
    EXPECT_STREQ(r.datasets[0]->label.c_str(), "next");
    EXPECT_EQ(r.datasets[0]->ID, 0);
}

TEST(VectorBlock, OptionsAnnotationsAndLevelsReachTheDataset)
{
    auto r = read_qox("$ DATA=VECTOR\n% xmin=-4 zmax=9 toplabel=Wind vhead=off\n"
                      "% contours=(1 3)\n@ arrow x1=0 y1=0 x2=1 y2=1\n"
                      "0 0 0 1 1 1\n2 3 4 1 1 1\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.datasets.size(), 1u);
    const CNdataset *ds = r.datasets[0].get();
    // The given xmin replaces the 0 from the positions, while xmax, which no option names, keeps
    // the 2 from the data.
    EXPECT_EQ(ds->xmin, -4);
    EXPECT_EQ(ds->xmax, 2);
    EXPECT_EQ(ds->zmax, 9);
    EXPECT_EQ(ds->plot_property.vxmin, -4);
    EXPECT_STREQ(ds->plot_property.toplabel.c_str(), "Wind");
    EXPECT_EQ(ds->data_property.vhead, 0);
    EXPECT_EQ(CNcount_contsteps(ds->cstephead), 2);
    ASSERT_EQ(CNcount_annotations(ds->annothead), 1);
    EXPECT_EQ(ds->annothead->type, CN_AN_ARROW);
    // The scale was computed from the data bounds, before the plot range.
    EXPECT_DOUBLE_EQ(ds->data_property.vscale, 0.3 * 2 / std::pow(2.0, 0.33) / std::sqrt(3.0));
}

TEST(VectorBlock, OptionLineOnItsOwn)
{
    CNplotset_property pt;
    CNdataset_property dp;
    CNcurve_property cp;
    std::unique_ptr<CNview> view = CNcreate_view();
    CNoptval npts;
    // Neither 0 nor 1, so the check below shows that a line without the word binary actively sets
    // the flag to 0.
    int binary = 7;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    read_vector_options("VECTOR  ", " npts=12.9 linecolor=3 vscale=2 dlinecolor=1", view.get(),
                        &pt, &dp, &cp, &npts, &binary, 1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(npts.defined, 1);
    // The value is kept with its fraction, although the verbose note prints 12. It is cut to a
    // whole number only when the count is checked.
    EXPECT_EQ(npts.value, 12.9);
    EXPECT_NE(out.find("   VECTOR  : npts          = 12\n"), std::string::npos) << out;
    EXPECT_EQ(cp.linecolor, 3);
    EXPECT_EQ(dp.vscale, 2);
    EXPECT_EQ(err, "   warning : Invalid option \"dlinecolor=1\"\n");

    read_vector_options("VECTOR  ", " binary=false", view.get(), &pt, &dp, &cp, &npts, &binary, 0);
    // Naming the option is enough: even binary=false sets the flag.
    EXPECT_EQ(binary, 1);
}

// The magnitudes are the lengths of (0,2,0) and (1,0,0), the same pair of vectors as in the first
// test.
TEST(VectorBlock, VerboseNotes)
{
    auto r = read_qox("$ DATA=VECTOR\n0 0 0 1 0 0\n1 1 0 0 2 0\n", "dir/data.qox", 1);
    EXPECT_NE(r.out.find("   Read 2 vector(s)\n   Max magnitude = 2\n   Min magnitude = 1\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   DATA TYPE = Vector\n"), std::string::npos);
}

} // namespace
