#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace tonvale {

// The first block of a list with room for a ring, found in O(log n): a tree of the largest room over the blocks
// in list order. It follows the list it was last used with; a different list (or one that grew) is indexed anew.
class RoomIndex {
public:
    // The first block of blocks, in list order, whose room is at least need; nullptr when there is none.
    blo* FirstWithRoom(std::vector<blo>& blocks, std::int64_t need);
    // Takes in the room that a block of that list has now.
    void Update(const std::vector<blo>& blocks, const blo& changed);

private:
    [[nodiscard]] bool Indexes(const std::vector<blo>& blocks) const;
    void Build(const std::vector<blo>& blocks);

    const blo* indexed_ = nullptr;
    std::size_t count_ = 0;
    std::size_t leaves_ = 0;
    std::vector<std::int64_t> largest_;  // node k covers nodes 2k and 2k + 1; leaf i is node leaves_ + i
};

}  // namespace tonvale
