#pragma once

#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/records.h"

namespace tonvale {

// The end of a packing run that placed every ring: logs the count of rings, the byte total and the free space
// left in the blocks.
void ReportPacking(Log& log, const std::vector<blo>& BlockList, std::size_t ringCount, std::int64_t byteTotal);

// The meter's stripes after packing, in bytes: the free space left in the blocks, then every placed ring.
[[nodiscard]] std::vector<seg> PackedSegs(const std::vector<blo>& BlockList, const std::vector<ring>& RingList);

}  // namespace tonvale
