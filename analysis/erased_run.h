#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace tonvale {

// How many bytes at the front of bytes are 0xFF (erased flash). Compares 256 bytes at a time, as words that the
// compiler can test together, then a word and a byte at a time: the free-block search and the gap extension walk
// through megabytes of erased flash.
[[nodiscard]] inline std::size_t ErasedRunLength(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kErasedWord = ~std::uint64_t{0};
    constexpr std::size_t kStretch = 256;
    std::size_t at = 0;
    for (; at + kStretch <= bytes.size(); at += kStretch) {
        std::uint64_t all = kErasedWord;
        for (std::size_t k = 0; k < kStretch; k += 8) {  // loaded straight from the image, not through a copy
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at + k, 8);
            all &= word;
        }
        if (all != kErasedWord) break;
    }
    for (std::uint64_t word = 0; at + 8 <= bytes.size(); at += 8) {
        std::memcpy(&word, bytes.data() + at, 8);
        if (word != kErasedWord) break;
    }
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    return at;
}

}  // namespace tonvale
