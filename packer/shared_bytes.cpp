#include "packer/shared_bytes.h"

#include <algorithm>

#include "core/errors.h"
#include "core/number_text.h"
#include "packer/place_ring.h"

namespace tonvale {

void RefuseSharedBytes(const std::vector<ring>& RingList) {
    std::vector<const ring*> placed;  // the rings with bytes of their own; duplicates and blanks have none
    for (const ring& r : RingList)
        if (r.size != 0) placed.push_back(&r);
    std::sort(placed.begin(), placed.end(), [](const ring* a, const ring* b) { return a->link < b->link; });
    const ring* furthest = nullptr;  // of the rings passed, the one whose bytes reach furthest
    for (const ring* r : placed) {
        const auto end = [](const ring& p) { return std::int64_t{p.link} + RingNeed(p); };
        if (furthest != nullptr && end(*furthest) > r->link)
            throw RefusedError(furthest->name + " and " + r->name + " would share the bytes from " + Hex6(r->link) +
                               " on; no patch was written");
        if (furthest == nullptr || end(*r) > end(*furthest)) furthest = r;
    }
}

}  // namespace tonvale
