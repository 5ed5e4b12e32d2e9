#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace tonvale {

// Texts inside the program are UTF-8 byte strings; these convert them at the Qt edge, and nowhere else.
[[nodiscard]] QString ToQString(std::string_view text);
[[nodiscard]] std::string ToUtf8(const QString& text);

}  // namespace tonvale
