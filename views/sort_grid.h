#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/grid.h"

namespace tonvale {

// Ranks texts under a text order: equal ranks for texts that compare equal, lower ranks for texts that sort
// first. The window ranks by the user's locale-aware, case-sensitive collation; RankByBytes by byte values.
using RankTexts = std::function<std::vector<int>(const std::vector<std::string>&)>;
[[nodiscard]] std::vector<int> RankByBytes(const std::vector<std::string>& texts);

// Sorts the data rows by one column: "size" (column 6) as numbers, largest first, empty or non-numeric cells
// counting as 0; every other column by rankTexts, ascending. Among equal cells the order is that of a
// selection sort that takes the first best row. Then the row of the ring that was current is current again.
void SortGrid(Grid& grid, int column, const RankTexts& rankTexts);

}  // namespace tonvale
