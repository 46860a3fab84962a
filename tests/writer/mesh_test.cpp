// Mesh and quantity blocks, text and binary: whole files written through the
// writer's entry point with meshes built in memory, and the records a mesh
// block cannot write whole.
#include "writer/kelvaro.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "writer/blocks.h"
#include "writer_fixture.h"

namespace {

using wtest::add_curve;
using wtest::capture;
using wtest::List;
using wtest::make_dataset;
using wtest::mask_header;
using wtest::masked_header;

std::string D(std::initializer_list<double> v) { return wtest::le_doubles(v); }
std::string I(std::initializer_list<std::int32_t> v) { return wtest::le_ints(v); }

// Adds a quantity to the mesh with one node value per pair of node ID and values. Each node value
// gets its field count from its own vector, so it can hold fewer or more values than the nfields
// announced for the quantity; several tests depend on that difference.
CNquant *add_quant(CNdataset *mesh, const char *label, int nfields,
                   std::initializer_list<std::pair<int, std::vector<double>>> values)
{
    CNquant *Q = CNinsert_quant(mesh->quanthead, mesh->quanttail, label, nfields, 0);
    for (const auto &[node, v] : values)
        CNinsert_ndval(Q->ndvalhead, Q->ndvaltail, node, v.data(), static_cast<int>(v.size()));
    return Q;
}

// Sets both links a quantity block needs. The dataset keeps its owner: the returned pointer is
// just for adding to a list, and the mesh and quantity have to outlive the child's use.
CNdataset *child_of(wtest::Dataset &ds, CNdataset *parent, CNquant *quant)
{
    ds->parent = parent;
    ds->quant = quant;
    return ds.get();
}

// Two meshes of a chain, the datasets that show their quantities, and a
// curve, listed with the children before their meshes.
struct MeshFiles {
    // Members are destroyed in reverse order, so the list goes first, then the children, and the
    // meshes last. Keep the meshes declared ahead of the children, whose parent and quant pointers
    // lead into them.
    wtest::Dataset mesh = make_dataset(CN_MESH_PARENT, "dir/m.qox", "wafer");
    wtest::Dataset mesh2 = make_dataset(CN_MESH_PARENT, "dir/m.qox", "m.qox");
    wtest::Dataset curve = make_dataset(CN_CURVE2D);
    wtest::Dataset temp = make_dataset(CN_MESH_CHILD);
    wtest::Dataset temp_again = make_dataset(CN_CONTOUR);
    wtest::Dataset stress = make_dataset(CN_VECTOR);
    wtest::Dataset doping = make_dataset(CN_MESH_CHILD);
    wtest::Dataset potential = make_dataset(CN_CONTOUR);
    List list;

