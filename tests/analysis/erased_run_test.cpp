#include "analysis/erased_run.h"

#include <vector>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

// Erased runs of every length up to past three whole stretches of 256 bytes, ended by a byte that differs from
// 0xFF in one bit or in all, or by the end of the bytes: the count must not stop early or run on at a stretch's or
// word's edge.
TEST(ErasedRunTest, CountsTheErasedBytesUpToTheFirstOtherByte) {
    for (std::size_t size = 0; size <= 3 * 256 + 16; ++size) {
        std::vector<std::uint8_t> bytes(size, 0xFF);
        ASSERT_EQ(ErasedRunLength(bytes), size) << size << " erased bytes";
        for (std::size_t end = 0; end < size; ++end)
            for (const std::uint8_t other : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFE}}) {
                bytes[end] = other;
                ASSERT_EQ(ErasedRunLength(bytes), end) << size << " bytes, the first other at " << end;
                bytes[end] = 0xFF;
            }
    }
}

}  // namespace
}  // namespace tonvale
