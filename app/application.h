#pragma once

#include <QFont>
#include <QString>

namespace tonvale {

// The program's name as the desktop shows it, its icon and its fonts. Call once, after the QApplication exists.
void ConfigureApplication();

// A font of the given family and pixel height. A family this machine lacks falls back to a near one.
[[nodiscard]] QFont PixelFont(const QString& family, int pixels, bool bold = false);

}  // namespace tonvale
