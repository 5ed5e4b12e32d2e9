// Writes the program's icon as PNG files of the icon theme's sizes: DIR/NxN/apps/tonvale.png.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <iostream>

#include "app/art.h"

namespace {

// The logo keeps its right third free for the title beside it; an icon stands alone, so it is centred.
QPixmap Icon(int size) {
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.drawPixmap(size * 10 / 64, 0, tonvale::Logo(size));
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: tonvale-render-icons DIR\n";
        return 2;
    }
    // Nothing is shown: the painting needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir) || !Icon(size).save(dir + QStringLiteral("/tonvale.png"))) {
            std::cerr << "tonvale-render-icons: cannot write " << dir.toStdString() << "/tonvale.png\n";
            return 2;
        }
    }
    return 0;
}
