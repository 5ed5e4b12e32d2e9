#include <string>

#include "core/errors.h"
#include "sound/midi_synth.h"
#include "sound/resample.h"
#include "sound/sound_file.h"

// The Windows build is made without libsndfile, libsoxr and FluidSynth, which are not cross-built for it: what
// needs them says so. MIDI files are read, shrunk and cut without them.

namespace tonvale {
namespace {

[[noreturn]] void NotInThisBuild(const std::string& what) {
    throw IoError(what, "not available in the Windows build, which is made without libsndfile, libsoxr and FluidSynth");
}

}  // namespace

Pcm DecodeSound(std::span<const std::uint8_t>, const std::string& name) {
    NotInThisBuild(name + ": reading sound files");
}

std::optional<WavFormat> WavFormatOf(std::span<const std::uint8_t>) {
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeWav(const Pcm&, WavEncoding) {
    NotInThisBuild("writing WAV files");
}

Pcm Resample(const Pcm&, int) {
    NotInThisBuild("resampling");
}

Pcm RenderMidi(std::span<const std::uint8_t>, const std::string& name, const std::filesystem::path&, int) {
    NotInThisBuild(name + ": rendering MIDI");
}

}  // namespace tonvale
