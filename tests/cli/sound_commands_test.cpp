#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/records.h"
#include "sound/midi_file.h"
#include "sound/sound_file.h"
#include "tests/cli/run_tonvale.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale::testing {
namespace {

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string text = ReadFileBytes(path);
    return {text.begin(), text.end()};
}

TEST(Render, AOneNoteMidiAndAnAdpcmWavBecomePcmWavsAtTheirPitch) {
    const TempDir dir;
    WriteFileBytes(dir / "a4.mid", OneNoteMidi(69, 1.0));
    WriteFileBytes(dir / "tone.wav", EncodeWav(Sine(440, 2.0, 8000), WavEncoding::ImaAdpcm));
    const struct {
        const char* ring;
        double seconds;  // at least
        double tolerance;
        int rate;
        int channels;
    } cases[] = {{"a4.mid", 1.0, 3.1, 22050, 2}, {"tone.wav", 2.0, 0.07, 8000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ring);
        const TonvaleRun run = RunTonvale({"render", c.ring, "-o", "out.wav"}, dir.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.out, ::testing::StartsWith("Rendered " + (dir / c.ring).string() + " into " +
                                                   (dir / "out.wav").string() + ": "));
        const std::vector<std::uint8_t> out = FileBytes(dir / "out.wav");
        const auto format = WavFormatOf(out);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->encoding, WavEncoding::Pcm16);
        EXPECT_EQ(format->rate, c.rate);
        EXPECT_EQ(format->channels, c.channels);
        const Pcm pcm = DecodeSound(out, "out.wav");
        EXPECT_GE(pcm.Seconds(), c.seconds - 0.07);
        EXPECT_LE(pcm.Seconds(), c.seconds + c.tolerance);
        EXPECT_NEAR(StrongestFrequency(pcm, 50, 2000, 0.1), 440, 440 * 0.03);
    }
    const TonvaleRun fast = RunTonvale({"render", "a4.mid", "-o", "fast.wav", "--rate", "44100"}, dir.Path());
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    EXPECT_EQ(WavFormatOf(FileBytes(dir / "fast.wav"))->rate, 44100);
}

TEST(Render, RefusesWhatItCannotPlayAndWritesNothing) {
    const TempDir dir;
    WriteFileBytes(dir / "ring.srt", std::string(40, '\x11'));
    WriteFileBytes(dir / "ring.x01", std::string(40, '\x11'));
    WriteFileBytes(dir / "noise.wav", std::string(400, '\x11'));
    WriteFileBytes(dir / "a4.mid", OneNoteMidi());
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"render", "ring.srt", "-o", "out.wav"},
         "tonvale: " + (dir / "ring.srt").string() +
             ": an srt ring cannot be played: nothing says how its notes are coded, only where it ends\n"},
        {{"render", "ring.x01", "-o", "out.wav"}, "tonvale: " + (dir / "ring.x01").string() + ": an x01 ring"},
        {{"render", "noise.wav", "-o", "out.wav"},
         "tonvale: " + (dir / "noise.wav").string() + ": not a sound file that can be read"},
        {{"render", "a4.mid", "-o", "out.wav", "--soundfont", "noise.wav"},
         "tonvale: " + (dir / "noise.wav").string() + ": not a soundfont that can be loaded\n"},
        {{"render", "a4.mid", "-o", "a4.mid"}, "tonvale: " + (dir / "a4.mid").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const TonvaleRun run = RunTonvale(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, ::testing::StartsWith(c.err));
        EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    }
    EXPECT_EQ(FileBytes(dir / "a4.mid"), OneNoteMidi());
}

