/*
 * Tests eight bytes as a possible entry with plain byte comparisons first, and decodes the far
 * pointer only when those pass.
 */
#include "analysis/rit_entry.h"

#include <algorithm>

#include "core/far_pointer.h"
#include "core/records.h"

namespace tonvale {
namespace {

constexpr std::uint8_t kHighestId = 0x85;
constexpr std::int32_t kHighestAddress = 0xFFFFFF;

bool IsSearchedType(std::uint8_t type) {
    return type == RingType::Srt || type == RingType::X01 || type == RingType::WavBare || type == RingType::Wav ||
           type == RingType::Mid;
}

}  // namespace

bool IsRitEntry(std::uint8_t previousId, std::span<const std::uint8_t, 8> entry, std::int32_t base,
                std::int32_t pageSize) {
    if (entry[1] != 0 || entry[3] != 0) return false;
    if (entry[0] > kHighestId || entry[0] == previousId) return false;
    if (!IsSearchedType(entry[2])) return false;
    const FarBytes pointer = {entry[4], entry[5], entry[6], entry[7]};
    if (std::all_of(pointer.begin(), pointer.end(), [](std::uint8_t b) { return b == 0xFF; })) return false;
    // Eight zero bytes can get this far after a nonzero previous id, and the zero pointer would
    // then count as base and pass.
    if (std::all_of(entry.begin(), entry.end(), [](std::uint8_t b) { return b == 0; })) return false;
    std::int32_t address = FarAddress(pageSize, pointer);
    // Must come before the range test, which would refuse address 0 for any base above 0.
    if (address == 0) address = base;  // an empty slot's pointer
    return address >= base && address <= kHighestAddress;
}

}  // namespace tonvale
