#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/byte_stretch.h"
#include "patch/patch_reader.h"

namespace tonvale {

// A stretch of written bytes that no allowed stretch covers, and the patch lines that write into it.
struct OutsideStretch {
    ByteStretch bytes;
    std::vector<int> lines;  // in increasing order, each once
};

// The stretches of bytes that the data lines write outside every allowed stretch, in address order; bytes that
// touch or overlap make one stretch.
[[nodiscard]] std::vector<OutsideStretch> OutsideStretches(std::span<const PatchLine> lines,
                                                           std::vector<ByteStretch> allowed);

}  // namespace tonvale
