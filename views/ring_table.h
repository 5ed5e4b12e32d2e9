#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/grid.h"

namespace tonvale {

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

// The popup menu opens: over a cell, its row becomes the table's current row and its column is remembered in
// PopupCol; where no cell lies (below the last row, or opened from the keyboard) nothing changes.
void RTableContextPopup(Grid& table, std::uint8_t& PopupCol, std::optional<GridCell> cell);

// What "cell to clipboard" copies: the text of column PopupCol of the current row; empty when there is no
// such cell.
[[nodiscard]] std::string CellToClipboardText(const Grid& table, std::uint8_t PopupCol);

}  // namespace tonvale
