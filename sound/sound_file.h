#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/pcm.h"
#include "sound/wav_encoding.h"

namespace tonvale {

// Sound files in memory, through libsndfile: WAV in any of its encodings, FLAC, Ogg Vorbis, Opus, MP3 and the
// other formats it reads. Failures are IoError naming the file (name) and saying why.

// The whole sound of a file's bytes.
[[nodiscard]] Pcm DecodeSound(std::span<const std::uint8_t> bytes, const std::string& name);

// How a WAV file's bytes hold their sound; nothing when they are no WAV file or one in an encoding not listed.
struct WavFormat {
    WavEncoding encoding = WavEncoding::Pcm16;
    int rate = 0;
    int channels = 0;
};
[[nodiscard]] std::optional<WavFormat> WavFormatOf(std::span<const std::uint8_t> bytes);

// A WAV file of the sound in the given encoding; samples beyond -1..1 are clipped.
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(const Pcm& pcm, WavEncoding encoding);

}  // namespace tonvale
