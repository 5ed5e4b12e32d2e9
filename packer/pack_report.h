#pragma once

#include <cstdint>

#include "core/session.h"

namespace tonvale {

// The end of a packing run that placed every ring: logs the count of rings, the byte total and the free space
// left in the blocks, and draws the free space and the placed rings in the meter.
void ReportPacking(Session& session, std::size_t ringCount, std::int64_t byteTotal);

// Shows the packed rings in the ring table, one row per ring in RingList's order.
void ShowPackedTable(Session& session);

}  // namespace tonvale
