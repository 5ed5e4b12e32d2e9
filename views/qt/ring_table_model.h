#pragma once

#include <QAbstractTableModel>

#include "core/grid.h"

namespace tonvale {

// A view of the ring table's cells: grid row 0 is the header, grid row r + 1 is model row r. It owns no
// cells; Refresh after the grid changed.
class RingTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    RingTableModel(const Grid& grid, QObject* parent);

    void Refresh();

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const Grid& grid_;
};

}  // namespace tonvale
