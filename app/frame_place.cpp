#include "app/frame_place.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tonvale {
namespace {

const QString kPlacerName = QStringLiteral("tonvale-frame-placer");

// The screen's area that windows may take (without panels and docks) of the screen where topLeft lies.
QRect AvailableArea(const QWidget& window, QPoint topLeft) {
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr) screen = window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Places the client so that the frame, as the window knows it now, stands where it is wanted, or as near
// there as keeps it inside the screen's available area.
void Apply(QWidget& window, QPoint topLeft, std::optional<QSize> outerSize) {
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    const QSize client = outerSize ? outerSize->shrunkBy(frame).expandedTo(QSize(1, 1)) : window.size();
    const QPoint place = PlaceInside(QRect(topLeft, client.grownBy(frame)), AvailableArea(window, topLeft));
    window.setGeometry(QRect(place + QPoint(frame.left(), frame.top()), client));
}

// Waits for the window's next exposure, places the window by its frame then, and goes. The native window
// may not exist yet: the widget's show gives it.
class FramePlacer final : public QObject {
public:
    FramePlacer(QWidget& window, QPoint topLeft, std::optional<QSize> outerSize)
        : QObject(&window), window_(window), topLeft_(topLeft), outerSize_(outerSize) {
        setObjectName(kPlacerName);
        window.installEventFilter(this);
        WatchHandle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            WatchHandle();
        } else if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
            Apply(window_, topLeft_, outerSize_);
            handle_->removeEventFilter(this);
            window_.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void WatchHandle() {
        QWindow* handle = window_.windowHandle();
        if (handle == nullptr || handle == handle_) return;
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        handle_->installEventFilter(this);
    }

    QWidget& window_;
    QPoint topLeft_;
    std::optional<QSize> outerSize_;
    QPointer<QWindow> handle_;
};

}  // namespace

QPoint PlaceInside(QRect frame, QRect area) {
    if (area.isEmpty()) return frame.topLeft();
    // Past the right or bottom edge it moves back; a frame larger than the area keeps its top-left inside.
    const int x = std::max(std::min(frame.left(), area.right() + 1 - frame.width()), area.left());
    const int y = std::max(std::min(frame.top(), area.bottom() + 1 - frame.height()), area.top());
    return {x, y};
}

void PlaceByFrame(QWidget& window, QPoint topLeft, std::optional<QSize> outerSize) {
    delete window.findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly);  // a pending placing gives way
    const QWindow* handle = window.windowHandle();
    if (window.isVisible() && handle != nullptr && handle->isExposed()) {
        Apply(window, topLeft, outerSize);  // framed already
        return;
    }
    if (window.testAttribute(Qt::WA_WState_Created)) {
        Apply(window, topLeft, outerSize);
    } else {
        // A window not yet created takes a move as its frame's place, unless its first show still has to size
        // it: Qt then forgets that the place included the frame.
        if (outerSize)
            window.resize(*outerSize);
        else if (!window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        window.move(PlaceInside(QRect(topLeft, window.size()), AvailableArea(window, topLeft)));
    }
    new FramePlacer(window, topLeft, outerSize);
}

}  // namespace tonvale
