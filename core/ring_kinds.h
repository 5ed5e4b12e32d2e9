#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"

namespace tonvale {

// What the program knows of one kind of ring.
struct RingKind {
    std::uint8_t type = 0;        // the RingType code
    std::string_view text;        // the table's type text; a srt's carries its note count behind it
    std::string_view extension;   // of its ring file
    std::uint8_t colour = 2;      // the meter's colour code for its first shade; the second is the next code
    bool header = false;          // the image holds a 6-byte header in front of its data
    std::uint32_t rowColour = 0;  // the table row's background, 0xBBGGRR
};

// The kinds by type code.
inline constexpr std::array<RingKind, 6> kRingKinds = {{
    {RingType::Srt, "srt", ".srt", 8, false, 0xC6D0C6},
    {RingType::X01, "0x01", ".x01", 2, false, 0xC6C6C6},
    {RingType::WavBare, "wav", ".wav", 6, true, 0xC6C6D0},
    {RingType::Wav, "wav", ".wav", 6, true, 0xC6C6D0},
    {RingType::Mid, "mid", ".mid", 4, true, 0xD0C6C6},
    // An empty entry in an image, a blank index (a ".rit" file) in the packer: it has no data of its own.
    {RingType::Empty, "", ".rit", 2, false, 0xC6C6C6},
}};

// Any other code is no ring: its text is "0x" and its two hex digits, and the analysis reads a header for it.
inline constexpr RingKind kOtherKind = {0, "", ".bin", 2, true, 0xC6C6C6};

// The kind of a type code: its entry of kRingKinds, or kOtherKind.
[[nodiscard]] const RingKind& KindOf(std::uint8_t type);

// The table's type text of a ring with data: a srt's note count, "srt (dup)" for a srt without bytes of its own
// (only the packer lists such duplicates), the kind's text, or "0x" and the code for a code that is no ring.
[[nodiscard]] std::string TypeText(const ring& r);

}  // namespace tonvale
