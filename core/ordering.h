#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tonvale {

// The program orders its lists with two simple in-place sorts whose results, among equal keys, are part of
// what it shows (which stripe paints last, which row a label finds). These give exactly the same order as
// the quadratic loops they stand for, but find each step's element through a tree of minima.
namespace detail {

// A tree of minima over the items' positions, kept in one array: leaves at size_ + position, each inner node
// the position of the least item below it (the leftmost one among equals). Padding leaves hold n_, "no item".
template <class T, class Less>
class MinTree {
public:
    MinTree(const std::vector<T>& items, Less less) : items_(items), less_(less), n_(items.size()) {
        while (size_ < n_) size_ *= 2;
        tree_.assign(2 * size_, n_);
        for (std::size_t i = 0; i < n_; ++i) tree_[size_ + i] = i;
        for (std::size_t node = size_ - 1; node >= 1; --node)
            tree_[node] = Better(tree_[2 * node], tree_[2 * node + 1]);
    }
    // The leftmost index at or after `from` whose item is less than value; the item count when there is none.
    std::size_t FirstLess(std::size_t from, const T& value) const {
        if (from >= n_) return n_;
        std::size_t node = size_ + from;
        while (!IsLess(tree_[node], value)) {
            // On to the next subtree to the right: climb while this node is a right child.
            while (node & 1) node >>= 1;
            if (node == 0) return n_;
            ++node;
        }
        while (node < size_) node = IsLess(tree_[2 * node], value) ? 2 * node : 2 * node + 1;
        return tree_[node];
    }
    // The leftmost index at or after `from` of a least item; from must be below the item count.
    std::size_t ArgMin(std::size_t from) const {
        std::size_t best = n_;
        // Walk [from, size_) up the tree, keeping the subtrees' minima from left to right.
        std::size_t lo = size_ + from, hi = 2 * size_;
        std::size_t right = n_;
        while (lo < hi) {
            if (lo & 1) best = Better(best, tree_[lo++]);
            if (hi & 1) right = Better(tree_[--hi], right);
            lo >>= 1;
            hi >>= 1;
        }
        return Better(best, right);
    }
    // Call after the item at index changed.
    void Update(std::size_t index) {
        for (std::size_t node = (size_ + index) / 2; node >= 1; node /= 2)
            tree_[node] = Better(tree_[2 * node], tree_[2 * node + 1]);
    }

private:
    bool IsLess(std::size_t x, const T& value) const { return x != n_ && less_(items_[x], value); }
    // x stands left of y; on equal items the left one wins.
    std::size_t Better(std::size_t x, std::size_t y) const {
        if (x == n_) return y;
        if (y == n_) return x;
        return less_(items_[y], items_[x]) ? y : x;
    }

    const std::vector<T>& items_;
    Less less_;
    std::size_t n_;
    std::size_t size_ = 1;
    std::vector<std::size_t> tree_;
};

// Moves the items into the order given by their former positions.
template <class T>
void ApplyOrder(std::vector<T>& items, const std::vector<std::size_t>& order) {
    std::vector<T> ordered;
    ordered.reserve(items.size());
    for (const std::size_t index : order) ordered.push_back(std::move(items[index]));
    items = std::move(ordered);
}

}  // namespace detail

// The same order as: for i from the first to the last, for j from i + 1 to the last, exchange items i and j
// when item j is less than item i.
template <class T, class Less>
void ExchangeSort(std::vector<T>& items, Less less) {
    if (std::is_sorted(items.begin(), items.end(), less)) return;  // no item is less than one before it
    // The loop exchanges positions only; it runs over positions and moves each item once at the end.
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto byItem = [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); };
    detail::MinTree<std::size_t, decltype(byItem)> tree(order, byItem);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        for (std::size_t j = tree.FirstLess(i + 1, order[i]); j < order.size(); j = tree.FirstLess(j + 1, order[i])) {
            std::swap(order[i], order[j]);
            tree.Update(i);
            tree.Update(j);
        }
    }
    detail::ApplyOrder(items, order);
}

// The same order as: for i from the first to the last, find the first least item from i on and exchange it
// with item i.
template <class T, class Less>
void SelectionSort(std::vector<T>& items, Less less) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto byItem = [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); };
    detail::MinTree<std::size_t, decltype(byItem)> tree(order, byItem);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const std::size_t best = tree.ArgMin(i);
        if (best == i) continue;
        std::swap(order[i], order[best]);
        tree.Update(i);
        tree.Update(best);
    }
    detail::ApplyOrder(items, order);
}

}  // namespace tonvale
