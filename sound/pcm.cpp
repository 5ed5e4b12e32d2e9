/*
 * Mixes, cuts and converts decoded sound, each function leaving its input as it was and returning
 * a new buffer.
 */
#include "sound/pcm.h"

#include <algorithm>
#include <cmath>

namespace tonvale {

Pcm MixDown(const Pcm& pcm) {
    // Already mono, so a plain copy will do; the division below is by the channel count.
    if (pcm.channels == 1) return pcm;
    Pcm mono{pcm.rate, 1, std::vector<float>(static_cast<std::size_t>(pcm.Frames()))};
    const auto channels = static_cast<std::size_t>(pcm.channels);
    for (std::size_t frame = 0; frame < mono.samples.size(); ++frame) {
        float sum = 0.0F;
        for (std::size_t c = 0; c < channels; ++c) sum += pcm.samples[frame * channels + c];
        mono.samples[frame] = sum / static_cast<float>(channels);
    }
    return mono;
}

Pcm CutWithFade(const Pcm& pcm, std::int64_t frames, std::int64_t fadeFrames) {
    frames = std::clamp<std::int64_t>(frames, 0, pcm.Frames());
    // Clamped after frames, so a fade longer than the cut covers just the cut and fadeStart cannot
    // fall below 0.
    fadeFrames = std::clamp<std::int64_t>(fadeFrames, 0, frames);
    const auto channels = static_cast<std::size_t>(pcm.channels);
    Pcm cut{pcm.rate, pcm.channels,
            std::vector<float>(pcm.samples.begin(),
                               pcm.samples.begin() + static_cast<std::ptrdiff_t>(frames) * pcm.channels)};
    const std::int64_t fadeStart = frames - fadeFrames;
    // With fadeFrames 4 the gains are 0.75, 0.5, 0.25 and 0. With 0 the loop does not run, so
    // nothing is divided by zero.
    for (std::int64_t frame = fadeStart; frame < frames; ++frame) {
        // The last frame reaches silence.
        const float gain = static_cast<float>(frames - 1 - frame) / static_cast<float>(fadeFrames);
        for (std::size_t c = 0; c < channels; ++c) cut.samples[static_cast<std::size_t>(frame) * channels + c] *= gain;
    }
    return cut;
}

std::vector<std::int16_t> ToInt16(const Pcm& pcm) {
    std::vector<std::int16_t> values(pcm.samples.size());
    std::transform(pcm.samples.begin(), pcm.samples.end(), values.begin(), [](float sample) {
        // Clamping first keeps the product within int16: 1.0 gives 32767 and -1.0 gives -32767.
        return static_cast<std::int16_t>(RoundHalfAway(std::clamp(sample, -1.0F, 1.0F) * 32767.0F));
    });
    return values;
}

}  // namespace tonvale
