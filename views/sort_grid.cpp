#include "views/sort_grid.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

#include "core/number_text.h"

namespace tonvale {
namespace {

constexpr int kNumberColumn = 0;
constexpr int kSizeColumn = 6;

// The distinct texts of a column in the order they first appear, and which of them each data row holds.
struct ColumnTexts {
    std::vector<std::string> distinct;
    std::vector<std::size_t> ofRow;
};

std::uint64_t HashText(std::string_view text) {  // FNV-1a: cell texts are short
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

ColumnTexts TextsOf(const Grid& grid, int column) {
    const auto rows = static_cast<std::size_t>(std::max(grid.RowCount() - 1, 0));
    ColumnTexts texts;
    texts.ofRow.reserve(rows);
    std::size_t slotCount = 16;
    while (slotCount < 2 * rows) slotCount *= 2;
    constexpr std::size_t kFree = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> slots(slotCount, kFree);  // indices into distinct, by hash, probed linearly
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string& text = grid.Cell(column, r);
        std::size_t slot = HashText(text) & (slotCount - 1);
        while (slots[slot] != kFree && texts.distinct[slots[slot]] != text) slot = (slot + 1) & (slotCount - 1);
        if (slots[slot] == kFree) {
            slots[slot] = texts.distinct.size();
            texts.distinct.push_back(text);
        }
        texts.ofRow.push_back(slots[slot]);
    }
    return texts;
}

// Ranks 0, 1, 2 ... for keys in their order, equal keys alike.
struct Ranks {
    std::vector<std::size_t> of;
    std::size_t count = 0;
};

Ranks DenseRanks(const std::vector<std::int64_t>& keys) {
    std::vector<std::size_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), std::size_t{0});
    std::sort(byKey.begin(), byKey.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    Ranks ranks{std::vector<std::size_t>(keys.size()), 0};
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && keys[byKey[k]] != keys[byKey[k - 1]]) ++ranks.count;
        ranks.of[byKey[k]] = ranks.count;
    }
    if (!keys.empty()) ++ranks.count;
    return ranks;
}

// The keys as they are when they already are ranks 0, 1, 2 ... with every rank taken, as the window's
// collation gives them: then they need no sort.
std::optional<Ranks> AlreadyDense(const std::vector<std::int64_t>& keys) {
    std::vector<bool> taken(keys.size(), false);
    for (std::int64_t key : keys) {
        if (key < 0 || key >= static_cast<std::int64_t>(keys.size())) return std::nullopt;
        taken[static_cast<std::size_t>(key)] = true;
    }
    const auto count = static_cast<std::size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    if (std::find(taken.begin() + static_cast<std::ptrdiff_t>(count), taken.end(), true) != taken.end())
        return std::nullopt;
    return Ranks{{keys.begin(), keys.end()}, count};
}

// What each data row sorts by, with each distinct cell text read once: sizes as numbers, the largest first;
// other texts by rankTexts.
Ranks RowRanks(const Grid& grid, int column, const RankTexts& rankTexts) {
    const ColumnTexts texts = TextsOf(grid, column);
    std::vector<std::int64_t> keys;
    keys.reserve(texts.distinct.size());
    if (column == kSizeColumn) {
        for (const std::string& text : texts.distinct) keys.push_back(-std::int64_t{TryTextToInt(text).value_or(0)});
    } else {
        const std::vector<int> ranks = rankTexts(texts.distinct);
        for (std::size_t t = 0; t < texts.distinct.size(); ++t) keys.push_back(ranks.at(t));
    }
    std::optional<Ranks> dense = AlreadyDense(keys);
    const Ranks ofText = dense ? std::move(*dense) : DenseRanks(keys);
    Ranks ofRow{{}, ofText.count};
    ofRow.of.reserve(texts.ofRow.size());
    for (std::size_t text : texts.ofRow) ofRow.of.push_back(ofText.of[text]);
    return ofRow;
}

