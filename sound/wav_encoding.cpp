/*
 * Looks up WAV encodings in kWavEncodings, by value or by name; a new encoding needs a row there
 * and a place in kSubtypes of sound_file.cpp.
 */
#include "sound/wav_encoding.h"

#include <algorithm>

namespace tonvale {

// Each enumerator has a row, so the search ends on an entry.
const WavEncodingName& NameOf(WavEncoding encoding) {
    return *std::find_if(kWavEncodings.begin(), kWavEncodings.end(),
                         [&](const WavEncodingName& entry) { return entry.encoding == encoding; });
}

std::optional<WavEncoding> EncodingNamed(std::string_view name) {
    for (const WavEncodingName& entry : kWavEncodings)
        if (entry.name == name) return entry.encoding;
    return std::nullopt;
}

std::string EncodingNames() {
    std::string names;
    for (const WavEncodingName& entry : kWavEncodings) {
        if (!names.empty()) names += ", ";
        names += entry.name;
    }
    return names;
}

}  // namespace tonvale
