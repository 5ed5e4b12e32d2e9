#include "core/ordering.h"

#include <random>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

// An item with a key to sort by and a tag that shows where equal keys end up.
struct Item {
    int key;
    int tag;
    bool operator==(const Item&) const = default;
};
bool KeyLess(const Item& a, const Item& b) {
    return a.key < b.key;
}

std::vector<Item> LiteralExchangeSort(std::vector<Item> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (KeyLess(items[j], items[i])) std::swap(items[i], items[j]);
    return items;
}

std::vector<Item> LiteralSelectionSort(std::vector<Item> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i; j < items.size(); ++j)
            if (KeyLess(items[j], items[best])) best = j;
        if (best != i) std::swap(items[i], items[best]);
    }
    return items;
}

TEST(OrderingTest, MatchesTheQuadraticLoopsAlsoAmongEqualKeys) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int count = static_cast<int>(random() % 60);
        const int keys = 1 + static_cast<int>(random() % 8);  // few distinct keys: many ties
        std::vector<Item> items;
        for (int tag = 0; tag < count; ++tag) items.push_back({static_cast<int>(random() % keys), tag});
        SCOPED_TRACE("round " + std::to_string(round));

        std::vector<Item> exchanged = items;
        ExchangeSort(exchanged, KeyLess);
        EXPECT_EQ(exchanged, LiteralExchangeSort(items));

        std::vector<Item> selected = items;
        SelectionSort(selected, KeyLess);
        EXPECT_EQ(selected, LiteralSelectionSort(items));
    }
}

TEST(OrderingTest, EqualSizesAreReorderedAsTheExchangeSortDoes) {
    // Three rings of sizes 5, 5 and 7, largest first: C, B, A.
    std::vector<Item> rings = {{5, 'A'}, {5, 'B'}, {7, 'C'}};
    ExchangeSort(rings, [](const Item& a, const Item& b) { return a.key > b.key; });
    EXPECT_EQ(rings, (std::vector<Item>{{7, 'C'}, {5, 'B'}, {5, 'A'}}));
}

}  // namespace
}  // namespace tonvale
