#pragma once

#include <optional>

#include <QTableView>

#include "core/session.h"
#include "views/ring_table.h"

class QMenu;

namespace tonvale {

class RingTableModel;

// The ring table: a view of the Session's grid with its header row, whole-row selection and the row colours.
// A press on a header cell sorts by that column, a drag on a column border only resizes it; opening the popup over a cell makes its row current.
class RingTableView final : public QTableView {
    Q_OBJECT
public:
    RingTableView(Session& session, QWidget* parent);

    // Shows the grid again, whole: its cells, its current row and its top row.
    void Refresh();
    // The menu that opens on a right-click, the menu key or Shift+F10.
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Shift+F10 and the menu key open the popup at the current row.
    void keyPressEvent(QKeyEvent* event) override;
    // Scrolls a cell's row into view, never the columns: the first column stays in reach.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowPosition();
    void OpenPopup(std::optional<GridCell> cell, QPoint globalPos);
    void OpenPopupAtCurrentRow();

    Session& session_;
    RingTableModel* model_;
    QMenu* popup_ = nullptr;
    bool showing_ = false;  // the view follows the grid; its own signals must not write back
};

}  // namespace tonvale
