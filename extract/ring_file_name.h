#pragma once

#include <string>

#include "core/records.h"

namespace tonvale {

// The file name of a ring: dir + separator + mask + "_" + NN + "_" + II + an extension by type.
[[nodiscard]] std::string RingFileName(const std::string& dir, const std::string& mask, const ring& r);

// The mask for rings extracted from sourcePath: its file name less the last four characters, or empty when
// fewer than five characters follow the last separator.
[[nodiscard]] std::string MaskOf(const std::string& sourcePath);

}  // namespace tonvale
