/*
 * Feeds RingSound MIDI and WAV rings built in memory by the fixtures and measures the Pcm that
 * comes back by its rate, length, pitch and loudness, with no stored samples to compare against.
 * The remaining cases check how ring type bytes map to a SoundKind and which IoError a broken
 * input raises.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/records.h"
#include "sound/ring_sound.h"
#include "sound/sound_file.h"
#include "tests/sound/sound_fixtures.h"

namespace tonvale::testing {
namespace {

TEST(RingSound, AOneNoteMidiSoundsItsNoteForItsLength) {
    const struct {
        std::uint8_t key;
        // Equal temperament from key 69: key 76 is seven semitones up, 440 * 2^(7/12) = 659.26.
        double hz;
    } notes[] = {{69, 440.0}, {81, 880.0}, {76, 659.26}};
    for (const auto& note : notes) {
        SCOPED_TRACE(note.hz);
        const Pcm pcm = RingSound(OneNoteMidi(note.key, 1.0), SoundKind::Midi, "note.mid", {});
        EXPECT_EQ(pcm.rate, kDefaultMidiRate);
        EXPECT_EQ(pcm.channels, 2);
        EXPECT_GE(pcm.Seconds(), 1.0);
        EXPECT_LT(pcm.Seconds(), 1.0 + 3.1);  // the release rings out, then the rendering stops
        // Measuring starts 0.1 s in, past the onset. Three percent is about 13 Hz at 440, under
        // the 26 Hz to the next semitone, so a wrong key fails.
        EXPECT_NEAR(StrongestFrequency(pcm, 50, 2000, 0.1), note.hz, note.hz * 0.03);
        EXPECT_GT(Rms(pcm), 0.003);  // the synthesizer's own gain leaves room for many notes at once
    }
}

TEST(RingSound, AWavRingIsDecodedWhateverItsEncodingAndResampledOnRequest) {
    const std::vector<std::uint8_t> ring = EncodeWav(Sine(523.25, 2.0, 8000), WavEncoding::ImaAdpcm);
    const Pcm own = RingSound(ring, SoundKind::Wav, "ring.wav", {});
    EXPECT_EQ(own.rate, 8000);
    EXPECT_NEAR(own.Seconds(), 2.0, 0.07);
    EXPECT_NEAR(StrongestFrequency(own), 523, 2);
    RenderSettings settings;
    settings.rate = 44100;
    const Pcm high = RingSound(ring, SoundKind::Wav, "ring.wav", settings);
    EXPECT_EQ(high.rate, 44100);
    // Compared with the decoded length, not 2.0, so that block padding from the codec does not
    // count against the resampler.
    EXPECT_NEAR(high.Seconds(), own.Seconds(), 0.01);
    EXPECT_NEAR(StrongestFrequency(high), 523, 2);
}

TEST(RingSound, OnlyWavAndMidRingsPlayAndTheOthersSayWhy) {
    EXPECT_EQ(SoundKindOf(RingType::Wav), SoundKind::Wav);
    EXPECT_EQ(SoundKindOf(RingType::WavBare), SoundKind::Wav);
    EXPECT_EQ(SoundKindOf(RingType::Mid), SoundKind::Midi);
    for (const std::uint8_t type : {RingType::Srt, RingType::X01, RingType::Empty, std::uint8_t{5}}) {
        EXPECT_FALSE(SoundKindOf(type));
        EXPECT_THAT(NotPlayableReason(type), ::testing::Not(::testing::IsEmpty()));
    }
    EXPECT_EQ(NotPlayableReason(RingType::Srt),
              "an srt ring cannot be played: nothing says how its notes are coded, only where it ends");
}

TEST(RingSound, ABrokenMidiOrAMissingSoundfontIsAnErrorNamingIt) {
    std::vector<std::uint8_t> cutShort = OneNoteMidi();
    // Drops the four-byte end of track and the note-off's two data bytes: the data stops right
    // after status 0x80, while the MTrk length still promises the rest.
    cutShort.resize(cutShort.size() - 6);
    EXPECT_THROW((void)RingSound(cutShort, SoundKind::Midi, "cut.mid", {}), IoError);
    RenderSettings settings;
    settings.soundfont = "/nonexistent/font.sf2";
    try {
        (void)RingSound(OneNoteMidi(), SoundKind::Midi, "note.mid", settings);
        ADD_FAILURE() << "rendered";
    } catch (const IoError& e) {
        // The song itself is valid here, so the message must start with the soundfont's path and
        // not with note.mid.
        EXPECT_THAT(e.what(), ::testing::StartsWith("/nonexistent/font.sf2: "));
    }
}

}  // namespace
}  // namespace tonvale::testing
