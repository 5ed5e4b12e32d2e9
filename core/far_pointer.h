#pragma once

#include <array>
#include <cstdint>

namespace tonvale {

// A far pointer as stored: in-page offset low, in-page offset high, page low, page high.
using FarBytes = std::array<std::uint8_t, 4>;

// The address a far pointer designates: page * pageSize + in-page offset (32-bit, wrapping).
[[nodiscard]] std::int32_t FarAddress(std::int32_t pageSize, FarBytes bytes);

// The file offset a far pointer designates in an image that starts at base.
[[nodiscard]] std::int32_t DecodeFar(std::int32_t pageSize, std::int32_t base, FarBytes bytes);

// The far pointer to a file offset. pageSize must be positive; page and in-page offset keep their low 16 bits.
[[nodiscard]] FarBytes EncodeFar(std::int32_t pageSize, std::int32_t base, std::int32_t offset);

}  // namespace tonvale
