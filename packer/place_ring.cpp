#include "packer/place_ring.h"

#include <algorithm>

#include "core/far_pointer.h"
#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

// The first block, in list order, with room for need bytes; nullptr when there is none. For the one look-up of
// the pre-fill; the placement keeps an index for its many.
const blo* FirstWithRoom(const std::vector<blo>& blocks, std::int64_t need) {
    const auto found = std::find_if(blocks.begin(), blocks.end(), [need](const blo& b) { return Room(b) >= need; });
    return found != blocks.end() ? &*found : nullptr;
}

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, const FarBytes& pointer) {
    std::copy(pointer.begin(), pointer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool WritesHeader(std::uint8_t type) {
    return type == RingType::Empty || (KindOf(type).header && type != RingType::WavBare);
}

std::int32_t RingNeed(const ring& r) {
    const bool headerRoom = r.type == RingType::Empty || KindOf(r.type).header;
    return r.size != 0 && headerRoom ? r.size + kHeaderSize : r.size;
}

std::vector<std::uint8_t> PrefilledRit(const std::vector<ring>& RingList, const std::vector<blo>& BlockList,
                                       std::int32_t NUM, std::int32_t MUL, std::int32_t base) {
    const ring& largest = RingList.front();
    const blo* block = FirstWithRoom(BlockList, std::int64_t{largest.size} + kHeaderSize);
    const FarBytes pointer = block ? EncodeFar(MUL, base, block->next) : FarBytes{};

    std::vector<std::uint8_t> rit(static_cast<std::size_t>(NUM) * kEntrySize);
    for (std::size_t e = 0; e < rit.size(); e += kEntrySize) {
        rit[e] = largest.id;
        rit[e + 2] = largest.type;
        Put(rit, e + 4, pointer);
    }
    return rit;
}

bool PlaceRing(std::vector<ring>& RingList, std::size_t index, std::vector<blo>& BlockList, Placement& placement,
               RingFiles& files, Log& log) {
    ring& r = RingList[index];
    log.Add(r.size != 0 ? r.name : "Adding blank index.");
    const std::int32_t need = RingNeed(r);

    const std::size_t e = std::size_t{r.num} * kEntrySize;
    placement.newRit[e] = r.id;
    placement.newRit[e + 1] = 0;
    placement.newRit[e + 2] = r.type == RingType::Empty ? 0 : r.type;
    placement.newRit[e + 3] = 0;

    blo* block = placement.rooms.FirstWithRoom(BlockList, need);
    if (!block) {
        log.Add("No free space in blocks for ring: " + r.name);
        return false;
    }
    FarBytes pointer{};
    if (r.firstCopy) {  // a duplicate: its first copy is placed before it
        const ring& first = RingList[*r.firstCopy];
        pointer = EncodeFar(placement.MUL, placement.base, first.link);
        r.link = first.link;
        r.offset = first.offset;
    } else if (r.size == 0) {  // a blank index points nowhere
        r.link = 0;
        r.offset = 0;
    } else {
        pointer = EncodeFar(placement.MUL, placement.base, block->next);
        r.link = block->next;
        r.offset = WritesHeader(r.type) ? block->next + kHeaderSize : block->next;
    }
    Put(placement.newRit, e + 4, pointer);

    if (r.size == 0) {
        log.Add("Only index added (dup/blank).");
    } else {
        if (files.Open(index, r) != static_cast<std::size_t>(r.size))
            log.Add("WARNING! Ring file changed its size since reading: " + r.name);
        placement.byteTotal += need;
        log.Add("to: block from_" + Hex6(block->start));
        block->next += need;
        placement.rooms.Update(BlockList, *block);
    }
    log.Add("N/id: " + Hex2(r.num) + "/" + Hex2(r.id) + " added.");
    log.Add("---");
    return true;
}

}  // namespace tonvale
