#include "app/art.h"

#include <QPainter>

namespace tonvale {

QPixmap Logo(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    // The handset: a dark body, a pale screen and a keypad of dots.
    painter.setPen(QPen(QColor(28, 40, 72), 1.5));
    painter.setBrush(QColor(52, 74, 128));
    painter.drawRoundedRect(QRectF(4, 8, 22, 50), 5, 5);
    painter.setBrush(QColor(190, 226, 196));
    painter.drawRect(QRectF(8, 14, 14, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(214, 222, 240));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawEllipse(QPointF(10 + column * 5, 34 + row * 5.5), 1.6, 1.6);

    // Three waves leaving the handset, the outer ones fainter; the right third stays free for the title.
    painter.setBrush(Qt::NoBrush);
    const QColor wave(46, 150, 70);
    for (int i = 0; i < 3; ++i) {
        QColor colour = wave;
        colour.setAlpha(255 - i * 70);
        painter.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
        const qreal radius = 6 + i * 5;
        painter.drawArc(QRectF(27 - radius, 22 - radius, 2 * radius, 2 * radius), -50 * 16, 100 * 16);
    }
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) icon.addPixmap(Logo(size));
    return icon;
}

}  // namespace tonvale
