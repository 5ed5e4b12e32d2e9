/*
 * Builds Standard MIDI files in memory for the sound tests. A MidiTrackBytes collects one track's
 * body through chained calls, in the order they are made, and MidiFile puts the header chunk and
 * each track's length in front of those bodies. Nothing adds or checks an end of track, so a chain
 * for a well-formed track has to finish with End. Two ready-made songs are built on top: a single
 * note and a long one full of text.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tonvale::testing {

// Standard MIDI files built event by event: each track's body is its delta-timed events, end of track included.
class MidiTrackBytes {
public:
    // The bytes are a whole event, status byte included, and are stored as given; a meta event
    // passed here must carry its own length.
    MidiTrackBytes& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        Delta(delta);
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    // For events put together at run time, which an initializer list cannot hold. A system
    // exclusive message must already contain its length.
    MidiTrackBytes& Raw(std::uint32_t delta, const std::vector<std::uint8_t>& bytes) {
        Delta(delta);
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A meta event of type with text as its data.
    MidiTrackBytes& Meta(std::uint32_t delta, std::uint8_t type, const std::string& text) {
        Delta(delta);
        bytes_.insert(bytes_.end(), {0xFF, type});
        // A meta event's length uses the same variable-length coding as a delta time, so Delta
        // writes it too: 200 characters give 0x81 0x48.
        Delta(static_cast<std::uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // The tempo is three bytes, high byte first: 500,000 is 07 A1 20. Bits above the 24th are
    // lost.
    MidiTrackBytes& Tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
        return Event(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                             static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                             static_cast<std::uint8_t>(microsecondsPerQuarter)});
    }
    // A delta here lets the track last beyond its final event, as silence that still counts
    // towards its length.
    MidiTrackBytes& End(std::uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    // Seven bits a byte, highest group first, with the top bit set on all but the last. The loop
    // takes the low group first and puts later ones in front: 480 = 3 * 128 + 96 becomes 0x83
    // 0x60. It runs once even for 0, which still needs its one byte.
    void Delta(std::uint32_t value) {
        std::vector<std::uint8_t> groups;
        do {
            groups.insert(groups.begin(), static_cast<std::uint8_t>((value & 0x7F) | (groups.empty() ? 0 : 0x80)));
            value >>= 7;
        } while (value != 0);
        bytes_.insert(bytes_.end(), groups.begin(), groups.end());
    }
    std::vector<std::uint8_t> bytes_;
};

// Only the low byte of the track count is written, so at most 255 tracks are counted correctly.
// The format is not checked against the number of tracks, which lets a test build odd
// combinations.
inline std::vector<std::uint8_t> MidiFile(int format, std::uint16_t division,
                                          const std::vector<MidiTrackBytes>& tracks) {
    std::vector<std::uint8_t> file = {'M',
                                      'T',
                                      'h',
                                      'd',
                                      0,
                                      0,
                                      0,
                                      6,
                                      0,
                                      static_cast<std::uint8_t>(format),
                                      0,
                                      static_cast<std::uint8_t>(tracks.size()),
                                      static_cast<std::uint8_t>(division >> 8),
                                      static_cast<std::uint8_t>(division)};
    for (const MidiTrackBytes& track : tracks) {
        const auto size = static_cast<std::uint32_t>(track.Bytes().size());
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                     static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
        file.insert(file.end(), track.Bytes().begin(), track.Bytes().end());
    }
    return file;
}

// One note of key (69: A4) on a flute for `seconds` at 120 beats a minute, 480 ticks a beat.
inline std::vector<std::uint8_t> OneNoteMidi(std::uint8_t key = 69, double seconds = 1.0) {
    // Two beats a second at 480 ticks each make 960 ticks a second; this factor must change along
    // with the tempo or the division below.
    const auto ticks = static_cast<std::uint32_t>(seconds * 960);
    MidiTrackBytes track;
    track.Tempo(0, 500'000).Event(0, {0xC0, 73}).Event(0, {0x90, key, 100}).Event(ticks, {0x80, key, 64}).End();
    return MidiFile(0, 480, {track});
}

// A format-1 song of a tempo track and three note tracks in which every note carries a lyric and every bar a
// marker and a text, about `bars` bars of four notes a track: a file as karaoke editors write them.
inline std::vector<std::uint8_t> TextHeavyMidi(int bars) {
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Song title written by an editor").Meta(0, 0x02, "(c) nobody");
    tempo.Tempo(0, 500'000).Event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    // A bar is 4 * 480 = 1920 ticks. The first marker stands at tick 0, and each tempo event
    // repeats the same value, adding bytes but no change in timing.
    for (int bar = 0; bar < bars; ++bar)
        tempo.Meta(bar == 0 ? 0 : 1920, 0x06, "Bar " + std::to_string(bar + 1)).Tempo(0, 500'000);
    // Closes the last bar: with 20 bars the final marker is at 19 * 1920 and the track ends at
    // 38,400 ticks, 40 seconds, level with the note tracks.
    tempo.End(1920);
    std::vector<MidiTrackBytes> tracks = {tempo};
    for (std::uint8_t channel = 0; channel < 3; ++channel) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, "Voice " + std::to_string(channel))
            .Event(0, {static_cast<std::uint8_t>(0xC0 | channel), 0});
        for (int bar = 0; bar < bars; ++bar) {
            track.Meta(0, 0x01, "verse line " + std::to_string(bar));
            for (int note = 0; note < 4; ++note) {
                // Each channel keeps to its own octave, from 48, 60 and 72, and climbs it a
                // semitone a note, starting again every three bars.
                const auto key = static_cast<std::uint8_t>(48 + 12 * channel + (bar * 4 + note) % 12);
                track.Meta(0, 0x05, "la ");
                track.Event(0, {static_cast<std::uint8_t>(0x90 | channel), key, 90});
                // The next note starts on the tick where this one ends, so a channel never holds
                // two notes at once.
                track.Event(480, {static_cast<std::uint8_t>(0x80 | channel), key, 64});
            }
        }
        tracks.push_back(track.End());
    }
    return MidiFile(1, 480, tracks);
}

}  // namespace tonvale::testing
