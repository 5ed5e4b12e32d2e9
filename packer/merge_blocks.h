#pragma once

#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/records.h"

namespace tonvale {

// Joins overlapping or touching blocks, cuts the RIT (NUM entries from file offset RIT on) out of them and logs
// the block list.
void MergeBlocks(std::vector<blo>& BlockList, std::int32_t RIT, std::int32_t NUM, Log& log);

}  // namespace tonvale
