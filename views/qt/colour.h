#pragma once

#include <cstdint>

#include <QColor>
#include <QRgb>

namespace tonvale {

// Colours inside the program are 0xBBGGRR; these convert them at the Qt edge.
[[nodiscard]] inline QRgb ToQRgb(std::uint32_t bgr) {
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}
[[nodiscard]] inline QColor ToQColor(std::uint32_t bgr) {
    return QColor(ToQRgb(bgr));
}

}  // namespace tonvale
