#include "check/free_ini_belongs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "analysis/analyze.h"
#include "analysis/rit_search.h"
#include "core/command.h"
#include "core/far_pointer.h"
#include "core/number_text.h"
#include "core/session.h"
#include "packer/free_ini.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/scaling.h"

namespace tonvale {
namespace {

using Lines = std::vector<std::string>;

// An image of `size` bytes of code around one RIT at 0x200000 of pseudo-random rings of every kind, some behind
// gaps of 0xFF or of 0x00, empty slots among them, and an erased stretch behind the rings.
std::vector<std::uint8_t> RandomImage(std::int64_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::vector<ffgen::Ring> rings;
    for (int i = 0, count = pick(12, 60); i < count; ++i) {
        const auto id = static_cast<std::uint8_t>(i + 1);
        ffgen::Ring ring = std::vector<ffgen::Ring>{ffgen::Srt(id, pick(1, 40)), ffgen::X01(id, 2 * pick(2, 50)),
                                                    ffgen::Wav(id, pick(10, 3000)), ffgen::Mid(id, pick(10, 3000)),
                                                    ffgen::EmptySlot(id)}[pick(0, 4)];
        if (pick(0, 3) == 0) ring = ffgen::WithGap(ring, pick(1, 300), pick(0, 1) ? 0xFF : 0x00);
        rings.push_back(ring);
    }
    ffgen::ImageBuilder image(size);
    image.Noise(0, size, seed).Signature();
    const ffgen::PlacedRit rit = image.Rit(0x200000, 0x210000, rings);
    image.Bytes(rit.dataEnd + 0x100, std::vector<std::uint8_t>(0x8000, 0xFF));
    return image.Take();
}

struct ImageCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<ImageCase> Images() {
    std::vector<ImageCase> images = {
        {"the realistic preset", ffgen::RealisticImage().bytes},
        {"300 rings in random order", ffgen::ScalingImage(300, ffgen::Order::Random, 7)},
        {"40 rings in descending order", ffgen::ScalingImage(40, ffgen::Order::Descending, 3)}};
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
        images.push_back({"random image " + std::to_string(seed), RandomImage(seed % 2 ? 8'000'000 : 0xE00000, seed)});
    return images;
}

class FreeIniBelongsTest : public ::testing::Test {
protected:
    // Analyses the image with the options and returns the log, as "save as free.ini" would write it.
    Lines Analysed(const std::vector<std::uint8_t>& bytes, const Options& options) {
        ffgen::WriteImageFile(dir / "ff.bin", bytes);
        Session session;
        session.options = options;
        testing::ScriptedUi ui;
        ui.files = {(dir / "ff.bin").string()};
        return RunCommand(session, ui, Analyze) == Outcome::Done ? session.log.Lines() : Lines{};
    }

    std::vector<std::string> Mismatches(const std::vector<std::uint8_t>& bytes, const Lines& freeIni) {
        std::string text;
        for (const std::string& line : freeIni) text += line + "\r\n";
        testing::WriteFileBytes(dir / "free.ini", text);
        Log log;
        return FreeIniMismatches(Image(bytes, "ff.bin"), ReadFreeIni(dir.Path().string(), log));
    }

