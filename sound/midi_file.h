#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tonvale {

// One event of a standard MIDI file at its absolute time in ticks. bytes hold the whole message with its status
// byte: a channel message (2 or 3 bytes), a meta event (0xFF, its type, its data) or a system exclusive message
// (0xF0 or 0xF7, then its data).
struct MidiEvent {
    std::uint64_t tick = 0;
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] std::uint8_t Status() const { return bytes.front(); }
    [[nodiscard]] bool IsMeta() const { return Status() == 0xFF; }
    [[nodiscard]] bool IsChannelMessage() const { return Status() < 0xF0; }
    [[nodiscard]] int MetaType() const { return IsMeta() ? bytes[1] : -1; }
    // A note starting: a note-on with a velocity above 0.
    [[nodiscard]] bool IsNoteStart() const { return (Status() & 0xF0) == 0x90 && bytes[2] > 0; }
    // A note ending: a note-off, or a note-on with velocity 0.
    [[nodiscard]] bool IsNoteEnd() const {
        return (Status() & 0xF0) == 0x80 || ((Status() & 0xF0) == 0x90 && bytes[2] == 0);
    }
};

struct MidiSong {
    int format = 0;
    std::uint16_t division = 0;                  // ticks per quarter note, or SMPTE frames when the top bit is set
    std::vector<std::vector<MidiEvent>> tracks;  // each in time order, end-of-track events included
};

// The song of a standard MIDI file's bytes; IoError naming the file (name) when they are none or are cut short.
[[nodiscard]] MidiSong ParseMidi(std::span<const std::uint8_t> bytes, const std::string& name);

// Whether bytes begin as a standard MIDI file does.
[[nodiscard]] bool LooksLikeMidi(std::span<const std::uint8_t> bytes);

// A format-0 file of one track holding events in the order given (their ticks never going back), written with
// running status, and an end-of-track event at the last event's tick unless the last event is one.
[[nodiscard]] std::vector<std::uint8_t> WriteFormat0(const std::vector<MidiEvent>& events, std::uint16_t division);

// The time of each tick in seconds, from the tempo events among events (in time order) and the division.
class TempoMap {
public:
    TempoMap(const std::vector<MidiEvent>& events, std::uint16_t division);
    [[nodiscard]] double Seconds(std::uint64_t tick) const;

private:
    struct Change {
        std::uint64_t tick;
        double seconds;         // at tick
        double secondsPerTick;  // from tick on
    };
    std::vector<Change> changes_;
};

}  // namespace tonvale
