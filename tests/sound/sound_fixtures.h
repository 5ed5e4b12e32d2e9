#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound/pcm.h"
#include "tests/sound/sound_fixtures_midi.h"

namespace tonvale::testing {

// A sine of hz at level, the same in every channel.
inline Pcm Sine(double hz, double seconds, int rate, int channels = 1, float level = 0.5F) {
    Pcm pcm{rate, channels, {}};
    const auto frames = static_cast<std::int64_t>(std::lround(seconds * rate));
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(level * std::sin(2 * std::numbers::pi * hz * i / rate));
        for (int c = 0; c < channels; ++c) pcm.samples.push_back(value);
    }
    return pcm;
}

// The frequency between low and high Hz at which the first channel is strongest, to half a hertz, measured by a
// Hann-windowed DFT over at most 16,384 frames from `from` seconds on: steps of one DFT bin, which never step
// over a peak's main lobe, then half-hertz steps around the strongest.
inline double StrongestFrequency(const Pcm& pcm, double low = 50, double high = 2000, double from = 0.05) {
    const auto first = std::min<std::int64_t>(static_cast<std::int64_t>(from * pcm.rate), pcm.Frames());
    const std::int64_t count = std::min<std::int64_t>(16384, pcm.Frames() - first);
    std::vector<double> window(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        window[static_cast<std::size_t>(i)] = pcm.samples[static_cast<std::size_t>((first + i) * pcm.channels)] *
                                              (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / count));
    const auto power = [&](double hz) {
        double re = 0;
        double im = 0;
        const double step = 2 * std::numbers::pi * hz / pcm.rate;
        for (std::int64_t i = 0; i < count; ++i) {
            re += window[static_cast<std::size_t>(i)] * std::cos(step * i);
            im += window[static_cast<std::size_t>(i)] * std::sin(step * i);
        }
        return re * re + im * im;
    };
    const auto strongest = [&](double lowest, double highest, double step) {
        double best = lowest;
        double bestPower = -1;
        for (double hz = lowest; hz <= highest; hz += step)
            if (const double p = power(hz); p > bestPower) {
                bestPower = p;
                best = hz;
            }
        return best;
    };
    const double bin = static_cast<double>(pcm.rate) / static_cast<double>(count);
    const double coarse = strongest(low, high, bin);
    return strongest(std::max(low, coarse - bin), std::min(high, coarse + bin), 0.5);
}

// The root mean square of every sample.
inline double Rms(const Pcm& pcm) {
    double sum = 0;
    for (const float sample : pcm.samples) sum += double{sample} * sample;
    return pcm.samples.empty() ? 0.0 : std::sqrt(sum / pcm.samples.size());
}

// A sound file written by libsndfile in the given format (SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ...).
inline void WriteSoundFile(const std::filesystem::path& path, const Pcm& pcm, int format) {
    SF_INFO info{};
    info.samplerate = pcm.rate;
    info.channels = pcm.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    sf_writef_float(file, pcm.samples.data(), pcm.Frames());
    sf_close(file);
}

}  // namespace tonvale::testing
