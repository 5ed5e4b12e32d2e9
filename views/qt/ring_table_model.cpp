/*
 * Answers Qt's questions about the table straight from the grid, shifting rows by one because the
 * grid keeps its header in row 0. Nothing is cached, so a changed cell shows at the next repaint,
 * but a changed number of rows needs Refresh.
 */
#include "views/qt/ring_table_model.h"

#include <algorithm>

#include "views/qt/colour.h"
#include "views/qt/text.h"
#include "views/ring_table.h"

namespace tonvale {

RingTableModel::RingTableModel(const Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

void RingTableModel::Refresh() {
    // The grid has already changed by now, so nothing stands between the two calls. The reset
    // makes views drop their current index and selection, which must be set again afterwards.
    beginResetModel();
    endResetModel();
}

int RingTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, hence 0 for a valid parent. An empty grid would give -1 without the
    // max.
    return parent.isValid() ? 0 : std::max(grid_.RowCount() - 1, 0);
}

int RingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Grid::kColumns;
}

QVariant RingTableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row() + 1;
    // A command may change the grid while a dialog of its own repaints the view before the next refresh.
    if (!index.isValid() || row >= grid_.RowCount() || index.column() >= Grid::kColumns) return {};
    switch (role) {
        case Qt::DisplayRole:
            return ToQString(grid_.Cell(index.column(), row));
        case Qt::BackgroundRole:
            // An invalid result means the row has no colour, and RowColourDelegate then falls back
            // to default painting.
            if (const auto colours = RowColours(grid_, row)) return ToQColor(colours->background);
            return {};
        case Qt::ForegroundRole:
            // A row can have a background but no text colour of its own; the delegate then uses
            // the palette's.
            if (const auto colours = RowColours(grid_, row); colours && colours->text) return ToQColor(*colours->text);
            return {};
        default:
            return {};
    }
}

QVariant RingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (grid_.RowCount() == 0 || section < 0 || section >= Grid::kColumns) return {};
    return ToQString(grid_.Cell(section, 0));
}

Qt::ItemFlags RingTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace tonvale
