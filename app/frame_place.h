#pragma once

#include <optional>

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tonvale {

// Where a window's frame goes that is wanted at frame's place: there when it fits inside the screen's
// available area, otherwise moved just enough to lie inside it.
[[nodiscard]] QPoint PlaceInside(QRect frame, QRect area);

// Puts a top-level window's frame, its outer rectangle, at topLeft on the screen (moved just enough to lie
// inside the screen's available area) and, when given, makes the frame outerSize large. A window manager frames a window only after it is shown, so the frame is first
// taken as what is known of it then, and the window is placed again once it is exposed and its frame is
// known. Call before or after show().
void PlaceByFrame(QWidget& window, QPoint topLeft, std::optional<QSize> outerSize = std::nullopt);

}  // namespace tonvale
