#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/small_list.h"

namespace {

using List = SmallList<int, 2>;

std::vector<int> contents(const List& list) { return std::vector<int>(list.begin(), list.end()); }

List filled(int count)
{
    List list;
    for (int i = 0; i < count; ++i) {
        list.push_back(10 + i);
    }
    return list;
}

// Across the move from the inline entries to the heap and through a few
// doublings the list keeps every entry in order.
TEST(SmallList, KeepsEntriesInOrderInsideAndOnTheHeap)
{
    for (int count : {0, 1, 2, 3, 4, 5, 9, 1000}) {
        SCOPED_TRACE(count);
        const List list = filled(count);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(list.empty(), count == 0);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(list[i], 10 + i);
        }
        if (count > 0) {
            EXPECT_EQ(list.front(), 10);
            EXPECT_EQ(list.back(), 10 + count - 1);
        }
    }
}

// The erase-remove idiom the system uses to purge a removed particle, with
// repeats and on both kinds of storage.
TEST(SmallList, EraseRemoveKeepsTheOrderOfTheRest)
{
    struct Case {
        std::vector<int> before;
        int removed;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{7, 7}, 7, {}}, {{7, 1}, 7, {1}}, {{1, 7}, 7, {1}}, {{7, 1, 7, 2, 7}, 7, {1, 2}}, {{1, 2, 3}, 9, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        List list;
        for (int v : c.before) {
            list.push_back(v);
        }
        list.erase(std::remove(list.begin(), list.end(), c.removed), list.end());
        EXPECT_EQ(contents(list), c.after);
    }

    List list = filled(6);
    EXPECT_EQ(*list.erase(list.begin() + 1, list.begin() + 3), 13);
    EXPECT_EQ(contents(list), (std::vector<int>{10, 13, 14, 15}));
    list.erase(list.begin());
    EXPECT_EQ(contents(list), (std::vector<int>{13, 14, 15}));
    list.push_back(99);  // appending after an erase reuses the freed room
    EXPECT_EQ(contents(list), (std::vector<int>{13, 14, 15, 99}));
}

// Appending one of the list's own entries just as it has to grow reads the
// value before the old storage is released.
TEST(SmallList, AppendingItsOwnEntryWhileGrowing)
{
    for (int count : {2, 4, 8}) {
        SCOPED_TRACE(count);
        List list = filled(count);
        ASSERT_EQ(list.size(), list.capacity());
        list.push_back(list[0]);
        EXPECT_EQ(list.back(), 10);
        EXPECT_EQ(list.size(), static_cast<std::size_t>(count + 1));
    }
}

TEST(SmallList, CopiesAreIndependent)
{
    for (int count : {1, 2, 5}) {
        SCOPED_TRACE(count);
        List original = filled(count);
        List copy(original);
        List assigned = filled(7);
        assigned = original;
        original[0] = -1;
        original.push_back(-2);
        EXPECT_EQ(contents(copy), contents(filled(count)));
        EXPECT_EQ(contents(assigned), contents(filled(count)));
    }
}

TEST(SmallList, ClearEmptiesAndTheListFillsAgain)
{
    List list = filled(5);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(3);
    EXPECT_EQ(contents(list), (std::vector<int>{3}));
}

}  // namespace
