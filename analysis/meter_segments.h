#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace tonvale {

// The meter's colour code for a ring: a pair of shades per kind (wav, mid, srt, any other), the first for
// even ring numbers and the second for odd ones, so neighbouring rings can be told apart.
[[nodiscard]] std::uint8_t RingColour(const ring& r);

// One meter stripe, in bytes, for every ring with data, labelled with its ring number. Headers get none.
[[nodiscard]] std::vector<seg> RingSegments(const std::vector<ring>& rings);

}  // namespace tonvale
