#pragma once

#include <optional>
#include <vector>

#include "core/image.h"
#include "core/records.h"
#include "sound/sound_file.h"

namespace tonvale {

// The encoding and rate that most of the image's wav rings use (the first of them met among equals), or
// nothing when none of its wav rings holds a WAV file that can be read.
[[nodiscard]] std::optional<WavFormat> CommonWavFormat(const Image& image, const std::vector<ring>& rings);

}  // namespace tonvale
