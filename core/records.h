#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Glossary. The records below and the values of the free-blocks file keep the short names they have always
// had, because log lines, free.ini and the routines built on them spell them so:
//   ring      one entry of a ring index table with the sound data it designates
//   blo       a free block of the image that packing may fill
//   seg       one stripe of the memory meter
//   RIT       file offset of a ring index table's first entry (free.ini's "RIT:" line)
//   NUM       number of entries of that table ("NUM:")
//   MUL       page size of far pointers, the granule of their page numbers ("MUL:")
//   STR       the image's base: the address of file offset 0 in the phone's 16 MiB ("STR:")
//   INF       read from free.ini and kept, used by nothing ("INF:")
//   UNPLACED  the offset of a collected ring that still waits for a block
// New code keeps these spellings for these records and fields only; its own names say what they hold
// (pageSize, entryCount, ritOffset, base, rings, blocks, stripes).

namespace tonvale {

// Ring type codes: byte 2 of a RIT entry.
namespace RingType {
inline constexpr std::uint8_t Srt = 0;
inline constexpr std::uint8_t X01 = 1;
inline constexpr std::uint8_t WavBare = 6;  // the entry designates the data itself
inline constexpr std::uint8_t Wav = 7;      // the entry designates a 6-byte header
inline constexpr std::uint8_t Mid = 8;
inline constexpr std::uint8_t Empty = 255;  // an empty entry, or a blank index in the packer
}  // namespace RingType

// The mark in ring::offset of a collected ring that is not a duplicate and not yet placed.
inline constexpr std::int32_t UNPLACED = 0x5BDEEF3;

inline constexpr std::int32_t kDefaultPageSize = 0x4000;     // granule of far pointers
inline constexpr std::int32_t kAddressSpaceEnd = 0x1000000;  // images end at the top of 16 MiB
inline constexpr std::int32_t kDefaultPackerBase = 0x200000;
inline constexpr std::int32_t kMaxRingSize = 16384;
inline constexpr std::int32_t kHeaderSize = 6;
inline constexpr std::int32_t kEntrySize = 8;

// One ring of the current table.
struct ring {
    std::uint8_t num = 0;     // index of its RIT entry (mod 256)
    std::uint8_t id = 0;      // byte 0 of the entry
    std::uint8_t type = 0;    // RingType code
    std::int32_t offset = 0;  // first byte of the sound data; UNPLACED in the packer until it is placed
    std::int32_t size = 0;    // bytes of sound data; 0: none
    std::int32_t link = 0;    // what the entry's far pointer designates: the data, or the header in front of it
    std::int32_t entry = 0;   // file offset of the RIT entry
    std::string name;         // the source ring file (packer only), kept whole
    // Packer only: a duplicate's first copy, the ring of RingList whose bytes it repeats, listed before it.
    std::optional<std::size_t> firstCopy;
};

// A free block: bytes start..stop (inclusive) may be written; next is the first one not yet used. The rings placed
// in it take start..next - 1.
struct blo {
    std::int32_t start = 0;
    std::int32_t stop = 0;
    std::int32_t next = 0;
};

// One stripe of the memory meter: bytes when built, pixel rows once drawn.
struct seg {
    std::int32_t pos = 0;
    std::int32_t len = 0;
    std::uint8_t color = 0;  // colour code 0..9
    std::string label;       // at most 2 characters
};

// A RIT candidate: the file offset of its first entry and the index of its last.
struct RitRun {
    std::int32_t offset = 0;
    std::int32_t last = 0;
};

}  // namespace tonvale
