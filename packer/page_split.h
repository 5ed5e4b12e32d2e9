#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace tonvale {

// The most blocks a split may leave. Page sizes of 0x4000 split a 16 MiB image into 1024 pieces at most; this
// bounds the memory and time that a free-blocks file with a tiny page size can ask for.
inline constexpr std::int64_t kMaxSplitPieces = std::int64_t{1} << 18;

// How many blocks SplitAtPages would leave. MUL must be positive.
[[nodiscard]] std::int64_t PiecesAfterSplit(const std::vector<blo>& blocks, std::int32_t MUL);

// Splits every block whose usable bytes (next to stop - 1) cross a page boundary into one piece per page, in
// place: the pieces stand from the block's slot on, and the blocks that followed it move behind them, rotated
// left by the number of added pieces. Pages are counted in file offsets. A block whose next is not below its
// stop has no usable byte and stays as it is. MUL must be positive.
void SplitAtPages(std::vector<blo>& blocks, std::int32_t MUL);

}  // namespace tonvale
