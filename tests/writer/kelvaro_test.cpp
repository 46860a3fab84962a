// The writer's driver: header, list preparation, dispatch by type, and the
// reporting of output that could not be opened or written.
#include "writer/kelvaro.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "model/array.h"
#include "model/dslist.h"
#include "writer/blocks.h"
#include "writer_fixture.h"

namespace {

using wtest::add_curve;
using wtest::List;
using wtest::make_dataset;
using wtest::mask_header;
using wtest::masked_header;

// The bytes CNwrite_kelvaro_data writes for the list, and its status.
std::string write_list(CNdslist *&head, CNdslist *&tail, int binary, int *status = nullptr,
                       CNdataset *chain = nullptr)
{
    // The temporary file has no name to clean up and vanishes when closed. If it can't be created,
    // the marker text is returned and *status stays as it was, so the caller's comparison fails
    // instead of a null stream being used.
    FILE *fp = std::tmpfile();
    if (!fp) return "<no tmpfile>";
    int st = CNwrite_kelvaro_data(fp, chain, nullptr, head, tail, binary, 0);
    if (status) *status = st;
    std::string s = wtest::contents(fp);
    std::fclose(fp);
    return s;
}

TEST(WriteData, EmptyListGivesTheHeaderAndTheEndLine)
{
    List list;
    // Starts at a value the test does not expect, so a 0 afterwards can come only from the call.
    int status = -7;
    std::string text = write_list(list.head, list.tail, 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mask_header(text), std::string(masked_header) + "$ END\n");
}

TEST(WriteData, HeaderNamesTheSystemTheMachineAndTheTime)
{
    List list;
    // The header's time is taken somewhere between these two samples, and the clock may tick over
    // in between, so the run date may match either one.
    std::time_t before = std::time(nullptr);
    std::string text = write_list(list.head, list.tail, 0);
    std::time_t after = std::time(nullptr);

    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    // Zero-filled and passed as one byte shorter than it is, so the name stays terminated even
    // where gethostname fills the whole length it was given.
    char host[1000] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // ctime returns 24 characters of date followed by a newline; the cut drops the newline because
    // the expected text adds its own.
    auto ctime_of = [](std::time_t t) {
        std::string s = std::ctime(&t);
        return s.substr(0, 24);
    };
    std::string head = std::string("# \n# QOXDAT Plot Format, generated on:\n") +
                       "#    System   : " + u.sysname + "\n" + "#    Machine  : " + host + "\n";
    // Must stop the test on a mismatch: with a text shorter than head, the substr below would
    // throw.
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    std::string rest = text.substr(head.size());
    EXPECT_TRUE(rest == "#    Run Date : " + ctime_of(before) + "\n# \n$ END\n" ||
                rest == "#    Run Date : " + ctime_of(after) + "\n# \n$ END\n")
        << rest;
}

// The exact date and names depend on the machine, so the full date is checked by its form and the
// names by length alone. The five-byte buffer shows that a result is cut to fit and still
// terminated.
TEST(HeaderFunctions, CutToTheBufferAndFixedDateForm)
{
    char date[1000];
    CNget_localtime(date, sizeof date);
    EXPECT_EQ(std::strlen(date), 24u);
    // The day may be padded with a blank, as in "Jan  5", and seconds may start with 6 to allow
    // for a leap second.
    EXPECT_TRUE(std::regex_match(date, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                                                  "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << date;

    // Five bytes leave room for four characters and the terminator. Those four are the weekday and
    // a blank, such as "Mon ", so a second passing between the two calls does not change the
    // comparison.
    char small[5];
    CNget_localtime(small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(date, 4));
    CNget_sysname(small, sizeof small);
    EXPECT_LE(std::strlen(small), 4u);
    CNget_hostname(small, sizeof small);
    EXPECT_LE(std::strlen(small), 4u);
}

// Two contour datasets take different paths: the one with a grid becomes a CONTOUR block, the one
// with triangles a CONTCURVE block. Of the other four, one is a proper curve and three have
// nothing that can be written. The blocks must come out in list order with no gap where a dataset
// was left out.
TEST(WriteData, DispatchesByTypeAndLeavesOutWhatCannotBeWritten)
{
    // A one by one by one grid is the smallest that gives a full block; each axis and the z-array
    // then show a single 0.
    auto grid = make_dataset(CN_CONTOUR, "g.qox", "g.qox.0");
    grid->grid.reset(CNmake_grid4D(0));
    grid->grid->xarray = CNcreate_1D_double_array(1);
    grid->grid->nx = 1;
    grid->grid->yarray = CNcreate_1D_double_array(1);
    grid->grid->ny = 1;
    grid->grid->zarray = CNcreate_1D_double_array(1);
    grid->grid->nz = 1;

    // One triangle uses the same node for its three corners, so the block repeats the line "0 0 1"
    // three times: x and y from the point, 1 from the node.
    auto poly = make_dataset(CN_CONTOUR, "p.qox", "poly");
    CNpoint *p = CNinsert_tailpoint(poly->pointhead, poly->pointtail, 0, 0, 0, 0);
    CNnode *n = CNinsert_tailnode(poly->nodehead, poly->nodetail, p, 1, 0);
    CNinsert_tria(poly->triahead, poly->triatail, n, n, n, 0, 0);

    auto c3 = make_dataset(CN_CURVE3D, "c.qox", "c3");
    add_curve(c3.get(), {{1, 2, 3, 4}});
    // A curve dataset without curves and a vector dataset without vectors each give an error
    // message, while type 99 is passed over silently.
    auto empty2 = make_dataset(CN_CURVE2D, "c.qox", "nothing");
    auto unknown = make_dataset(99, "u.qox", "unknown");
    auto nobox = make_dataset(CN_VECTOR, "v.qox", "v");

    List list;
    for (CNdataset *ds : {grid.get(), poly.get(), empty2.get(), c3.get(), unknown.get(), nobox.get()})
        list.add(ds);
    list.add(nullptr);  // a cell without a dataset is passed over

    testing::internal::CaptureStderr();
    int status = -7;
    std::string text = mask_header(write_list(list.head, list.tail, 0, &status));
    // The messages follow list order and come from the two empty datasets; the unknown type and
    // the null cell add nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error : No curves in the CURVE2D dataset!\n"
              "Error : No vectors in the VECTOR dataset!\n");
    // Datasets that are left out do not turn the result into a failure; the file is still complete
    // up to its end line.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, std::string(masked_header) +
                        "$ DATA=CONTOUR\n% NX=1\n% XGRID\n0 \n% NY=1\n% YGRID\n0 \n"
                        "# z-array\n0 \n\n"
                        "$ DATA=CONTCURVE NAME=\"poly\"\n\n0 0 1\n0 0 1\n0 0 1\n\n"
                        "$ DATA=CURVE3D NAME=\"c3\"\n\n1 2 3 4\n\n"
                        "$ END\n");
    // The caller's list is left as it was.
    EXPECT_EQ(list.datasets(), (std::vector<CNdataset *>{grid.get(), poly.get(), empty2.get(),
                                                        c3.get(), unknown.get(), nobox.get(),
                                                        nullptr}));
}

TEST(ModifyList, WithoutMeshesKeepsTheDatasetsInOrder)
{
    auto a = make_dataset(CN_CURVE2D), b = make_dataset(CN_VECTOR), c = make_dataset(CN_CONTOUR);
    List list, prepared;
    list.add(a.get());
    list.add(nullptr);
    list.add(b.get());
    list.add(c.get());
    // Were this old cell kept, c would show up twice in the result, the first time ahead of a.
    prepared.add(c.get());  // emptied first
    modify_dataset_list(nullptr, nullptr, list.head, list.tail, prepared.head, prepared.tail, 0);
    EXPECT_EQ(prepared.datasets(), (std::vector<CNdataset *>{a.get(), b.get(), c.get()}));
}

// The prepared list has two parts: first the datasets that belong to no mesh of the chain, in list
// order, then each mesh that is listed or has a listed child, followed by its children. A child
// whose quantity was already taken for that mesh is dropped.
TEST(ModifyList, MeshesGoLastWithTheirQuantitiesOnce)
{
    // Chain: m1 -> m2 -> notmesh. List: c1 (m1, q1), x, c2 (m1, q1 again),
    // c3 (m1, q2), m3 itself (also in the chain, no children).
    auto m1 = make_dataset(CN_MESH_PARENT), m2 = make_dataset(CN_MESH_PARENT);
    // A curve closes the chain, which runs m1, m2, m3, notmesh, so the gathering has to check the
    // type of each dataset it meets and not just follow next.
    auto m3 = make_dataset(CN_MESH_PARENT), notmesh = make_dataset(CN_CURVE2D);
    m1->next = m2.get();
    m2->next = m3.get();
    m3->next = notmesh.get();
    CNquant *q1 = CNinsert_quant(m1->quanthead, m1->quanttail, "temperature", 1, 0);
    CNquant *q2 = CNinsert_quant(m1->quanthead, m1->quanttail, "pressure", 1, 1);
    // The three children differ in type on purpose: what ties them to m1 is their parent pointer,
    // and c1 and c2 count as duplicates because they share q1 although one is a mesh child and the
    // other a contour.
    auto c1 = make_dataset(CN_MESH_CHILD), c2 = make_dataset(CN_CONTOUR);
    auto c3 = make_dataset(CN_VECTOR), x = make_dataset(CN_CURVE2D);
    c1->parent = m1.get();
    c1->quant = q1;
    c2->parent = m1.get();
    c2->quant = q1;
    c3->parent = m1.get();
    c3->quant = q2;
    // Its parent is a curve, so orphan is treated like an ordinary dataset and keeps its place
    // after x.
    auto orphan = make_dataset(CN_MESH_CHILD);  // refers to a mesh outside the chain
    orphan->parent = notmesh.get();

    List list, prepared;
    for (CNdataset *ds : {c1.get(), x.get(), c2.get(), c3.get(), m3.get(), orphan.get()})
        list.add(ds);
    modify_dataset_list(m1.get(), notmesh.get(), list.head, list.tail, prepared.head,
                        prepared.tail, 0);
    // m2 has nobody and is not in the list; c2 shows a quantity already
    // there; orphan's parent is no mesh of the chain.
    EXPECT_EQ(prepared.datasets(), (std::vector<CNdataset *>{x.get(), orphan.get(), m1.get(),
                                                            c1.get(), c3.get(), m3.get()}));
    // A cell is flagged 1 when its dataset is handled through a mesh. That includes c2, which is
    // dropped as a duplicate: with a 0 it would be taken for an ordinary dataset. Only x and
    // orphan stay at 0.
    std::vector<short> flags;
    for (CNdslist *c = list.head; c; c = c->next) flags.push_back(c->flag);
    EXPECT_EQ(flags, (std::vector<short>{1, 0, 1, 1, 1, 0}));
}

TEST(ModifyList, TheChainEndsAtItsTail)
{
    // m1 -> m2: given m1 as its tail, the chain holds m1 only; without a
    // tail it runs to the end.
    auto m1 = make_dataset(CN_MESH_PARENT), m2 = make_dataset(CN_MESH_PARENT);
    m1->next = m2.get();
    auto c1 = make_dataset(CN_MESH_CHILD), c2 = make_dataset(CN_MESH_CHILD);
    c1->parent = m1.get();
    c2->parent = m2.get();
    List list, prepared;
    // c2 is listed before c1, so the rows where m1 still comes first show that the chain, not the
    // list, decides the order of the meshes.
    list.add(c2.get());
    list.add(c1.get());
    // Neither mesh is in the list; a mesh enters the result through its child. With m1 as tail, m2
    // is not gathered, so c2 counts as an ordinary dataset and goes to the front.
    struct Row {
        CNdataset *tail;
        std::vector<CNdataset *> expected;
    } rows[] = {
        {m1.get(), {c2.get(), m1.get(), c1.get()}},
        {m2.get(), {m1.get(), c1.get(), m2.get(), c2.get()}},
        {nullptr, {m1.get(), c1.get(), m2.get(), c2.get()}},
    };
    // The same two lists serve each row, so neither the cells left in prepared nor the flags left
    // in list by one call may affect the next.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.tail == m1.get() ? "tail m1" : r.tail ? "tail m2" : "no tail");
        modify_dataset_list(m1.get(), r.tail, list.head, list.tail, prepared.head,
                            prepared.tail, 0);
        EXPECT_EQ(prepared.datasets(), r.expected);
    }
}

