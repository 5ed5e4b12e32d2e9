#pragma once

#include <vector>

#include "core/grid.h"
#include "core/records.h"

namespace tonvale {

// Shows the packed rings in the ring table, one row per ring in RingList's order.
void ShowPackedTable(Grid& table, const std::vector<ring>& RingList);

}  // namespace tonvale
