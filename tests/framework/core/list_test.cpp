#include "framework/core/list.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

int a = 1, b = 2, c = 3, d = 4;

// Checks the links both ways and the count against the expected elements.
void expectList(const List& list, const std::vector<void*>& expected) {
    ASSERT_EQ(list.count(), static_cast<int32_t>(expected.size()));
    std::vector<void*> forward, backward;
    const List::Node* last = nullptr;
    for (const List::Node* n = list.head(); n; n = n->next) {
        EXPECT_EQ(n->prev, last);
        forward.push_back(n->data);
        last = n;
    }
    EXPECT_EQ(list.tail(), last);
    for (const List::Node* n = list.tail(); n; n = n->prev) backward.insert(backward.begin(), n->data);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
}

TEST(ListTest, AppendPrependAtAndIndexOf) {
    List list;
    expectList(list, {});
    list.append(&b);
    list.append(&c);
    list.prepend(&a);
    list.append(&b);
    expectList(list, {&a, &b, &c, &b});

    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(3), &b);
    EXPECT_EQ(list.at(4), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.indexOf(&b), 1);  // the first of two
    EXPECT_EQ(list.indexOf(&d), -1);
}

TEST(ListTest, PopAndRemove) {
    List list;
    EXPECT_EQ(list.popFront(), nullptr);
    list.append(&a);
    EXPECT_EQ(list.popFront(), &a);
    expectList(list, {});
    EXPECT_EQ(list.head(), nullptr);

    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.append(&b);
    EXPECT_TRUE(list.remove(&b));  // only the first
    expectList(list, {&a, &c, &b});
    EXPECT_FALSE(list.remove(&d));
    EXPECT_TRUE(list.remove(&b));  // the tail
    EXPECT_TRUE(list.remove(&a));  // the head
    expectList(list, {&c});
    list.clear();
    expectList(list, {});
}

TEST(ListTest, IteratorInsertsBeforeCurrent) {
    List list;
    ListIterator fresh(list);
    fresh.insertBefore(&b);  // no current node: at the head
    EXPECT_EQ(fresh.current(), nullptr);
    fresh.insertBefore(&a);
    expectList(list, {&a, &b});

    list.append(&d);
    ListIterator it(list);
    while (it.next() && it.current() != &d) {}
    it.insertBefore(&c);  // in the middle
    EXPECT_EQ(it.current(), &d);
    expectList(list, {&a, &b, &c, &d});

    ListIterator head(list);
    head.next();
    head.insertBefore(&d);  // before the head
    EXPECT_EQ(head.current(), &a);
    expectList(list, {&d, &a, &b, &c, &d});
}

TEST(ListTest, RemovingCurrentWhileIteratingVisitsEveryOtherNodeOnce) {
    struct Case {
        std::vector<int> removed;  // indices removed during the walk
    };
    const Case cases[] = {{{0}}, {{2}}, {{4}}, {{0, 1, 2, 3, 4}}, {{1, 3}}};
    int items[5] = {0, 1, 2, 3, 4};
    for (const Case& cs : cases) {
        List list;
        for (int& item : items) list.append(&item);
        std::vector<void*> visited, kept;
        ListIterator it(list);
        while (it.next()) {
            visited.push_back(it.current());
            int index = *static_cast<int*>(it.current());
            bool remove = std::find(cs.removed.begin(), cs.removed.end(), index) != cs.removed.end();
            if (remove) it.removeCurrent();
        }
        for (int& item : items) {
            if (std::find(cs.removed.begin(), cs.removed.end(), item) == cs.removed.end())
                kept.push_back(&item);
        }
        EXPECT_EQ(visited, (std::vector<void*>{&items[0], &items[1], &items[2], &items[3], &items[4]}));
        expectList(list, kept);
    }

    List empty;
    ListIterator none(empty);
    EXPECT_FALSE(none.next());
    none.removeCurrent();  // nothing to remove
    EXPECT_EQ(empty.count(), 0);
}

TEST(SimpleListTest, QueueOperations) {
    SimpleList list;
    EXPECT_EQ(list.popFront(), nullptr);
    list.append(&b);
    list.prepend(&a);
    list.append(&c);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(2), &c);
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);

    std::vector<void*> seen;
    SimpleListIterator it(list);
    while (it.next()) seen.push_back(it.current());
    EXPECT_EQ(seen, (std::vector<void*>{&a, &b, &c}));
    EXPECT_EQ(it.current(), nullptr);

    EXPECT_EQ(list.popFront(), &a);
    EXPECT_EQ(list.popFront(), &b);
    EXPECT_EQ(list.popFront(), &c);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
    EXPECT_EQ(list.count(), 0);

    // The tail is right again after emptying: append after prepend on an empty list.
    list.prepend(&a);
    list.append(&b);
    EXPECT_EQ(list.tail()->data, &b);
}

TEST(SimpleListTest, DeleteAllReleasesPlainRecords) {
    struct Record {
        int x, y;
    };
    SimpleList list;
    for (int i = 0; i < 3; ++i) list.append(new Record{i, i});
    list.deleteAll();  // the leak checker of sanitizer builds sees any record left behind
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
}

} // namespace
