#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/options.h"

namespace tonvale::fuzz {

// An image and the analysis options, as the analysis driver reads them from its input:
//   byte 0      option bits: 0 CheckZeros, 1 SearchFree, 2 LogGAPS, 3 CheckFistRIT, 4 FilterTab
//   byte 1      image bits: 0 filled with 0x00 (else erased, 0xFF), 1 no signature
//   byte 2      the text of MinNumRing, byte 3 the text of FreeLen (see OptionsOf)
//   bytes 4-6   the image's size above the smallest supported one, modulo the span of supported sizes
//   bytes 7-9   where the window lies, modulo the size
//   the rest    the window: bytes laid over the fill and the signature, cut at the image's end
// A small input so stands for a whole image, and the fuzzer's changes land where the analysis looks.
struct ImageRecipe {
    std::uint8_t optionBits = 0;
    std::uint8_t imageBits = 0;
    std::uint8_t minRingsText = 0;
    std::uint8_t freeLenText = 0;
    std::uint32_t sizeAbove = 0;
    std::uint32_t windowOffset = 0;
    std::vector<std::uint8_t> window;
};

namespace option_bit {
inline constexpr std::uint8_t kCheckZeros = 1 << 0;
inline constexpr std::uint8_t kSearchFree = 1 << 1;
inline constexpr std::uint8_t kLogGaps = 1 << 2;
inline constexpr std::uint8_t kFirstRitOnly = 1 << 3;
inline constexpr std::uint8_t kFilterTable = 1 << 4;
}  // namespace option_bit
namespace image_bit {
inline constexpr std::uint8_t kZeroFill = 1 << 0;
inline constexpr std::uint8_t kNoSignature = 1 << 1;
}  // namespace image_bit

// The text code that stands for a number in the MinNumRing field (0 .. 239).
[[nodiscard]] std::uint8_t MinRingsCode(int rings);

[[nodiscard]] ImageRecipe DecodeRecipe(std::span<const std::uint8_t> input);
[[nodiscard]] std::vector<std::uint8_t> EncodeRecipe(const ImageRecipe& recipe);

[[nodiscard]] Options OptionsOf(const ImageRecipe& recipe);
[[nodiscard]] std::int64_t ImageSizeOf(const ImageRecipe& recipe);
// The image, built in room's memory.
[[nodiscard]] std::vector<std::uint8_t> ImageOf(const ImageRecipe& recipe, std::vector<std::uint8_t> room = {});

}  // namespace tonvale::fuzz
