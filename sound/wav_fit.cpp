#include "sound/wav_fit.h"

#include <algorithm>
#include <cmath>

#include "sound/resample.h"
#include "sound/sound_file.h"

namespace tonvale {
namespace {

std::size_t WavSize(WavEncoding encoding, int rate, std::int64_t frames) {
    const Pcm silence{rate, 1, std::vector<float>(static_cast<std::size_t>(frames))};
    return EncodeWav(silence, encoding).size();
}

}  // namespace

std::int64_t FramesThatFit(WavEncoding encoding, int rate, std::size_t limit) {
    // No encoding packs more than eight samples in a byte; a file's size grows with its frames.
    std::int64_t low = 0;
    auto high = static_cast<std::int64_t>(limit) * 8 + 1;
    if (WavSize(encoding, rate, 0) > limit) return 0;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (WavSize(encoding, rate, middle) <= limit ? low : high) = middle;
    }
    return low;
}

FittedWav FitWav(const Pcm& sound, const WavRingForm& form, std::size_t limit) {
    const Pcm mono = Resample(MixDown(sound), form.rate);
    std::int64_t frames = FramesThatFit(form.encoding, form.rate, limit);
    // The seconds are positive, where trunc (in line) is floor (a call into the math library).
    if (form.seconds) frames = std::min(frames, static_cast<std::int64_t>(std::trunc(*form.seconds * form.rate)));
    FittedWav fitted;
    fitted.cut = mono.Frames() > frames;
    const Pcm kept = fitted.cut ? CutWithFade(mono, frames, RoundHalfAway(kFadeSeconds * form.rate)) : mono;
    fitted.bytes = EncodeWav(kept, form.encoding);
    fitted.seconds = kept.Seconds();
    return fitted;
}

}  // namespace tonvale
