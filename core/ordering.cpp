#include "core/ordering.h"

namespace tonvale {
namespace {

// Counts over positions 0 .. n - 1: add one at a position, count the ones before a position, find a free one.
class Fenwick {
public:
    explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}

    void Add(std::size_t position, int delta) {
        for (std::size_t k = position + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += delta;
    }
    // The sum over positions below `position`.
    [[nodiscard]] std::size_t Before(std::size_t position) const {
        std::size_t sum = 0;
        for (std::size_t k = position; k > 0; k -= k & (~k + 1)) sum += static_cast<std::size_t>(tree_[k]);
        return sum;
    }
    // The position at which the sum from position 0 on first exceeds `count`.
    [[nodiscard]] std::size_t Find(std::size_t count) const {
        std::size_t position = 0;
        std::size_t step = 1;
        while (2 * step < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            const std::size_t next = position + step;
            if (next < tree_.size() && static_cast<std::size_t>(tree_[next]) <= count) {
                position = next;
                count -= static_cast<std::size_t>(tree_[next]);
            }
        }
        return position;
    }

private:
    std::vector<int> tree_;
};

// The order in which the exchange sort leaves the items of the largest rank among those of lower ranks. Only the
// pass that starts at a largest item moves it: it goes to the first smaller item's place. So the largest items
// that the passes have reached travel as one queue: each pass sends the queue's front to its back, and an item is
// appended when the queue reaches it, which is at the pass numbered by how many smaller items stand before it
// (`before`, ascending). `smaller` passes run in all. The queue is kept as a circular list with a front index: a pass
// moves the front on by one, and an item appended goes in just before the front. Where those insertions end up
// is found backwards, each item taking the free slot its insertion index names.
std::vector<std::size_t> QueueOrder(const std::vector<std::size_t>& items, const std::vector<std::size_t>& before,
                                    std::size_t smaller) {
    const std::size_t count = items.size();
    std::vector<std::size_t> insertAt(count);
    std::size_t front = 0;
    std::size_t pass = before.empty() ? 0 : before.front();
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) front = (front + (before[k] - pass)) % k;
        pass = before[k];
        insertAt[k] = front;
        front = (front + 1) % (k + 1);
    }
    if (count > 0) front = (front + (smaller - pass)) % count;

    Fenwick free(count);
    for (std::size_t slot = 0; slot < count; ++slot) free.Add(slot, 1);
    std::vector<std::size_t> cycle(count);
    for (std::size_t k = count; k-- > 0;) {
        const std::size_t slot = free.Find(insertAt[k]);
        free.Add(slot, -1);
        cycle[slot] = items[k];
    }
    std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(front), cycle.end());
    return cycle;
}

}  // namespace

// Restricted to the items of rank at most v, the sort acts as it would on those items alone, so each rank's items
// leave in the order QueueOrder gives them among the items of lower ranks, and the ranks follow one another.
std::vector<std::size_t> ExchangeOrder(const std::vector<std::size_t>& rankOf, std::size_t rankCount) {
    const std::size_t n = rankOf.size();
    std::vector<std::size_t> rankStart(rankCount + 1, 0);
    for (const std::size_t rank : rankOf) ++rankStart[rank + 1];
    std::partial_sum(rankStart.begin(), rankStart.end(), rankStart.begin());
    std::vector<std::size_t> byRank(n);
    std::vector<std::size_t> filled(rankStart.begin(), rankStart.end() - 1);
    for (std::size_t item = 0; item < n; ++item) byRank[filled[rankOf[item]]++] = item;

    std::vector<std::size_t> order;
    order.reserve(n);
    Fenwick placed(n);  // the items of lower ranks, by their first position
    std::vector<std::size_t> items;
    std::vector<std::size_t> before;
    for (std::size_t rank = 0; rank < rankCount; ++rank) {
        if (rankStart[rank + 1] - rankStart[rank] == 1) {  // an item of its own rank leaves after all lower ones
            order.push_back(byRank[rankStart[rank]]);
            placed.Add(byRank[rankStart[rank]], 1);
            continue;
        }
        items.assign(byRank.begin() + static_cast<std::ptrdiff_t>(rankStart[rank]),
                     byRank.begin() + static_cast<std::ptrdiff_t>(rankStart[rank + 1]));
        before.clear();
        for (const std::size_t item : items) before.push_back(placed.Before(item));
        for (const std::size_t item : QueueOrder(items, before, order.size())) order.push_back(item);
        for (const std::size_t item : items) placed.Add(item, 1);
    }
    return order;
}

}  // namespace tonvale
