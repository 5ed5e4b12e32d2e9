#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tonvale {

// Decoded sound: frames of one sample per channel, interleaved, as floats in -1..1.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    [[nodiscard]] std::int64_t Frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    [[nodiscard]] double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

// One channel, each frame the mean of its channels.
[[nodiscard]] Pcm MixDown(const Pcm& pcm);

// The first frames frames, the last fadeFrames of them faded out linearly to silence.
[[nodiscard]] Pcm CutWithFade(const Pcm& pcm, std::int64_t frames, std::int64_t fadeFrames);

// value rounded to the nearest integer, halves away from zero, as std::lround does. std::lround is a call into
// the math library, which the command line would then load at every start for this alone; trunc, fabs and
// copysign are done in line, and value - trunc(value) is exact.
[[nodiscard]] inline std::int64_t RoundHalfAway(double value) {
    const double whole = std::trunc(value);
    return static_cast<std::int64_t>(std::fabs(value - whole) >= 0.5 ? whole + std::copysign(1.0, value) : whole);
}

// The samples as signed 16-bit values, rounded and clipped.
[[nodiscard]] std::vector<std::int16_t> ToInt16(const Pcm& pcm);

}  // namespace tonvale
