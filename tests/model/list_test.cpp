// The list operations every record kind shares, checked once per kind
// through a small adapter per kind.
#include <gtest/gtest.h>

#include <vector>

#include "model/annotation.h"
#include "model/contstep.h"
#include "model/curve.h"
#include "model/line.h"
#include "model/node.h"
#include "model/point.h"
#include "model/quant.h"
#include "model/rect.h"
#include "model/region.h"
#include "model/segm.h"
#include "model/tria.h"
#include "model/vector.h"

namespace {

// Each adapter appends a record tagged with k (in its ID, or whatever the
// kind keeps), reads the tag back, deletes one record, deletes the list and
// counts.
struct PointKind {
    using R = CNpoint;
    // k is passed as both the x coordinate and the ID, and only the ID is read back as the tag.
    static R *add(R *&h, R *&t, int k) { return CNinsert_tailpoint(h, t, k, 0, 0, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_point(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_point_list(h, t); }
    static int count(R *h, R *t) { return CNcount_points(h, t); }
};
struct NodeKind {
    using R = CNnode;
    // The node gets a null point, so appending, counting and deleting have to work without looking
    // through the point pointer. 0.5 is just a fixed t value; k alone tells the nodes apart.
    static R *add(R *&h, R *&t, int k) { return CNinsert_tailnode(h, t, nullptr, 0.5, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_node(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_node_list(h, t); }
    static int count(R *h, R *t) { return CNcount_nodes(h, t); }
};
struct TriaKind {
    using R = CNtria;
    // The three corners are null and the region is 2 for each record, so the tests rest on the
    // links and the ID alone.
    static R *add(R *&h, R *&t, int k) { return CNinsert_tria(h, t, nullptr, nullptr, nullptr, 2, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_tria(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_tria_list(h, t); }
    static int count(R *h, R *t) { return CNcount_trias(h, t); }
};
struct RectKind {
    using R = CNrect;
    static R *add(R *&h, R *&t, int k) { return CNinsert_rect(h, t, nullptr, nullptr, nullptr, nullptr, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_rect(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_rect_list(h, t); }
    static int count(R *h, R *t) { return CNcount_rects(h, t); }
};
struct SegmKind {
    using R = CNsegm;
    static R *add(R *&h, R *&t, int k) { return CNinsert_segm(h, t, nullptr, nullptr, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_segm(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_segm_list(h, t); }
    static int count(R *h, R *t) { return CNcount_segms(h, t); }
};
struct PtsegKind {
    using R = CNptseg;
    static R *add(R *&h, R *&t, int k) { return CNinsert_ptseg(h, t, nullptr, nullptr, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_ptseg(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_ptseg_list(h, t); }
    static int count(R *h, R *t) { return CNcount_ptsegs(h, t); }
};
struct LineKind {
    using R = CNline;
    // The tag travels in the first end point, as tag reads pt1.ID. Both points are locals that end
    // with this call, so the adapter works only because a line keeps copies; stored addresses
    // would dangle by the time tag runs. The second point gets -k, so swapped ends would show up
    // as negative tags.
    static R *add(R *&h, R *&t, int k)
    {
        CNpoint a, b;
        a.ID = k;
        b.ID = -k;
        return CNinsert_line(h, t, &a, &b);
    }
    static int tag(const R *r) { return r->pt1.ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_line(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_line_list(h, t); }
    static int count(R *h, R *t) { return CNcount_lines(h, t); }
};
struct CurveKind {
    using R = CNcurve;
    static R *add(R *&h, R *&t, int k)
    {
        R *c = CNinsert_curve(h, t, k);
        // a curve owns its points: deleting it must free them too
        if (c) CNinsert_tailpoint(c->points, 1, 2, 3, k);
        // A failed insertion comes back as null, which fill turns into a test failure instead of a
        // crash in the line above.
        return c;
    }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_curve(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_curve_list(h, t); }
    static int count(R *h, R *t) { return CNcount_curves(h, t); }
};
struct VectorKind {
    using R = CNvector;
    static R *add(R *&h, R *&t, int k) { return CNinsert_vector(h, t, 0, 0, 0, 1, 1, 1, k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_vector(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_vector_list(h, t); }
    static int count(R *h, R *t) { return CNcount_vectors(h, t); }
};
struct AnnotationKind {
    using R = CNannotation;
    // Each annotation is given a string of its own, so the shared deletion tests also run on
    // records that hold more than plain numbers.
    static R *add(R *&h, R *&t, int k)
    {
        R *a = CNcreate_text_annotation(h, t, 0, 0, 0, k);
        if (a) a->property.linelabel = CNcreate_string("owned text");
        return a;
    }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_annotation(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_annotation_list(h, t); }
    static int count(R *h, R *t) { return CNcount_annotations(h, t); }
};
struct QuantKind {
    using R = CNquant;
    static R *add(R *&h, R *&t, int k)
    {
        // The value list hangs from the quant's own head and tail, which gives every quant a
        // nested list with one entry. Deleting a quant in any position is thus tried on a record
        // that has a list inside it.
        R *q = CNinsert_quant(h, t, "density", 1, k);
        double v = k;
        if (q) CNinsert_ndval(q->ndvalhead, q->ndvaltail, k, &v, 1);
        return q;
    }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_quant(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_quant_list(h, t); }
    static int count(R *h, R *t) { return CNcount_quants(h, t); }
};
struct NdvalKind {
    using R = CNndval;
    // A count of 0 goes with the null value pointer, so there are no values to copy. The tag is
    // the node number, since that is where this kind keeps k.
    static R *add(R *&h, R *&t, int k) { return CNinsert_ndval(h, t, k, nullptr, 0); }
    static int tag(const R *r) { return r->nodeID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_ndval(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_ndval_list(h, t); }
    static int count(R *h, R *t) { return CNcount_ndvals(h, t); }
};
struct RegionKind {
    using R = CNregion;
    static R *add(R *&h, R *&t, int k) { return CNinsert_region(h, t, "core", k); }
    static int tag(const R *r) { return r->ID; }
    static void del(R *&h, R *&t, R *r) { CNdelete_region(h, t, r); }
    static void del_all(R *&h, R *&t) { CNdelete_region_list(h, t); }
    static int count(R *h, R *t) { return CNcount_regions(h, t); }
};

template <class K>
class RecordList : public ::testing::Test {
protected:
    using R = typename K::R;
    // Two null pointers stand for the empty list. The adapters take both by reference, because an
    // insertion or deletion at either end has to move them.
    R *head = nullptr;
    R *tail = nullptr;

    // Runs after each test, also when an ASSERT has left the body early, so leftover records are
    // still deleted. Some tests have emptied the list by then, so del_all must accept two null
    // pointers.
    ~RecordList() override { K::del_all(head, tail); }

    // Tags start at 1 on each call and are added behind what is already there, so calls add up. A
    // failed ASSERT leaves only this function, not the test that called it.
    void fill(int n)
    {
        for (int k = 1; k <= n; ++k) ASSERT_NE(K::add(head, tail, k), nullptr);
    }
    // Tags from the head along next, checking the prev links on the way.
    std::vector<int> tags() const
    {
        std::vector<int> v;
        const R *prev = nullptr;
        for (const R *r = head; r; r = r->next) {
            // The record before the head is null, so this also checks that the head has no prev
            // link. EXPECT lets the walk go on after a mismatch, and the tags seen are still
            // returned.
            EXPECT_EQ(r->prev, prev);
            prev = r;
            v.push_back(K::tag(r));
        }
        // The last record reached must be the tail. On an empty list both sides are null, so the
        // check holds there too.
        EXPECT_EQ(prev, tail);
        return v;
    }
};

using Kinds = ::testing::Types<PointKind, NodeKind, TriaKind, RectKind, SegmKind, PtsegKind,
                               LineKind, CurveKind, VectorKind, AnnotationKind, QuantKind,
                               NdvalKind, RegionKind>;
// Runs each TYPED_TEST below once per kind in Kinds. A new record kind needs an adapter with the
// same five functions and an entry in that list.
TYPED_TEST_SUITE(RecordList, Kinds);

TYPED_TEST(RecordList, TailInsertionKeepsOrderAndCounts)
{
    // The fixture's base depends on the template parameter, so its members are reachable only
    // through this-> in these bodies.
    EXPECT_EQ(TypeParam::count(this->head, this->tail), 0);
    this->fill(1);
    EXPECT_EQ(this->head, this->tail);
    this->fill(3);
    // The second fill starts again at 1, which gives 1 followed by 1, 2, 3. The repeated tag shows
    // that a record equal to an earlier one is still added.
    EXPECT_EQ(this->tags(), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(TypeParam::count(this->head, this->tail), 4);
}

TYPED_TEST(RecordList, DeletingAtEachPositionRelinks)
{
    this->fill(4);
    // The adapter takes the record pointer by value, so moving the tail during the deletion cannot
    // change which record is meant, although the same variable is passed twice.
    TypeParam::del(this->head, this->tail, this->tail);       // tail moves back
    EXPECT_EQ(this->tags(), (std::vector<int>{1, 2, 3}));
    TypeParam::del(this->head, this->tail, this->head);       // head moves on
    EXPECT_EQ(this->tags(), (std::vector<int>{2, 3}));
    // Two records, 2 and 3, are left here. Record 3 is reached through the head's next link, so
    // this step also relies on the head having moved on correctly.
    TypeParam::del(this->head, this->tail, this->head->next); // the tail again
    EXPECT_EQ(this->tags(), (std::vector<int>{2}));
    TypeParam::del(this->head, this->tail, this->head);       // the last one
    EXPECT_EQ(this->head, nullptr);
    EXPECT_EQ(this->tail, nullptr);
    TypeParam::del(this->head, this->tail, nullptr);          // ignored
    EXPECT_EQ(TypeParam::count(this->head, this->tail), 0);
}

TYPED_TEST(RecordList, DeletingAMiddleRecordKeepsBothNeighbours)
{
    this->fill(3);
    // Takes 2 out of 1, 2, 3. The walk in tags then follows next from 1 to 3 and checks that prev
    // of 3 leads back to 1; head and tail stay where they were.
    TypeParam::del(this->head, this->tail, this->head->next);
    EXPECT_EQ(this->tags(), (std::vector<int>{1, 3}));
}

TYPED_TEST(RecordList, DeletingTheListEmptiesItAndAllowsReuse)
{
    this->fill(5);
    TypeParam::del_all(this->head, this->tail);
    EXPECT_EQ(this->head, nullptr);
    EXPECT_EQ(this->tail, nullptr);
    // Insertion can start afresh only if both pointers were reset. A tail left pointing at a
    // deleted record would link the new ones to freed memory.
    this->fill(2);
    EXPECT_EQ(this->tags(), (std::vector<int>{1, 2}));
}

TEST(PointList, HeadInsertionsComeFirstInReverseOrder)
{
    CNpoint *h = nullptr, *t = nullptr;
    // The list grows as 1, then 2 1, then 2 1 3, then 4 2 1 3: each head insertion goes before all
    // earlier records, each tail insertion after them.
    CNinsert_tailpoint(h, t, 0, 0, 0, 1);
    CNinsert_headpoint(h, t, 0, 0, 0, 2);
    CNinsert_tailpoint(h, t, 0, 0, 0, 3);
    CNinsert_headpoint(h, t, 0, 0, 0, 4);
    std::vector<int> ids;
    for (CNpoint *p = h; p; p = p->next) ids.push_back(p->ID);
    EXPECT_EQ(ids, (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(h->prev, nullptr);
    EXPECT_EQ(t->ID, 3);
    // The same two variables are used again below, so the deletion must leave them null for the
    // next insertion to see an empty list.
    CNdelete_point_list(h, t);

    CNinsert_headpoint(h, t, 0, 0, 0, 9);   // on an empty list: head and tail
    EXPECT_EQ(h, t);
    CNdelete_point_list(h, t);
}

TEST(PointList, MadeRecordsCarryTheirValues)
{
    // This record is made outside any list, so its links must be null and it is given back with
    // CNfree_point rather than a list deletion.
    CNpoint *p = CNmake_point(1.5, -2.5, 3.0, 70000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ID, 70000);      // beyond 16 bits: IDs do not wrap
    EXPECT_EQ(p->flag, 0);
    EXPECT_EQ(p->x, 1.5);
    EXPECT_EQ(p->y, -2.5);
    EXPECT_EQ(p->z, 3.0);
    EXPECT_EQ(p->next, nullptr);
    EXPECT_EQ(p->prev, nullptr);
    CNfree_point(p);

    // An ID of 40000 fits an unsigned 16-bit field but would turn into -25536 in a signed one, so
    // it catches a narrow signed ID.
    CNtria *t = CNmake_tria(nullptr, nullptr, nullptr, 7, 40000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->region, 7);
    EXPECT_EQ(t->nocont, 0);
    EXPECT_EQ(t->ID, 40000);
    CNfree_tria(t);
}

TEST(PointList, PrintsOneLinePerPoint)
{
    CNpoint *h = nullptr, *t = nullptr;
    // The values cover an integer, a fraction, a small negative exponent and a number too long for
    // the column: 123456789 comes out as 1.2346e+08, five significant digits. The IDs 0 and 1 do
    // not appear in the text.
    CNinsert_tailpoint(h, t, 1, 2.5, -3e-7, 0);
    CNinsert_tailpoint(h, t, 123456789, 0, 0, 1);
    testing::internal::CaptureStdout();
    CNprint_point_list(h, t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "x=          1 y=        2.5 z=     -3e-07\n"
              "x= 1.2346e+08 y=          0 z=          0\n");
    CNdelete_point_list(h, t);
}

TEST(PointArray, HeadInsertionsComeFirstInReverseOrder)
{
    CNpoint_array pts;
    // The same order of insertions as in the list test above, so the array form must end in the
    // same order, 4 2 1 3.
    CNinsert_tailpoint(pts, 1, 0, 0, 1);
    CNinsert_headpoint(pts, 2, 0, 0, 2);
    CNinsert_tailpoint(pts, 3, 0, 0, 3);
    CNinsert_headpoint(pts, 4, 0, 0, 4);
    std::vector<int> ids;
    std::vector<double> xs;
    for (const CNpoint_data &p : pts) {
        ids.push_back(p.ID);
        xs.push_back(p.x);
    }
    EXPECT_EQ(ids, (std::vector<int>{4, 2, 1, 3}));
    // x was set equal to the ID, so this shows that whole records move when a head insertion
    // shifts the others, not just their IDs.
    EXPECT_EQ(xs, (std::vector<double>{4, 2, 1, 3}));
    EXPECT_EQ(CNcount_points(pts), 4);

    CNdelete_point_list(pts);
    EXPECT_EQ(CNcount_points(pts), 0);
    EXPECT_EQ(pts.capacity(), 0u);   // the memory goes back, not only the points
    CNpoint_data *p = CNinsert_headpoint(pts, 0, 0, 0, 9);   // on an empty array
    ASSERT_NE(p, nullptr);
    // The pointer returned for a head insertion is the address of the array's first element, not
    // of a separate copy.
    EXPECT_EQ(p, pts.data());
}

TEST(PointArray, AppendedPointsCarryTheirValues)
{
    CNpoint_array pts;
    const CNpoint_data *p = CNinsert_tailpoint(pts, 1.5, -2.5, 3.0, 70000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, &pts.back());
    EXPECT_EQ(p->ID, 70000);
    EXPECT_EQ(p->flag, 0);
    EXPECT_EQ(p->x, 1.5);
    EXPECT_EQ(p->y, -2.5);
    EXPECT_EQ(p->z, 3.0);
}

// The input and expected text match the list's print test, so a change to the print format has to
// be made in both forms and both tests.
TEST(PointArray, PrintsOneLinePerPointLikeTheList)
{
    CNpoint_array pts;
    CNinsert_tailpoint(pts, 1, 2.5, -3e-7, 0);
    CNinsert_tailpoint(pts, 123456789, 0, 0, 1);
    testing::internal::CaptureStdout();
    CNprint_point_list(pts);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "x=          1 y=        2.5 z=     -3e-07\n"
              "x= 1.2346e+08 y=          0 z=          0\n");
}

TEST(NodeList, DeletingNodesLeavesTheirPoints)
{
    CNpoint *ph = nullptr, *pt = nullptr;
    CNnode *nh = nullptr, *nt = nullptr;
    CNpoint *p = CNinsert_tailpoint(ph, pt, 4, 5, 6, 1);
    // Both nodes share one point. If deleting a node freed its point, the second deletion would
    // free it again and the checks on the point list below would read freed memory.
    CNinsert_tailnode(nh, nt, p, 0.25, 1);
    CNinsert_tailnode(nh, nt, p, 0.75, 2);
    EXPECT_EQ(nh->coord, p);
    EXPECT_EQ(nt->t, 0.75);
    CNdelete_node_list(nh, nt);
    EXPECT_EQ(CNcount_points(ph, pt), 1);
    EXPECT_EQ(ph->x, 4);            // still alive (the sanitizer run checks it)
    CNdelete_point_list(ph, pt);
}

TEST(LineList, KeepsCopiesOfItsPoints)
{
    CNline *h = nullptr, *t = nullptr;
    CNpoint a, b;
    a.x = 1;
    b.y = 2;
    ASSERT_NE(CNinsert_line(h, t, &a, &b), nullptr);
    // Changing the caller's point after the insertion must not reach the line, whose pt1.x stays
    // 1.
    a.x = 99;
    EXPECT_EQ(h->pt1.x, 1);
    EXPECT_EQ(h->pt2.y, 2);
    // With one end point null nothing is inserted: the call returns null and the count stays at 1.
    EXPECT_EQ(CNinsert_line(h, t, nullptr, &b), nullptr);
    EXPECT_EQ(CNcount_lines(h, t), 1);
    CNdelete_line_list(h, t);
}

TEST(NdvalList, HoldsAtMostTenValues)
{
    CNndval *h = nullptr, *t = nullptr;
    // Eleven real values, so the call with a count of 11 is refused for its count and not because
    // the array is too short.
    const double v[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    CNndval *ten = CNinsert_ndval(h, t, 5, v, 10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->nfields, 10);
    EXPECT_EQ(ten->values[9], 10);
    // Counts outside 0 to 10 return null and link nothing, which is why the final count is 2: only
    // the records for nodes 5 and 7.
    EXPECT_EQ(CNinsert_ndval(h, t, 6, v, 11), nullptr);
    EXPECT_EQ(CNinsert_ndval(h, t, 6, v, -1), nullptr);
    CNndval *two = CNinsert_ndval(h, t, 7, v, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->values[1], 2);
    EXPECT_EQ(two->values[2], 0);   // unused values stay 0
    EXPECT_EQ(CNcount_ndvals(h, t), 2);
    CNdelete_ndval_list(h, t);
}

} // namespace
