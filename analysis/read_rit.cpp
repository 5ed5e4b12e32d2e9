#include "analysis/read_rit.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysis/data_end.h"
#include "core/far_pointer.h"
#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

// What a scan that finds no end yields: a size that is then discarded.
constexpr std::int32_t kNoEnd = kMaxRingSize + 4;

FarBytes FarAt(std::span<const std::uint8_t> bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// The length of the srt or x01 data from offset on, scanning up to the scan limit and its last group, or to the
// end of the image. A scan that runs out of bytes finds no end.
std::int32_t ScannedSize(const Image& image, std::int64_t offset, std::uint8_t type) {
    const auto window = image.Slice(offset, std::min<std::int64_t>(image.Size() - offset, kScanLimit + 4));
    const std::int32_t size = type == RingType::Srt ? SrtLength(window) : X01Length(window);
    return size != 0 ? size : kNoEnd;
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
        r.size = ScannedSize(image, r.offset, r.type);
    }
    if (r.offset > image.Size() || r.size > kMaxRingSize || r.offset < 0) r.link = r.offset = r.size = 0;
}

Grid::Row TableRow(const ring& r) {
    if (r.size == 0) return {Hex2(r.num), Hex2(r.id), r.type == RingType::Empty ? "" : "?", Hex6(r.entry), "", "", ""};
    return {Hex2(r.num), Hex2(r.id), TypeText(r), Hex6(r.entry), Hex6(r.link), Hex6(r.offset), std::to_string(r.size)};
}

}  // namespace

int ReadRit(const Image& image, const RitSource& source, std::vector<ring>& RingList, const Options& options,
            Progress& progress, Grid* table) {
    const RitRun& run = source.run;
    // The ids of the records listed so far, for the filter.
    std::array<bool, 256> listed{};
    for (const ring& r : RingList) listed[r.id] = true;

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
        if (table && !hidden) table->InsertBeforeLastRow(TableRow(r));
        if (r.type == RingType::Empty || r.size != 0) {
            listed[r.id] = true;
            RingList.push_back(std::move(r));
        }
    }
    return source.firstNumber + run.last + 1;
}

}  // namespace tonvale