TEST(ModifyList, VerbosePrintsTheGatheredAndThePreparedLists)
{
    auto m = make_dataset(CN_MESH_PARENT), a = make_dataset(CN_CURVE2D);
    m->ID = 4;
    a->ID = 2;
    List list, prepared;
    list.add(a.get());
    list.add(m.get());
    testing::internal::CaptureStdout();
    // The last argument turns the printing on. The first line lists the meshes gathered from the
    // chain, here ID 4, and the second the prepared list, with the curve's 2 ahead of the mesh's
    // 4.
    modify_dataset_list(m.get(), m.get(), list.head, list.tail, prepared.head, prepared.tail, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dataset list: 4\nDataset list: 2 4\n");
}

// A dataset large enough that its text does not fit the output buffer.
wtest::Dataset big_curve()
{
    auto ds = make_dataset(CN_CURVE2D);
    CNcurve *C = add_curve(ds.get(), {});
    // In binary each point takes 16 bytes, x and y as doubles, so the curve alone comes to
    // 3,200,000 bytes. The last y, -199999 * 1e-3, is looked up again at the end of the written
    // file.
    for (int i = 0; i < 200000; ++i)
        CNinsert_tailpoint(C->points, i * 0.123456, -i * 1e-3, 0, i);
    return ds;
}

TEST(OutputFailure, UnopenablePathsAreReportedAndNothingIsWritten)
{
    auto ds = make_dataset(CN_CURVE2D);
    add_curve(ds.get(), {{1, 2, 0, 0}});
    List list;
    list.add(ds.get());

    char dir[] = "/tmp/writer_test.XXXXXX";
    // mkdtemp puts the final name into dir itself, which is why dir is a char array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string missing = std::string(dir) + "/no/such/dir/out.qox";
    // One path lies below directories that do not exist, the other is a directory. Neither can be
    // opened for writing even by root, so the test does not depend on permissions.
    for (const std::string &path : {missing, std::string(dir)}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        int status = CNwrite_kelvaro(path.c_str(), nullptr, 1, nullptr, nullptr, list.head,
                                     list.tail, 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cat: can't open " + path + "\n");
        EXPECT_EQ(status, -1);
    }
    // The failed open must not have created the missing directories along the way.
    struct stat st;
    EXPECT_NE(stat((std::string(dir) + "/no").c_str(), &st), 0);
    rmdir(dir);
}

TEST(OutputFailure, FullDeviceIsReportedForSmallAndLargeOutput)
{
    // Opening /dev/full succeeds and writing to it fails with "no space left", which separates
    // write errors from open errors. Systems without the device skip the test.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    auto small = make_dataset(CN_CURVE2D);
    add_curve(small.get(), {{1, 2, 0, 0}});
    auto large = big_curve();
    struct Row {
        const char *what;
        CNdataset *ds;
        int binary;
        std::string message;
    } rows[] = {
        // The small file fails only when the last block goes out.
        {"small text", small.get(), 0, "cat: error writing /dev/full\n"},
        {"large text", large.get(), 0, "cat: error writing /dev/full\n"},
        {"large binary", large.get(), 1,
         "   ***Binary write error of data array!\ncat: error writing /dev/full\n"},
    };
    // The closing message comes once per file, however many blocks failed. The large binary run
    // has one more line ahead of it, from the data array during which the write failed.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        List list;
        list.add(r.ds);
        testing::internal::CaptureStderr();
        int status = CNwrite_kelvaro("/dev/full", nullptr, 1, nullptr, nullptr, list.head,
                                     list.tail, r.binary, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.message);
        EXPECT_EQ(status, -1);
    }
}

TEST(OutputFailure, PipeVariant)
{
    List list;
    testing::internal::CaptureStderr();
    // With the third argument 0 the path is ignored and the stream is used instead, so a null
    // stream has to be refused before anything is written.
    EXPECT_EQ(CNwrite_kelvaro("ignored", nullptr, 0, nullptr, nullptr, list.head, list.tail, 0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Cannot write to NULL pipe!\n");

    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    FILE *fp = std::fopen("/dev/full", "w");
    ASSERT_NE(fp, nullptr);
    testing::internal::CaptureStderr();
    // An empty list gives just a header and an end line, too little to fill a buffer. The error
    // can therefore appear only when the output is flushed, and that must happen before the call
    // returns its status.
    EXPECT_EQ(CNwrite_kelvaro("ignored", fp, 0, nullptr, nullptr, list.head, list.tail, 0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Cannot write to pipe!\n");
    // A stream passed in stays the caller's, even after a failure; had the call closed it, this
    // would be a second close.
    std::fclose(fp);
}

TEST(WriteFile, WritesTheWholeFileAndTruncatesAnOldOne)
{
    auto ds = big_curve();
    List list;
    list.add(ds.get());
    char path[] = "/tmp/writer_out.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // 5 << 20 is 5,242,880 bytes against roughly 3.2 million written, so without truncation a tail
    // of 'o' bytes would remain behind the end line.
    std::string old(5 << 20, 'o');  // longer than what is written
    ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    close(fd);

    EXPECT_EQ(CNwrite_kelvaro(path, nullptr, 1, nullptr, nullptr, list.head, list.tail, 1, 0), 0);
    FILE *fp = std::fopen(path, "rb");
    ASSERT_NE(fp, nullptr);
    std::string got = wtest::contents(fp);
    std::fclose(fp);
    unlink(path);
    // The same list written through write_list serves as the reference. Both headers are masked
    // because the run dates may differ by a second.
    EXPECT_EQ(mask_header(got), mask_header(write_list(list.head, list.tail, 1)));
    EXPECT_GT(got.size(), 200000u * 16);
    // The file ends with the last y value, the block's empty line and the end line.
    EXPECT_EQ(got.substr(got.size() - 15), wtest::le_doubles({-199999 * 1e-3}) + "\n$ END\n");
}

}  // namespace
