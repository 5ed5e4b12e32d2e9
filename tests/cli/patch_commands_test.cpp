#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_tonvale.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/realistic_image.h"

namespace tonvale::testing {
namespace {

namespace fs = std::filesystem;

// The realistic image with its free.ini and its rings extracted, ready to pack.
struct PackedRoad {
    TempDir dir;
    fs::path ringFile;

    PackedRoad() {
        ffgen::RealisticImage().WriteTo(dir / "ff.bin");
        EXPECT_EQ(RunTonvale({"analyze", "ff.bin", "--save-log", "free.ini"}, dir.Path()).exitCode, 0);
        fs::create_directory(dir / "rings");
        EXPECT_EQ(RunTonvale({"extract", "ff.bin", "--to", "rings"}, dir.Path()).exitCode, 0);
        ringFile = fs::directory_iterator(dir / "rings")->path();
    }

    // The patch pack writes, with the extra flags, kept under name.
    fs::path Pack(const std::string& name, std::vector<std::string> flags) {
        flags.insert(flags.begin(), {"pack", ringFile.string(), "--workdir", dir.Path().string(), "--fill-free"});
        const TonvaleRun run = RunTonvale(flags, dir.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        fs::rename(dir / "ring_package.vkp", dir / name);
        return dir / name;
    }
};

TEST(CliAddOldBytes, GivesAPatchPackedWithoutTheImageTheOldBytesPackWritesWithIt) {
    PackedRoad road;
    road.Pack("plain.vkp", {});
    road.Pack("packed_with_image.vkp", {"--image", "ff.bin"});

    const TonvaleRun run = RunTonvale({"add-old-bytes", "ff.bin", "plain.vkp", "-o", "with_old.vkp"}, road.dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(road.dir / "with_old.vkp"), ReadFileBytes(road.dir / "packed_with_image.vkp"));

    // Now it undoes: applied and taken back out, the image comes back byte for byte.
    ASSERT_EQ(RunTonvale({"apply", "ff.bin", "with_old.vkp", "-o", "patched.bin"}, road.dir.Path()).exitCode, 0);
    const TonvaleRun undo = RunTonvale({"apply", "--undo", "patched.bin", "with_old.vkp", "-o", "back.bin"}, road.dir.Path());
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(ReadFileBytes(road.dir / "back.bin"), ReadFileBytes(road.dir / "ff.bin"));
}

TEST(CliAddOldBytes, KeepsEveryOtherByteOfAPatchInTheFullFormat) {
    const TempDir dir;
    WriteFileBytes(dir / "ff.bin", "\x10\x11\x12\x13\x14\x15\x16\x17");
    WriteFileBytes(dir / "p.vkp",
                   "\xEF\xBB\xBF; a patch by hand\r\n+2\n0x1: aa,\"b\" ; comment\r/* block */ 0: 0011 22\n"
                   "#pragma enable old_equal_ff\n4: 00\n#pragma disable old_equal_ff\n-0\n5:\t0x06\n");
    const TonvaleRun run = RunTonvale({"add-old-bytes", "ff.bin", "p.vkp", "-o", "out.vkp"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Old bytes go in front of the new ones where a line has none: with the offset, line 3 writes at 000003.
    EXPECT_EQ(ReadFileBytes(dir / "out.vkp"),
              "\xEF\xBB\xBF; a patch by hand\r\n+2\n0x1: 1314 aa,\"b\" ; comment\r/* block */ 0: 0011 22\n"
              "#pragma enable old_equal_ff\n4: 00\n#pragma disable old_equal_ff\n-0\n5:\t15 0x06\n");
}

TEST(CliAddOldBytes, RefusesAnOutputThatNamesAnInputAndALineOutsideTheImage) {
    const TempDir dir;
    WriteFileBytes(dir / "ff.bin", std::string(8, '\x11'));
    WriteFileBytes(dir / "p.vkp", "000007: 2233\r\n");
    for (const char* out : {"ff.bin", "p.vkp"}) {
        const TonvaleRun run = RunTonvale({"add-old-bytes", "ff.bin", "p.vkp", "-o", out}, dir.Path());
        EXPECT_EQ(run.exitCode, 2) << out;
        EXPECT_NE(run.err, "") << out;
    }
    EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), std::string(8, '\x11'));
    EXPECT_EQ(ReadFileBytes(dir / "p.vkp"), "000007: 2233\r\n");

    const TonvaleRun outside = RunTonvale({"add-old-bytes", "ff.bin", "p.vkp", "-o", "out.vkp"}, dir.Path());
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_EQ(outside.err, "tonvale: " + (dir / "p.vkp").string() +
                               ": line 1: bytes 000007 to 000008 lie outside the image (8 bytes)\n");
    EXPECT_FALSE(fs::exists(dir / "out.vkp"));
}

TEST(CliApply, APatchThatWritesNothingEndsWith1AndWritesNoCopy) {
    const struct {
        const char* name;
        std::string patch;
    } cases[] = {
        {"empty", ""},
        {"comments only", "; one\r\n// two\r\n/* three */\r\n"},
        {"CR line ends, all comments", "; one\r; two\r# three\r"},
        {"an empty string", "000000: \"\"\r\n"},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        WriteFileBytes(dir / "ff.bin", std::string(8, '\x11'));
        WriteFileBytes(dir / "p.vkp", c.patch);
        for (const bool undo : {false, true}) {
            std::vector<std::string> args = {"apply", "ff.bin", "p.vkp", "-o", "out.bin"};
            if (undo) args.push_back("--undo");
            const TonvaleRun run = RunTonvale(args, dir.Path());
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_EQ(run.err, "tonvale: " + (dir / "p.vkp").string() +
                                   ": writes nothing (no data line with bytes); " + (dir / "out.bin").string() +
                                   " was not written\n")
                << c.name;
            EXPECT_FALSE(fs::exists(dir / "out.bin")) << c.name;
        }
    }
}

}  // namespace
}  // namespace tonvale::testing
