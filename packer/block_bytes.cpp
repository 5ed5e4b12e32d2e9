/*
 * Produces a block's bytes from the rings placed in it. The constructor sorts ring indices by link
 * once; Of then binary-searches them for each block. The ring list is held by reference, so it
 * must outlive this object with its links unchanged.
 */
#include "packer/block_bytes.h"

#include <algorithm>

#include "core/far_pointer.h"
#include "packer/place_ring.h"

namespace tonvale {

BlockBytes::BlockBytes(const std::vector<ring>& RingList, std::int32_t MUL, std::int32_t base, RingFiles& files)
    : rings_(RingList), MUL_(MUL), base_(base), files_(files) {
    // Duplicates and blanks take no bytes: their size is 0.
    for (std::size_t r = 0; r < RingList.size(); ++r)
        if (RingList[r].size != 0 && RingList[r].offset != UNPLACED) byLink_.push_back(r);
    std::sort(byLink_.begin(), byLink_.end(),
              [&](std::size_t a, std::size_t b) { return RingList[a].link < RingList[b].link; });
}

std::span<const std::uint8_t> BlockBytes::Of(const blo& block) {
    bytes_.clear();
    auto k = std::lower_bound(byLink_.begin(), byLink_.end(), block.start,
                              [&](std::size_t r, std::int32_t start) { return rings_[r].link < start; });
    // Positions come from appending alone, so the rings must lie back to back from block.start.
    for (; k != byLink_.end() && rings_[*k].link < block.next; ++k) {
        const ring& r = rings_[*k];
        // Fixed before anything is appended, so the resize below ends the ring at exactly RingNeed
        // bytes.
        const std::size_t end = bytes_.size() + static_cast<std::size_t>(RingNeed(r));
        if (WritesHeader(r.type)) {
            const FarBytes pointer = EncodeFar(MUL_, base_, r.link + kHeaderSize);
            bytes_.insert(bytes_.end(), pointer.begin(), pointer.end());
            // Low byte first: a size of 0x1234 is stored as 34 12.
            bytes_.push_back(static_cast<std::uint8_t>(r.size % 256));
            bytes_.push_back(static_cast<std::uint8_t>(r.size / 256 % 256));
        }
        files_.Take(*k, r, bytes_);
        bytes_.resize(end, 0);
    }
    return bytes_;
}

}  // namespace tonvale
