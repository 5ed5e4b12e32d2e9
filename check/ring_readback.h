#pragma once

#include <cstdint>

#include "check/check_result.h"
#include "core/image.h"
#include "packer/collect_rings.h"

namespace tonvale {

// Reads every ring file of a packed set back from the patched image at the place its entry in the RIT at file
// offset RIT names, read with the image's own base and pages of 0x4000 bytes: the entry must carry the file's id
// and type, and the bytes there (behind the header where the packer writes one) must be the file's, byte for
// byte. A duplicate's entry names its first copy, which holds the same bytes; a blank's entry points nowhere.
[[nodiscard]] CheckPoint CheckRingReadback(const Image& patched, const CollectedRings& set, std::int32_t RIT);

}  // namespace tonvale
