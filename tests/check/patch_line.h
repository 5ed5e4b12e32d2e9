#pragma once

#include <cstdint>
#include <vector>

#include "patch/patch_reader.h"

namespace tonvale::testing {

// A data line numbered line that writes count bytes (at most 64 KiB) from address on.
inline PatchLine Line(int line, std::int64_t address, std::size_t count) {
    static const std::vector<std::uint8_t> bytes(std::size_t{1} << 16, 0xAB);
    return {.line = line, .address = address, .oldBytes = {}, .newBytes = std::span(bytes).first(count)};
}

}  // namespace tonvale::testing
