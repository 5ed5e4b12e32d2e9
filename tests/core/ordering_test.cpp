#include "core/ordering.h"

#include <functional>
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

// Input shapes that make the loop work hard: random keys with many ties, descending keys, ascending runs.
using Shape = std::function<int(std::mt19937&, int index, int count)>;

struct ShapeCase {
    const char* name;
    Shape key;
};

const ShapeCase kShapes[] = {
    {"few distinct keys", [](std::mt19937& random, int, int) { return static_cast<int>(random() % 4); }},
    {"random keys", [](std::mt19937& random, int, int count) { return static_cast<int>(random() % (count + 1)); }},
    {"descending", [](std::mt19937&, int index, int count) { return count - index; }},
    {"descending with ties", [](std::mt19937&, int index, int count) { return (count - index) / 3; }},
    {"ascending runs", [](std::mt19937&, int index, int) { return index % 7; }},
    {"ascending runs with noise",
     [](std::mt19937& random, int index, int) { return index % 11 + static_cast<int>(random() % 3); }},
    {"two descending halves", [](std::mt19937&, int index, int count) { return (count - index) % (count / 2 + 1); }},
};

TEST(OrderingTest, ExchangeSortMatchesTheQuadraticLoopAlsoAmongEqualKeys) {
    std::mt19937 random(7);
    for (const ShapeCase& shape : kShapes) {
        for (int round = 0; round < 150; ++round) {
            const int count = static_cast<int>(random() % 90);
            std::vector<Item> items;
            for (int tag = 0; tag < count; ++tag) items.push_back({shape.key(random, tag, count), tag});
            SCOPED_TRACE(std::string(shape.name) + ", round " + std::to_string(round));

            std::vector<Item> sorted = items;
            ExchangeSort(sorted, KeyLess);
            ASSERT_EQ(sorted, LiteralExchangeSort(items));
        }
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
