#pragma once

#include <cstdint>

#include "core/options.h"

namespace tonvale {

// The analysis options that are numbers, converted from their edit boxes' texts at each use, so an edit made
// while a command runs takes effect at the next use. Each throws ConvertError naming the text when the text is
// not a whole number, or when the number is negative.

// M: the least number of entries of a RIT candidate (MinNumRing).
[[nodiscard]] std::int32_t MinRingCount(const Options& options);
// L: a reported free block must be longer than L bytes (FreeLen).
[[nodiscard]] std::int32_t FreeBlockLength(const Options& options);

}  // namespace tonvale
