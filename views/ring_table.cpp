#include "views/ring_table.h"

namespace tonvale {
namespace {

constexpr int kTypeColumn = 2;

bool HasRow(const Grid& grid, int row) {
    return row >= 0 && row < grid.RowCount();
}

}  // namespace

std::optional<CellColours> RowColours(const Grid& grid, int row) {
    if (row <= 0) return std::nullopt;
    if (row == grid.currentRow) return CellColours{0x000000, 0xFFFFFF};
    const std::string& type = grid.Cell(kTypeColumn, row);
    if (type.empty()) return std::nullopt;
    if (type == "wav") return CellColours{0xC6C6D0, std::nullopt};
    if (type == "mid") return CellColours{0xD0C6C6, std::nullopt};
    if (type.find("rt (") != std::string::npos) return CellColours{0xC6D0C6, std::nullopt};
    return CellColours{0xC6C6C6, std::nullopt};
}

void RTableContextPopup(Grid& table, std::uint8_t& PopupCol, std::optional<GridCell> cell) {
    if (!cell) return;
    table.currentRow = cell->row;
    PopupCol = static_cast<std::uint8_t>(cell->column);
}

std::string CellToClipboardText(const Grid& table, std::uint8_t PopupCol) {
    if (!HasRow(table, table.currentRow) || PopupCol >= Grid::kColumns) return {};
    return table.Cell(PopupCol, table.currentRow);
}

}  // namespace tonvale
