/*
 * Finds the written bytes that no allowed stretch covers: the allowed stretches are sorted and
 * joined, each patch line is cut into the pieces left between them, and pieces that touch or
 * overlap are merged along with their line numbers.
 */
#include "check/outside_stretches.h"

#include <algorithm>

namespace tonvale {
namespace {

// Sorted by first byte, overlapping and touching stretches joined.
std::vector<ByteStretch> Joined(std::vector<ByteStretch> stretches) {
    std::ranges::sort(stretches, {}, &ByteStretch::first);
    std::vector<ByteStretch> joined;
    for (const ByteStretch& s : stretches) {
        if (s.first > s.last) continue;
        // The + 1 joins mere neighbours too: 10-19 and 20-29 become 10-29.
        if (!joined.empty() && s.first <= joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, s.last);
        else
            joined.push_back(s);
    }
    return joined;
}

}  // namespace

std::vector<OutsideStretch> OutsideStretches(std::span<const PatchLine> lines, std::vector<ByteStretch> allowed) {
    allowed = Joined(std::move(allowed));
    // The parts of each line that no allowed stretch covers.
    std::vector<OutsideStretch> pieces;
    for (const PatchLine& line : lines) {
        std::int64_t from = line.address;
        const std::int64_t last = line.address + std::ssize(line.newBytes) - 1;
        // Joining left the last bytes in increasing order, which this binary search needs; it
        // finds the first stretch that ends at or after the line's start.
        auto cover = std::ranges::lower_bound(allowed, from, {}, &ByteStretch::last);
        while (from <= last) {
            if (cover != allowed.end() && cover->first <= from) {
                from = cover->last + 1;
                ++cover;
                continue;
            }
            // A line writing 10-29 over an allowed 15-19 gives the pieces 10-14 and 20-29.
            const std::int64_t to = cover == allowed.end() ? last : std::min(last, cover->first - 1);
            pieces.push_back({{from, to}, {line.line}});
            from = to + 1;
        }
    }
    std::ranges::sort(pieces, {}, [](const OutsideStretch& s) { return s.bytes.first; });

    std::vector<OutsideStretch> stretches;
    for (OutsideStretch& piece : pieces) {
        if (!stretches.empty() && piece.bytes.first <= stretches.back().bytes.last + 1) {
            OutsideStretch& into = stretches.back();
            into.bytes.last = std::max(into.bytes.last, piece.bytes.last);
            into.lines.push_back(piece.lines.front());
        } else {
            stretches.push_back(std::move(piece));
        }
    }
    for (OutsideStretch& s : stretches) {
        // The pieces were merged in address order, which need not be the order of their lines.
        std::ranges::sort(s.lines);
        s.lines.erase(std::unique(s.lines.begin(), s.lines.end()), s.lines.end());
    }
    return stretches;
}

}  // namespace tonvale
