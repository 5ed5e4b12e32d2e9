#include "analysis/erased_run.h"

#include <vector>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

// Erased runs of every length up to past three whole stretches, ended by a byte that differs from 0xFF in one bit
// or in all, or by the end of the bytes: the count must not stop early or run on at a stretch's or word's edge.
TEST(ErasedRunTest, CountsTheErasedBytesUpToTheFirstOtherByte) {
    for (std::size_t size = 0; size <= 200; ++size)
        for (std::size_t end = 0; end <= size; ++end)
            for (const std::uint8_t other : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFE}}) {
                std::vector<std::uint8_t> bytes(size, 0xFF);
                if (end < size) bytes[end] = other;
                ASSERT_EQ(ErasedRunLength(bytes), end) << size << " bytes, the first other at " << end;
            }
}

}  // namespace
}  // namespace tonvale
