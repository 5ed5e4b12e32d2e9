#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/cli/run_tonvale.h"
#include "tests/sound/sound_fixtures_midi.h"
#include "tests/support/temp_dir.h"

namespace tonvale::testing {
namespace {

// The Windows build has no sound libraries: a sound file is refused with a message that says so, while a MIDI
// file is still fitted.
TEST(SoundCommands, TheWindowsBuildSaysWhatItCannotDoAndFitsMidi) {
    const TempDir dir;
    const std::vector<std::uint8_t> song = TextHeavyMidi(130);
    WriteFileBytes(dir / "song.mid", std::string(song.begin(), song.end()));
    WriteFileBytes(dir / "tone.wav", std::string(400, '\x11'));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"render", "tone.wav", "-o", "out.wav"},
                                                 {"render", "song.mid", "-o", "out.wav"},
                                                 {"fit", "tone.wav", "-o", "out.wav"}}) {
        SCOPED_TRACE(args[1]);
        const TonvaleRun run = RunTonvale(args, dir.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, ::testing::HasSubstr("not available in the Windows build"));
    }
    const TonvaleRun fit = RunTonvale({"fit", "song.mid", "-o", "ring.mid"}, dir.Path());
    EXPECT_EQ(fit.exitCode, 0) << fit.err;
    EXPECT_LE(std::filesystem::file_size(dir / "ring.mid"), 16384U);
}

}  // namespace
}  // namespace tonvale::testing