TEST(Fit, ATenSecondStereoFlacBecomesAMonoWavRingThatFits) {
    const TempDir dir;
    WriteSoundFile(dir / "song.flac", Sine(440, 10.0, 44100, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const TonvaleRun run = RunTonvale({"fit", "song.flac", "-o", "ring.wav"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string ring = (dir / "ring.wav").string();
    const std::vector<std::uint8_t> bytes = FileBytes(ring);
    EXPECT_LE(bytes.size(), 16384U);
    EXPECT_GT(bytes.size(), 16384U - 256);  // IMA ADPCM fills whole blocks of 256 bytes
    EXPECT_EQ(run.out, "Read " + (dir / "song.flac").string() +
                           ": 10.00 s, 2 channels at 44100 Hz\n"
                           "In 16384 bytes of IMA ADPCM at 8000 Hz, mono, 3.98 s fit\n"
                           "Cut at 3.98 s with a 0.05 s fade\n"
                           "Wrote " +
                           ring + ": " + std::to_string(bytes.size()) + " bytes, 3.98 s, IMA ADPCM at 8000 Hz, mono\n");
    const auto format = WavFormatOf(bytes);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->encoding, WavEncoding::ImaAdpcm);
    EXPECT_EQ(format->channels, 1);
    const Pcm pcm = DecodeSound(bytes, ring);
    EXPECT_NEAR(pcm.Seconds(), 3.98, 0.04);
    EXPECT_NEAR(StrongestFrequency(pcm), 440, 2);

    const TonvaleRun chosen = RunTonvale(
        {"fit", "song.flac", "-o", "short.wav", "--encoding", "u8", "--rate", "11025", "--seconds", "1"}, dir.Path());
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    const Pcm shortOne = DecodeSound(FileBytes(dir / "short.wav"), "short.wav");
    EXPECT_EQ(shortOne.rate, 11025);
    EXPECT_DOUBLE_EQ(shortOne.Seconds(), 1.0);
    EXPECT_EQ(WavFormatOf(FileBytes(dir / "short.wav"))->encoding, WavEncoding::PcmU8);
}

TEST(Fit, AFormatOneMidiFullOfTextBecomesAMidiRingThatFits) {
    const TempDir dir;
    const std::vector<std::uint8_t> song = TextHeavyMidi(130);
    ASSERT_GT(song.size(), 34'000U);
    ASSERT_LT(song.size(), 36'000U);
    WriteFileBytes(dir / "song.mid", song);
    const TonvaleRun run = RunTonvale({"fit", "song.mid", "-o", "ring.mid"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::uint8_t> ring = FileBytes(dir / "ring.mid");
    EXPECT_LE(ring.size(), 16384U);
    const MidiSong fitted = ParseMidi(ring, "ring.mid");
    EXPECT_EQ(fitted.format, 0);
    EXPECT_THAT(run.out, ::testing::HasSubstr("Shrunk losslessly from " + std::to_string(song.size()) + " to "));
    EXPECT_THAT(run.out, ::testing::HasSubstr("Length "));
    EXPECT_THAT(run.out, ::testing::HasSubstr(", 3 channels, at most 3 notes at once\n"));
    EXPECT_THAT(run.out, ::testing::EndsWith("Wrote " + (dir / "ring.mid").string() + ": " +
                                             std::to_string(ring.size()) + " bytes, a format-0 MIDI file\n"));
}

TEST(Fit, RefusesAKindTheRingNameDoesNotSayAndOptionsOfTheOtherKind) {
    const TempDir dir;
    WriteFileBytes(dir / "song.mid", OneNoteMidi());
    WriteFileBytes(dir / "tone.wav", EncodeWav(Sine(440, 1.0, 8000), WavEncoding::Pcm16));
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"fit", "song.mid", "-o", "ring.wav"},
         "tonvale: " + (dir / "ring.wav").string() + ": a ring made from a MIDI"},
        {{"fit", "tone.wav", "-o", "ring.mid"},
         "tonvale: " + (dir / "ring.mid").string() + ": a ring made from a sound"},
        {{"fit", "song.mid", "-o", "ring.mid", "--encoding", "u8"}, "tonvale: " + (dir / "song.mid").string() + ": "},
        {{"fit", "tone.wav", "-o", "ring.wav", "--encoding", "mp3"}, "tonvale: usage: "},
        {{"fit", "tone.wav", "-o", "tone.wav"}, "tonvale: " + (dir / "tone.wav").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TonvaleRun run = RunTonvale(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, ::testing::StartsWith(c.err));
        EXPECT_FALSE(std::filesystem::exists(dir / "ring.wav"));
        EXPECT_FALSE(std::filesystem::exists(dir / "ring.mid"));
    }
}

// An image whose wav rings hold real WAV files in one encoding, beside a mid ring, a srt and empty slots enough
// for the analysis's least ring count, and a gap of 40,000 erased bytes among the rings (a whole page of them).
std::vector<std::uint8_t> ImageWithWavRings(WavEncoding encoding, int rate) {
    const std::vector<std::uint8_t> wav = EncodeWav(Sine(440, 0.5, rate), encoding);
    ffgen::ImageBuilder image(8'000'000);
    image.Noise(0, 8'000'000, 3).Signature();
    const std::int32_t size = static_cast<std::int32_t>(wav.size());
    std::vector<ffgen::Ring> rings = {ffgen::Wav(0x10, size), ffgen::Srt(0x11, 12), ffgen::Wav(0x12, size),
                                      ffgen::WithGap(ffgen::Mid(0x13, 300), 40'000)};
    const std::vector<ffgen::Ring> empty = ffgen::EmptySlots(110);
    rings.insert(rings.end(), empty.begin(), empty.end());
    const ffgen::PlacedRit rit = image.Rit(0x200000, 0x201000, rings);
    image.Bytes(rit.rings[0].offset, wav).Bytes(rit.rings[2].offset, wav);
    return image.Take();
}

TEST(Fit, LikeAnImageTakesTheEncodingAndRateOfItsWavRings) {
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", ImageWithWavRings(WavEncoding::Ulaw, 11025));
    WriteSoundFile(dir / "song.flac", Sine(440, 10.0, 44100, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const TonvaleRun run = RunTonvale({"fit", "song.flac", "-o", "ring.wav", "--like", "ff.bin"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith("The wav rings of " + (dir / "ff.bin").string() +
                                               " are mostly u-law at 11025 Hz\n"));
    const auto format = WavFormatOf(FileBytes(dir / "ring.wav"));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->encoding, WavEncoding::Ulaw);
    EXPECT_EQ(format->rate, 11025);

    // An image whose wav rings hold no WAV file shows no encoding.
    ffgen::ImageBuilder plain(8'000'000);
    plain.Noise(0, 8'000'000, 4).Signature();
    std::vector<ffgen::Ring> rings = {ffgen::Wav(0x10, 400), ffgen::Srt(0x11, 12)};
    const std::vector<ffgen::Ring> empty = ffgen::EmptySlots(110);
    rings.insert(rings.end(), empty.begin(), empty.end());
    plain.Rit(0x200000, 0x201000, rings);
    plain.WriteTo(dir / "plain.bin");
    const TonvaleRun refused = RunTonvale({"fit", "song.flac", "-o", "other.wav", "--like", "plain.bin"}, dir.Path());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "tonvale: " + (dir / "plain.bin").string() +
                               ": none of its wav rings holds a WAV file whose encoding can be read\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "other.wav"));
}

// A fitted WAV put in place of an extracted wav ring: the set packs, and the patch checks safe with the new ring
// read back byte for byte.
TEST(Fit, AFittedWavInPlaceOfARingPacksAndChecksSafe) {
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", ImageWithWavRings(WavEncoding::ImaAdpcm, 8000));
    const TonvaleRun extract = RunTonvale({"extract", "ff.bin", "--to", "rings", "--save-log", "free.ini"}, dir.Path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out << extract.err;
    const std::string ring = (dir / "rings" / "ff_00_10.wav").string();
    ASSERT_TRUE(std::filesystem::exists(ring)) << extract.out;
    WriteSoundFile(dir / "song.flac", Sine(660, 10.0, 44100, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const TonvaleRun fit = RunTonvale({"fit", "song.flac", "-o", ring, "--like", "ff.bin"}, dir.Path());
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    ASSERT_GT(std::filesystem::file_size(ring), 10'000U);

    const TonvaleRun pack = RunTonvale({"pack", ring, "--image", "ff.bin"}, dir.Path());
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    const TonvaleRun check = RunTonvale({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, dir.Path());
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_THAT(check.out, ::testing::EndsWith("Verdict: safe to flash\n"));
}

}  // namespace
}  // namespace tonvale::testing
