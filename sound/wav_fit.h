#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sound/pcm.h"
#include "sound/wav_encoding.h"

namespace tonvale {

// How a sound becomes a wav ring: its encoding, its rate, and at most how long it may last (nothing: as long as
// fits).
struct WavRingForm {
    WavEncoding encoding = WavEncoding::ImaAdpcm;
    int rate = 8000;
    std::optional<double> seconds;
};

// The most frames of one channel whose WAV file in encoding at rate holds at most limit bytes, header included.
[[nodiscard]] std::int64_t FramesThatFit(WavEncoding encoding, int rate, std::size_t limit);

struct FittedWav {
    std::vector<std::uint8_t> bytes;  // the mono WAV file
    double seconds = 0.0;             // its length
    bool cut = false;                 // the sound was longer and was cut with a fade
};

// The sound mixed down to one channel, resampled to the form's rate and, when longer than fits in limit bytes or
// than the form's seconds, cut there with a fade-out of kFadeSeconds.
inline constexpr double kFadeSeconds = 0.05;
[[nodiscard]] FittedWav FitWav(const Pcm& sound, const WavRingForm& form, std::size_t limit);

}  // namespace tonvale
