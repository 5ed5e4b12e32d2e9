#pragma once

#include <cstdint>
#include <vector>

#include "patch/patch_reader.h"

namespace tonvale::testing {

// A data line numbered line that writes count bytes from address on.
inline PatchLine Line(int line, std::int64_t address, std::size_t count) {
    return {.line = line, .address = address, .oldBytes = {}, .newBytes = std::vector<std::uint8_t>(count, 0xAB)};
}

}  // namespace tonvale::testing
