#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "sound/resample.h"
#include "sound/sound_file.h"
#include "sound/wav_fit.h"
#include "tests/sound/sound_fixtures.h"

namespace tonvale::testing {
namespace {

// Every encoding a wav ring may use keeps a tone's length and pitch through a WAV file, and the file says which
// encoding and rate it holds.
TEST(SoundFile, EachEncodingKeepsLengthAndPitch) {
    const Pcm tone = Sine(440, 1.0, 8000);
    for (const WavEncodingName& entry : kWavEncodings) {
        SCOPED_TRACE(entry.name);
        const std::vector<std::uint8_t> wav = EncodeWav(tone, entry.encoding);
        const auto format = WavFormatOf(wav);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->encoding, entry.encoding);
        EXPECT_EQ(format->rate, 8000);
        EXPECT_EQ(format->channels, 1);
        const Pcm back = DecodeSound(wav, "tone.wav");
        EXPECT_NEAR(back.Seconds(), 1.0, 0.07);  // block codecs end on a whole block
        EXPECT_NEAR(StrongestFrequency(back), 440, 2);
        EXPECT_NEAR(Rms(back), 0.5 / std::sqrt(2), 0.05);
    }
}

TEST(SoundFile, WhatIsNoSoundIsAnErrorNamingTheFile) {
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(WavFormatOf(text));
    try {
        (void)DecodeSound(text, "notes.txt");
        ADD_FAILURE() << "decoded";
    } catch (const IoError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("notes.txt: not a sound file that can be read"));
    }
}

TEST(SoundFile, ResamplingKeepsLengthAndPitch) {
    const Pcm tone = Sine(1000, 2.0, 44100, 2);
    const Pcm down = Resample(tone, 8000);
    EXPECT_EQ(down.channels, 2);
    EXPECT_EQ(down.rate, 8000);
    EXPECT_NEAR(down.Seconds(), 2.0, 0.01);
    EXPECT_NEAR(StrongestFrequency(down), 1000, 2);
    EXPECT_NEAR(Rms(down), Rms(tone), 0.02);
}

// At 8 kHz mono, the seconds that 16,384 bytes hold, header included.
TEST(WavFit, SecondsThatFitInARingByEncoding) {
    const struct {
        WavEncoding encoding;
        double seconds;
    } cases[] = {{WavEncoding::PcmU8, 2.04},
                 {WavEncoding::Ulaw, 2.04},
                 {WavEncoding::Pcm16, 1.02},
                 {WavEncoding::ImaAdpcm, 3.98},
                 {WavEncoding::Gsm610, 10.04}};  // GSM: 65 bytes per 320 samples
    for (const auto& c : cases) {
        SCOPED_TRACE(NameOf(c.encoding).name);
        const std::int64_t frames = FramesThatFit(c.encoding, 8000, 16384);
        EXPECT_NEAR(frames / 8000.0, c.seconds, 0.04);
        EXPECT_LE(EncodeWav(Pcm{8000, 1, std::vector<float>(frames)}, c.encoding).size(), 16384U);
        EXPECT_GT(EncodeWav(Pcm{8000, 1, std::vector<float>(frames + 1)}, c.encoding).size(), 16384U);
    }
}

TEST(WavFit, ALongStereoSoundBecomesAMonoRingCutWithAFade) {
    const Pcm song = Sine(440, 10.0, 44100, 2);
    const FittedWav fitted = FitWav(song, WavRingForm{WavEncoding::ImaAdpcm, 8000, std::nullopt}, 16384);
    EXPECT_LE(fitted.bytes.size(), 16384U);
    EXPECT_GT(fitted.bytes.size(), 16000U);
    EXPECT_TRUE(fitted.cut);
    const Pcm ring = DecodeSound(fitted.bytes, "ring.wav");
    EXPECT_EQ(ring.channels, 1);
    EXPECT_EQ(ring.rate, 8000);
    EXPECT_NEAR(ring.Seconds(), 3.98, 0.04);
    EXPECT_NEAR(StrongestFrequency(ring), 440, 2);
    // The fade: loud a tenth of a second before the end, silent at the end.
    const auto tail = [&](double fromEnd, double length) {
        const auto first = ring.samples.begin() + static_cast<std::ptrdiff_t>(fitted.seconds * 8000 - fromEnd * 8000);
        return Rms(Pcm{8000, 1, std::vector<float>(first, first + static_cast<std::ptrdiff_t>(length * 8000))});
    };
    EXPECT_GT(tail(0.1, 0.04), 0.3);
    EXPECT_LT(tail(0.005, 0.005), 0.03);

    // A sound shorter than what fits is kept whole, without a fade; --seconds cuts sooner.
    const FittedWav shortOne =
        FitWav(Sine(440, 1.0, 22050), WavRingForm{WavEncoding::PcmU8, 8000, std::nullopt}, 16384);
    EXPECT_FALSE(shortOne.cut);
    EXPECT_NEAR(shortOne.seconds, 1.0, 0.001);
    const FittedWav shorter = FitWav(song, WavRingForm{WavEncoding::PcmU8, 8000, 1.5}, 16384);
    EXPECT_TRUE(shorter.cut);
    EXPECT_DOUBLE_EQ(shorter.seconds, 1.5);
}

}  // namespace
}  // namespace tonvale::testing
