#pragma once

#include <array>
#include <string>
#include <vector>

namespace tonvale {

// The ring table as text cells: row 0 is the header, the rest one row per ring.
class Grid {
public:
    static constexpr int kColumns = 7;
    using Row = std::array<std::string, kColumns>;

    Grid() : rows_(2) {}

    [[nodiscard]] int RowCount() const { return static_cast<int>(rows_.size()); }
    // Rows kept keep their cells; new rows are empty. A current or top row that no longer exists moves to the
    // last row, as a string grid's does.
    void SetRowCount(int count) {
        rows_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
        if (currentRow >= RowCount()) currentRow = RowCount() - 1;
        if (topRow >= RowCount()) topRow = RowCount() - 1;
    }

    // Makes room for count rows at once, so a table filled in parts is not moved again with each part.
    void Reserve(int count) { rows_.reserve(static_cast<std::size_t>(count < 0 ? 0 : count)); }
    // Puts row in front of the last row: a table being filled keeps an empty row at its end.
    void InsertBeforeLastRow(Row row) { rows_.insert(rows_.empty() ? rows_.end() : rows_.end() - 1, std::move(row)); }

    [[nodiscard]] const std::string& Cell(int column, int row) const { return rows_.at(row).at(column); }
    void SetCell(int column, int row, std::string text) { rows_.at(row).at(column) = std::move(text); }
    [[nodiscard]] const Row& RowAt(int row) const { return rows_.at(row); }
    [[nodiscard]] Row& RowAt(int row) { return rows_.at(row); }

    int currentRow = 1;  // the selected row
    int topRow = 1;      // the first data row in view

private:
    std::vector<Row> rows_;
};

}  // namespace tonvale
