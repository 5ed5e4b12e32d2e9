#include "app/frame_place.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tonvale {
namespace {

const QString kPlacerName = QStringLiteral("tonvale-frame-placer");

// Places the client so that the frame, as the window knows it now, stands where it is wanted.
void Apply(QWidget& window, QPoint topLeft, std::optional<QSize> outerSize) {
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    const QSize client = outerSize ? outerSize->shrunkBy(frame).expandedTo(QSize(1, 1)) : window.size();
    window.setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), client));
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
        window.move(topLeft);
    }
    new FramePlacer(window, topLeft, outerSize);
}

}  // namespace tonvale
