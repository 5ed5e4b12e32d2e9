#include "views/qt/ring_table_view.h"

#include <algorithm>
#include <array>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "views/qt/collator_rank.h"
#include "views/qt/ring_table_model.h"
#include "views/sort_grid.h"

namespace tonvale {
namespace {

// Widths in pixels, left to right. A larger Grid::kColumns would still compile, with 0 for the
// columns not listed.
constexpr std::array<int, Grid::kColumns> kColumnWidths = {18, 19, 98, 91, 92, 95, 64};
constexpr int kRowHeight = 15;

// The fixed row backgrounds are all light: the grid's text colour where it is dark, black where a palette
// (a dark one) makes it light.
QColor TextOnLightRow(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    return text.lightness() < 128 ? text : QColor(Qt::black);
}

// Rows with a colour get it over the whole cell and their text at the cell's top-left corner, without a
// margin; the others keep the default painting. The current row is shown by its colours, not by the
// selection highlight.
class RowColourDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const QVariant background = index.data(Qt::BackgroundRole);
        if (!background.isValid()) {
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->save();
        painter->fillRect(option.rect, background.value<QColor>());
        painter->setPen(foreground.isValid() ? foreground.value<QColor>() : TextOnLightRow(option.palette));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// The header row drawn flat: button-face cells with a line on their right and bottom, the text at the left.
class FlatHeader final : public QHeaderView {
public:
    explicit FlatHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(palette().color(QPalette::ButtonText));
        // A header can be painted without a model; its cells then stay blank.
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        // Leaves 2 pixels before the text and keeps it off the lines at the right and bottom.
        painter->drawText(rect.adjusted(2, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// Whether a press at x starts a resize of a column rather than a press on a header cell: the header takes a
// left-button press within its grip margin of a border between columns, or of the last column's right end,
// as the start of a resize drag.
bool StartsResize(const QHeaderView& header, const QMouseEvent& press) {
    if (press.button() != Qt::LeftButton) return false;
    const int x = press.position().toPoint().x();
    const int column = header.logicalIndexAt(x);
    if (column < 0) return false;
    const int grip = header.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &header);
    const int start = header.sectionViewportPosition(column);
    // The first visible column has no border on its left. For a column starting at 37 and 98 wide,
    // with a grip of 4, x from 37 to 40 and from 132 on start a resize.
    const bool atLeftBorder = x < start + grip && header.visualIndex(column) > 0;
    const bool atRightBorder = x > start + header.sectionSize(column) - grip;
    return atLeftBorder || atRightBorder;
}

}  // namespace

RingTableView::RingTableView(Session& session, QWidget* parent)
    : QTableView(parent), session_(session), model_(new RingTableModel(session.table, this)) {
    setHorizontalHeader(new FlatHeader(this));
    setModel(model_);
    setItemDelegate(new RowColourDelegate(this));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);  // rows are selected whole: Tab leaves the grid instead of walking its cells

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);  // a press sorts through the grid, it never selects a column
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setFixedHeight(kRowHeight);
    for (int column = 0; column < Grid::kColumns; ++column) header->resizeSection(column, kColumnWidths[column]);
    header->viewport()->installEventFilter(this);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!showing_) session_.table.topRow = value + 1;
    });
    // The grid scrolls up and down only: its first column stays in view, whatever key or wheel moves it.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0) horizontalScrollBar()->setValue(0);
    });
}

void RingTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index.isValid() ? index.siblingAtColumn(0) : index, hint);
}

void RingTableView::keyPressEvent(QKeyEvent* event) {
    const bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
        QTableView::keyPressEvent(event);
        return;
    }
    OpenPopupAtCurrentRow();
    event->accept();
}

void RingTableView::OpenPopupAtCurrentRow() {
    // From the keyboard there is no cell under a pointer: the current row and the remembered column stay as
    // they are, and the popup opens below that cell, or at the grid's corner when it is out of view.
    const Grid& grid = session_.table;
    QPoint at = viewport()->rect().topLeft();
    if (grid.currentRow >= 1 && grid.currentRow < grid.RowCount()) {
        const int column = std::min<int>(session_.PopupCol, Grid::kColumns - 1);
        const QRect place = visualRect(model_->index(grid.currentRow - 1, column));
        if (viewport()->rect().intersects(place)) at = place.bottomLeft();
    }
    OpenPopup(std::nullopt, viewport()->mapToGlobal(at));
}

