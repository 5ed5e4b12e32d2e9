#include "check/rit_check.h"

#include <map>

#include "analysis/identify_image.h"
#include "analysis/read_rit.h"
#include "analysis/rit_entry.h"
#include "check/wording.h"
#include "core/far_pointer.h"
#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

FarBytes FarAt(std::span<const std::uint8_t> bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> pairs;
    for (const std::uint8_t b : bytes) pairs.push_back(Hex2(b));
    return Joined(pairs, " ");
}

std::string KindName(std::uint8_t type) {
    return type == RingType::Srt ? "srt" : type == RingType::X01 ? "x01" : std::string(KindOf(type).text);
}

// Why the analysis finds no data behind an entry whose pointer lies inside the image.
std::string NoData(const Image& image, std::uint8_t type, std::int32_t link, std::int32_t base) {
    // A kind without a header gives no size, so having no decoded ring is put down to data whose
    // end was not found.
    if (!KindOf(type).header)
        return "its " + KindName(type) + " data at " + Hex6(link) + " do not end within " +
               std::to_string(kMaxRingSize) + " bytes";
    // This Slice stays in range because EntryFault has already turned away links with no room for
    // a header behind them.
    const auto header = image.Slice(link, kHeaderSize);
    const std::int32_t offset = DecodeFar(kDefaultPageSize, base, FarAt(header));
    const std::int32_t size = header[4] + 256 * header[5];
    const std::string where = "the header at " + Hex6(link);
    if (size == 0) return where + " gives no data";
    if (size > kMaxRingSize) return where + " gives " + std::to_string(size) + " bytes, more than the largest ring";
    return where + " places its data at " + Hex6(offset) + ", outside the image";
}

// What is wrong with one entry, or an empty text.
std::string EntryFault(const Image& image, std::span<const std::uint8_t, 8> entry, const ring* decoded,
                       std::int32_t base) {
    const FarBytes pointer = FarAt(entry.subspan<4>());
    if (pointer == FarBytes{}) return {};  // an empty slot
    const std::int32_t link = DecodeFar(kDefaultPageSize, base, pointer);
    const std::string address = "points to address " + Hex6(FarAddress(kDefaultPageSize, pointer));
    if (link < 0 || link >= image.Size()) return address + ", outside the image (" + Hex6(base) + "-FFFFFF)";
    // The analysis reads no data at the image's first byte, nor where no header fits before the end.
    if (link == 0) return address + ", the image's first byte, where the analysis reads no ring's data";
    if (link >= image.Size() - kHeaderSize)
        return address + ", in the image's last " + std::to_string(kHeaderSize) +
               " bytes, where the analysis reads no ring's data";
    if (!IsRitEntry(kNoPreviousId, entry, base, kDefaultPageSize))
        return "is no RIT entry the analysis reads (" + HexBytes(entry) + ")";
    if (entry[2] == RingType::WavBare) return {};
    if (decoded == nullptr) return NoData(image, entry[2], link, base);
    if (decoded->offset + std::int64_t{decoded->size} > image.Size())
        return "its " + std::to_string(decoded->size) + " bytes of data at " + Hex6(decoded->offset) +
               " run past the end of the image";
    return {};
}

}  // namespace

CheckPoint CheckRit(const Image& patched, std::int32_t RIT, std::int32_t NUM) {
    CheckPoint point;
    const std::int64_t end = RIT + std::int64_t{kEntrySize} * NUM;
    const std::string rit = "the patched copy's RIT at " + Hex6(RIT);
    if (RIT < 0 || NUM <= 0 || end > patched.Size()) {
        point.headline = rit + " with " + Counted(NUM, "entry", "entries") + " does not lie inside the image";
        point.reason = "a RIT outside the image";
        return point;
    }
    const std::int32_t base = ImageBase(patched);
    Progress progress;
    std::vector<ring> rings;
    ReadRit(patched, {.run = {RIT, NUM - 1}, .firstNumber = 0, .base = base}, rings, Options{}, progress);
    std::map<std::int32_t, const ring*> byEntry;
    for (const ring& r : rings) byEntry[r.entry] = &r;

    int empty = 0;
    for (std::int32_t i = 0; i < NUM; ++i) {
        const std::int32_t at = RIT + kEntrySize * i;
        const auto entry = patched.Slice(at, kEntrySize).first<kEntrySize>();
        const auto found = byEntry.find(at);
        const std::string why = EntryFault(patched, entry, found == byEntry.end() ? nullptr : found->second, base);
        if (!why.empty())
            point.faults.push_back(
                {"entry " + Hex2(static_cast<std::uint8_t>(i)) + " at " + Hex6(at) + ": " + why, {}});
        if (FarAt(entry.subspan<4>()) == FarBytes{}) ++empty;
    }
    if (point.faults.empty()) {
        point.headline = rit + " holds its " + Counted(NUM, "entry", "entries") + ": " + std::to_string(NUM - empty) +
                         " with data that read back as their kind requires, " + std::to_string(empty) + " empty";
    } else {
        point.headline = "entries of " + rit +
                         " that do not lead to data that read back: " + std::to_string(point.faults.size()) + " of " +
                         std::to_string(NUM);
        point.reason = "RIT entries that do not lead to readable data";
    }
    return point;
}

}  // namespace tonvale
