#include "sound/pcm.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

// The in-line rounding must give std::lround's result everywhere, halves and the neighbours of halves included.
TEST(PcmTest, RoundHalfAwayIsLround) {
    const double beforeHalf = std::nextafter(0.5, 0.0);
    for (const double value :
         {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, beforeHalf, -beforeHalf, std::nextafter(1.5, 2.0), 32766.5,
          -32767.0, 4503599627370495.5, 1e15 + 0.5, std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(RoundHalfAway(value), std::lround(value));
    }
    // Every float sample scaled to 16 bits, as ToInt16 rounds them.
    for (float sample = -1.0F; sample <= 1.0F; sample = std::nextafter(sample, 2.0F) + 1.0F / 65536) {
        const float scaled = sample * 32767.0F;
        ASSERT_EQ(RoundHalfAway(scaled), std::lround(scaled)) << scaled;
    }
}

TEST(PcmTest, ToInt16RoundsHalvesAwayFromZeroAndClips) {
    const Pcm pcm{.rate = 8000, .channels = 1, .samples = {0.5F / 32767, -0.5F / 32767, 1.5F, -2.0F, 0.25F}};
    EXPECT_EQ(ToInt16(pcm), (std::vector<std::int16_t>{1, -1, 32767, -32767, 8192}));
}

}  // namespace
}  // namespace tonvale
