#pragma once

#include <vector>

#include "core/records.h"

namespace tonvale {

// Throws RefusedError when two placed rings of RingList would share a byte of the image, naming both and the first
// shared byte: a patch that wrote them would leave one of the two broken.
void RefuseSharedBytes(const std::vector<ring>& RingList);

}  // namespace tonvale
