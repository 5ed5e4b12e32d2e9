#pragma once

#include <string>
#include <vector>

namespace tonvale {

// Ranks texts by the user's locale-aware, case-sensitive collation (a RankTexts for SortGrid). Each text is
// turned into a sort key once, so a sort compares keys, not whole texts.
[[nodiscard]] std::vector<int> RankByCollator(const std::vector<std::string>& texts);

}  // namespace tonvale
