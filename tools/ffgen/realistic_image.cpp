#include "tools/ffgen/realistic_image.h"

#include <stdexcept>

namespace tonvale::ffgen {
namespace {

constexpr std::int64_t kPresetSize = 0x1000000;

// A small deterministic generator, so the preset is the same everywhere.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    std::int32_t Below(std::int32_t limit) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((state_ >> 8) % static_cast<std::uint32_t>(limit));
    }

private:
    std::uint32_t state_;
};

// count rings of mixed kinds; about one in twelve has a gap in front, of 0xFF or of 0x00.
std::vector<Ring> MixedRings(std::int32_t count, std::uint32_t seed) {
    Dice dice(seed);
    std::vector<Ring> rings;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto id = static_cast<std::uint8_t>(1 + (i + seed) % 0x85);
        const std::int32_t kind = dice.Below(100);
        Ring ring = kind < 10   ? EmptySlot(id)
                    : kind < 45 ? Srt(id, 10 + dice.Below(290))
                    : kind < 60 ? X01(id, 2 * (100 + dice.Below(1900)))
                    : kind < 85 ? Wav(id, 1000 + dice.Below(15000))
                                : Mid(id, 500 + dice.Below(7500));
        const std::int32_t gap = dice.Below(100);
        if (ring.type != RingType::Empty && gap < 8)
            ring = WithGap(ring, 16 + dice.Below(600), gap < 4 ? std::uint8_t{0xFF} : std::uint8_t{0x00});
        rings.push_back(ring);
    }
    return rings;
}

// A RIT whose data must end before limit.
PlacedRit PlaceRit(ImageBuilder& image, std::int64_t offset, std::int64_t dataOffset, std::int64_t limit,
                   std::int32_t count, std::uint32_t seed) {
    const std::vector<Ring> rings = MixedRings(count, seed);
    image.Run(offset, dataOffset - offset, 0xFF);
    PlacedRit rit = image.Rit(offset, dataOffset, rings);
    if (rit.dataEnd > limit) throw std::logic_error("ffgen: the preset's ring data overruns its area");
    return rit;
}

// A table of small 32-bit numbers: every 8 bytes of it pass for a RIT entry.
void NumberTable(ImageBuilder& image, std::int64_t offset, std::int32_t records) {
    for (std::int32_t k = 0; k < records; ++k)
        image.Bytes(offset + 8 * k,
                    {static_cast<std::uint8_t>(1 + k % 0x70), 0, 0, 0, static_cast<std::uint8_t>(k * 3), 0, 0, 0});
}

}  // namespace

PresetImage RealisticImage() {
    ImageBuilder image(kPresetSize);
    image.Noise(0, kPresetSize, 0x7A11E5);
    PresetImage preset;
    preset.model = "TV16";
    image.Signature(0, preset.model);

    image.Rit(0x200000, 0x200000, EmptySlots(99));
    NumberTable(image, 0x340000, 64);
    image.Rit(0xB00010, 0xB00010, EmptySlots(40));

    preset.rits.push_back(PlaceRit(image, 0x880000, 0x881000, 0x960000, 180, 11));
    preset.rits.push_back(PlaceRit(image, 0xA40008, 0xA40800, 0xB00000, 130, 23));
    preset.rits.push_back(PlaceRit(image, 0xC80004, 0xC80400, 0xD80000, 110, 37));

    preset.erased = {{0x3C0000, 0x8000}, {0x960000, 0x40000}, {0xD90000, 0x10000}, {0xE00000, 0x200000}};
    for (const Stretch& stretch : preset.erased) {
        // Code bytes on either side, so each stretch is exactly as long as listed.
        image.Run(stretch.start - 1, 1, 0x5A).Run(stretch.start, stretch.length, 0xFF);
        if (stretch.start + stretch.length < kPresetSize) image.Run(stretch.start + stretch.length, 1, 0x5A);
    }

    preset.bytes = image.Take();
    return preset;
}

}  // namespace tonvale::ffgen
