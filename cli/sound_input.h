#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_io.h"

namespace tonvale {

// The bytes of a sound file the render and fit commands read (at most kMaxSoundInput bytes), an input of command.
inline constexpr std::int64_t kMaxSoundInput = std::int64_t{1} << 30;
[[nodiscard]] std::vector<std::uint8_t> ReadSoundInput(const std::string& path, CommandFiles& command);

// The file name's extension in lower case, dot included; empty when it has none.
[[nodiscard]] std::string LowerExtension(const std::string& path);

}  // namespace tonvale
