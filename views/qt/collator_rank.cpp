#include "views/qt/collator_rank.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include <QCollator>
#include <QCollatorSortKey>

#include "views/qt/text.h"
#include "views/sort_grid.h"

namespace tonvale {
namespace {

// The letters of the table's number cells: ring numbers, ids, addresses and sizes in hex or decimal.
constexpr std::string_view kDigits = "0123456789ABCDEF";

bool AllDigits(const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find_first_not_of(kDigits) == std::string::npos;
    });
}

std::vector<int> RankBySortKeys(const QCollator& collator, const std::vector<std::string>& texts) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(collator.sortKey(ToQString(text)));

    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && keys[order[k - 1]].compare(keys[order[k]]) != 0) ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

// Whether the collation orders every text of up to two digit letters as their bytes do. Collations compare
// such texts letter by letter unless a locale joins two letters into one (as some do with "DD" or "FF"), which
// this finds; then texts of digit letters of any length collate in byte order, and ranking their bytes gives
// the same ranks as their sort keys, without a key for each of them.
bool CollatesDigitsAsBytes(const QCollator& collator) {
    std::vector<std::string> samples{""};
    for (char first : kDigits) {
        samples.push_back({first});
        for (char second : kDigits) samples.push_back({first, second});
    }
    return RankBySortKeys(collator, samples) == RankByBytes(samples);
}

}  // namespace

std::vector<int> RankByCollator(const std::vector<std::string>& texts) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    if (AllDigits(texts) && CollatesDigitsAsBytes(collator)) return RankByBytes(texts);
    return RankBySortKeys(collator, texts);
}

}  // namespace tonvale
