/*
 * Lays out synthetic flash images in one byte buffer. Small functions describe rings, and Rit
 * turns such a list into entries, headers and sound data while recording where each piece went.
 * Writes at an offset reach the buffer through Place, which checks the range first; only the
 * constructors and Fill set the whole buffer directly. All content is computed from arguments,
 * offsets and seeds, so the same calls give the same image. Pointers depend on the image size,
 * because an image ends where the address space ends.
 */
#include "tools/ffgen/image_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tonvale::ffgen {
namespace {

// Advances the caller's state by a fixed odd step and returns a scrambled copy of it, so
// successive calls give a sequence that depends only on the starting value. Unsigned arithmetic
// wraps by definition, which the multiplications rely on.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// For srt and x01 the entry points straight at the data, and an empty slot points at nothing.
bool HasHeader(std::uint8_t type) {
    return type != RingType::Srt && type != RingType::X01 && type != RingType::Empty;
}

}  // namespace

Ring Srt(std::uint8_t id, std::int32_t notes) {
    // The extra group is the end group: 3 notes take 16 bytes. Rit reverses this with size / 4 -
    // 1.
    return {id, RingType::Srt, 4 * (notes + 1)};
}
Ring X01(std::uint8_t id, std::int32_t size) {
    return {id, RingType::X01, size};
}
Ring Wav(std::uint8_t id, std::int32_t size) {
    return {id, RingType::Wav, size};
}
Ring Mid(std::uint8_t id, std::int32_t size) {
    return {id, RingType::Mid, size};
}
Ring EmptySlot(std::uint8_t id) {
    return {id, RingType::Empty, 0};
}

Ring WithGap(Ring ring, std::int32_t bytes, std::uint8_t fill) {
    ring.gap = bytes;
    ring.gapFill = fill;
    return ring;
}

std::vector<Ring> EmptySlots(std::int32_t count) {
    std::vector<Ring> rings;
    // i = 132 gives id 133 and i = 133 starts again at 1, so id 0 does not occur.
    for (std::int32_t i = 0; i < count; ++i) rings.push_back(EmptySlot(static_cast<std::uint8_t>(1 + i % 0x85)));
    return rings;
}

ImageBuilder::ImageBuilder(std::int64_t size, std::uint8_t fill) : bytes_(static_cast<std::size_t>(size), fill) {}

ImageBuilder::ImageBuilder(std::vector<std::uint8_t> room, std::int64_t size, std::uint8_t fill)
    : bytes_(std::move(room)) {
    // Every byte is overwritten with fill, so nothing of the earlier image remains; the memory is
    // reused when its capacity is large enough.
    bytes_.assign(static_cast<std::size_t>(size), fill);
}

std::uint8_t* ImageBuilder::Place(std::int64_t offset, std::int64_t count) {
    // A range may end exactly at the end: in 100 bytes, 4 bytes at 96 fit and 5 do not. Zero bytes
    // at offset 100 pass as well.
    if (offset < 0 || count < 0 || offset + count > Size())
        throw std::out_of_range("ffgen: " + std::to_string(count) + " bytes at " + std::to_string(offset) +
                                " do not fit an image of " + std::to_string(Size()) + " bytes");
    return bytes_.data() + offset;
}

ImageBuilder& ImageBuilder::Fill(std::uint8_t value) {
    std::fill(bytes_.begin(), bytes_.end(), value);
    return *this;
}

ImageBuilder& ImageBuilder::Signature(std::int64_t chunk, std::string_view model) {
    Text(chunk * kChunkSize + kSignatureOffset, "SIEMENS");
    // A longer model is cut to 4 bytes; a shorter one leaves the remaining bytes as they were.
    return Text(chunk * kChunkSize + kModelOffset, model.substr(0, 4));
}

ImageBuilder& ImageBuilder::Bytes(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    // Place runs before the copy begins, so a range that does not fit throws without changing the
    // image.
    std::copy(bytes.begin(), bytes.end(), Place(offset, static_cast<std::int64_t>(bytes.size())));
    return *this;
}

