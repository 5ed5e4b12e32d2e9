#pragma once

#include <cstdint>

namespace tonvale {

// A stretch of bytes, first to last inclusive.
struct ByteStretch {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

}  // namespace tonvale
