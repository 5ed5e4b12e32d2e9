#include "check/ring_readback.h"

#include <algorithm>

#include "analysis/identify_image.h"
#include "check/wording.h"
#include "core/far_pointer.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

FarBytes FarAt(std::span<const std::uint8_t> bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

bool Inside(const Image& image, std::int64_t offset, std::int64_t count) {
    return offset >= 0 && count >= 0 && offset + count <= image.Size();
}

// Whether the packer writes a 6-byte header in front of a ring's data.
bool HasHeader(const ring& r) {
    return r.type == RingType::Empty || (KindOf(r.type).header && r.type != RingType::WavBare);
}

// Where the file's bytes should be and whether they are; an empty text when they are.
std::string DataFault(const Image& image, std::int32_t offset, std::span<const std::uint8_t> file) {
    const auto size = std::ssize(file);
    if (!Inside(image, offset, size))
        return "its " + Counted(size, "byte") + " at " + Hex6(offset) + " would lie outside the image";
    const auto there = image.Slice(offset, size);
    const auto differ = std::ranges::mismatch(there, file).in1;
    if (differ == there.end()) return {};
    return "the bytes at " + Hex6(offset) + " differ from the file's from byte " +
           std::to_string(differ - there.begin()) + " on";
}

// What is wrong with one ring file's place in the patched image, or an empty text.
std::string RingFault(const Image& image, const ring& r, std::span<const std::uint8_t, 8> entry, std::int32_t base) {
    const std::uint8_t type = r.type == RingType::Empty ? RingType::Srt : r.type;  // a .rit's entry says srt
    if (entry[0] != r.id) return "holds the id " + Hex2(entry[0]) + ", the file name says " + Hex2(r.id);
    if (entry[2] != type) return "holds the type " + Hex2(entry[2]) + ", the file's kind is " + Hex2(type);
    const FarBytes pointer = FarAt(entry.subspan<4>());
    if (r.size == 0) return pointer == FarBytes{} ? "" : "points to data, but the file is a blank";
    if (pointer == FarBytes{}) return "points nowhere";

    const std::vector<std::uint8_t> file = InputFile(ToPath(r.name)).ReadAll(kMaxRingSize);
    const std::int32_t link = DecodeFar(kDefaultPageSize, base, pointer);
    if (!HasHeader(r)) return DataFault(image, link, file);
    if (!Inside(image, link, kHeaderSize)) return "points to " + Hex6(link) + ", where no header fits in the image";
    const auto header = image.Slice(link, kHeaderSize);
    const std::int32_t size = header[4] + 256 * header[5];
    if (size != std::ssize(file))
        return "leads to the header at " + Hex6(link) + ", which gives " + Counted(size, "byte") + ", the file holds " +
               std::to_string(file.size());
    return DataFault(image, DecodeFar(kDefaultPageSize, base, FarAt(header)), file);
}

}  // namespace

CheckPoint CheckRingReadback(const Image& patched, const CollectedRings& set, std::int32_t RIT) {
    CheckPoint point;
    const std::int32_t base = ImageBase(patched);
    for (const ring& r : set.rings) {
        const std::int64_t at = RIT + std::int64_t{kEntrySize} * r.num;
        const std::string file = r.name.substr(set.folder.size());
        if (!Inside(patched, at, kEntrySize)) {
            point.faults.push_back({file + ": its entry at " + Hex6(at) + " lies outside the image", {}});
            continue;
        }
        const auto entry = patched.Slice(at, kEntrySize).first<kEntrySize>();
        if (const std::string why = RingFault(patched, r, entry, base); !why.empty())
            point.faults.push_back({file + ": entry " + Hex2(r.num) + " at " + Hex6(at) + ": " + why, {}});
    }
    const std::string files = Counted(std::ssize(set.rings), "ring file") + " of " + set.folder;
    if (point.faults.empty()) {
        point.headline = "all " + files + " read back byte for byte from the patched copy";
    } else {
        point.headline = "ring files of " + set.folder +
                         " that do not read back from the patched copy: " + std::to_string(point.faults.size()) +
                         " of " + std::to_string(set.rings.size());
        point.reason = "ring files that do not read back";
    }
    return point;
}

}  // namespace tonvale
