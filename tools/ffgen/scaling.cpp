/*
 * Generates input whose listed order and address order can be set apart: a whole image with a ring
 * table, or a text list of free blocks. Both take a permutation from Places, which maps a list
 * index to a position in the image. The image code picks the kinds and sizes of the rings first
 * and only then places them, while the text code computes each address straight from its place.
 */
#include "tools/ffgen/scaling.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

#include "core/number_text.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale::ffgen {
namespace {

constexpr std::int64_t kImageSize = 0x1000000;
constexpr std::int64_t kRitOffset = 0x100000;
constexpr std::int64_t kDataOffset = 0x400000;
constexpr std::int64_t kBlocksOffset = 0x200000;

// Where item k of count goes among count places.
std::vector<std::int32_t> Places(std::int32_t count, Order order, std::uint32_t seed) {
    // places[k] is the position of list item k. For four items, descending gives 3, 2, 1, 0, so
    // the first item lies last.
    std::vector<std::int32_t> places(static_cast<std::size_t>(count));
    std::iota(places.begin(), places.end(), 0);
    if (order == Order::Descending) std::reverse(places.begin(), places.end());
    if (order == Order::Random) std::shuffle(places.begin(), places.end(), std::mt19937(seed));
    return places;
}

}  // namespace

Order OrderNamed(std::string_view name) {
    // Names match exactly, case included, so "Asc" throws.
    if (name == "asc") return Order::Ascending;
    if (name == "desc") return Order::Descending;
    if (name == "random") return Order::Random;
    throw std::invalid_argument("ffgen: the order is asc, desc or random, not " + std::string(name));
}

std::vector<std::uint8_t> ScalingImage(std::int32_t rings, Order order, std::uint32_t seed) {
    ImageBuilder image(kImageSize);
    image.Noise(0, kImageSize, seed);
    image.Signature();
    // Places seeds a generator of its own, so one seed gives the same rings in every order and
    // only their addresses change.
    std::mt19937 random(seed);
    std::vector<Ring> kinds;
    for (std::int32_t k = 0; k < rings; ++k) {
        const auto id = static_cast<std::uint8_t>(1 + k % 0x85);  // neighbours never share an id
        // Sizes run from 8 to 40 in steps of 4; a remainder of 7 gives 36.
        const auto size = static_cast<std::int32_t>(8 + random() % 9 * 4);
        switch (random() % 4) {
            case 0:
                // Srt takes a count instead of a size: 8 bytes give 1 and 40 give 9.
                kinds.push_back(Srt(id, size / 4 - 1));
                break;
            case 1:
                kinds.push_back(X01(id, size));
                break;
            case 2:
                kinds.push_back(Wav(id, size));
                break;
            default:
                kinds.push_back(Mid(id, size));
                break;
        }
    }
    // Each ring's header and data take one slot; the slots are laid out in address order of their places.
    const std::vector<std::int32_t> places = Places(rings, order, seed);
    std::vector<std::int32_t> byPlace(static_cast<std::size_t>(rings));
    // Inverts the permutation, so that the loop below can walk upwards through the addresses:
    // places 2, 0, 1 become byPlace 1, 2, 0.
    for (std::int32_t k = 0; k < rings; ++k) byPlace[static_cast<std::size_t>(places[static_cast<std::size_t>(k)])] = k;
    std::int64_t at = kDataOffset;
    for (const std::int32_t k : byPlace) {
        const Ring& ring = kinds[static_cast<std::size_t>(k)];
        // The entry's position follows the list index k, not the data's place: ring 3 has its
        // entry at 0x100018 wherever its data went.
        const std::int64_t entry = kRitOffset + 8 * std::int64_t{k};
        image.Entry(entry, ring.id, ring.type, image.Pointer(at));
        if (ring.type == RingType::Srt) {
            image.SrtData(at, ring.size / 4 - 1);
        } else if (ring.type == RingType::X01) {
            image.X01Data(at, ring.size);
        } else {
            // For wav and mid the entry points at this header, which in turn points at the sound
            // data right behind it. At most 40 bytes are stored, so the cast loses nothing.
            image.Header(at, at + kHeaderSize, static_cast<std::uint16_t>(ring.size));
            image.SoundData(at + kHeaderSize, ring.size);
            at += kHeaderSize;
        }
        at += ring.size;
    }
    if (at > kImageSize) throw std::invalid_argument("ffgen: that many rings do not fit the image");
    return image.Take();
}

std::string FreeBlocksText(std::int32_t blocks, std::int32_t size, std::int32_t gap, Order order, std::string_view MUL,
                           std::uint32_t seed) {
    // The sum is taken in 64 bits so that large arguments cannot wrap. The gap after the last
    // block counts too; a sum of exactly kImageSize still fits.
    if (kBlocksOffset + std::int64_t{blocks} * (std::int64_t{size} + gap) > kImageSize)
        throw std::invalid_argument("ffgen: that many blocks do not fit the image");
    std::string text = "RIT:" + Hex6(kRitOffset) + "\r\nNUM:256\r\nMUL:" + std::string(MUL) + "\r\n";
    // Lines are written in list order, so the places serve as they are, without the inversion
    // ScalingImage needs.
    for (const std::int32_t place : Places(blocks, order, seed)) {
        const std::int64_t start = kBlocksOffset + std::int64_t{place} * (std::int64_t{size} + gap);
        // The end address is inclusive. With size 16, gap 4 and place 2 the line reads
        // 200028-200037 ;16b.
        text += Hex6(start) + "-" + Hex6(start + size - 1) + " ;" + std::to_string(size) + "b\r\n";
    }
    return text;
}

}  // namespace tonvale::ffgen
