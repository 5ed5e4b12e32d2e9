#include "core/far_pointer.h"

namespace tonvale {
namespace {

// Signed 32-bit arithmetic that wraps instead of overflowing.
std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The low byte of value div 256, with the division truncating toward zero.
std::uint8_t HighByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value / 256);
}

}  // namespace

std::int32_t FarAddress(std::int32_t pageSize, FarBytes bytes) {
    const std::int64_t inPage = bytes[0] + 256 * bytes[1];
    const std::int64_t page = bytes[2] + 256 * bytes[3];
    return Wrap(page * pageSize + inPage);
}

std::int32_t DecodeFar(std::int32_t pageSize, std::int32_t base, FarBytes bytes) {
    return Wrap(std::int64_t{FarAddress(pageSize, bytes)} - base);
}

FarBytes EncodeFar(std::int32_t pageSize, std::int32_t base, std::int32_t offset) {
    const std::int32_t address = Wrap(std::int64_t{base} + offset);
    const std::int32_t page = address / pageSize;
    const std::int32_t inPage = address % pageSize;
    return {static_cast<std::uint8_t>(inPage), HighByte(inPage), static_cast<std::uint8_t>(page), HighByte(page)};
}

}  // namespace tonvale
