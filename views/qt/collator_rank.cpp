/*
 * Reduces locale-aware comparison to comparing integers: the sort runs over indices, and texts
 * whose keys compare equal share a rank.
 */
#include "views/qt/collator_rank.h"

#include <algorithm>
#include <numeric>

#include <QCollator>
#include <QCollatorSortKey>

#include "views/qt/text.h"

namespace tonvale {

std::vector<int> RankByCollator(const std::vector<std::string>& texts) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(collator.sortKey(ToQString(text)));

    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // The rank rises only when the key changes, so ranks have no holes: b, a, b gives 1, 0, 1.
        // The order std::sort leaves ties in therefore does not matter.
        if (k > 0 && keys[order[k - 1]].compare(keys[order[k]]) != 0) ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

}  // namespace tonvale
