#pragma once

#include <string>
#include <vector>

#include "core/image.h"
#include "packer/free_ini.h"

namespace tonvale {

// Why free.ini does not belong to the image, one text per mismatch, or nothing when it does. free.ini belongs to
// an image when the image proves each of its facts: the base the packer derives from it is the image's own (an
// image ends at the top of the 16 MiB address space, so its size gives its base); at its RIT address the image
// holds a run of exactly NUM entries that the analysis's entry test accepts; and every block lies in space the
// image's analysis can report for packing: from the first to the last byte of ring data of the RITs it finds
// (the ring space and the gaps between rings), or in erased flash (0xFF bytes).
[[nodiscard]] std::vector<std::string> FreeIniMismatches(const Image& image, const FreeIniRead& freeIni);

}  // namespace tonvale
