#include "packer/pack_report.h"

#include "core/number_text.h"
#include "core/ring_kinds.h"
#include "packer/place_ring.h"

namespace tonvale {
namespace {

// Blocks with this much room or less are too small to count as free space.
constexpr std::int64_t kCrumbs = 5;

// The first of the two shades of a ring's kind in the meter. After packing a bare wav takes the colour of
// rings of no particular kind, not the wav colour it has in the analysis: deliberately so.
std::uint8_t KindColour(std::uint8_t type) {
    return type == RingType::WavBare ? kOtherKind.colour : KindOf(type).colour;
}

}  // namespace

std::vector<seg> PackedSegs(const std::vector<blo>& BlockList, const std::vector<ring>& RingList) {
    std::vector<seg> segs;
    for (const blo& block : BlockList)
        if (Room(block) > kCrumbs)
            segs.push_back(
                seg{.pos = block.next, .len = static_cast<std::int32_t>(Room(block)), .color = 0, .label = {}});
    for (const ring& r : RingList) {
        if (r.size == 0) continue;
        // Stripes take the two shades of their kind in turn, by their place in the list.
        const auto shade = static_cast<std::uint8_t>(segs.size() % 2);
        segs.push_back(seg{.pos = r.offset,
                           .len = r.size,
                           .color = static_cast<std::uint8_t>(KindColour(r.type) + shade),
                           .label = Hex2(r.num)});
    }
    return segs;
}

void ReportPacking(Log& log, const std::vector<blo>& BlockList, std::size_t ringCount, std::int64_t byteTotal) {
    log.Add("****");
    log.Add("Done. " + std::to_string(ringCount) + " rings (" + std::to_string(byteTotal) + "b) added to new RIT");
    std::int64_t free = 0;
    for (const blo& block : BlockList)
        if (Room(block) > kCrumbs) free += Room(block);
    log.Add("Free space left: " + std::to_string(free) + "b");
    for (const blo& block : BlockList)
        if (Room(block) > kCrumbs)
            log.Add(Hex6(block.next) + "-" + Hex6(block.stop) + " ;" + std::to_string(Room(block)) + "b");
}

}  // namespace tonvale
