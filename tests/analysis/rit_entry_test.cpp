#include "analysis/rit_entry.h"

#include <gtest/gtest.h>

#include <array>

#include "core/far_pointer.h"

namespace tonvale {
namespace {

using Bytes = std::array<std::uint8_t, 8>;

constexpr std::int32_t kBase = 0x1000000 - 8'000'000;  // 0x85EE00
constexpr std::int32_t kPage = 0x4000;

// An entry whose pointer designates an address of the 16 MiB space.
Bytes EntryTo(std::uint8_t id, std::uint8_t type, std::int32_t address) {
    const FarBytes p = EncodeFar(kPage, 0, address);
    return {id, 0, type, 0, p[0], p[1], p[2], p[3]};
}

struct EntryCase {
    const char* name;
    std::uint8_t previousId;
    Bytes bytes;
    bool accepted;
};

TEST(IsRitEntryTest, EachConditionOnItsOwn) {
    const Bytes good = EntryTo(0x05, 7, kBase + 0x1000);
    const auto with = [&good](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const EntryCase cases[] = {
        {"a plain wav entry", kNoPreviousId, good, true},
        // 1: bytes 1 and 3 are zero
        {"byte 1 set", kNoPreviousId, with(1, 0x01), false},
        {"byte 3 set", kNoPreviousId, with(3, 0x80), false},
        // 2: ids up to 0x85, different from the previous one
        {"id 0x85", kNoPreviousId, with(0, 0x85), true},
        {"id 0x86", kNoPreviousId, with(0, 0x86), false},
        {"id of the previous entry", 0x05, good, false},
        {"another previous id", 0x04, good, true},
        // 3: the types a RIT holds
        {"type 0", kNoPreviousId, with(2, 0), true},
        {"type 1", kNoPreviousId, with(2, 1), true},
        {"type 6", kNoPreviousId, with(2, 6), true},
        {"type 8", kNoPreviousId, with(2, 8), true},
        {"type 2", kNoPreviousId, with(2, 2), false},
        {"type 5", kNoPreviousId, with(2, 5), false},
        {"type 9", kNoPreviousId, with(2, 9), false},
        {"type 255", kNoPreviousId, with(2, 255), false},
        // 4: pointer bytes not all 0xFF
        {"pointer FF FF FF FF", kNoPreviousId, {0x05, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        // 5: not all zero; a zero pointer stands for the base
        {"all zero", kNoPreviousId, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"empty slot with an id", kNoPreviousId, {0x05, 0, 0, 0, 0, 0, 0, 0}, true},
        {"empty slot of id 0 with a type", kNoPreviousId, {0, 0, 7, 0, 0, 0, 0, 0}, true},
        // 6: base <= address <= 0xFFFFFF
        {"address at the base", kNoPreviousId, EntryTo(5, 7, kBase), true},
        {"address below the base", kNoPreviousId, EntryTo(5, 7, kBase - 1), false},
        {"address 0xFFFFFF", kNoPreviousId, EntryTo(5, 7, 0xFFFFFF), true},
        {"address 0x1000000", kNoPreviousId, EntryTo(5, 7, 0x1000000), false},
        {"in-page offset beyond the page", kNoPreviousId, {5, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0x03}, false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsRitEntry(c.previousId, c.bytes, kBase, kPage), c.accepted);
    }
}

TEST(IsRitEntryTest, AddressScalesWithThePageSize) {
    // Page 0x43F of 0x2000 bytes is address 0x87E000: inside [base, 0xFFFFFF]; with 0x200-byte pages it is not.
    const Bytes entry = {5, 0, 0, 0, 0x00, 0x00, 0x3F, 0x04};
    EXPECT_TRUE(IsRitEntry(kNoPreviousId, entry, kBase, 0x2000));
    EXPECT_FALSE(IsRitEntry(kNoPreviousId, entry, kBase, 0x200));
    // With base 0 (a 16 MiB image) a zero pointer still counts as the base.
    EXPECT_TRUE(IsRitEntry(kNoPreviousId, Bytes{5, 0, 0, 0, 0, 0, 0, 0}, 0, kPage));
}

}  // namespace
}  // namespace tonvale