ImageBuilder& ImageBuilder::Bytes(std::int64_t offset, std::initializer_list<std::uint8_t> bytes) {
    return Bytes(offset, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

ImageBuilder& ImageBuilder::Text(std::int64_t offset, std::string_view text) {
    // Copies just the characters; no terminating zero is added.
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return Bytes(offset, bytes);
}

ImageBuilder& ImageBuilder::Run(std::int64_t offset, std::int64_t count, std::uint8_t value) {
    std::fill_n(Place(offset, count), count, value);
    return *this;
}

ImageBuilder& ImageBuilder::Noise(std::int64_t offset, std::int64_t count, std::uint64_t seed) {
    std::uint8_t* bytes = Place(offset, count);
    for (std::int64_t at = 0; at < count; at += 8) {
        const std::uint64_t word = SplitMix(seed);
        // The last word is cut to what is left: a count of 20 takes 8, 8 and 4 bytes.
        std::memcpy(bytes + at, &word, static_cast<std::size_t>(std::min<std::int64_t>(8, count - at)));
    }
    return *this;
}

std::int32_t ImageBuilder::Base() const {
    // An image of 8000000 bytes starts at 16777216 - 8000000 = 8777216, and one of 16 MiB at 0.
    return static_cast<std::int32_t>(kAddressSpaceEnd - Size());
}

FarBytes ImageBuilder::Pointer(std::int64_t offset) const {
    return EncodeFar(kDefaultPageSize, Base(), static_cast<std::int32_t>(offset));
}

ImageBuilder& ImageBuilder::Entry(std::int64_t offset, std::uint8_t id, std::uint8_t type, FarBytes pointer) {
    return Bytes(offset, {id, 0, type, 0, pointer[0], pointer[1], pointer[2], pointer[3]});
}

ImageBuilder& ImageBuilder::Header(std::int64_t offset, std::int64_t dataOffset, std::uint16_t size) {
    const FarBytes pointer = Pointer(dataOffset);
    return Bytes(offset, {pointer[0], pointer[1], pointer[2], pointer[3], static_cast<std::uint8_t>(size & 0xFF),
                          static_cast<std::uint8_t>(size >> 8)});
}

ImageBuilder& ImageBuilder::SrtData(std::int64_t offset, std::int32_t notes) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t k = 0; k < notes; ++k) {
        // A note group never has 0xFF in its second byte, so only the end group can end the melody.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0x10 + k % 0x60), static_cast<std::uint8_t>(k % 0x50),
                                   static_cast<std::uint8_t>(0x08 + k % 8), static_cast<std::uint8_t>(1 + k % 0x30)});
    }
    bytes.insert(bytes.end(), {0xFC, 0xFF, 0x00, 0x00});
    return Bytes(offset, bytes);
}

ImageBuilder& ImageBuilder::X01Data(std::int64_t offset, std::int32_t size) {
    if (size < 4 || size % 2 != 0) throw std::invalid_argument("ffgen: x01 data needs an even size of at least 4");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // The body stops 4 bytes before the end and holds values from 0x10 to 0xEF, so no byte of the
    // end mark can occur early. With size 10 it fills bytes 0 to 5; with size 4 it is empty.
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x10 + (i * 7) % 0xE0);
    const std::array<std::uint8_t, 4> endMark = {0x03, 0x00, 0x00, 0x00};
    std::copy(endMark.begin(), endMark.end(), bytes.end() - 4);
    return Bytes(offset, bytes);
}

ImageBuilder& ImageBuilder::SoundData(std::int64_t offset, std::int32_t size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::uint64_t state = static_cast<std::uint64_t>(offset);
    // Values run from 0x20 to 0xDF. The sequence starts from the offset, so the same place gets
    // the same data in every image.
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(0x20 + SplitMix(state) % 0xC0);
    return Bytes(offset, bytes);
}

// Keeps two positions: entry i goes to offset + 8 * i, while at moves through the data area from
// dataOffset. The caller keeps the areas apart; 10 rings take 80 bytes of entries. If a ring is
// refused, the rings before it are already in the image.
PlacedRit ImageBuilder::Rit(std::int64_t offset, std::int64_t dataOffset, std::span<const Ring> rings) {
    PlacedRit rit;
    rit.offset = static_cast<std::int32_t>(offset);
    std::int64_t at = dataOffset;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        PlacedRing placed{ring.id, ring.type, static_cast<std::int32_t>(offset + 8 * static_cast<std::int64_t>(i))};
        if (ring.type == RingType::Empty) {
            // The slot takes up an entry but no data: at does not move, a gap is ignored, and
            // link, offset and size stay 0.
            Entry(placed.entry, ring.id, 0, {0, 0, 0, 0});
            rit.rings.push_back(placed);
            continue;
        }
        Run(at, ring.gap, ring.gapFill);
        at += ring.gap;
        // Taken after the gap, so the entry's pointer skips the fill bytes.
        placed.link = static_cast<std::int32_t>(at);
        if (HasHeader(ring.type)) {
            // The header stores the size in 16 bits; without this check 65536 would be written as
            // 0.
            if (ring.size > 0xFFFF) throw std::invalid_argument("ffgen: a header holds sizes up to 65535");
            Header(at, at + kHeaderSize, static_cast<std::uint16_t>(ring.size));
            at += kHeaderSize;
        }
        // For a wav of 100 bytes at 0x2000, link is 0x2000, offset 0x2006, and the next ring
        // starts at 0x206A.
        placed.offset = static_cast<std::int32_t>(at);
        placed.size = ring.size;
        if (ring.type == RingType::Srt) {
            // The division below would round other sizes down, and at would then move further than
            // the data written.
            if (ring.size < 4 || ring.size % 4 != 0)
                throw std::invalid_argument("ffgen: srt sizes are 4 * (notes + 1)");
            SrtData(at, ring.size / 4 - 1);
        } else if (ring.type == RingType::X01) {
            X01Data(at, ring.size);
        } else {
            SoundData(at, ring.size);
        }
        at += ring.size;
        Entry(placed.entry, ring.id, ring.type, Pointer(placed.link));
        rit.rings.push_back(placed);
    }
    // Equals dataOffset when the list is empty or holds only empty slots.
    rit.dataEnd = static_cast<std::int32_t>(at);
    return rit;
}

void ImageBuilder::WriteTo(const std::filesystem::path& path) const {
    WriteImageFile(path, bytes_);
}

void WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream reports failure through its state; a failed open makes the write do nothing, so
    // this one test covers both.
    if (!file) throw std::runtime_error("ffgen: cannot write " + path.string());
}

}  // namespace tonvale::ffgen
