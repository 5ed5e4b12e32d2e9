#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/records.h"
#include "packer/free_ini.h"

namespace tonvale {

// The base the packer encodes far pointers with: the "STR:" value whenever one converts (0 for a 16 MiB image),
// otherwise 0x200000.
[[nodiscard]] std::int32_t PackerBase(const FreeIni& ini);

// Why an image of `size` bytes is not the one that free.ini (its values and merged blocks) was made for, or
// nothing: images end at the top of the 16 MiB address space, so the base gives the size, and the RIT and every
// block must lie inside.
[[nodiscard]] std::optional<std::string> ImageMismatch(const FreeIni& ini, const std::vector<blo>& blocks,
                                                       std::int64_t size);

// Loads the image that a patch with old bytes is written for. Throws IoError naming it when it cannot be read or
// does not fit free.ini.
[[nodiscard]] Image LoadFittingImage(const std::string& path, const FreeIni& ini, const std::vector<blo>& blocks,
                                     CommandFiles* command = nullptr);

}  // namespace tonvale