    testing::TempDir dir;
};

// Every option that changes what the log holds, and a log whose gap and free-block lines the user made into
// block lines by taking away their ";", as a user who packs into gaps and erased flash does.
TEST_F(FreeIniBelongsTest, EveryFreeIniTheAnalysisSavesBelongsToItsImage) {
    struct OptionCase {
        const char* name;
        std::function<void(Options&)> set;
        bool uncommentStretches = false;
        bool mayFindNoRit = false;
    };
    const std::vector<OptionCase> optionCases = {
        {"the defaults", [](Options&) {}, false, true},
        {"RITs of 10 entries", [](Options& o) { o.MinNumRing = "10"; }},
        {"RITs of 10 entries, all of them, erased flash of 100 bytes and more, no gap check",
         [](Options& o) {
             o.MinNumRing = "10";
             o.CheckZeros = false;
             o.SearchFree = true;
             o.FreeLen = "100";
             o.CheckFistRIT = false;
         }},
        {"gaps and erased flash taken as blocks",
         [](Options& o) {
             o.MinNumRing = "10";
             o.SearchFree = true;
             o.FreeLen = "16";
             o.LogGAPS = true;
             o.CheckFistRIT = false;
         },
         true},
        {"gaps taken as blocks without the gap check",
         [](Options& o) {
             o.MinNumRing = "10";
             o.CheckZeros = false;
             o.LogGAPS = true;
         },
         true},
    };
    for (const ImageCase& image : Images()) {
        SCOPED_TRACE(image.name);
        for (const OptionCase& c : optionCases) {
            SCOPED_TRACE(c.name);
            Options options;
            c.set(options);
            Lines log = Analysed(image.bytes, options);
            if (log.empty()) {
                EXPECT_TRUE(c.mayFindNoRit) << "the analysis found no RIT";
                continue;
            }
            if (c.uncommentStretches)
                for (std::string& line : log)
                    if (line.starts_with(';') && (line.ends_with("b ") || line.ends_with(" b"))) line.erase(0, 1);
            EXPECT_EQ(Mismatches(image.bytes, log), std::vector<std::string>{});
        }
    }
}

// One RIT of 300 entries at 100000 and its rings' data at 400000-401F55, code all around: each edit of its own
// free.ini, and free.ini of another image, is named.
TEST_F(FreeIniBelongsTest, EachFactOfFreeIniThatTheImageDoesNotHoldIsNamed) {
    const std::vector<std::uint8_t> image = ffgen::ScalingImage(300, ffgen::Order::Random, 7);
    const Lines own = {"RIT:100000", "NUM:300", "STR:000000", "400000-401F55 ;8022b"};
    ASSERT_EQ(Mismatches(image, own), std::vector<std::string>{});
    ASSERT_NE(image[0x401F56], 0xFF);
    ASSERT_NE(image[0x3FFFFF], 0xFF);
    ASSERT_NE(image[0], 0xFF);

    const std::string foreign = " a byte that is neither ring data, a gap between rings nor erased flash";
    const struct {
        const char* name;
        Lines freeIni;
        std::vector<std::string> mismatches;
    } cases[] = {
        {"a block one byte longer than the ring space",
         {"RIT:100000", "NUM:300", "STR:000000", "400000-401F56"},
         {"free.ini's block 400000-401F56 holds at 401F56" + foreign}},
        {"a block that begins one byte before the ring space",
         {"RIT:100000", "NUM:300", "STR:000000", "3FFFFF-401F55"},
         {"free.ini's block 3FFFFF-401F55 holds at 3FFFFF" + foreign}},
        {"a block from the ring space's last byte on",
         {"RIT:100000", "NUM:300", "STR:000000", "401F55-401F60"},
         {"free.ini's block 401F55-401F60 holds at 401F56" + foreign}},
        {"a block at the image's first byte",
         {"RIT:100000", "NUM:300", "STR:000000", "400000-401F55", "000000-00000F"},
         {"free.ini's block 000000-00000F holds at 000000" + foreign}},
        {"no RIT entries",
         {"RIT:100000", "NUM:0", "STR:000000", "400000-401F55"},
         {"free.ini names no RIT entries (NUM:0)"}},
        {"a RIT of one entry in the image's last 8 bytes",
         {"RIT:FFFFF8", "NUM:1", "STR:000000", "400000-401F55"},
         {"the image holds no RIT entry at free.ini's RIT address FFFFF8"}},
        {"the image's first byte as the RIT's address",
         {"RIT:000000", "NUM:300", "STR:000000", "400000-401F55"},
         {"the image holds no RIT entry at free.ini's RIT address 000000"}},
        {"a block over code far from the rings",
         {"RIT:100000", "NUM:300", "STR:000000", "400000-401F55", "010000-01FFFF"},
         {"free.ini's block 010000-01FFFF holds at 010000" + foreign}},
        {"one entry more than the RIT holds",
         {"RIT:100000", "NUM:301", "STR:000000", "400000-401F55"},
         {"the image's RIT at 100000 holds 300 entries, free.ini names 301"}},
        {"one entry fewer",
         {"RIT:100000", "NUM:299", "STR:000000", "400000-401F55"},
         {"the image's RIT at 100000 holds 300 entries, free.ini names 299"}},
        {"the RIT's second entry as its address",
         {"RIT:100008", "NUM:300", "STR:000000", "400000-401F55"},
         {"the image's RIT at 100008 holds 299 entries, free.ini names 300"}},
        {"an address two bytes into the RIT",
         {"RIT:100002", "NUM:300", "STR:000000", "400000-401F55"},
         {"the image holds no RIT entry at free.ini's RIT address 100002"}},
        {"a RIT that runs past the end of the image",
         {"RIT:FFFFF0", "NUM:300", "STR:000000", "400000-401F55"},
         {"free.ini's RIT FFFFF0-100094F lies outside the image (16777216 bytes)"}},
        {"the base of a 14 MiB image",
         {"RIT:100000", "NUM:300", "400000-401F55"},
         {"the image holds 16777216 bytes, but free.ini's base 200000 belongs to an image of 14680064 bytes"}},
        {"the free.ini that the realistic preset's analysis saves",
         {"RIT:880000", "NUM:180", "STR:000000", "890000-8A0000 ;65537b"},
         {"the image holds no RIT entry at free.ini's RIT address 880000",
          "free.ini's block 890000-8A0000 holds at 890000" + foreign}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mismatches(image, c.freeIni), c.mismatches);
    }
    // An entry the search would accept, 16 bytes before the end, where the search never looks.
    std::vector<std::uint8_t> late = image;
    const std::vector<std::uint8_t> entry = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::ranges::copy(entry, late.end() - 16);
    EXPECT_EQ(Mismatches(late, {"RIT:FFFFF0", "NUM:1", "STR:000000"}),
              std::vector<std::string>{"the image holds no RIT entry at free.ini's RIT address FFFFF0"});
    // A run that reaches those 16 bytes ends in front of them.
    const std::vector<std::uint8_t> second = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::ranges::copy(entry, late.end() - 24);
    std::ranges::copy(second, late.end() - 16);
    EXPECT_EQ(Mismatches(late, {"RIT:FFFFE8", "NUM:1", "STR:000000"}), std::vector<std::string>{});
    // An entry 17 bytes before the end is read, the first of a run or the second.
    std::ranges::copy(entry, late.end() - 25);
    std::ranges::copy(second, late.end() - 17);
    EXPECT_EQ(Mismatches(late, {"RIT:FFFFEF", "NUM:1", "STR:000000"}), std::vector<std::string>{});
    EXPECT_EQ(Mismatches(late, {"RIT:FFFFE7", "NUM:2", "STR:000000"}), std::vector<std::string>{});
}

// free.ini holds a count's first three digits: a RIT of 1234 entries is one of 123. Its slots are all empty.
TEST_F(FreeIniBelongsTest, ARitOfAThousandEntriesAndMoreIsNamedByItsFirstThreeDigits) {
    ffgen::ImageBuilder builder(8'000'000);
    (void)builder.Rit(0x100000, 0x200000, ffgen::EmptySlots(1234));
    builder.Run(0, 16, 0x11);
    const std::vector<std::uint8_t> image = builder.Take();
    EXPECT_EQ(Mismatches(image, {"RIT:100000", "NUM:123", "STR:85EE00", "000010-00001F"}), std::vector<std::string>{});
    // Empty slots give no ring space: only erased flash is free.
    EXPECT_EQ(Mismatches(image, {"RIT:100000", "NUM:123", "STR:85EE00", "000008-00001F"}),
              std::vector<std::string>{"free.ini's block 000008-00001F holds at 000008 a byte that is neither ring "
                                       "data, a gap between rings nor erased flash"});
    EXPECT_EQ(Mismatches(image, {"RIT:100000", "NUM:124", "STR:85EE00"}),
              std::vector<std::string>{"the image's RIT at 100000 holds 1234 entries, free.ini names 124"});
    const FreeIniRead before{.found = true,
                             .values = {.RIT = -8, .NUM = 1, .STR = 0x85EE00, .hasSTR = true},
                             .blocks = {},
                             .packable = true};
    EXPECT_EQ(FreeIniMismatches(Image(image, "ff.bin"), before),
              std::vector<std::string>{"free.ini's RIT FFFFFFF8-FFFFFFFF lies outside the image (8000000 bytes)"});
    const FreeIniRead blockBefore{.found = true,
                                  .values = {.RIT = 0x100000, .NUM = 123, .STR = 0x85EE00, .hasSTR = true},
                                  .blocks = {{.start = -16, .stop = 15, .next = -16}},
                                  .packable = true};
    EXPECT_EQ(FreeIniMismatches(Image(image, "ff.bin"), blockBefore),
              std::vector<std::string>{"free.ini's block FFFFFFF0-00000F lies outside the image (8000000 bytes)"});
}

// The ring space is that of the RITs the analysis finds with as many entries as free.ini's RIT, at most 100: a
// block between the rings of free.ini's RIT and those of another lies in it when the other has that many. (The
// search probes so that a RIT of one entry is found only at some offsets: 400008 is one.)
TEST_F(FreeIniBelongsTest, TheOtherRitsCountWithTheLeastCountTheAnalysisSearchesFor) {
    const std::string foreign =
        "free.ini's block 300000-30000F holds at 300000 a byte that is neither ring data, a gap between rings nor "
        "erased flash";
    const struct {
        const char* name;
        std::int32_t own;    // entries of free.ini's RIT
        std::int32_t other;  // entries of the other RIT
        std::vector<std::string> mismatches;
    } cases[] = {
        {"another RIT of 100 entries beside one of 150", 150, 100, {}},
        {"another RIT of 99 entries beside one of 150", 150, 99, {foreign}},
        {"another RIT of 5 entries beside one of 4", 4, 5, {}},
        {"another RIT of 3 entries beside one of 4", 4, 3, {foreign}},
        {"two RITs of one entry", 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ffgen::ImageBuilder builder(8'000'000);
        // Each RIT's last entry a srt, its other entries empty.
        for (const auto& [rit, count, data] : {std::tuple{0x100000, c.own, 0x200000}, {0x400008, c.other, 0x500000}}) {
            std::vector<ffgen::Ring> rings = ffgen::EmptySlots(count - 1);
            rings.push_back(ffgen::Srt(0x85, 3));
            (void)builder.Rit(rit, data, rings);
        }
        builder.Run(0x300000, 16, 0x11);
        // The analysis finds the other RIT exactly when the block belongs.
        Options options;
        options.MinNumRing = std::to_string(std::min(c.own, 100));
        Log log;
        Progress progress;
        testing::ScriptedUi ui;
        const std::vector<RitRun> runs =
            SearchRits(Image(builder.Build(), "ff.bin"), kDefaultPageSize, options, log, progress, ui);
        EXPECT_EQ(std::ranges::count(runs, 0x400008, &RitRun::offset), c.mismatches.empty() ? 1 : 0);
        EXPECT_EQ(
            Mismatches(builder.Take(), {"RIT:100000", "NUM:" + std::to_string(c.own), "STR:85EE00", "300000-30000F"}),
            c.mismatches);
    }
}

// The image's RIT ends where free.ini says: an entry behind it that the entry test refuses adds no ring space,
// and a block past the end of a smaller image lies outside it.
TEST_F(FreeIniBelongsTest, OnlyTheRitsOwnEntriesAndTheImagesOwnBytesCount) {
    constexpr std::int64_t kSize = 8'000'000;
    constexpr std::int32_t kBase = 0x1000000 - kSize;
    ffgen::ImageBuilder builder(kSize);
    builder.Noise(0, kSize, 5).Signature();
    (void)builder.Rit(0x200000, 0x210000, {ffgen::Srt(0x01, 10), ffgen::Srt(0x02, 10), ffgen::EmptySlot(0x03)});
    // Behind the RIT: an entry with the id of the one before it, so no RIT entry, whose srt lies at 300000.
    const FarBytes far = EncodeFar(kDefaultPageSize, kBase, 0x300000);
    builder.Bytes(0x200018, {0x03, 0x00, 0x00, 0x00, far[0], far[1], far[2], far[3]});
    builder.Bytes(0x300000, {0x01, 0x02, 0x03, 0x04, 0xFC, 0xFF, 0x00, 0x00});
    builder.Bytes(kSize - 256, std::vector<std::uint8_t>(256, 0xFF));
    const std::vector<std::uint8_t> image = builder.Take();
    ASSERT_NE(image[0], 0xFF);

    EXPECT_EQ(Mismatches(image, {"RIT:200000", "NUM:3", "STR:85EE00", "210000-210033"}), std::vector<std::string>{});
    EXPECT_EQ(Mismatches(image, {"RIT:200000", "NUM:3", "STR:85EE00", "300000-300007"}),
              std::vector<std::string>{"free.ini's block 300000-300007 holds at 300000 a byte that is neither ring "
                                       "data, a gap between rings nor erased flash"});
    // An empty slot has no data, so it adds no ring space at the image's start.
    EXPECT_EQ(Mismatches(image, {"RIT:200000", "NUM:3", "STR:85EE00", "000000-00000F"}),
              std::vector<std::string>{"free.ini's block 000000-00000F holds at 000000 a byte that is neither ring "
                                       "data, a gap between rings nor erased flash"});
    EXPECT_EQ(Mismatches(image, {"RIT:200000", "NUM:3", "STR:85EE00", "7A1100-7A11FF"}), std::vector<std::string>{});
    EXPECT_EQ(Mismatches(image, {"RIT:200000", "NUM:3", "STR:85EE00", "7A11F0-7A1200"}),
              std::vector<std::string>{"free.ini's block 7A11F0-7A1200 lies outside the image (8000000 bytes)"});
}

}  // namespace
}  // namespace tonvale
