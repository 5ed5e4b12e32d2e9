#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace tonvale {

// Splits every block whose usable bytes (next to stop - 1) cross a page boundary into one piece per page, in
// place: the pieces stand from the block's slot on, and the blocks that followed it move behind them, rotated
// left by the number of added pieces. Pages are counted in file offsets. A block whose next is not below its
// stop has no usable byte and stays as it is. MUL must be positive.
void SplitAtPages(std::vector<blo>& blocks, std::int32_t MUL);

}  // namespace tonvale
