/*
 * Finds a ring's kind by its type code and builds the table's type text from it.
 */
#include "core/ring_kinds.h"

#include <algorithm>

#include "core/number_text.h"

namespace tonvale {

const RingKind& KindOf(std::uint8_t type) {
    const auto found =
        std::find_if(kRingKinds.begin(), kRingKinds.end(), [type](const RingKind& kind) { return kind.type == type; });
    return found != kRingKinds.end() ? *found : kOtherKind;
}

std::string TypeText(const ring& r) {
    // 44 bytes give (44 - 4) / 4, so "srt (10)".
    if (r.type == RingType::Srt) return r.size == 0 ? "srt (dup)" : "srt (" + std::to_string((r.size - 4) / 4) + ")";
    const RingKind& kind = KindOf(r.type);
    // Compared by address, because kOtherKind's type 0 is also srt's code.
    return &kind == &kOtherKind ? "0x" + Hex2(r.type) : std::string(kind.text);
}

}  // namespace tonvale
