#include "sound/image_wavs.h"

#include <algorithm>
#include <utility>

#include "sound/ring_sound.h"

namespace tonvale {

std::optional<WavFormat> CommonWavFormat(const Image& image, const std::vector<ring>& rings) {
    std::vector<std::pair<WavFormat, int>> counts;  // in the order first met
    for (const ring& r : rings) {
        if (SoundKindOf(r.type) != SoundKind::Wav || r.size <= 0) continue;
        const auto format = WavFormatOf(image.Slice(r.offset, r.size));
        if (!format) continue;
        const auto same = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
            return entry.first.encoding == format->encoding && entry.first.rate == format->rate;
        });
        if (same == counts.end())
            counts.emplace_back(*format, 1);
        else
            ++same->second;
    }
    if (counts.empty()) return std::nullopt;
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace tonvale
