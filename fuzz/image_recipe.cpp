/*
 * Converts between raw fuzz inputs and image recipes, and turns a recipe into the options and
 * image bytes an analysis runs on. Decoding accepts input of any length, and the values are
 * brought into range later, when options, size and image are made from the recipe. Encoding is the
 * inverse used for seeds, so its field order and widths must match the decoder's.
 */
#include "fuzz/image_recipe.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "analysis/identify_image.h"
#include "fuzz/byte_reader.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale::fuzz {
namespace {

// The 1 counts both ends, so that the largest image can be reached too.
constexpr std::int64_t kSizeSpan = kLargestImage - kSmallestImage + 1;
constexpr std::uint8_t kFirstOddText = 240;
// Texts an edit box may hold that are not plain counts: empty, signed, hexadecimal, too large, with blanks.
constexpr std::array<std::string_view, 12> kOddTexts = {"",   "-1", "abc",  "2147483647", "2147483648", " 7",
                                                        "7 ", "+7", "0x10", "$FFFFFFFF",  "x7FFFFFFF",  "007"};
// The least FreeLen tried: the free-block search probes every (FreeLen + 1)-th byte and logs every run it finds,
// so shorter lengths only make an input slow, not new.
constexpr int kLeastFreeLen = 1024;
constexpr int kFreeLenStep = 512;

// Codes 0 to 239 give a count and 240 to 255 an odd text. With least 1024 and step 512, code 3
// gives 2560; code 241 gives -1, and code 252 wraps round to the first odd text.
std::string OptionText(std::uint8_t code, int least, int step) {
    if (code >= kFirstOddText) return std::string(kOddTexts[(code - kFirstOddText) % kOddTexts.size()]);
    return std::to_string(least + code * step);
}

}  // namespace

std::uint8_t MinRingsCode(int rings) {
    // Stops at 239, as a higher code would select an odd text: 300 rings are stored as 239.
    return static_cast<std::uint8_t>(std::clamp(rings, 0, kFirstOddText - 1));
}

ImageRecipe DecodeRecipe(std::span<const std::uint8_t> input) {
    ByteReader reader(input);
    ImageRecipe recipe;
    recipe.optionBits = reader.Byte();
    recipe.imageBits = reader.Byte();
    recipe.minRingsText = reader.Byte();
    recipe.freeLenText = reader.Byte();
    // The reads must stay in this order, as each takes its bytes off the front. The fixed fields
    // use ten bytes, and a shorter input gives zeros and an empty window.
    recipe.sizeAbove = static_cast<std::uint32_t>(reader.Number(3));
    recipe.windowOffset = static_cast<std::uint32_t>(reader.Number(3));
    recipe.window.assign(reader.Rest().begin(), reader.Rest().end());
    return recipe;
}

std::vector<std::uint8_t> EncodeRecipe(const ImageRecipe& recipe) {
    std::vector<std::uint8_t> bytes = {recipe.optionBits, recipe.imageBits, recipe.minRingsText, recipe.freeLenText};
    // Three bytes each, low byte first, as Number(3) reads them; bits above the 24th are not kept.
    for (const std::uint32_t number : {recipe.sizeAbove, recipe.windowOffset})
        for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    bytes.insert(bytes.end(), recipe.window.begin(), recipe.window.end());
    return bytes;
}

Options OptionsOf(const ImageRecipe& recipe) {
    const auto bit = [&](std::uint8_t mask) { return (recipe.optionBits & mask) != 0; };
    Options options;
    options.CheckZeros = bit(option_bit::kCheckZeros);
    options.SearchFree = bit(option_bit::kSearchFree);
    options.LogGAPS = bit(option_bit::kLogGaps);
    options.CheckFistRIT = bit(option_bit::kFirstRitOnly);
    options.FilterTab = bit(option_bit::kFilterTable);
    options.MinNumRing = OptionText(recipe.minRingsText, 0, 1);
    options.FreeLen = OptionText(recipe.freeLenText, kLeastFreeLen, kFreeLenStep);
    return options;
}

std::int64_t ImageSizeOf(const ImageRecipe& recipe) {
    // The remainder keeps the size from kSmallestImage to kLargestImage, whatever the input holds.
    return kSmallestImage + recipe.sizeAbove % kSizeSpan;
}

std::vector<std::uint8_t> ImageOf(const ImageRecipe& recipe, std::vector<std::uint8_t> room) {
    const std::int64_t size = ImageSizeOf(recipe);
    ffgen::ImageBuilder image(std::move(room), size, (recipe.imageBits & image_bit::kZeroFill) != 0 ? 0x00 : 0xFF);
    if ((recipe.imageBits & image_bit::kNoSignature) == 0) image.Signature();
    const std::int64_t offset = recipe.windowOffset % size;
    // The offset is below size, so there is room for at least one byte; a window that would run
    // past the image's end is cut there.
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(std::ssize(recipe.window), size - offset));
    image.Bytes(offset, std::span(recipe.window).first(count));
    return image.Take();
}

}  // namespace tonvale::fuzz
