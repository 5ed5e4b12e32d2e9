#include "analysis/data_end.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

// The scans as plain loops over every position.
std::int32_t LiteralSrt(const std::vector<std::uint8_t>& b) {
    for (std::size_t at = 0; at <= kScanLimit && at + 4 <= b.size(); at += 4)
        if (b[at + 1] == 0xFF && b[at + 3] == 0x00 &&
            (b[at] == 0xFC || b[at] == 0xFD || (b[at + 2] == 0x00 && b[at] != 0xFA)))
            return static_cast<std::int32_t>(at + 4);
    return 0;
}

std::int32_t LiteralX01(const std::vector<std::uint8_t>& b) {
    for (std::size_t at = 0; at <= kScanLimit && at + 4 <= b.size(); at += 2)
        if (b[at] <= 5 && b[at + 1] == 0 && b[at + 2] == 0 && b[at + 3] == 0) return static_cast<std::int32_t>(at + 4);
    return 0;
}

// Bytes drawn mostly from the values the end tests look at, so that near misses and ends are everywhere, in
// windows of every length around the scan limit.
TEST(DataEndTest, FindsTheEndAPlainScanFinds) {
    std::mt19937 random(3);
    constexpr std::uint8_t kTelling[] = {0x00, 0xFF, 0xFC, 0xFD, 0xFA, 0x01, 0x05, 0x06};
    int ends = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t size = trial % 3 == 0 ? kScanLimit + random() % 12 : random() % 400;
        const unsigned telling = 1 + random() % 2000;  // one byte in this many is not a telling value
        std::vector<std::uint8_t> bytes(size);
        for (auto& b : bytes)
            b = random() % telling == 0 ? static_cast<std::uint8_t>(random()) : kTelling[random() % 8];
        if (trial % 4 == 0)  // mostly noise, so that long stretches hold no candidate
            for (auto& b : bytes) b = random() % 8 == 0 ? kTelling[random() % 8] : static_cast<std::uint8_t>(random());
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << size << " bytes");
        EXPECT_EQ(SrtLength(bytes), LiteralSrt(bytes));
        EXPECT_EQ(X01Length(bytes), LiteralX01(bytes));
        ends += LiteralSrt(bytes) > 64;
    }
    EXPECT_GT(ends, 100);  // the cases reach past the first stretch
}

TEST(DataEndTest, EndsAtTheLimitAndNotPastIt) {
    std::vector<std::uint8_t> bytes(kScanLimit + 8, 0x11);
    const std::size_t at = kScanLimit;  // the last position a scan looks at
    bytes[at] = 0xFC, bytes[at + 1] = 0xFF, bytes[at + 2] = 0x11, bytes[at + 3] = 0x00;
    EXPECT_EQ(SrtLength(bytes), static_cast<std::int32_t>(kScanLimit + 4));
    bytes[at] = 0x11, bytes[at + 4] = 0xFC, bytes[at + 5] = 0xFF, bytes[at + 7] = 0x00;
    EXPECT_EQ(SrtLength(bytes), 0);
    EXPECT_EQ(SrtLength(std::vector<std::uint8_t>{0xFC, 0xFF, 0x00}), 0);  // a group cut short ends nothing
}

}  // namespace
}  // namespace tonvale
