#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "sound/midi_file.h"
#include "sound/midi_fit.h"
#include "tests/sound/sound_fixtures.h"

namespace tonvale::testing {
namespace {

// What a player hears: every channel message and the tempo, at its time in seconds.
std::vector<std::pair<double, std::vector<std::uint8_t>>> Heard(std::span<const std::uint8_t> bytes) {
    const MidiSong song = ParseMidi(bytes, "song");
    std::vector<MidiEvent> all;
    for (const auto& track : song.tracks) all.insert(all.end(), track.begin(), track.end());
    std::stable_sort(all.begin(), all.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    const TempoMap tempo(all, song.division);
    std::vector<std::pair<double, std::vector<std::uint8_t>>> heard;
    for (MidiEvent event : all) {
        if (!event.IsChannelMessage()) continue;
        if (event.IsNoteEnd())
            event.bytes = {static_cast<std::uint8_t>(0x80 | (event.Status() & 0x0F)), event.bytes[1]};
        heard.emplace_back(tempo.Seconds(event.tick), event.bytes);
    }
    return heard;
}

TEST(MidiFit, ShrinkingKeepsEveryNoteAtItsTimeAndDropsTheText) {
    const std::vector<std::uint8_t> song = TextHeavyMidi(20);
    const FittedMidi fitted = FitMidi(song, "song.mid", 1 << 20, std::nullopt);
    EXPECT_FALSE(fitted.cutAt);
    EXPECT_LT(fitted.bytes.size(), song.size() / 2);
    EXPECT_EQ(Heard(fitted.bytes), Heard(song));

    const MidiSong shrunk = ParseMidi(fitted.bytes, "shrunk");
    EXPECT_EQ(shrunk.format, 0);
    ASSERT_EQ(shrunk.tracks.size(), 1U);
    int tempos = 0;
    for (const MidiEvent& event : shrunk.tracks[0]) {
        EXPECT_FALSE(event.MetaType() >= 0x01 && event.MetaType() <= 0x0F) << event.MetaType();
        tempos += event.MetaType() == 0x51;
    }
    EXPECT_EQ(tempos, 0);  // every tempo event repeated the default
    // The song ends where its longest track did: one bar after the last marker.
    EXPECT_DOUBLE_EQ(fitted.facts.seconds, 20 * 2.0);
    EXPECT_EQ(fitted.facts.channels, 3);
    EXPECT_EQ(fitted.facts.mostNotes, 3);
}

TEST(MidiFit, RunningStatusWritesARepeatedStatusOnce) {
    MidiTrackBytes track;
    track.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 64}).Event(0, {0x90, 62, 100}).Event(10, {0x80, 62, 0});
    track.Event(0, {0x90, 64, 100}).Event(10, {0x80, 64, 33}).End();
    const FittedMidi fitted = FitMidi(MidiFile(0, 96, {track}), "song.mid", 1 << 20, std::nullopt);
    const std::vector<std::uint8_t> body(fitted.bytes.begin() + 22, fitted.bytes.end());
    // Note-offs of release velocity 64 or 0 ride on the note-ons' status; one with its own velocity keeps it.
    EXPECT_EQ(body, (std::vector<std::uint8_t>{0, 0x90, 60, 100, 10, 60,   0,  0,  62, 100,  10,   62,
                                               0, 0,    64, 100, 10, 0x80, 64, 33, 0,  0xFF, 0x2F, 0}));
}

TEST(MidiFit, ASongTooLargeIsCutBeforeANoteWithTheSoundingNotesEnded) {
    const std::vector<std::uint8_t> song = TextHeavyMidi(200);
    const FittedMidi whole = FitMidi(song, "song.mid", 1 << 20, std::nullopt);
    ASSERT_GT(whole.bytes.size(), 4000U);

    const FittedMidi fitted = FitMidi(song, "song.mid", 4000, std::nullopt);
    EXPECT_LE(fitted.bytes.size(), 4000U);
    EXPECT_GT(fitted.bytes.size(), 3900U);  // the latest cut that fits, not just any
    ASSERT_TRUE(fitted.cutAt);
    // Notes start every quarter (0.5 s): the cut is at one of them, and the song ends there.
    EXPECT_DOUBLE_EQ(std::fmod(*fitted.cutAt, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(fitted.facts.seconds, *fitted.cutAt);
    // What was kept sounds as the song did up to the cut, and no note is left sounding.
    const auto heard = Heard(fitted.bytes);
    const auto full = Heard(song);
    std::size_t same = 0;
    while (same < heard.size() && heard[same] == full[same]) ++same;
    EXPECT_GT(same, heard.size() - 4);
    int sounding = 0;
    for (const auto& [time, bytes] : heard)
        sounding += (bytes[0] & 0xF0) == 0x90 ? 1 : (bytes[0] & 0xF0) == 0x80 ? -1 : 0;
    EXPECT_EQ(sounding, 0);

    const FittedMidi shorter = FitMidi(song, "song.mid", 1 << 20, 10.2);
    ASSERT_TRUE(shorter.cutAt);
    EXPECT_DOUBLE_EQ(*shorter.cutAt, 10.0);
}

// What a player sends: each track's channel messages at their second, a tempo change in one track timing them all.
TEST(MidiFit, TimedMessagesFollowTheOneTempoMapOfAllTracks) {
    MidiTrackBytes tempo;
    tempo.Tempo(0, 500'000).Meta(0, 0x06, "verse").Tempo(960, 250'000).End(960);
    MidiTrackBytes notes;
    notes.Event(0, {0xC1, 5}).Event(0, {0x91, 60, 100}).Event(960, {0x81, 60, 64}).Event(0, {0x91, 62, 90});
    notes.Event(960, {0x81, 62, 10}).End();
    const std::vector<TimedMessage> messages = TimedMessages(ParseMidi(MidiFile(1, 480, {tempo, notes}), "s"), "s");
    const std::vector<std::pair<double, std::vector<std::uint8_t>>> expected = {
        {0.0, {0xC1, 5}}, {0.0, {0x91, 60, 100}}, {1.0, {0x91, 60, 0}}, {1.0, {0x91, 62, 90}}, {1.5, {0x81, 62, 10}}};
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_DOUBLE_EQ(messages[i].seconds, expected[i].first) << i;
        EXPECT_EQ(messages[i].bytes, expected[i].second) << i;
    }
}

TEST(MidiFit, RefusesWhatCannotBeMadeOneSmallSong) {
    MidiTrackBytes notes;
    notes.Event(0, {0x90, 60, 100}).Event(96, {0x80, 60, 0}).Event(0, {0x90, 62, 100}).Event(96, {0x80, 62, 0}).End();
    const std::vector<std::uint8_t> song = MidiFile(0, 96, {notes});
    // A system exclusive message larger than a ring in front of the notes: no cut keeps a note.
    std::vector<std::uint8_t> dump = {0xF0, 0x81, 0x9C, 0x20};  // 20,000 data bytes follow
    dump.resize(dump.size() + 19'999, 0x11);
    dump.push_back(0xF7);
    MidiTrackBytes bulky;
    bulky.Raw(0, dump).Event(0, {0x90, 60, 100}).Event(96, {0x80, 60, 0}).Event(0, {0x90, 62, 100}).End(96);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0}, "no MThd header"},
        {"a track cut short", std::vector<std::uint8_t>(song.begin(), song.end() - 5),
         "it ends inside a chunk or an event"},
        {"format 2", MidiFile(2, 96, {notes, notes}), "format-2"},
        {"too large before its second note", MidiFile(0, 96, {bulky}), "it still holds 20041 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)FitMidi(c.bytes, "in.mid", 16384, std::nullopt);
            ADD_FAILURE() << "not refused";
        } catch (const IoError& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith("in.mid: "));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
}

}  // namespace
}  // namespace tonvale::testing
