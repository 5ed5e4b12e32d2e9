#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/session.h"

namespace tonvale {

// Ranks texts under a text order: equal ranks for texts that compare equal, lower ranks for texts that sort
// first. The window ranks by the user's locale-aware, case-sensitive collation; RankByBytes by byte values.
using RankTexts = std::function<std::vector<int>(const std::vector<std::string>&)>;
[[nodiscard]] std::vector<int> RankByBytes(const std::vector<std::string>& texts);

// Sorts the data rows by one column: "size" (column 6) as numbers, largest first, empty or non-numeric cells
// counting as 0; every other column by rankTexts, ascending. Among equal cells the order is that of a
// selection sort that takes the first best row. Then the row of the ring that was current is current again.
void SortGrid(Grid& grid, int column, const RankTexts& rankTexts);

// How a cell of the table is painted: a background and a text colour (0xBBGGRR), or nothing for the grid's
// default painting (the header row, and rows without a type text that are not current).
struct CellColours {
    std::uint32_t background;
    std::optional<std::uint32_t> text;  // nothing: the grid's font colour
};
[[nodiscard]] std::optional<CellColours> RowColours(const Grid& grid, int row);

// A cell of the table by column and row (row 0 is the header).
struct GridCell {
    int column = 0;
    int row = 0;
};

// The popup menu opens: over a cell, its row becomes current and its column is remembered in PopupCol; where
// no cell lies (below the last row, or opened from the keyboard) nothing changes.
void RTableContextPopup(Session& session, std::optional<GridCell> cell);

// What "cell to clipboard" copies: the text of column PopupCol of the current row; empty when there is no
// such cell.
[[nodiscard]] std::string CellToClipboardText(const Session& session);

}  // namespace tonvale
