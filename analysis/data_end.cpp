#include "analysis/data_end.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tonvale {
namespace {

// Bytes tested together, as words, before the exact test runs on any of their positions: nearly every stretch of
// data holds no candidate at all, and the test of a whole stretch compiles to a few vector compares.
constexpr std::size_t kStretch = 64;

// The 8 bytes at p as a word, loaded straight from the image: through a copy of the whole stretch, the words
// would be stored and loaded again.
std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool EndsSrt(const std::uint8_t* g) {
    return g[1] == 0xFF && g[3] == 0x00 && (g[0] == 0xFC || g[0] == 0xFD || (g[2] == 0x00 && g[0] != 0xFA));
}

bool EndsX01(const std::uint8_t* g) {
    return g[0] <= 5 && g[1] == 0 && g[2] == 0 && g[3] == 0;
}

// The first position at, from 0 in steps of step up to kScanLimit with 4 bytes behind it, where ends(at) holds;
// 0 when there is none. maybe(stretch) must hold for every stretch of kStretch positions (and the 3 bytes behind
// its last) that holds such a position; it is tested on whole stretches before any exact test.
template <std::size_t step, class Maybe, class Ends>
std::int32_t FirstEnd(std::span<const std::uint8_t> bytes, Maybe maybe, Ends ends) {
    if (bytes.size() < 4) return 0;
    const std::uint8_t* data = bytes.data();
    const std::size_t last = std::min(kScanLimit, bytes.size() - 4);  // the last position that may end the data
    std::size_t at = 0;
    for (; at + kStretch - step <= last && at + kStretch + 2 <= bytes.size(); at += kStretch) {
        if (!maybe(data + at)) continue;
        for (std::size_t k = 0; k < kStretch; k += step)
            if (ends(data + at + k)) return static_cast<std::int32_t>(at + k + 4);
    }
    for (; at <= last; at += step)
        if (ends(data + at)) return static_cast<std::int32_t>(at + 4);
    return 0;
}

}  // namespace

std::int32_t SrtLength(std::span<const std::uint8_t> bytes) {
    // A group can end the melody only if its second byte is 0xFF and its fourth 0x00: a 32-bit lane of the
    // stretch's words that is zero once those two bytes are flipped to zero and the other two masked off.
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr std::uint64_t keep = little ? 0xFF00FF00FF00FF00u : 0x00FF00FF00FF00FFu;
    constexpr std::uint64_t marks = little ? 0x0000FF000000FF00u : 0x00FF000000FF0000u;
    const auto maybe = [](const std::uint8_t* stretch) {
        constexpr std::uint64_t low = 0x7FFFFFFF7FFFFFFFu;
        std::uint64_t zeroLanes = 0;
        for (std::size_t k = 0; k < kStretch; k += 8) {
            const std::uint64_t t = (Word(stretch + k) ^ marks) & keep;
            zeroLanes |= ~(((t & low) + low) | t | low);
        }
        return zeroLanes != 0;
    };
    return FirstEnd<4>(bytes, maybe, EndsSrt);
}

std::int32_t X01Length(std::span<const std::uint8_t> bytes) {
    // An end at an even position needs the two bytes from the next even position on to be zero: a zero 16-bit
    // lane in one of the words behind the stretch's first two bytes.
    const auto maybe = [](const std::uint8_t* stretch) {
        constexpr std::uint64_t low = 0x7FFF7FFF7FFF7FFFu;
        std::uint64_t zeroLanes = 0;  // the top bit of every 16-bit lane that is zero
        for (std::size_t k = 0; k < kStretch; k += 8) {
            const std::uint64_t w = Word(stretch + 2 + k);
            zeroLanes |= ~(((w & low) + low) | w | low);
        }
        return zeroLanes != 0;
    };
    return FirstEnd<2>(bytes, maybe, EndsX01);
}

}  // namespace tonvale
