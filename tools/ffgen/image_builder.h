#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "core/far_pointer.h"
#include "core/records.h"

namespace tonvale::ffgen {

inline constexpr std::int64_t kChunkSize = 0x100000;
inline constexpr std::int64_t kSignatureOffset = 0x7FF80;  // within a chunk
inline constexpr std::int64_t kModelOffset = 0x7FF70;      // within a chunk, 16 bytes before the signature

// One ring that ImageBuilder::Rit lays out. Types 0 (srt) and 1 (x01) get their data where the entry points;
// every other type but Empty gets a 6-byte header there with its data right behind it.
struct Ring {
    std::uint8_t id = 1;
    std::uint8_t type = RingType::Srt;  // RingType::Empty: an empty slot (type byte 0, pointer bytes zero)
    std::int32_t size = 0;              // bytes of sound data, the end mark of srt and x01 included
    std::int32_t gap = 0;               // bytes of gapFill in front of the ring's header or data
    std::uint8_t gapFill = 0xFF;
};

[[nodiscard]] Ring Srt(std::uint8_t id, std::int32_t notes);  // 4 * (notes + 1) bytes
[[nodiscard]] Ring X01(std::uint8_t id, std::int32_t size);   // size even and at least 4
[[nodiscard]] Ring Wav(std::uint8_t id, std::int32_t size);   // type 7
[[nodiscard]] Ring Mid(std::uint8_t id, std::int32_t size);
[[nodiscard]] Ring EmptySlot(std::uint8_t id);
// The ring with `bytes` bytes of fill in front of it.
[[nodiscard]] Ring WithGap(Ring ring, std::int32_t bytes, std::uint8_t fill = 0xFF);
// count empty slots with the ids 1, 2, ... 0x85, 1, 2, ...: neighbours never share an id.
[[nodiscard]] std::vector<Ring> EmptySlots(std::int32_t count);

// Where ImageBuilder::Rit put a ring.
struct PlacedRing {
    std::uint8_t id = 0;
    std::uint8_t type = 0;    // as the entry says; 255 for an empty slot
    std::int32_t entry = 0;   // file offset of its entry
    std::int32_t link = 0;    // what the entry points at: the header, or the data itself; 0 for an empty slot
    std::int32_t offset = 0;  // the first byte of sound data; 0 for an empty slot
    std::int32_t size = 0;
};

// A RIT that ImageBuilder::Rit wrote.
struct PlacedRit {
    std::int32_t offset = 0;        // its first entry
    std::vector<PlacedRing> rings;  // one per entry, in entry order
    std::int32_t dataEnd = 0;       // just past the last header or data byte laid out
    [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(rings.size()); }
};

// Builds synthetic FullFlash images: a size, a fill, a signature, RITs with their rings, and whatever raw bytes
// a case needs. Every write must lie inside the image (std::out_of_range otherwise).
class ImageBuilder {
public:
    explicit ImageBuilder(std::int64_t size = 8'000'000, std::uint8_t fill = 0xFF);
    // The same in room's memory: a caller that builds image after image hands the last one's bytes back.
    ImageBuilder(std::vector<std::uint8_t> room, std::int64_t size, std::uint8_t fill);

    ImageBuilder& Fill(std::uint8_t value);
    // "SIEMENS" at the signature place of a chunk, and the model bytes 16 bytes in front of it.
    ImageBuilder& Signature(std::int64_t chunk = 0, std::string_view model = "C65 ");
    ImageBuilder& Bytes(std::int64_t offset, std::span<const std::uint8_t> bytes);
    ImageBuilder& Bytes(std::int64_t offset, std::initializer_list<std::uint8_t> bytes);
    ImageBuilder& Text(std::int64_t offset, std::string_view text);
    // count bytes of one value from offset on: 0xFF for erased flash.
    ImageBuilder& Run(std::int64_t offset, std::int64_t count, std::uint8_t value);
    // count pseudo-random bytes, like code or packed data; the same for the same seed.
    ImageBuilder& Noise(std::int64_t offset, std::int64_t count, std::uint64_t seed);

    // Where the image starts in the 16 MiB address space: 0x1000000 - size.
    [[nodiscard]] std::int32_t Base() const;
    // The far pointer to a file offset of this image, with the default page size.
    [[nodiscard]] FarBytes Pointer(std::int64_t offset) const;

    // One 8-byte RIT entry: id, 0, type, 0, then the pointer bytes as given (any, implausible ones too).
    ImageBuilder& Entry(std::int64_t offset, std::uint8_t id, std::uint8_t type, FarBytes pointer);
    // A 6-byte header: the far pointer to dataOffset, then size low byte first.
    ImageBuilder& Header(std::int64_t offset, std::int64_t dataOffset, std::uint16_t size);
    // srt data: `notes` note groups, then the end group; 4 * (notes + 1) bytes.
    ImageBuilder& SrtData(std::int64_t offset, std::int32_t notes);
    // x01 data of size bytes (even, at least 4) whose last 4 bytes are its end mark.
    ImageBuilder& X01Data(std::int64_t offset, std::int32_t size);
    // size bytes of wav or mid data; none of them is 0x00 or 0xFF.
    ImageBuilder& SoundData(std::int64_t offset, std::int32_t size);

    // A RIT at offset with one entry per ring, and the rings' headers and data laid out one after another from
    // dataOffset on, each behind its gap. Returns where everything went.
    PlacedRit Rit(std::int64_t offset, std::int64_t dataOffset, std::span<const Ring> rings);
    PlacedRit Rit(std::int64_t offset, std::int64_t dataOffset, std::initializer_list<Ring> rings) {
        return Rit(offset, dataOffset, std::span<const Ring>(rings.begin(), rings.size()));
    }

    [[nodiscard]] std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    [[nodiscard]] const std::vector<std::uint8_t>& Build() const { return bytes_; }
    // Hands the bytes over, leaving the builder empty.
    [[nodiscard]] std::vector<std::uint8_t> Take() { return std::move(bytes_); }
    void WriteTo(const std::filesystem::path& path) const;

private:
    // Where count bytes from offset go; std::out_of_range unless they lie inside the image.
    std::uint8_t* Place(std::int64_t offset, std::int64_t count);

    std::vector<std::uint8_t> bytes_;
};

// Writes bytes to a file, replacing it; std::runtime_error when that fails.
void WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tonvale::ffgen
