/*
 * Copies the Session's meter pixels to the screen at their own size and hands the pointer's row to
 * the meter functions. The widget keeps no picture or labels itself; its signals tell listeners
 * when to read the Session again.
 */
#include "views/qt/meter_widget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "views/meter.h"
#include "views/qt/colour.h"

namespace tonvale {
namespace {

int RowOf(const QMouseEvent* event) {
    return event->position().toPoint().y();
}

}  // namespace

MeterWidget::MeterWidget(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    // The fixed size makes a widget row equal a picture row, so RowOf needs no scaling.
    setFixedSize(Meter::kWidth, Meter::kHeight);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
}

void MeterWidget::paintEvent(QPaintEvent*) {
    const auto& pixels = session_.meter.pixels;
    if (pixels.size() != std::size_t{Meter::kWidth} * Meter::kHeight) return;  // nothing drawn yet
    QImage picture(Meter::kWidth, Meter::kHeight, QImage::Format_RGB32);
    for (int y = 0; y < Meter::kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < Meter::kWidth; ++x)
            line[x] = ToQRgb(pixels[static_cast<std::size_t>(y) * Meter::kWidth + x]);
    }
    QPainter(this).drawImage(0, 0, picture);
}

void MeterWidget::mouseMoveEvent(QMouseEvent* event) {
    MeterMouseMove(session_.meter, RowOf(event));
    emit readOutChanged();
}

void MeterWidget::mousePressEvent(QMouseEvent* event) {
    // The call has already changed the table and page when the signal goes out; a press that
    // selects nothing stays silent.
    if (MeterMouseDown(session_.meter, session_.table, session_.activePage, RowOf(event))) emit rowSelected();
}

}  // namespace tonvale
