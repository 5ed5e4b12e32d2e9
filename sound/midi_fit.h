#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/midi_file.h"

namespace tonvale {

// What a song is, as a ring: how long it plays, how many channels play notes, and the most notes sounding at once.
struct MidiFacts {
    double seconds = 0.0;
    int channels = 0;
    int mostNotes = 0;
};
[[nodiscard]] MidiFacts FactsOf(const std::vector<MidiEvent>& events, std::uint16_t division);

// The song's events as one track that sounds the same: every track merged in time order (a format-2 file's
// independent patterns are refused as IoError naming the file), without the events no player sounds (text,
// lyric, marker and the other text meta events, sequence numbers, channel and port prefixes), one end-of-track
// event last where the longest track ended, and without tempo events that repeat the tempo in force. Note-offs with no
// release velocity of their own (64, or 0) become note-ons of velocity 0, which running status then writes in two
// bytes.
[[nodiscard]] std::vector<MidiEvent> ShrinkMidi(const MidiSong& song, const std::string& name);

// A channel message of a song at the second it is sent, as a player sends its notes to a synthesizer.
struct TimedMessage {
    double seconds = 0.0;
    std::vector<std::uint8_t> bytes;
};
// The song's channel messages in time order, the tracks merged as ShrinkMidi merges them (IoError naming the
// file for a format-2 file).
[[nodiscard]] std::vector<TimedMessage> TimedMessages(const MidiSong& song, const std::string& name);

// A MIDI ring made from a song.
struct FittedMidi {
    std::vector<std::uint8_t> bytes;  // a format-0 file
    std::size_t shrunkSize = 0;       // bytes after shrinking, before any cut
    std::optional<double> cutAt;      // the second it was cut at, when it was
    MidiFacts facts;                  // of what was kept
};

// Shrinks the song and, when it is still larger than limit bytes or longer than maxSeconds, cuts it before a
// note starts, the latest such point that fits, ending the notes that still sound there. IoError naming the file
// when no cut that keeps a note fits, with the size the shrunk song reached.
[[nodiscard]] FittedMidi FitMidi(std::span<const std::uint8_t> bytes, const std::string& name, std::size_t limit,
                                 std::optional<double> maxSeconds);

}  // namespace tonvale
