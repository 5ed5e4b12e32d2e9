#include "analysis/read_rit.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/far_pointer.h"
#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

// Ring data longer than this is not believed.
constexpr std::int64_t kScanLimit = kMaxRingSize;
// What a scan that finds no end yields: a size that is then discarded.
constexpr std::int32_t kNoEnd = kMaxRingSize + 4;

FarBytes FarAt(std::span<const std::uint8_t> bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The bytes from offset on that a scan may look at: up to the scan limit and its last group, or to the end of
// the image. A scan that runs out of bytes finds no end.
std::span<const std::uint8_t> ScanWindow(const Image& image, std::int64_t offset) {
    return image.Slice(offset, std::min(image.Size() - offset, kScanLimit + 4));
}

// srt: 4-byte groups up to the one that ends the melody, which counts.
std::int32_t SrtSize(const Image& image, std::int64_t offset) {
    const auto window = ScanWindow(image, offset);
    for (std::size_t at = 0; at <= kScanLimit && at + 4 <= window.size(); at += 4) {
        const std::uint8_t* g = window.data() + at;
        if (g[1] == 0xFF && g[3] == 0x00 && (g[0] == 0xFC || g[0] == 0xFD || (g[2] == 0x00 && g[0] != 0xFA)))
            return static_cast<std::int32_t>(at + 4);
    }
    return kNoEnd;
}

// x01: the data ends with the first 4 bytes, at an even distance, of a small value and three zeros.
std::int32_t X01Size(const Image& image, std::int64_t offset) {
    const auto window = ScanWindow(image, offset);
    for (std::size_t at = 0; at <= kScanLimit && at + 4 <= window.size(); at += 2) {
        const std::uint8_t* g = window.data() + at;
        if (g[0] <= 5 && g[1] == 0 && g[2] == 0 && g[3] == 0) return static_cast<std::int32_t>(at + 4);
    }
    return kNoEnd;
}

// Where the ring's data lies and how long it is, from the entry's link.
void FindData(const Image& image, ring& r, std::int32_t base, std::int32_t pageSize) {
    if (r.type == RingType::Empty || r.link <= 0 || r.link >= image.Size() - kHeaderSize) {
        r.link = r.offset = r.size = 0;
    } else if (KindOf(r.type).header) {
        const auto header = image.Slice(r.link, kHeaderSize);
        r.offset = DecodeFar(pageSize, base, FarAt(header));
        r.size = header[4] + 256 * header[5];
    } else {  // srt and x01 data lie where the entry points; their length is found by scanning for its end
        r.offset = r.link;
        r.size = r.type == RingType::Srt ? SrtSize(image, r.offset) : X01Size(image, r.offset);
    }
    if (r.offset > image.Size() || r.size > kMaxRingSize || r.offset < 0) r.link = r.offset = r.size = 0;
}

Grid::Row TableRow(const ring& r) {
    if (r.size == 0) return {Hex2(r.num), Hex2(r.id), r.type == RingType::Empty ? "" : "?", Hex6(r.entry), "", "", ""};
    return {Hex2(r.num), Hex2(r.id), TypeText(r), Hex6(r.entry), Hex6(r.link), Hex6(r.offset), std::to_string(r.size)};
}

}  // namespace

DecodedRit ReadRit(const Image& image, const RitSource& source, const std::vector<ring>& RingList,
                   const Options& options, Progress& progress) {
    const RitRun& run = source.run;
    // The ids of the records listed so far, for the filter.
    std::array<bool, 256> listed{};
    for (const ring& r : RingList) listed[r.id] = true;

    DecodedRit decoded;
    const auto entries = static_cast<std::size_t>(std::max(run.last + 1, 0));
    decoded.rows.reserve(entries);
    decoded.rings.reserve(entries);
    for (std::int32_t i = 0; i <= run.last; ++i) {
        progress.position = i;
        ring r;
        r.num = static_cast<std::uint8_t>((source.firstNumber + i) % 256);
        r.entry = run.offset + kEntrySize * i;
        const auto entry = image.Slice(r.entry, kEntrySize);
        r.id = entry[0];
        r.type = entry[2];
        const FarBytes pointer = FarAt(entry.subspan(4));
        if (pointer == FarBytes{})
            r.type = RingType::Empty;
        else
            r.link = DecodeFar(source.pageSize, source.base, pointer);
        FindData(image, r, source.base, source.pageSize);

        const bool hidden = options.FilterTab && (listed[r.id] || r.size == 0 || r.type == RingType::X01);
        if (!hidden) decoded.rows.push_back(TableRow(r));
        if (r.type == RingType::Empty || r.size != 0) {
            listed[r.id] = true;
            decoded.rings.push_back(r);
        }
    }
    decoded.nextNumber = source.firstNumber + run.last + 1;
    return decoded;
}

void AddRows(Grid& table, std::vector<Grid::Row>&& rows) {
    const auto first = static_cast<std::size_t>(table.RowCount() - 1);
    table.SetRowCount(static_cast<int>(first + rows.size()) + 1);
    for (std::size_t k = 0; k < rows.size(); ++k) table.RowAt(static_cast<int>(first + k)) = std::move(rows[k]);
    rows = {};  // the moved-from rows are given back now, not when the caller's list goes
}

}  // namespace tonvale
