#pragma once

#include <cstdint>

#include "check/check_result.h"
#include "core/image.h"

namespace tonvale {

// Reads the NUM entries of the RIT at file offset RIT in a patched image as the analysis reads them (the image's
// own base, pages of 0x4000 bytes): every entry that is not empty must be a RIT entry whose pointer lies inside
// the image and leads to data that read back as its kind requires: a srt or x01 that ends, a header that gives
// a size the analysis takes and data inside the image. A bare wav (type 6, written without a header) carries no
// size, so its pointer is all there is to check.
[[nodiscard]] CheckPoint CheckRit(const Image& patched, std::int32_t RIT, std::int32_t NUM);

}  // namespace tonvale
