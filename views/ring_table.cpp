/*
 * Picks row colours from the grid's current row and type texts, and ties the popup to the
 * clipboard copy through currentRow and PopupCol, which the one sets and the other reads.
 */
#include "views/ring_table.h"

#include <string_view>

#include "core/ring_kinds.h"

namespace tonvale {
namespace {

constexpr int kTypeColumn = 2;

// The kind a type cell names: a srt's text carries its note count, and any text holding "rt (" counts as one.
const RingKind& KindOfText(std::string_view text) {
    if (text.find("rt (") != std::string_view::npos) return KindOf(RingType::Srt);
    for (const RingKind& kind : kRingKinds)
        if (kind.type != RingType::Srt && !kind.text.empty() && text == kind.text) return kind;
    return kOtherKind;
}

bool HasRow(const Grid& grid, int row) {
    return row >= 0 && row < grid.RowCount();
}

}  // namespace

std::optional<CellColours> RowColours(const Grid& grid, int row) {
    // Comes before the current-row test, so a currentRow of 0 never highlights the header.
    if (row <= 0) return std::nullopt;
    if (row == grid.currentRow) return CellColours{0x000000, 0xFFFFFF};
    const std::string& type = grid.Cell(kTypeColumn, row);
    // Only an empty type keeps default painting; an unknown text still gets kOtherKind's colour.
    if (type.empty()) return std::nullopt;
    return CellColours{KindOfText(type).rowColour, std::nullopt};
}

void RTableContextPopup(Grid& table, std::uint8_t& PopupCol, std::optional<GridCell> cell) {
    if (!cell) return;
    table.currentRow = cell->row;
    PopupCol = static_cast<std::uint8_t>(cell->column);
}

std::string CellToClipboardText(const Grid& table, std::uint8_t PopupCol) {
    // Row 0 passes, so a header caption can be copied too.
    if (!HasRow(table, table.currentRow) || PopupCol >= Grid::kColumns) return {};
    return table.Cell(PopupCol, table.currentRow);
}

}  // namespace tonvale
