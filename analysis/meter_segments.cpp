#include "analysis/meter_segments.h"

#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {

std::uint8_t RingColour(const ring& r) {
    // Ring 7 gets its kind's colour plus 1.
    return static_cast<std::uint8_t>(KindOf(r.type).colour + r.num % 2);
}

std::vector<seg> RingSegments(const std::vector<ring>& rings) {
    std::vector<seg> segments;
    segments.reserve(rings.size());
    for (const ring& r : rings)
        if (r.size != 0) segments.push_back({r.offset, r.size, RingColour(r), Hex2(r.num)});
    return segments;
}

}  // namespace tonvale
