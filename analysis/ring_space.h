#pragma once

#include <vector>

#include "core/findings.h"
#include "core/image.h"
#include "core/log.h"
#include "core/options.h"
#include "core/records.h"

namespace tonvale {

// Reports where the rings of RingList lie: their data and headers as extents in address order; with LogGAPS
// the gaps between them (";GAPS:" lines); then the ring space, each stretch of extents without a gap between
// them as a free-blocks line "start-end ;lengthb". With CheckZeros each extent first takes in the 0xFF bytes
// that follow it, so an erased gap joins the stretches on its sides.
struct RingSpace {
    std::vector<ByteStretch> gaps;       // what is left between neighbouring extents, logged or not
    std::vector<ByteStretch> stretches;  // the ring space as logged
};
RingSpace ReportRingSpace(const Image& image, const std::vector<ring>& RingList, const Options& options, Log& log);

}  // namespace tonvale
