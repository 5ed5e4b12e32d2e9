#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "sound/pcm.h"

namespace tonvale {

// Where Debian's GM soundfont package (timgm6mb-soundfont) puts its soundfont.
inline constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Rendering stops here, so that a song that never ends cannot fill the memory.
inline constexpr double kMaxRenderSeconds = 600.0;

// What a standard MIDI file sounds like, in stereo at rate, through FluidSynth with the soundfont at
// soundfontPath (read through the program's file module), until its last event and the notes' release, at most
// kMaxRenderSeconds. IoError naming the soundfont or the file (name) when either cannot be used.
[[nodiscard]] Pcm RenderMidi(std::span<const std::uint8_t> bytes, const std::string& name,
                             const std::filesystem::path& soundfontPath, int rate);

}  // namespace tonvale
