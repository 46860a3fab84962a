// Dataset list cells: order, links, unlinking at every position, counting.
#include "model/dslist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cells never look at their datasets, so plain markers stand in for
// them; a cell operation that touched or freed one would show up here (and
// under the address sanitizer).
struct Markers {
    int value[4] = {10, 11, 12, 13};
    CNdataset *ds(int k) { return reinterpret_cast<CNdataset *>(&value[k]); }
};

// The datasets from head to tail, checking the links both ways.
std::vector<CNdataset *> walk(CNdslist *head, CNdslist *tail)
{
    std::vector<CNdataset *> forward;
    CNdslist *last = nullptr;
    for (CNdslist *d = head; d != nullptr; d = d->next) {
        EXPECT_EQ(d->prev, last);
        forward.push_back(d->dataset);
        last = d;
    }
    EXPECT_EQ(tail, last);
    return forward;
}

TEST(CNdslist, InsertKeepsOrder)
{
    Markers m;
    CNdslist *head = nullptr, *tail = nullptr;
    EXPECT_EQ(CNcount_dslists(head, tail), 0);

    CNdslist *first = CNinsert_dslist(head, tail, m.ds(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(head, first);
    EXPECT_EQ(tail, first);
    EXPECT_EQ(first->flag, 0);
    EXPECT_EQ(first->dataset, m.ds(0));

    CNinsert_dslist(head, tail, m.ds(1));
    CNdslist *third = CNinsert_dslist(head, tail, m.ds(2));
    EXPECT_EQ(tail, third);
    EXPECT_EQ(walk(head, tail), (std::vector<CNdataset *>{m.ds(0), m.ds(1), m.ds(2)}));
    EXPECT_EQ(CNcount_dslists(head, tail), 3);

    // the same dataset may be listed twice
    CNinsert_dslist(head, tail, m.ds(0));
    EXPECT_EQ(CNcount_dslists(head, tail), 4);
    CNdelete_dslist_list(head, tail);
}

TEST(CNdslist, DeleteAtEveryPosition)
{
    struct Row {
        const char *name;
        int listed;               // cells made, datasets 0..listed-1
        int victim;               // index of the cell deleted
        std::vector<int> remains; // datasets left, head to tail
    };
    const Row rows[] = {
        {"only cell", 1, 0, {}},
        {"head", 3, 0, {1, 2}},
        {"middle", 3, 1, {0, 2}},
        {"tail", 3, 2, {0, 1}},
        {"head of two", 2, 0, {1}},
        {"tail of two", 2, 1, {0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Markers m;
        CNdslist *head = nullptr, *tail = nullptr;
        std::vector<CNdslist *> cells;
        for (int k = 0; k < row.listed; ++k)
            cells.push_back(CNinsert_dslist(head, tail, m.ds(k)));
        CNdelete_dslist(head, tail, cells[static_cast<std::size_t>(row.victim)]);
        std::vector<CNdataset *> want;
        for (int k : row.remains)
            want.push_back(m.ds(k));
        EXPECT_EQ(walk(head, tail), want);
        EXPECT_EQ(CNcount_dslists(head, tail), static_cast<int>(row.remains.size()));
        if (row.remains.empty()) {
            EXPECT_EQ(head, nullptr);
            EXPECT_EQ(tail, nullptr);
        }
        CNdelete_dslist_list(head, tail);
    }
}

TEST(CNdslist, DeleteListFreesOnlyCells)
{
    Markers m;
    CNdslist *head = nullptr, *tail = nullptr;
    for (int k = 0; k < 4; ++k)
        CNinsert_dslist(head, tail, m.ds(k));
    CNdelete_dslist(head, tail, head->next);
    EXPECT_EQ(CNcount_dslists(head, tail), 3);
    CNdelete_dslist_list(head, tail);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
    EXPECT_EQ(CNcount_dslists(head, tail), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.value[k], 10 + k);
    // an empty list stays empty, and a null cell changes nothing
    CNdelete_dslist_list(head, tail);
    CNdelete_dslist(head, tail, nullptr);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
}

} // namespace
