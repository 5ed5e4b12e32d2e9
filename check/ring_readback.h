#pragma once

#include <cstdint>
#include <string>

#include "check/check_result.h"
#include "core/image.h"
#include "packer/collect_rings.h"

namespace tonvale {

// A packed ring set as the check reads it back: what packing collected, and the stem that begins the path of
// every file of the set (its folder, its mask and "_").
struct PackedSet {
    const CollectedRings& collected;
    std::string stem;
    std::string unreadable;  // why packing could not collect the set from the folder as it is now; empty when it could
};

// Reads every ring file of a packed set back from the patched image at the place its entry in the RIT at file
// offset RIT (NUM entries) names, read with the image's own base and pages of 0x4000 bytes: the entry must carry
// the file's id and type, and the bytes there (behind the header where the packer writes one) must be the file's,
// byte for byte, a srt or x01 ending where the file ends. A duplicate's entry names its first copy, which holds
// the same bytes; a blank's entry points nowhere. Everything in the folder named like a file of the set must be
// one that packing took: a folder, a file that cannot be read, is too large or empty, lies past the RIT or shares
// its number with another is named. An entry that no file of the set gives must hold what packing fills such
// entries with (the largest ring's id and type); any other ring there is one whose file is missing.
[[nodiscard]] CheckPoint CheckRingReadback(const Image& patched, const PackedSet& set, std::int32_t RIT,
                                           std::int32_t NUM);

}  // namespace tonvale
