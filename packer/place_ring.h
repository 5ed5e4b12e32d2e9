#pragma once

#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/records.h"
#include "packer/ring_files.h"
#include "packer/room_index.h"

namespace tonvale {

// The bytes a ring may still take from a block: next to stop - 1, since the byte at stop is never used.
[[nodiscard]] inline std::int64_t Room(const blo& block) {
    return std::int64_t{block.stop} - block.next;
}

// Whether a placed ring gets a 6-byte header in front of its data: the kinds that have one in the image, and
// also a ".rit" file with data. A bare wav deliberately gets none, as its entry designates its data, but it
// keeps the header's room: six zero bytes behind its data.
[[nodiscard]] bool WritesHeader(std::uint8_t type);

// The bytes a ring takes in its block: its size, and the room of a header where its kind has one.
[[nodiscard]] std::int32_t RingNeed(const ring& r);

// What the placement of one packing run works with and builds.
struct Placement {
    std::int32_t MUL = kDefaultPageSize;
    std::int32_t base = kDefaultPackerBase;
    std::vector<std::uint8_t> newRit;  // NUM entries of 8 bytes
    std::int64_t byteTotal = 0;        // what the placed rings take in the blocks, headers included
    RoomIndex rooms;                   // where the next ring goes
};

// The new RIT of NUM entries before placement: each carries the id and type of the largest ring (RingList[0])
// and points where that ring goes when it needs a header's room too: the first block with room for its size + 6,
// or nowhere (four zero bytes) when there is none. RingList must not be empty.
[[nodiscard]] std::vector<std::uint8_t> PrefilledRit(const std::vector<ring>& RingList,
                                                     const std::vector<blo>& BlockList, std::int32_t NUM,
                                                     std::int32_t MUL, std::int32_t base);

// Places RingList[index] into the first block of BlockList with room for it, writes its entry into the new RIT
// and sets its link and offset; a duplicate or a blank only gets its entry. The ring's file is opened to tell
// whether it changed its size since it was collected; its bytes are read when the patch is written (BlockBytes).
// Logs what it did. Returns false,
// with the entry's id and type written but nothing placed, when no block has room.
[[nodiscard]] bool PlaceRing(std::vector<ring>& RingList, std::size_t index, std::vector<blo>& BlockList,
                             Placement& placement, RingFiles& files, Log& log);

}  // namespace tonvale
