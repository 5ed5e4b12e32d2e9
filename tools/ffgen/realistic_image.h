#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ffgen/image_builder.h"

namespace tonvale::ffgen {

// A stretch of the image: start offset and length in bytes.
struct Stretch {
    std::int32_t start = 0;
    std::int32_t length = 0;
};

// The realistic preset and what it holds.
struct PresetImage {
    std::vector<std::uint8_t> bytes;  // 16,777,216 bytes: base 0, so a log of it names "STR:000000"
    std::string model;                // the four model characters behind the signature of chunk 0
    std::vector<PlacedRit> rits;      // three RITs (180, 130 and 110 entries), in address order
    std::vector<Stretch> erased;      // the erased stretches (0xFF) of 32 KiB and more, in address order

    void WriteTo(const std::filesystem::path& path) const { WriteImageFile(path, bytes); }
};

// A 16 MiB image laid out like a real one, byte for byte the same on every call: pseudo-random code around
// everything; three RITs of srt, x01, wav and mid rings and empty slots, 420 entries in all (so ring numbers
// wrap past FF when every RIT is read), each RIT's data behind it with gaps of 0xFF and of 0x00 between some
// rings; shorter runs of entry-like records (99 and 40 empty slots, a table of 64 small numbers) that a search
// for RITs of 100 entries or more must pass over; and large erased stretches, the last one reaching the end of
// the image. Searched for RITs of at least 100 entries, each RIT is found from its first entry.
[[nodiscard]] PresetImage RealisticImage();

}  // namespace tonvale::ffgen