// The order in which a selection sort leaves items of these ranks when each step takes the first least item
// from its position on: order[p] is the index of the item that ends at position p. The items of the least rank
// left are placed in the order of the positions they hold when that rank's turn comes, as no item of it moves
// before it is placed; each item standing in the way takes the position the placed one came from.
std::vector<std::size_t> SelectionOrder(const Ranks& ranks) {
    const std::size_t n = ranks.of.size();
    std::vector<std::size_t> rankStart(ranks.count + 1, 0);
    for (std::size_t rank : ranks.of) ++rankStart[rank + 1];
    std::partial_sum(rankStart.begin(), rankStart.end(), rankStart.begin());
    std::vector<std::size_t> itemsByRank(n);
    std::vector<std::size_t> filled(rankStart.begin(), rankStart.end() - 1);
    for (std::size_t item = 0; item < n; ++item) itemsByRank[filled[ranks.of[item]]++] = item;

    std::vector<std::size_t> itemAt(n);
    std::iota(itemAt.begin(), itemAt.end(), std::size_t{0});
    std::vector<std::size_t> positionOf = itemAt;
    std::size_t step = 0;
    for (std::size_t rank = 0; rank < ranks.count; ++rank) {
        const auto first = itemsByRank.begin() + static_cast<std::ptrdiff_t>(rankStart[rank]);
        const auto last = itemsByRank.begin() + static_cast<std::ptrdiff_t>(rankStart[rank + 1]);
        std::sort(first, last, [&](std::size_t a, std::size_t b) { return positionOf[a] < positionOf[b]; });
        for (auto item = first; item != last; ++item, ++step) {
            const std::size_t from = positionOf[*item];
            if (from == step) continue;
            const std::size_t displaced = itemAt[step];
            itemAt[from] = displaced;
            positionOf[displaced] = from;
            itemAt[step] = *item;
            positionOf[*item] = step;
        }
    }
    return itemAt;
}

// Data row p + 1 takes the row that order[p] names. Each cycle of the permutation is followed with moves, so
// no row is copied.
void PutRowsInOrder(Grid& grid, const std::vector<std::size_t>& order) {
    const auto row = [&grid](std::size_t p) -> Grid::Row& { return grid.RowAt(static_cast<int>(p) + 1); };
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == start) continue;
        Grid::Row first = std::move(row(start));
        std::size_t at = start;
        for (; order[at] != start; at = order[at]) {
            row(at) = std::move(row(order[at]));
            placed[at] = true;
        }
        row(at) = std::move(first);
        placed[at] = true;
    }
}

struct Keyed {
    std::uint64_t key;
    std::size_t index;
};

// Sorts by key, one byte at a time from the lowest (a stable counting sort per byte); bytes that every key shares
// take no pass. Linear in the count, where a comparison sort of many distinct addresses is not.
void SortByKey(std::vector<Keyed>& items) {
    std::uint64_t differing = 0;
    for (const Keyed& item : items) differing |= item.key ^ items.front().key;
    std::vector<Keyed> sorted(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xFF) == 0) continue;
        std::array<std::size_t, 257> start{};
        for (const Keyed& item : items) ++start[((item.key >> shift) & 0xFF) + 1];
        for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        for (const Keyed& item : items) sorted[start[(item.key >> shift) & 0xFF]++] = item;
        items.swap(sorted);
    }
}

}  // namespace

std::vector<int> RankByBytes(const std::vector<std::string>& texts) {
    std::vector<Keyed> order;
    order.reserve(texts.size());
    // Texts of up to seven bytes (numbers, addresses, kinds) are each one number that orders as their bytes do:
    // the bytes from the top, the length in the lowest byte, so that a text sorts before its longer extensions.
    const bool allShort = std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.size() < 8; });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Otherwise most texts still differ within their first eight bytes, which decide, and ties read on.
        std::uint64_t key = 0;
        for (std::size_t b = 0; b < (allShort ? 7 : 8); ++b)
            key = key << 8 | (b < texts[i].size() ? static_cast<unsigned char>(texts[i][b]) : 0u);
        if (allShort) key = key << 8 | texts[i].size();
        order.push_back({key, i});
    }
    if (allShort) {
        SortByKey(order);
    } else {
        std::sort(order.begin(), order.end(), [&texts](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key < b.key : texts[a.index] < texts[b.index];
        });
    }
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && texts[order[k].index] != texts[order[k - 1].index]) ++rank;
        ranks[order[k].index] = rank;
    }
    return ranks;
}

void SortGrid(Grid& grid, int column, const RankTexts& rankTexts) {
    const int current = grid.currentRow;
    const std::optional<std::string> remembered =
        current >= 0 && current < grid.RowCount() ? std::optional(grid.Cell(kNumberColumn, current)) : std::nullopt;

    PutRowsInOrder(grid, SelectionOrder(RowRanks(grid, column, rankTexts)));

    if (!remembered) return;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(kNumberColumn, r) != *remembered) continue;
        grid.currentRow = r;
        grid.topRow = r <= 2 ? r : r - 2;
    }
}

}  // namespace tonvale
