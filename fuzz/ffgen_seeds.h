#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvale::fuzz {

// One input for a fuzz target.
struct Seed {
    std::string_view target;  // the driver's name
    std::vector<std::uint8_t> bytes;
};

// The seeds made from the synthetic image generator: images as analysis recipes (a small image with a RIT of every
// kind of ring, windows on the realistic preset's RITs), their analysis logs as free-blocks files, and the names of a
// ring set. The same on every call.
[[nodiscard]] std::vector<Seed> FfgenSeeds();

}  // namespace tonvale::fuzz
