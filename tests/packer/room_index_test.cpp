#include "packer/room_index.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "packer/place_ring.h"

namespace tonvale {
namespace {

// Placing ring after ring, the index finds the block a scan from the first block finds, also with blocks that
// have no room or less than none.
TEST(RoomIndexTest, FindsTheFirstBlockWithRoomAsAScanDoes) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<blo> blocks(random() % 70);
        for (blo& b : blocks) {
            b.start = b.next = static_cast<std::int32_t>(random() % 0x10000);
            b.stop = b.start + static_cast<std::int32_t>(random() % 300) - 20;
        }
        RoomIndex index;
        for (int ring = 0; ring < 60; ++ring) {
            const std::int64_t need = random() % 4 == 0 ? 0 : static_cast<std::int64_t>(random() % 200);
            const auto scan =
                std::find_if(blocks.begin(), blocks.end(), [need](const blo& b) { return Room(b) >= need; });
            blo* found = index.FirstWithRoom(blocks, need);
            ASSERT_EQ(found, scan == blocks.end() ? nullptr : &*scan) << "trial " << trial << " need " << need;
            if (!found) continue;
            found->next += static_cast<std::int32_t>(need);
            index.Update(blocks, *found);
        }
    }
}

}  // namespace
}  // namespace tonvale
