#include "check/shared_stretches.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace tonvale {
namespace {

// The bytes one line writes; side 0 is the patch, side 1 the others.
struct Written {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int side = 0;
    std::size_t patch = 0;  // the other patch's index, on side 1
    int line = 0;
};

void AddLines(std::vector<Written>& into, std::span<const PatchLine> lines, int side, std::size_t patch) {
    for (const PatchLine& l : lines)
        if (!l.newBytes.empty())
            into.push_back({l.address, l.address + std::ssize(l.newBytes) - 1, side, patch, l.line});
}

}  // namespace

std::vector<SharedStretch> SharedStretches(std::span<const PatchLine> patch, const std::vector<OtherPatch>& others) {
    std::vector<Written> written;
    AddLines(written, patch, 0, 0);
    for (std::size_t i = 0; i < others.size(); ++i) AddLines(written, others[i].lines, 1, i);
    std::ranges::sort(written, {}, &Written::first);

    // Sweeping by first byte: the lines of each side that may still reach the bytes to come, by their last byte.
    const auto byLast = [&](std::size_t a, std::size_t b) { return written[a].last < written[b].last; };
    std::multiset<std::size_t, decltype(byLast)> open[2] = {std::multiset<std::size_t, decltype(byLast)>(byLast),
                                                            std::multiset<std::size_t, decltype(byLast)>(byLast)};
    std::vector<SharedStretch> shared;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        auto& across = open[1 - w.side];
        while (!across.empty() && written[*across.begin()].last < w.first) across.erase(across.begin());
        for (const std::size_t j : across) {
            const Written& mine = w.side == 0 ? w : written[j];
            const Written& theirs = w.side == 0 ? written[j] : w;
            shared.push_back({.first = w.first,
                              .last = std::min(w.last, written[j].last),
                              .line = mine.line,
                              .other = theirs.patch,
                              .otherLine = theirs.line});
        }
        open[w.side].insert(i);
    }
    std::ranges::sort(shared, {},
                      [](const SharedStretch& s) { return std::tuple(s.first, s.line, s.other, s.otherLine, s.last); });
    return shared;
}

}  // namespace tonvale
