#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace tonvale {

// How many bytes at the front of bytes are 0xFF (erased flash). Compares a word at a time: the free-block
// search and the gap extension walk through megabytes of erased flash.
[[nodiscard]] inline std::size_t ErasedRunLength(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kErasedWord = ~std::uint64_t{0};
    std::size_t at = 0;
    for (std::uint64_t word = 0; at + 8 <= bytes.size(); at += 8) {
        std::memcpy(&word, bytes.data() + at, 8);
        if (word != kErasedWord) break;
    }
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    return at;
}

}  // namespace tonvale
