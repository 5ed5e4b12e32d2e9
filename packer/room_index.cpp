/*
 * Keeps the largest room of each subtree in one array, so that a search descends from the root and
 * a change climbs from its leaf. Both rebuild the tree when the list's address or length differs.
 * A room changed without a call to Update goes unnoticed otherwise.
 */
#include "packer/room_index.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "packer/place_ring.h"

namespace tonvale {
namespace {

constexpr std::int64_t kNoBlock = std::numeric_limits<std::int64_t>::min();

}  // namespace

bool RoomIndex::Indexes(const std::vector<blo>& blocks) const {
    return !largest_.empty() && blocks.data() == indexed_ && blocks.size() == count_;
}

void RoomIndex::Build(const std::vector<blo>& blocks) {
    indexed_ = blocks.data();
    count_ = blocks.size();
    // Three blocks get 4 leaves: nodes 4 to 6 hold their rooms, node 7 stays kNoBlock.
    leaves_ = std::bit_ceil(std::max<std::size_t>(count_, 1));
    largest_.assign(2 * leaves_, kNoBlock);
    for (std::size_t i = 0; i < count_; ++i) largest_[leaves_ + i] = Room(blocks[i]);
    for (std::size_t k = leaves_; k-- > 1;) largest_[k] = std::max(largest_[2 * k], largest_[2 * k + 1]);
}

blo* RoomIndex::FirstWithRoom(std::vector<blo>& blocks, std::int64_t need) {
    if (!Indexes(blocks)) Build(blocks);
    if (largest_[1] < need) return nullptr;
    std::size_t k = 1;
    while (k < leaves_) k = largest_[2 * k] >= need ? 2 * k : 2 * k + 1;  // the leftmost subtree with room
    return &blocks[k - leaves_];
}

void RoomIndex::Update(const std::vector<blo>& blocks, const blo& changed) {
    if (!Indexes(blocks)) return Build(blocks);
    // The leaf comes from the block's address, so changed must be an element of blocks, not a
    // copy.
    std::size_t k = leaves_ + static_cast<std::size_t>(&changed - blocks.data());
    largest_[k] = Room(changed);
    for (k /= 2; k >= 1; k /= 2) largest_[k] = std::max(largest_[2 * k], largest_[2 * k + 1]);
}

}  // namespace tonvale
