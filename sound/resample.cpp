/*
 * Changes the rate of a whole sound in one call to libsoxr, which is opened when a conversion
 * first needs it, so equal rates and empty sounds do without it.
 */
#include "sound/resample.h"

#include <soxr.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "sound/shared_library.h"

namespace tonvale {
namespace {

struct Soxr {
    SharedLibrary library{"libsoxr.so.0"};
    TONVALE_LIBRARY_FUNCTION(soxr_io_spec);
    TONVALE_LIBRARY_FUNCTION(soxr_quality_spec);
    TONVALE_LIBRARY_FUNCTION(soxr_oneshot);
};

const Soxr& Api() {
    static const Soxr api;
    return api;
}

}  // namespace

Pcm Resample(const Pcm& pcm, int rate) {
    if (rate == pcm.rate) return pcm;
    if (pcm.Frames() == 0) return Pcm{rate, pcm.channels, {}};
    const auto inFrames = static_cast<std::size_t>(pcm.Frames());
    // Rounded up to leave room for a partial last frame: 1001 frames from 44100 to 22050 Hz come
    // to 500.5, so 501.
    const auto outFrames = static_cast<std::size_t>(std::ceil(static_cast<double>(inFrames) * rate / pcm.rate));
    Pcm out{rate, pcm.channels, std::vector<float>(outFrames * static_cast<std::size_t>(pcm.channels))};
    const soxr_io_spec_t io = Api().soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = Api().soxr_quality_spec(SOXR_HQ, 0);
    std::size_t done = 0;
    const soxr_error_t error =
        Api().soxr_oneshot(pcm.rate, rate, static_cast<unsigned>(pcm.channels), pcm.samples.data(), inFrames, nullptr,
                           out.samples.data(), outFrames, &done, &io, &quality, nullptr);
    // A soxr error is a message string, null on success.
    if (error)
        throw IoError("resampling from " + std::to_string(pcm.rate) + " Hz to " + std::to_string(rate) + " Hz", error);
    // Drops the frames that soxr did not fill; done counts frames, not samples.
    out.samples.resize(done * static_cast<std::size_t>(pcm.channels));
    return out;
}

}  // namespace tonvale