    MeshFiles()
    {
        CNdataset *m = mesh.get();
        m->plot_property.toplabel = CNstring("Mesh");
        m->plot_property.flag |= CN_PS_LABELS;
        // The z values include a negative one and 1e-7, which the text form must print as 1e-07
        // and the binary form must keep bit for bit.
        const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0.5}, {1, 1, -2.25}, {0, 1, 1e-7}};
        CNnode *nd[4];
        for (int i = 0; i < 4; ++i) {
            // Points are numbered from 100, nodes from 10 and triangles from 7, so an ID of the
            // wrong kind shows at once: "n 11  101" is node 11 on point 101.
            CNpoint *P = CNinsert_tailpoint(m->pointhead, m->pointtail, xyz[i][0], xyz[i][1],
                                            xyz[i][2], 100 + i);
            // The node value t is no part of a mesh block.
            nd[i] = CNinsert_tailnode(m->nodehead, m->nodetail, P, 9.5, 10 + i);
        }
        // The last two numbers are the region and the triangle's own ID. In the file the ID comes
        // first and the region last, as in "t 7  10 11 12  1".
        CNinsert_tria(m->triahead, m->triatail, nd[0], nd[1], nd[2], 1, 7);
        CNinsert_tria(m->triahead, m->triatail, nd[0], nd[2], nd[3], 2, 8);
        CNinsert_region(m->regionhead, m->regiontail, "oxide", 1);
        CNinsert_region(m->regionhead, m->regiontail, "silicon", 2);
        CNquant *qt = add_quant(m, "temperature", 1, {{10, {300}}, {11, {310.5}}, {12, {299.25}}});
        // The first doping quantity is the one that travels with the mesh.
        CNquant *qd = add_quant(m, "Doping", 2, {{10, {1e15, 2}}, {11, {3.5e16}}});
        // Found after "Doping", which matches too, so this quantity and its value 7 must not
        // appear in the file.
        add_quant(m, "doping", 1, {{10, {7}}});
        // Node 13 carries ten values and node 10 three, under a quantity that announces twelve.
        // This covers both a count above the limit of ten and a count below what the quantity
        // promises.
        CNquant *qs = add_quant(m, "stress", 12,
                                {{13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {10, {0.1, 0.2, 0.3}}});
        qs->ndvalhead->nfields = 12;  // claims more than the ten it holds

        CNdataset *m2 = mesh2.get();
        // The second mesh has no triangles, so its binary block goes from the node arrays straight
        // to the region line, without a "bt" line.
        CNpoint *P = CNinsert_tailpoint(m2->pointhead, m2->pointtail, 2.5, -1, 0, 5);
        CNinsert_tailnode(m2->nodehead, m2->nodetail, P, 0, 50);
        CNinsert_region(m2->regionhead, m2->regiontail, "bulk", 3);
        CNquant *qp = add_quant(m2, "potential", 1, {{50, {-0.75}}});
        add_quant(m2, "doping", 1, {{50, {1e18}}});
        // The two meshes are linked, but just the first is added to the list below. The second is
        // reached through this chain, and written because its child potential is listed.
        m->next = m2;
        m2->prev = m;

        add_curve(curve.get(), {{1, 2, 0, 0}});
        // A label different from the mesh's shows that a child block takes its options from the
        // child. The stress dataset gets no label, and its block has no option line.
        temp->plot_property.toplabel = CNstring("T");
        temp->plot_property.flag |= CN_PS_LABELS;
        // The order is mixed on purpose: a child of the second mesh stands between children of the
        // first, and the curve sits in the middle. Writing must regroup them as curve, first mesh
        // with temperature and stress, then second mesh with potential.
        list.add(child_of(temp, m, qt));
        list.add(child_of(potential, m2, qp));
        list.add(curve.get());
        list.add(child_of(stress, m, qs));
        list.add(m);
        list.add(child_of(temp_again, m, qt));  // same quantity again: left out
        list.add(child_of(doping, m, qd));      // written with its mesh only
    }

    // The whole file, header masked, as written onto a stream.
    std::string write(int binary)
    {
        FILE *fp = std::tmpfile();
        if (!fp) return "<no tmpfile>";
        // The third argument 0 selects the stream, so the path goes unused. The chain runs from
        // mesh to mesh2, both included.
        int status = CNwrite_kelvaro("unused", fp, 0, mesh.get(), mesh2.get(), list.head,
                                     list.tail, binary, 0);
        std::string s = wtest::contents(fp);
        std::fclose(fp);
        // The status is returned as text in place of the file, so a failed write shows up in the
        // comparison along with its number.
        if (status != 0) return "<status " + std::to_string(status) + ">";
        return mask_header(s);
    }
};

