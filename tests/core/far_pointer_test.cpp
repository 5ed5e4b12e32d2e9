#include "core/far_pointer.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace tonvale {
namespace {

struct FarCase {
    const char* name;
    std::int32_t pageSize;
    std::int32_t base;
    std::int32_t offset;
    FarBytes bytes;
};

class FarPointerTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarPointerTest, EncodesAndDecodesBack) {
    const FarCase& c = GetParam();
    EXPECT_EQ(EncodeFar(c.pageSize, c.base, c.offset), c.bytes);
    EXPECT_EQ(DecodeFar(c.pageSize, c.base, c.bytes), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    PageEdges, FarPointerTest,
    ::testing::Values(
        FarCase{"FirstByteOfImage", 0x4000, 0x200000, 0, {0x00, 0x00, 0x80, 0x00}},
        FarCase{"LastByteOfPage", 0x4000, 0x200000, 16383, {0xFF, 0x3F, 0x80, 0x00}},
        FarCase{"FirstByteOfNextPage", 0x4000, 0x200000, 16384, {0x00, 0x00, 0x81, 0x00}},
        FarCase{"HighPageOfFullImage", 0x4000, 0, 0xFFFFFF, {0xFF, 0x3F, 0xFF, 0x03}},
        FarCase{"InsidePage17C", 0x4000, 0x200000, 0x17C * 0x4000 + 0x100 - 0x200000, {0x00, 0x01, 0x7C, 0x01}},
        FarCase{"OtherPageSize", 0x1000, 0x200000, 0x1234, {0x34, 0x02, 0x01, 0x02}}),
    testing::ByCaseName());

// FarAddress leaves the base in and DecodeFar subtracts it, so a zero pointer gives a negative
// offset, not an error.
TEST(FarPointerTest, AllZeroPointerDecodesToMinusBase) {
    EXPECT_EQ(FarAddress(0x4000, {0, 0, 0, 0}), 0);
    EXPECT_EQ(DecodeFar(0x4000, 0x200000, {0, 0, 0, 0}), -0x200000);
}

// Rounding down would give page -1 instead, and the bytes FF 3F FF FF.
TEST(FarPointerTest, NegativeAddressTruncatesTowardZero) {
    // -1 is page 0, in-page -1: the low bytes of -1 and of -1 div 256 = 0.
    EXPECT_EQ(EncodeFar(0x4000, 0, -1), (FarBytes{0xFF, 0x00, 0x00, 0x00}));
}

}  // namespace
}  // namespace tonvale
