#pragma once

#include "core/grid.h"

namespace tonvale {

// The header row of the ring table.
inline const Grid::Row kTableHeader = {"\xE2\x84\x96", "id", "type", "RIT", "link", "offset", "size"};  // "№"

}  // namespace tonvale
