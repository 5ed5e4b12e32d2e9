#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace tonvale {

// The program orders its lists with a simple in-place exchange sort whose result, among equal keys, is part of
// what it shows (which stripe paints last, which ring is placed first). ExchangeSort gives exactly that order in
// O(n log n), working from the items' ranks alone.

// The order in which the exchange sort leaves items of these ranks (0 .. rankCount - 1): order[p] is the index of
// the item that ends at position p.
std::vector<std::size_t> ExchangeOrder(const std::vector<std::size_t>& rankOf, std::size_t rankCount);

// The same order as: for i from the first to the last, for j from i + 1 to the last, exchange items i and j
// when item j is less than item i.
template <class T, class Less>
void ExchangeSort(std::vector<T>& items, Less less) {
    if (std::is_sorted(items.begin(), items.end(), less)) return;  // no item is less than one before it
    std::vector<std::size_t> byKey(items.size());
    std::iota(byKey.begin(), byKey.end(), std::size_t{0});
    std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
    std::vector<std::size_t> rankOf(items.size());
    std::size_t rank = 0;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && less(items[byKey[k - 1]], items[byKey[k]])) ++rank;
        rankOf[byKey[k]] = rank;
    }
    // Without equal keys the order is the sorted one, whatever sort makes it.
    const std::vector<std::size_t> order =
        rank + 1 == items.size() ? std::move(byKey) : ExchangeOrder(rankOf, rank + 1);
    byKey = {};
    rankOf = {};
    // The items move into their places along the cycles of the order, so that the list is never held twice.
    std::vector<bool> placed(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start]) continue;
        T first = std::move(items[start]);
        std::size_t at = start;
        for (; order[at] != start; at = order[at]) {
            items[at] = std::move(items[order[at]]);
            placed[at] = true;
        }
        items[at] = std::move(first);
        placed[at] = true;
    }
}

}  // namespace tonvale
