#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tonvale {

// The program orders its lists with two simple in-place sorts whose results, among equal keys, are part of
// what it shows (which stripe paints last, which row a label finds). These give exactly the same order as
// the quadratic loops they stand for, but find each step's element through a tree of minima.
namespace detail {

template <class T, class Less>
class MinTree {
public:
    MinTree(const std::vector<T>& items, Less less) : items_(items), less_(less), n_(items.size()), tree_(4 * n_ + 4) {
        if (n_ > 0) Build(1, 0, n_);
    }
    // The leftmost index at or after `from` whose item is less than value; the item count when there is none.
    std::size_t FirstLess(std::size_t from, const T& value) const { return FirstLess(1, 0, n_, from, value); }
    // The leftmost index at or after `from` of a least item; from must be below the item count.
    std::size_t ArgMin(std::size_t from) const { return ArgMin(1, 0, n_, from); }
    // Call after the item at index changed.
    void Update(std::size_t index) { Update(1, 0, n_, index); }

private:
    // x stands left of y; on equal items the left one wins.
    std::size_t Better(std::size_t x, std::size_t y) const {
        if (x == n_) return y;
        if (y == n_) return x;
        return less_(items_[y], items_[x]) ? y : x;
    }
    void Build(std::size_t node, std::size_t lo, std::size_t hi) {
        if (hi - lo == 1) {
            tree_[node] = lo;
            return;
        }
        const std::size_t mid = lo + (hi - lo) / 2;
        Build(2 * node, lo, mid);
        Build(2 * node + 1, mid, hi);
        tree_[node] = Better(tree_[2 * node], tree_[2 * node + 1]);
    }
    void Update(std::size_t node, std::size_t lo, std::size_t hi, std::size_t index) {
        if (hi - lo == 1) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        if (index < mid)
            Update(2 * node, lo, mid, index);
        else
            Update(2 * node + 1, mid, hi, index);
        tree_[node] = Better(tree_[2 * node], tree_[2 * node + 1]);
    }
    std::size_t FirstLess(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, const T& value) const {
        if (hi <= from || !less_(items_[tree_[node]], value)) return n_;
        if (hi - lo == 1) return lo;
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t left = FirstLess(2 * node, lo, mid, from, value);
        return left != n_ ? left : FirstLess(2 * node + 1, mid, hi, from, value);
    }
    std::size_t ArgMin(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from) const {
        if (hi <= from) return n_;
        if (lo >= from) return tree_[node];
        const std::size_t mid = lo + (hi - lo) / 2;
        return Better(ArgMin(2 * node, lo, mid, from), ArgMin(2 * node + 1, mid, hi, from));
    }

    const std::vector<T>& items_;
    Less less_;
    std::size_t n_;
    std::vector<std::size_t> tree_;
};

}  // namespace detail

// The same order as: for i from the first to the last, for j from i + 1 to the last, exchange items i and j
// when item j is less than item i.
template <class T, class Less>
void ExchangeSort(std::vector<T>& items, Less less) {
    detail::MinTree<T, Less> tree(items, less);
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        for (std::size_t j = tree.FirstLess(i + 1, items[i]); j < items.size(); j = tree.FirstLess(j + 1, items[i])) {
            std::swap(items[i], items[j]);
            tree.Update(i);
            tree.Update(j);
        }
    }
}

// The same order as: for i from the first to the last, find the first least item from i on and exchange it
// with item i.
template <class T, class Less>
void SelectionSort(std::vector<T>& items, Less less) {
    detail::MinTree<T, Less> tree(items, less);
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const std::size_t best = tree.ArgMin(i);
        if (best == i) continue;
        std::swap(items[i], items[best]);
        tree.Update(i);
        tree.Update(best);
    }
}

}  // namespace tonvale