// Seven datasets are listed, yet the file has six blocks. The repeated temperature and the doping
// child give none, and the unlisted second mesh adds one. The lines between the headings check the
// order within a mesh: points, nodes, triangles, regions, an empty line, then the doping quantity.
TEST(MeshFile, TextFormChildrenBehindTheirMeshes)
{
    MeshFiles f;
    // Writing prepares a list of its own, and this copy proves that the caller's cells are neither
    // reordered nor removed by it.
    std::vector<CNdataset *> before = f.list.datasets();
    testing::internal::CaptureStderr();
    std::string got = f.write(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(got, std::string(masked_header) +
                       "$ DATA=CURVE2D NAME=\"mine\"\n\n1 2 0\n\n"
                       // the mesh: no NAME, its own options, doping inside
                       "$ DATA=QOXMESH\n"
                       "% toplabel  = \"Mesh\"\n"
                       "c 100  0 0 0\n"
                       "c 101  1 0 0.5\n"
                       "c 102  1 1 -2.25\n"
                       "c 103  0 1 1e-07\n"
                       "n 10  100\n"
                       "n 11  101\n"
                       "n 12  102\n"
                       "n 13  103\n"
                       "t 7  10 11 12  1\n"
                       "t 8  10 12 13  2\n"
                       "r 1 \"oxide\"\n"
                       "r 2 \"silicon\"\n"
                       "\n"
                       "q  \"Doping\" 2\n"
                       "v 10 1e+15 2 \n"
                       "v 11 3.5e+16 \n"
                       "\n"
                       // its children in list order, each with its own options
                       "$ DATA=QOXMESH\n"
                       "% toplabel  = \"T\"\n"
                       "q  \"temperature\" 1\n"
                       "v 10 300 \n"
                       "v 11 310.5 \n"
                       "v 12 299.25 \n"
                       "\n"
                       "$ DATA=QOXMESH\n"
                       "q  \"stress\" 12\n"
                       "v 13 1 2 3 4 5 6 7 8 9 10 \n"
                       "v 10 0.1 0.2 0.3 \n"
                       "\n"
                       // the second mesh, not in the list, and its child
                       "$ DATA=QOXMESH\n"
                       "c 5  2.5 -1 0\n"
                       "n 50  5\n"
                       "r 3 \"bulk\"\n"
                       "\n"
                       "q  \"doping\" 1\n"
                       "v 50 1e+18 \n"
                       "\n"
                       "$ DATA=QOXMESH\n"
                       "q  \"potential\" 1\n"
                       "v 50 -0.75 \n"
                       "\n"
                       "$ END\n");
    EXPECT_EQ(f.list.datasets(), before);
}

// Each group of records starts with a line of its kind and count, then holds one array per column.
// For "bt 2" these are the IDs 7, 8, the first corners 10, 10, the second 11, 12, the third 12, 13
// and the regions 1, 2. Region and option lines stay text even here.
TEST(MeshFile, BinaryFormArraysByteForByte)
{
    MeshFiles f;
    std::string stress_fields;
    // One array per field, each with the values of node 13 and then node 10. Field 2 gives 2 and
    // 0.2; field 7 gives 7 and 0, because node 10 holds three values. The loop ends at 10, the
    // number of arrays written although the quantity says 12.
    for (double j = 1; j <= 10; ++j) stress_fields += D({j, j <= 3 ? j / 10 : 0});
    EXPECT_EQ(f.write(1),
              std::string(masked_header) +
                  "$ DATA=CURVE2D NAME=\"mine\"\n\n% BINARY=True npts=1\n" + D({1}) + D({2}) +
                  "\n"
                  "$ DATA=QOXMESH\n"
                  "% toplabel  = \"Mesh\"\n"
                  "bc 4\n" + I({100, 101, 102, 103}) + D({0, 1, 1, 0}) + D({0, 0, 1, 1}) +
                  D({0, 0.5, -2.25, 1e-7}) + "\n"
                  "bn 4\n" + I({10, 11, 12, 13}) + I({100, 101, 102, 103}) + "\n"
                  "bt 2\n" + I({7, 8}) + I({10, 10}) + I({11, 12}) + I({12, 13}) + I({1, 2}) +
                  "\n"
                  "r 1 \"oxide\"\n"
                  "r 2 \"silicon\"\n"
                  "\n"
                  // field arrays follow the quantity's count; a node value
                  // holding fewer values contributes zeros
                  "q  \"Doping\" 2\n"
                  "bv 2 2\n" + I({10, 11}) + D({1e15, 3.5e16}) + D({2, 0}) + "\n"
                  "$ DATA=QOXMESH\n"
                  "% toplabel  = \"T\"\n"
                  "q  \"temperature\" 1\n"
                  "bv 3 1\n" + I({10, 11, 12}) + D({300, 310.5, 299.25}) + "\n"
                  // twelve fields claimed, ten arrays written and announced
                  "$ DATA=QOXMESH\n"
                  "q  \"stress\" 12\n"
                  "bv 2 10\n" + I({13, 10}) + stress_fields + "\n"
                  "$ DATA=QOXMESH\n"
                  "bc 1\n" + I({5}) + D({2.5}) + D({-1}) + D({0}) + "\n"
                  "bn 1\n" + I({50}) + I({5}) + "\n"
                  "r 3 \"bulk\"\n"
                  "\n"
                  "q  \"doping\" 1\n"
                  "bv 1 1\n" + I({50}) + D({1e18}) + "\n"
                  "$ DATA=QOXMESH\n"
                  "q  \"potential\" 1\n"
                  "bv 1 1\n" + I({50}) + D({-0.75}) + "\n"
                  "$ END\n");
}

// A mesh with records that cannot be written whole: a triangle without a
// node, a node without a point and a triangle on it, a region without a
// label, and a doping quantity whose counts are out of range.
wtest::Dataset broken_mesh()
{
    auto ds = make_dataset(CN_MESH_PARENT);
    CNdataset *m = ds.get();
    CNpoint *p1 = CNinsert_tailpoint(m->pointhead, m->pointtail, 0, 0, 0, 1);
    CNpoint *p2 = CNinsert_tailpoint(m->pointhead, m->pointtail, 1, 0, 0, 2);
    CNnode *n1 = CNinsert_tailnode(m->nodehead, m->nodetail, p1, 0, 1);
    // Node 2 has no point, so it can't be written, and neither can a triangle that refers to it.
    // That leaves nodes 1 and 3.
    CNnode *loose = CNinsert_tailnode(m->nodehead, m->nodetail, nullptr, 0, 2);
    CNnode *n3 = CNinsert_tailnode(m->nodehead, m->nodetail, p2, 0, 3);
    // Triangle 1 lacks its second corner and triangle 2 stands on the node without a point.
    // Triangle 3 is written in spite of its repeated corner and negative region, because each of
    // its nodes can be written.
    CNinsert_tria(m->triahead, m->triatail, n1, nullptr, n3, 0, 1);
    CNinsert_tria(m->triahead, m->triatail, n1, loose, n3, 0, 2);
    CNinsert_tria(m->triahead, m->triatail, n1, n3, n3, -1, 3);
    // A region without a label is kept and written with an empty pair of quotes.
    CNinsert_region(m->regionhead, m->regiontail, nullptr, 4);
    CNquant *Q = add_quant(m, "doping", 1, {{1, {}}, {3, {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}}});
    // The counts are changed after the insertions, since add_quant derives the node values' counts
    // from the vectors. In text, -1 gives a "v" line without values and 30 is cut to the ten held.
    // The quantity's -2 is printed as it stands, but gives no field arrays in binary.
    Q->nfields = -2;
    Q->ndvalhead->nfields = -1;
    Q->ndvaltail->nfields = 30;
    return ds;
}

// A binary reader takes the announced count to know how many bytes follow, so it must cover just
// the records written. Of three nodes two remain, hence "bn 2", and of three triangles one, hence
// "bt 1". The verbose line reports these same reduced counts.
TEST(MeshBlock, IncompleteRecordsAreLeftOutAndCountsAgree)
{
    auto broken = broken_mesh();
    auto empty = make_dataset(CN_MESH_PARENT);
    struct Row {
        const char *what;
        CNdataset *ds;
        std::string text, binary, verbose;
    } rows[] = {
        {"broken", broken.get(),
         "$ DATA=QOXMESH\n"
         "c 1  0 0 0\nc 2  1 0 0\n"
         "n 1  1\nn 3  2\n"
         "t 3  1 3 3  -1\n"
         "r 4 \"\"\n\n"
         "q  \"doping\" -2\n"
         "v 1 \n"
         "v 3 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 \n"
         "\n",
         "$ DATA=QOXMESH\n"
         "bc 2\n" + I({1, 2}) + D({0, 1}) + D({0, 0}) + D({0, 0}) + "\n"
         "bn 2\n" + I({1, 3}) + I({1, 2}) + "\n"
         "bt 1\n" + I({3}) + I({1}) + I({3}) + I({3}) + I({-1}) + "\n"
         "r 4 \"\"\n\n"
         "q  \"doping\" -2\n"
         "bv 2 0\n" + I({1, 3}) + "\n",
         "   Printed QOXMESH data with  2 points 2 nodes 1 triangles 1 regions 1 quantities\n"},
        // nothing but the block line and the end of the (empty) regions
        {"empty", empty.get(), "$ DATA=QOXMESH\n\n", "$ DATA=QOXMESH\n\n",
         "   Printed QOXMESH data with  0 points 0 nodes 0 triangles 0 regions 0 quantities\n"},
    };
    for (const Row &r : rows) {
        // Both forms leave out the same records, so one verbose line per row serves for text and
        // binary.
        for (int binary : {0, 1}) {
            SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            std::string got = capture([&](CNoutput &out) {
                write_mesh_data(out, r.ds, "QOXMESH", binary, 1);
            });
            // Incomplete records are left out without a message.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(testing::internal::GetCapturedStdout(), r.verbose);
            EXPECT_EQ(got, binary ? r.binary : r.text);
        }
    }
}

// A quantity block needs a parent and a quantity that is not the doping, which goes out with its
// mesh instead. Where one of these is lacking, nothing is written at all, neither a heading nor a
// verbose line.
TEST(QuantBlock, WrittenOnlyForANonDopingQuantityOfAParent)
{
    auto mesh = make_dataset(CN_MESH_PARENT);
    CNquant *temp = add_quant(mesh.get(), "temperature", 1, {{4, {1.5}}});
    // Three spellings show how the doping is recognized: "doping" and "Doping" count, "DOPING" is
    // an ordinary quantity and gets its own block.
    CNquant *low = add_quant(mesh.get(), "doping", 1, {});
    CNquant *cap = add_quant(mesh.get(), "Doping", 1, {});
    CNquant *upper = add_quant(mesh.get(), "DOPING", 1, {});
    // A null label must be written as an empty one and must not be compared as a string on the
    // way.
    CNquant *unnamed = add_quant(mesh.get(), nullptr, 0, {});
    // Quantities without node values have the same text in both forms, because a "bv" line appears
    // only when there are values to announce. Temperature has one, so its binary form has "bv 1
    // 1": one node value with one field.
    struct Row {
        const char *what;
        CNdataset *parent;
        CNquant *quant;
        std::string text, binary, verbose;
    } rows[] = {
        {"no parent", nullptr, temp, "", "", ""},
        {"no quantity", mesh.get(), nullptr, "", "", ""},
        {"doping", mesh.get(), low, "", "", ""},
        {"Doping", mesh.get(), cap, "", "", ""},
        {"DOPING is not the doping", mesh.get(), upper, "$ DATA=QOXMESH\nq  \"DOPING\" 1\n\n",
         "$ DATA=QOXMESH\nq  \"DOPING\" 1\n\n",
         "   Printed QOXMESH data with  1 quantity 0 node-values\n"},
        {"unnamed", mesh.get(), unnamed, "$ DATA=QOXMESH\nq  \"\" 0\n\n",
         "$ DATA=QOXMESH\nq  \"\" 0\n\n",
         "   Printed QOXMESH data with  1 quantity 0 node-values\n"},
        {"temperature", mesh.get(), temp, "$ DATA=QOXMESH\nq  \"temperature\" 1\nv 4 1.5 \n\n",
         "$ DATA=QOXMESH\nq  \"temperature\" 1\nbv 1 1\n" + I({4}) + D({1.5}) + "\n",
         "   Printed QOXMESH data with  1 quantity 1 node-values\n"},
    };
    for (const Row &r : rows) {
        // The three types that can show a mesh quantity must give identical blocks, since the type
        // plays no part in the output.
        for (short type : {CN_MESH_CHILD, CN_CONTOUR, CN_VECTOR}) {
            for (int binary : {0, 1}) {
                SCOPED_TRACE(std::string(r.what) + ", type " + std::to_string(type) +
                             (binary ? ", binary" : ", text"));
                // A fresh child for each run borrows the parent and quantity of the row; the mesh
                // above owns the quantities throughout.
                auto child = make_dataset(type);
                child->parent = r.parent;
                child->quant = r.quant;
                testing::internal::CaptureStdout();
                testing::internal::CaptureStderr();
                std::string got = capture([&](CNoutput &out) {
                    write_quant_data(out, child.get(), "QOXMESH", binary, 1);
                });
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                EXPECT_EQ(testing::internal::GetCapturedStdout(), r.verbose);
                EXPECT_EQ(got, binary ? r.binary : r.text);
            }
        }
    }
}

TEST(MeshBlock, RegionAndQuantityLabelsAreQuotedLikeOtherLabels)
{
    // A '#' would start a comment and a backslash an escape when the line
    // is read again, and a double quote would end the label early.
    struct Row {
        const char *label, *written;
    } rows[] = {
        {"oxide", "\"oxide\""},
        {"50# done", "\"50\\# done\""},
        {"C:\\data\\", "\"C:\\\\data\\\\\""},
        {"say \"hi\"", "'say \"hi\"'"},
    };
    for (const Row &r : rows) {
        auto mesh = make_dataset(CN_MESH_PARENT);
        CNinsert_region(mesh->regionhead, mesh->regiontail, r.label, 4);
        auto child = make_dataset(CN_MESH_CHILD);
        child->parent = mesh.get();
        // The quantity bears the same label as the region, so one row checks both writers. None of
        // the labels is a doping, which keeps the quantity out of the mesh block.
        child->quant = add_quant(mesh.get(), r.label, 1, {});
        for (int binary : {0, 1}) {
            SCOPED_TRACE(std::string(r.label) + (binary ? " binary" : " text"));
            // With a region but no points, nodes or triangles, the block has no arrays, so one
            // expected string fits both forms.
            EXPECT_EQ(capture([&](CNoutput &out) {
                          write_mesh_data(out, mesh.get(), "QOXMESH", binary, 0);
                      }),
                      std::string("$ DATA=QOXMESH\nr 4 ") + r.written + "\n\n");
            EXPECT_EQ(capture([&](CNoutput &out) {
                          write_quant_data(out, child.get(), "QOXMESH", binary, 0);
                      }),
                      std::string("$ DATA=QOXMESH\nq  ") + r.written + " 1\n\n");
        }
    }
}

TEST(MeshBlock, LargeMeshAcrossBufferFlushes)
{
    // More than the output buffer holds, and more records than one batch of
    // an array, with triangles left out here and there inside the batches:
    // every line and every array must still be complete and in order.
    auto ds = make_dataset(CN_MESH_PARENT);
    CNdataset *m = ds.get();
    // In binary a point takes 28 bytes, an int and three doubles, so the points alone come to
    // 1,680,000 bytes.
    const int npoints = 60000, ntrias = 5000;
    std::vector<CNnode *> nodes;
    std::string text, ids, xs, ys, zs, nids, pids;
    char line[160];
    for (int i = 0; i < npoints; ++i) {
        double x = i * 0.37, y = -i / 7.0, z = i * 1e-9;
        CNpoint *P = CNinsert_tailpoint(m->pointhead, m->pointtail, x, y, z, 2 * i);
        // Point IDs go up by 2 and node IDs by 3, so they differ from each other and from the
        // index: at i = 5 the line is "n 15  10".
        nodes.push_back(CNinsert_tailnode(m->nodehead, m->nodetail, P, 0, 3 * i));
        std::snprintf(line, sizeof line, "c %d  %g %g %g\n", 2 * i, x, y, z);
        text += line;
        // Each column is collected in a string of its own, because the binary form writes all IDs
        // first, then all x values, and so on, while the text form keeps a record together.
        ids += I({2 * i});
        xs += D({x});
        ys += D({y});
        zs += D({z});
        nids += I({3 * i});
        pids += I({2 * i});
    }
    // A second pass is needed since the text has all the point lines ahead of the first node line.
    for (int i = 0; i < npoints; ++i) {
        std::snprintf(line, sizeof line, "n %d  %d\n", 3 * i, 2 * i);
        text += line;
    }
    std::string tids, t1, t2, t3, regs;
    int kept = 0;
    for (int i = 0; i < ntrias; ++i) {
        // Every seventh triangle, at i = 3, 10, 17 and so on, gets no second corner. The highest
        // node used is 5001, well within the 60000 made.
        CNnode *a = nodes[i], *b = i % 7 == 3 ? nullptr : nodes[i + 1], *c = nodes[i + 2];
        // The incomplete triangle goes into the mesh before the loop skips it, so it is there for
        // the writer to leave out but missing from the expected text.
        CNinsert_tria(m->triahead, m->triatail, a, b, c, i % 5, i);
        if (!b) continue;
        // Ends at 4286: 714 of the 5000 triangles are left out. The "bt" line must announce this
        // number and not the length of the list.
        ++kept;
        std::snprintf(line, sizeof line, "t %d  %d %d %d  %d\n", i, a->ID, b->ID, c->ID, i % 5);
        text += line;
        tids += I({i});
        t1 += I({a->ID});
        t2 += I({b->ID});
        t3 += I({c->ID});
        regs += I({i % 5});
    }
    text = "$ DATA=QOXMESH\n" + text + "\n";
    // Two newlines close the block: one ends the triangle arrays, the other is the empty line
    // after the regions, of which there are none.
    std::string binary = "$ DATA=QOXMESH\nbc " + std::to_string(npoints) + "\n" + ids + xs +
                         ys + zs + "\nbn " + std::to_string(npoints) + "\n" + nids + pids +
                         "\nbt " + std::to_string(kept) + "\n" + tids + t1 + t2 + t3 + regs +
                         "\n\n";
    for (int b : {0, 1}) {
        SCOPED_TRACE(b ? "binary" : "text");
        std::string got = capture([&](CNoutput &out) { write_mesh_data(out, m, "QOXMESH", b, 0); });
        const std::string &want = b ? binary : text;
        // Sizes are compared first, and the contents inside EXPECT_TRUE, so that a mismatch does
        // not print megabytes of data.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

}  // namespace

namespace {

// A mesh and a quantity block write their dataset's annotations after their
// options, as every other block does, in both forms.
TEST(MeshBlock, AnnotationsFollowTheOptions)
{
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // Built anew for each form, so the annotations are added once per file.
        MeshFiles f;
        CNcreate_arrow_annotation(f.mesh->annothead, f.mesh->annottail, 0, 0, 0, 1, 1, 0, 0);
        // Added to temp and not to temp_again, which shows the same quantity later in the list and
        // is dropped along with whatever it carries.
        CNcreate_point_annotation(f.temp->annothead, f.temp->annottail, 2, 3, 0, 0);
        testing::internal::CaptureStderr();
        std::string got = f.write(binary);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The options and annotations are text in both forms and stand ahead of the arrays, so one
        // search string does for both.
        EXPECT_NE(got.find("$ DATA=QOXMESH\n% toplabel  = \"Mesh\"\n"
                           "@ Arrow x1=0 y1=0 z1=0 x2=1 y2=1 z2=0 \n"),
                  std::string::npos)
            << got;
        EXPECT_NE(got.find("$ DATA=QOXMESH\n% toplabel  = \"T\"\n@ Point x1=2 y1=3 z1=0 markertype=4 \n"),
                  std::string::npos)
            << got;
        std::size_t n = 0;
        // Annotation lines start with "@ ". Exactly two in the whole file means that neither
        // annotation is repeated in the other blocks, for instance the mesh's arrow in the blocks
        // of its children.
        for (std::size_t at = got.find("\n@ "); at != std::string::npos; at = got.find("\n@ ", at + 1))
            ++n;
        EXPECT_EQ(n, 2u) << got;
    }
}

} // namespace
