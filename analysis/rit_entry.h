#pragma once

#include <cstdint>
#include <span>

namespace tonvale {

// The previous id of a search that has none yet; accepted ids never reach it.
inline constexpr std::uint8_t kNoPreviousId = 0xFF;

// Whether 8 bytes can be a RIT entry that follows an entry with previousId: bytes 1 and 3 zero, an id of at
// most 0x85 that differs from previousId, a ring type the RITs hold (0, 1, 6, 7, 8), pointer bytes not all
// 0xFF, not all eight bytes zero, and a far pointer into [base, 0xFFFFFF], where a zero pointer counts as base.
[[nodiscard]] bool IsRitEntry(std::uint8_t previousId, std::span<const std::uint8_t, 8> entry, std::int32_t base,
                              std::int32_t pageSize);

// IsRitEntry for the search, which probes every few hundred bytes: the zero bytes 1 and 3, which rule out
// nearly every probe, are tested inline before the call.
[[nodiscard]] inline bool IsRitEntryProbe(std::uint8_t previousId, std::span<const std::uint8_t, 8> entry,
                                          std::int32_t base, std::int32_t pageSize) {
    return (entry[1] | entry[3]) == 0 && IsRitEntry(previousId, entry, base, pageSize);
}

}  // namespace tonvale
