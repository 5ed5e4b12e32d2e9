#pragma once

#include <cstdint>
#include <vector>

#include "core/session.h"
#include "packer/ring_files.h"

namespace tonvale {

// The bytes a ring may still take from a block: next to stop - 1, since the byte at stop is never used.
[[nodiscard]] inline std::int64_t Room(const blo& block) {
    return std::int64_t{block.stop} - block.next;
}

// What the placement of one packing run works with and builds.
struct Placement {
    std::int32_t MUL = kDefaultPageSize;
    std::int32_t base = kDefaultPackerBase;
    std::vector<std::uint8_t> newRit;  // NUM entries of 8 bytes
    std::int64_t byteTotal = 0;        // what the placed rings take in the blocks, headers included
    bool stop = false;                 // a ring found no block with room
};

// The new RIT of NUM entries before placement: each carries the id and type of the largest ring (RingList[0])
// and points where that ring goes when it needs a header's room too: the first block with room for its size + 6,
// or nowhere (four zero bytes) when there is none. RingList must not be empty.
[[nodiscard]] std::vector<std::uint8_t> PrefilledRit(const Session& session, std::int32_t NUM, std::int32_t MUL,
                                                     std::int32_t base);

// Places RingList[index] into the first block of BlockList with room for it, writes its entry into the new RIT
// and sets its link and offset; a duplicate or a blank only gets its entry. Logs what it did. Sets
// placement.stop when no block has room.
void PlaceRing(Session& session, std::size_t index, Placement& placement, RingFiles& files);

}  // namespace tonvale
