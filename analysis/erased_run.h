#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace tonvale {

// How many bytes at the front of bytes are 0xFF (erased flash). Compares 64 bytes at a time, as words that the
// compiler can test together, then a word and a byte at a time: the free-block search and the gap extension walk
// through megabytes of erased flash.
[[nodiscard]] inline std::size_t ErasedRunLength(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kErasedWord = ~std::uint64_t{0};
    constexpr std::size_t kStretch = 64;
    std::size_t at = 0;
    for (; at + kStretch <= bytes.size(); at += kStretch) {
        std::array<std::uint64_t, kStretch / 8> words;
        std::memcpy(words.data(), bytes.data() + at, kStretch);
        std::uint64_t all = kErasedWord;
        for (const std::uint64_t word : words) all &= word;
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
