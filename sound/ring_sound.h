#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "sound/midi_synth.h"
#include "sound/pcm.h"

namespace tonvale {

enum class SoundKind { Wav, Midi };

// What a ring of a type code sounds like: a WAV file, a MIDI file, or nothing that can be played.
[[nodiscard]] std::optional<SoundKind> SoundKindOf(std::uint8_t type);

// Why a ring of a type code cannot be played, for a message: "an srt ring cannot be played: ...".
[[nodiscard]] std::string NotPlayableReason(std::uint8_t type);

inline constexpr int kDefaultMidiRate = 22050;

struct RenderSettings {
    std::filesystem::path soundfont = kDefaultSoundfont;
    int rate = 0;  // 0: a WAV's own rate, kDefaultMidiRate for MIDI
};

// What a ring's bytes sound like, at the settings' rate. IoError naming the ring (name) when they cannot be read.
[[nodiscard]] Pcm RingSound(std::span<const std::uint8_t> bytes, SoundKind kind, const std::string& name,
                            const RenderSettings& settings);

}  // namespace tonvale
