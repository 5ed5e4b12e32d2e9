#pragma once

#include <QIcon>
#include <QPixmap>

namespace tonvale {

// The program's own art, painted at run time: a handset sending out sound waves.
[[nodiscard]] QPixmap Logo(int size = 64);
[[nodiscard]] QIcon AppIcon();

}  // namespace tonvale