void RingTableView::Refresh() {
    showing_ = true;
    model_->Refresh();
    // Lays the rows out now, so that the scroll bar has its new range before ShowPosition sets it;
    // a value beyond the old range would be cut off. Scroll changes caused by this fall under
    // showing_ and leave topRow alone.
    executeDelayedItemsLayout();
    showing_ = false;
    ShowPosition();
}

void RingTableView::ShowPosition() {
    showing_ = true;
    const Grid& grid = session_.table;
    // Any currentRow outside the data rows, the header's 0 included, means that no row is current.
    if (grid.currentRow >= 1 && grid.currentRow < grid.RowCount()) {
        selectionModel()->setCurrentIndex(model_->index(grid.currentRow - 1, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selectionModel()->clear();
    }
    // Comes after the selection because making a row current can scroll the view to it. With
    // currentRow 5 and topRow 3, model row 4 is selected and the bar set to 2.
    verticalScrollBar()->setValue(grid.topRow - 1);
    showing_ = false;
    // The colours of a row come from the grid, not from Qt's selection, so the whole viewport is
    // repainted.
    viewport()->update();
}

void RingTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // An invalid index comes from a cleared selection or a reset, not from the user's choice, so
    // the grid keeps its row.
    if (showing_ || !current.isValid()) return;
    session_.table.currentRow = current.row() + 1;
    viewport()->update();
}

void RingTableView::focusInEvent(QFocusEvent* event) {
    // Taking the focus without a current row makes the view pick its first row; the grid keeps its own.
    showing_ = true;
    QTableView::focusInEvent(event);
    showing_ = false;
    // Undoes whatever row the base class picked, as the flag kept it from reaching the grid.
    ShowPosition();
}

void RingTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    viewport()->update();
}

void RingTableView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        OpenPopupAtCurrentRow();
        return;
    }
    std::optional<GridCell> cell;
    if (const QModelIndex index = indexAt(event->pos()); index.isValid()) cell = GridCell{index.column(), index.row() + 1};
    OpenPopup(cell, event->globalPos());
}

bool RingTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != horizontalHeader()->viewport()) return QTableView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto& press = *static_cast<QMouseEvent*>(event);
            const int column = horizontalHeader()->logicalIndexAt(press.position().toPoint());
            // A press that starts a resize must not sort as well; one past the last column gives
            // -1.
            if (column >= 0 && !StartsResize(*horizontalHeader(), press)) {
                SortGrid(session_.table, column, RankByCollator);
                // Sorting moves cells between rows, so the model has to be reset, not just
                // repainted.
                Refresh();
            }
            // The press still goes on to the header below, which needs it to begin a resize drag.
            break;
        }
        case QEvent::MouseButtonRelease:
            viewport()->update();
            horizontalHeader()->viewport()->update();
            break;
        case QEvent::ContextMenu: {
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            const int column = horizontalHeader()->logicalIndexAt(menuEvent->pos());
            std::optional<GridCell> cell;
            // Row 0 stands for the header, so a right click on the third column's header gives
            // column 2, row 0.
            if (column >= 0 && menuEvent->reason() == QContextMenuEvent::Mouse) cell = GridCell{column, 0};
            OpenPopup(cell, menuEvent->globalPos());
            // Ends the event here, so the header does not handle it too.
            return true;
        }
        default:
            break;
    }
    return QTableView::eventFilter(watched, event);
}

void RingTableView::OpenPopup(std::optional<GridCell> cell, QPoint globalPos) {
    // Runs before the menu opens, so the table and PopupCol are already updated when the user
    // picks an entry. ShowPosition then brings the view in line with the grid, even when there is
    // no popup_ to open.
    RTableContextPopup(session_.table, session_.PopupCol, cell);
    ShowPosition();
    if (popup_) popup_->popup(globalPos);
}

}  // namespace tonvale
