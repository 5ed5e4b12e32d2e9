/*
 * Maps a ring's type code to a kind of sound, or to the reason it has none, and turns its bytes
 * into samples by the path for that kind.
 */
#include "sound/ring_sound.h"

#include "core/records.h"
#include "sound/resample.h"
#include "sound/sound_file.h"

namespace tonvale {

std::optional<SoundKind> SoundKindOf(std::uint8_t type) {
    if (type == RingType::Wav || type == RingType::WavBare) return SoundKind::Wav;
    if (type == RingType::Mid) return SoundKind::Midi;
    return std::nullopt;
}

std::string NotPlayableReason(std::uint8_t type) {
    // Srt and X01 share one reason and differ in the name put before it.
    if (type == RingType::Srt || type == RingType::X01)
        return std::string(type == RingType::Srt ? "an srt" : "an x01") +
               " ring cannot be played: nothing says how its notes are coded, only where it ends";
    if (type == RingType::Empty) return "an empty entry has no sound";
    return "a ring of type " + std::to_string(type) + " holds no sound that can be played";
}

Pcm RingSound(std::span<const std::uint8_t> bytes, SoundKind kind, const std::string& name,
              const RenderSettings& settings) {
    if (kind == SoundKind::Midi)
        return RenderMidi(bytes, name, settings.soundfont, settings.rate > 0 ? settings.rate : kDefaultMidiRate);
    const Pcm pcm = DecodeSound(bytes, name);
    // MIDI is rendered straight at the wanted rate, while a WAV is decoded at its own and then
    // converted.
    return settings.rate > 0 ? Resample(pcm, settings.rate) : pcm;
}

}  // namespace tonvale
