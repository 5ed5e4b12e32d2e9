#include "packer/shared_bytes.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace tonvale {
namespace {

// A placed ring of `size` bytes at `link`: srt rings take their size, mid rings a header's six bytes more.
ring Placed(const char* name, std::uint8_t type, std::int32_t link, std::int32_t size) {
    return ring{.num = 0,
                .id = 0,
                .type = type,
                .offset = link,
                .size = size,
                .link = link,
                .entry = 0,
                .name = name,
                .firstCopy = std::nullopt};
}

std::string Refusal(const std::vector<ring>& rings) {
    try {
        RefuseSharedBytes(rings);
    } catch (const RefusedError& e) {
        return e.what();
    }
    return "";
}

TEST(RefuseSharedBytesTest, NamesTheTwoRingsAndTheFirstSharedByte) {
    const ring a = Placed("a.srt", RingType::Srt, 0x1000, 0x100);
    EXPECT_EQ(Refusal({a, Placed("b.srt", RingType::Srt, 0x1100, 8)}), "");  // touching is fine
    EXPECT_EQ(Refusal({Placed("b.srt", RingType::Srt, 0x10FF, 8), a}),
              "a.srt and b.srt would share the bytes from 0010FF on; no patch was written");
    // The header's room counts: a mid ring of 0xFA bytes reaches 0x1100.
    EXPECT_EQ(Refusal({Placed("m.mid", RingType::Mid, 0x1000, 0xFA), Placed("b.srt", RingType::Srt, 0x10FF, 8)}),
              "m.mid and b.srt would share the bytes from 0010FF on; no patch was written");
    // A ring that lies within a longer one, listed before it.
    EXPECT_EQ(
        Refusal({Placed("inner.srt", RingType::Srt, 0x1800, 8), Placed("long.srt", RingType::Srt, 0x1000, 0x1000)}),
        "long.srt and inner.srt would share the bytes from 001800 on; no patch was written");
    // Duplicates and blanks have no bytes of their own.
    EXPECT_EQ(Refusal({a, Placed("dup.srt", RingType::Srt, 0x1000, 0)}), "");
}

}  // namespace
}  // namespace tonvale
