#include "analysis/ring_space.h"

#include <string>
#include <vector>

#include "analysis/erased_run.h"
#include "core/number_text.h"
#include "core/ordering.h"

namespace tonvale {
namespace {

// A stretch of the image that ring data or a header occupies.
struct Extent {
    std::int64_t start = 0;
    std::int64_t length = 0;
    [[nodiscard]] std::int64_t End() const { return start + length; }
};

std::vector<Extent> RingExtents(const std::vector<ring>& rings) {
    std::vector<Extent> extents;
    extents.reserve(2 * rings.size());
    for (const ring& r : rings) {
        if (r.size == 0) continue;
        extents.push_back({r.offset, r.size});
        if (r.offset != r.link) extents.push_back({r.link, kHeaderSize});
    }
    ExchangeSort(extents, [](const Extent& a, const Extent& b) { return a.start < b.start; });
    return extents;
}

std::string StretchLine(std::int64_t start, std::int64_t end, const char* unit) {
    return Hex6(start) + "-" + Hex6(end - 1) + " ;" + std::to_string(end - start) + unit;
}

// Gaps between neighbouring extents; with CheckZeros an extent grows over the erased bytes behind it.
void ExtendAndLogGaps(const Image& image, std::vector<Extent>& extents, const Options& options, Log& log,
                      std::vector<ByteStretch>& gaps) {
    for (std::size_t p = 0; p + 1 < extents.size(); ++p) {
        const std::int64_t next = extents[p + 1].start;
        if (next <= extents[p].End()) continue;
        if (options.CheckZeros)
            extents[p].length +=
                static_cast<std::int64_t>(ErasedRunLength(image.Slice(extents[p].End(), next - extents[p].End())));
        if (extents[p].End() == next) continue;
        gaps.push_back({extents[p].End(), next - 1});
        if (options.LogGAPS) log.Add(std::string(";") + StretchLine(extents[p].End(), next, "b "));
    }
}

// A stretch ends at an extent that the next one does not touch; its end is that extent's end.
void LogRingSpace(const std::vector<Extent>& extents, Log& log, std::vector<ByteStretch>& stretches) {
    std::size_t first = 0;
    for (std::size_t p = 0; p < extents.size(); ++p) {
        const std::int64_t end = extents[p].End();
        if (p + 1 == extents.size() || extents[p + 1].start > end) {
            log.Add(StretchLine(extents[first].start, end, "b"));
            stretches.push_back({extents[first].start, end - 1});
            first = p + 1;
        }
    }
}

}  // namespace

RingSpace ReportRingSpace(const Image& image, const std::vector<ring>& RingList, const Options& options, Log& log) {
    std::vector<Extent> extents = RingExtents(RingList);
    if (options.LogGAPS) {
        log.Add("");
        log.Add(";GAPS:");
        log.Add(";start-end ;size");
    }
    RingSpace space;
    ExtendAndLogGaps(image, extents, options, log, space.gaps);
    log.Add("");
    log.Add(";RING SPACE:");
    log.Add(";start-end ; size");
    LogRingSpace(extents, log, space.stretches);
    return space;
}

}  // namespace tonvale
