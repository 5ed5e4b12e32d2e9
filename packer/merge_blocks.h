#pragma once

#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/records.h"

namespace tonvale {

// How often the merge pass runs: once (reading free.ini), or again while a pass still joins blocks (the
// packing run, which must not place two rings on one byte).
enum class MergePasses { One, UntilNoneJoins };

// Joins overlapping or touching blocks, cuts the RIT (NUM entries from file offset RIT on) out of them and logs
// the block list.
void MergeBlocks(std::vector<blo>& BlockList, std::int32_t RIT, std::int32_t NUM, Log& log,
                 MergePasses passes = MergePasses::One);

}  // namespace tonvale
