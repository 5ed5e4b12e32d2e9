#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/records.h"
#include "packer/ring_files.h"

namespace tonvale {

// The bytes the placed rings of RingList take in a block, made when the patch writes that block: each ring's
// header where it gets one, its file's bytes, and zeros in the room it keeps beyond them (a bare wav's header, a
// file that shrank). The files are read then, into one buffer that every block reuses, so that the bytes of all
// the rings are never held at once.
class BlockBytes {
public:
    BlockBytes(const std::vector<ring>& RingList, std::int32_t MUL, std::int32_t base, RingFiles& files);
    // The bytes from block.start to block.next; valid until the next call.
    std::span<const std::uint8_t> Of(const blo& block);

private:
    const std::vector<ring>& rings_;
    std::int32_t MUL_;
    std::int32_t base_;
    RingFiles& files_;
    std::vector<std::size_t> byLink_;  // the placed rings, in the order of where they start
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tonvale
