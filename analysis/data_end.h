#pragma once

#include <cstdint>
#include <span>

#include "core/records.h"

namespace tonvale {

// Ring data longer than this is not believed; a scan looks at no position past it.
inline constexpr std::size_t kScanLimit = kMaxRingSize;

// The length of srt data at the start of bytes: 4-byte groups up to the one that ends the melody, which counts;
// 0 when no group at a position up to kScanLimit ends it within bytes.
[[nodiscard]] std::int32_t SrtLength(std::span<const std::uint8_t> bytes);

// The length of x01 data at the start of bytes: it ends with the first 4 bytes, at an even distance up to
// kScanLimit, of a small value and three zeros, which count; 0 when there are none within bytes.
[[nodiscard]] std::int32_t X01Length(std::span<const std::uint8_t> bytes);

}  // namespace tonvale
