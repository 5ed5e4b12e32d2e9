#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patch/patch_reader.h"

namespace tonvale {

// Another patch that the user flashes too: its name and its data lines (viewed: their Patch outlives this).
struct OtherPatch {
    std::string name;
    std::span<const PatchLine> lines;
};

// A stretch of bytes, first to last inclusive, that a line of the patch and a line of another patch both write.
struct SharedStretch {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int line = 0;           // the patch's line
    std::size_t other = 0;  // the other patch's index
    int otherLine = 0;      // its line
};

// Every stretch that a line of the patch and a line of one of the others both write, one per pair of lines, in
// address order (then by the patch's line, the other patch and its line). Takes time n log n in the number of
// lines, besides one step per stretch found.
[[nodiscard]] std::vector<SharedStretch> SharedStretches(std::span<const PatchLine> patch,
                                                         const std::vector<OtherPatch>& others);

}  // namespace tonvale
