#include "analysis/meter_segments.h"

#include "core/number_text.h"

namespace tonvale {

std::uint8_t RingColour(const ring& r) {
    const std::uint8_t odd = r.num % 2;
    switch (r.type) {
        case RingType::WavBare:
        case RingType::Wav:
            return 6 + odd;
        case RingType::Mid:
            return 4 + odd;
        case RingType::Srt:
            return 8 + odd;
        default:
            return 2 + odd;
    }
}

std::vector<seg> RingSegments(const std::vector<ring>& rings) {
    std::vector<seg> segments;
    for (const ring& r : rings)
        if (r.size != 0) segments.push_back({r.offset, r.size, RingColour(r), Hex2(r.num)});
    return segments;
}

}  // namespace tonvale
