#include "analysis/rit_search.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/far_pointer.h"
#include "core/number_text.h"
#include "tests/analysis/analysis_fixture.h"

namespace tonvale {
namespace {

using ffgen::ImageBuilder;
using testing::ImageOf;
using testing::kImageSize;
using testing::ProbeAt;

// Runs as (offset, last) pairs, to compare them whole.
using Runs = std::vector<std::pair<std::int64_t, std::int32_t>>;
// In a run, last is the index of the final entry and not a count: 120 entries from first become
// {first, 119}.
Runs Pairs(const std::vector<RitRun>& runs) {
    Runs pairs;
    for (const RitRun& run : runs) pairs.emplace_back(run.offset, run.last);
    return pairs;
}

// Unlike a free block's line, the end is the first byte behind the run: 4 entries from 0x100000
// give ;100000-100020 ;4 rings.
std::string RunLine(std::int64_t start, std::int64_t count) {
    return ";" + Hex6(start) + "-" + Hex6(start + 8 * count) + " ;" + std::to_string(count) + " rings";
}

class SearchRitsTest : public ::testing::Test {
protected:
    // Passes the fixture's own options, so an edit that ui.onPump makes during the search takes
    // effect in it.
    std::vector<RitRun> Search(const ImageBuilder& builder) {
        return SearchRits(ImageOf(builder), kDefaultPageSize, session.options, session.log, session.progress, ui);
    }
    const std::vector<std::string>& Lines() const { return session.log.Lines(); }

    Session session;
    testing::ScriptedUi ui;
};

// The search moves in steps of 844 bytes, 8 * 100 + 44, and probes 0, 10, 22 and 36 bytes into
// each. The probes 800, 810, 822 and 836 are 0, 2, 6 and 4 modulo 8, so one step covers the four
// even alignments of an 8-byte entry.
TEST_F(SearchRitsTest, ProbesEachEvenAlignmentOncePerStrideAndPumpsBeforeEveryProbe) {
    std::vector<int> probes;
    ui.onPump = [&] { probes.push_back(session.progress.position); };
    EXPECT_TRUE(Search(ImageBuilder()).empty());  // all 0xFF: nothing passes
    // Each pump comes before its probe's position is shown, so it sees the previous probe's.
    ASSERT_GE(probes.size(), 9u);
    EXPECT_EQ(std::vector<int>(probes.begin(), probes.begin() + 9),
              (std::vector<int>{0, 800, 810, 822, 836, 1644, 1654, 1666, 1680}));
    EXPECT_EQ(ui.pumps, static_cast<int>(probes.size()));
    // The last position was shown after the final pump, so the hook did not see it; the two bounds
    // put it within one step of size - 32.
    EXPECT_LE(session.progress.position, kImageSize - 32);  // the last probe
    EXPECT_GT(session.progress.position, kImageSize - 32 - 844);
    EXPECT_EQ(session.progress.min, 0);
    EXPECT_EQ(session.progress.max, kImageSize);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SearchRitsTest, RunOfExactlyMIsRecordedAndOneShorterIsNot) {
    struct Case {
        const char* minNumRing;
        // The number that minNumRing stands for, needed because the probe positions follow from
        // it; $64 is hexadecimal for 100.
        std::int64_t m;
        std::int32_t entries;
        bool recorded;
    };
    for (const Case c : {Case{"100", 100, 100, true}, Case{"100", 100, 99, false}, Case{"5", 5, 5, true},
                         Case{"5", 5, 4, false}, Case{" $64", 100, 100, true}}) {
        SCOPED_TRACE(std::string(c.minNumRing) + ", " + std::to_string(c.entries) + " entries");
        session = Session();
        session.options.MinNumRing = c.minNumRing;
        const std::int64_t at = ProbeAt(c.m, 50);
        ImageBuilder image;
        image.Rit(at, at, ffgen::EmptySlots(c.entries));
        const auto runs = Search(image);
        if (c.recorded) {
            EXPECT_EQ(Pairs(runs), (Runs{{at, c.entries - 1}}));
            EXPECT_EQ(Lines(), (std::vector<std::string>{RunLine(at, c.entries), "RIT:" + Hex6(at),
                                                         "NUM:" + std::to_string(c.entries), "STR:85EE00"}));
        } else {
            EXPECT_TRUE(runs.empty());
            EXPECT_TRUE(Lines().empty());
        }
    }
}

TEST_F(SearchRitsTest, TwoRitsInAddressOrderAndOnlyTheFirstGivesTheFreeBlocksLines) {
    const std::int64_t first = ProbeAt(100, 20);
    // The run covers 960 bytes, more than a step of 844, so the search has to go on behind it or a
    // later probe could meet the same RIT again.
    const std::int64_t firstEnd = first + 8 * 120;
    // The probes go on behind the first run: the next outer step begins 36 + 8M bytes after its end.
    const std::int64_t second = firstEnd + 36 + 800 + 100 * 844;
    ImageBuilder image;
    image.Rit(first, first, ffgen::EmptySlots(120));
    image.Rit(second, second, ffgen::EmptySlots(150));
    EXPECT_EQ(Pairs(Search(image)), (Runs{{first, 119}, {second, 149}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{RunLine(first, 120), "RIT:" + Hex6(first), "NUM:120", "STR:85EE00",
                                                 RunLine(second, 150)}));
}

// Unwatched, the search skips its pumps and tests a step's probes at once: it must find, log and leave the
// progress exactly as a watched search does, on erased flash, on zeros (every probe a candidate), with RITs up
// to the image's last probes, and in random bytes with a RIT that only one probe of a step finds.
TEST_F(SearchRitsTest, AUiWhosePumpsDoNothingIsNotPumpedAndFindsTheSame) {
    struct IdleUi : testing::ScriptedUi {
        [[nodiscard]] bool PumpsNothing() const override { return true; }
    };
    const std::int64_t first = ProbeAt(100, 20);
    const std::int64_t second = first + 8 * 120 + 36 + 800 + 100 * 844;
    const std::int64_t last = kImageSize - 8 * 130;
    std::vector<ImageBuilder> images(3);
    images[1].Fill(0);
    for (ImageBuilder& image : images) {
        image.Rit(first, first, ffgen::EmptySlots(120));
        image.Rit(second, second, ffgen::EmptySlots(150));
    }
    images[2].Rit(last, last, ffgen::EmptySlots(129));
    // In noise, a run of exactly M rings that starts at one of a step's four probes: only that probe hits.
    for (int probe = 0; probe < 4; ++probe) {
        std::vector<ffgen::Ring> rings;
        for (int k = 0; k < 100; ++k) rings.push_back(ffgen::Srt(static_cast<std::uint8_t>(1 + k % 2), 10));
        images.emplace_back().Noise(0, kImageSize / 4, 7).Rit(ProbeAt(100, 300, probe), 0x300000, rings);
    }
    for (std::size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(k);
        session = Session();
        ui = testing::ScriptedUi();
        const auto pumped = Pairs(Search(images[k]));
        constexpr std::size_t kRuns[] = {2, 2, 3, 1, 1, 1, 1};
        EXPECT_EQ(pumped.size(), kRuns[k]);
        Session unwatched;
        IdleUi idle;
        EXPECT_EQ(Pairs(SearchRits(ImageOf(images[k]), kDefaultPageSize, unwatched.options, unwatched.log,
                                   unwatched.progress, idle)),
                  pumped);
        EXPECT_EQ(unwatched.log.Lines(), Lines());
        EXPECT_EQ(unwatched.progress.position, session.progress.position);
        EXPECT_EQ(idle.pumps, 0);
        EXPECT_GT(ui.pumps, 0);
    }
}

TEST_F(SearchRitsTest, BaseLineIsLeftOutOnlyForTheBase200000) {
    struct Case {
        std::int64_t size;
        std::vector<std::string> baseLines;
    };
    // The base is 0x1000000 minus the image size: 0xE00000 bytes give 200000, 16 MiB give 000000
    // and 8,000,000 bytes give 85EE00.
    for (const Case& c : {Case{0xE00000, {}}, Case{0x1000000, {"STR:000000"}}, Case{8'000'000, {"STR:85EE00"}}}) {
        SCOPED_TRACE(c.size);
        session = Session();
        const std::int64_t at = ProbeAt(100, 20);
        ImageBuilder image(c.size);
        image.Rit(at, at, ffgen::EmptySlots(100));
        ASSERT_EQ(Search(image).size(), 1u);
        std::vector<std::string> expected = {RunLine(at, 100), "RIT:" + Hex6(at), "NUM:100"};
        expected.insert(expected.end(), c.baseLines.begin(), c.baseLines.end());
        EXPECT_EQ(Lines(), expected);
    }
}

TEST_F(SearchRitsTest, EightCopiesOfOneEntryFormARunOfTwo) {
    // The second entry may repeat the first one's id; the third may not repeat the second's.
    session.options.MinNumRing = "2";
    // With a minimum of 2 the next step begins 36 + 16 bytes behind the run's end, which is at +
    // 68. The copies end at at + 64, so the other six give no second run.
    const std::int64_t at = ProbeAt(2, 100);
    ImageBuilder image;
    for (int i = 0; i < 8; ++i) image.Entry(at + 8 * i, 0x07, RingType::Srt, image.Pointer(0));
    EXPECT_EQ(Pairs(Search(image)), (Runs{{at, 1}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{RunLine(at, 2), "RIT:" + Hex6(at), "NUM:2", "STR:85EE00"}));
}

TEST_F(SearchRitsTest, EntriesThatEndARunAndOneThatContinuesIt) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 8> entry;  // written over entry 120 of 150, whose neighbours have ids 120 and 122
        // Counts entries, so the expected last index is one less: 120 means entries 0 to 119.
        std::int32_t run;
    };
    ImageBuilder probe;
    const FarBytes belowBase = probe.Pointer(-1);
    const FarBytes aboveTop = EncodeFar(kDefaultPageSize, 0, 0x1000000);
    // Id 0x33 differs from both neighbours, so in the rows that use it the run ends for the named
    // reason and not for a repeated id.
    const Case cases[] = {
        {"type 2", {0x33, 0, 2, 0, 0, 0, 0, 0}, 120},
        {"type 5", {0x33, 0, 5, 0, 0, 0, 0, 0}, 120},
        {"type 9", {0x33, 0, 9, 0, 0, 0, 0, 0}, 120},
        {"byte 1 set", {0x33, 1, 7, 0, 0, 0, 0, 0}, 120},
        {"byte 3 set", {0x33, 0, 7, 1, 0, 0, 0, 0}, 120},
        {"id above 0x85", {0x86, 0, 7, 0, 0, 0, 0, 0}, 120},
        {"pointer bytes all 0xFF", {0x33, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 120},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, 120},
        {"pointer below the base", {0x33, 0, 7, 0, belowBase[0], belowBase[1], belowBase[2], belowBase[3]}, 120},
        {"pointer above 0xFFFFFF", {0x33, 0, 7, 0, aboveTop[0], aboveTop[1], aboveTop[2], aboveTop[3]}, 120},
        {"the previous entry's id", {120, 0, 0, 0, 0, 0, 0, 0}, 120},
        {"empty slot of a wav", {0x33, 0, 7, 0, 0, 0, 0, 0}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = Session();
        const std::int64_t at = ProbeAt(100, 20);
        ImageBuilder image;
        image.Rit(at, at, ffgen::EmptySlots(150));
        image.Bytes(at + 8 * 120, c.entry);
        const auto runs = Search(image);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(Pairs(runs).front(), (Runs::value_type{at, c.run - 1}));
        EXPECT_EQ(Lines().front(), RunLine(at, c.run));
    }
}

TEST_F(SearchRitsTest, RitAtTheVeryEndCountsNoEntryFromSMinus16On) {
    // Leaves at least 1600 bytes, or 200 entries, from the start of the RIT to the image's end,
    // enough for the minimum of 100.
    std::int64_t step = (kImageSize - 2400) / 844;
    step -= step % 2;  // an even step starts at a multiple of 8, so the entries fill the image to its end
    const std::int64_t at = ProbeAt(100, step);
    const auto entries = static_cast<std::int32_t>((kImageSize - at) / 8);
    ImageBuilder image;
    image.Rit(at, at, ffgen::EmptySlots(entries));
    // The entries at size - 16 and size - 8 are not counted, which makes entries - 3 the last
    // index.
    EXPECT_EQ(Pairs(Search(image)), (Runs{{at, entries - 3}}));
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front(), RunLine(at, entries - 2));
    EXPECT_EQ(at + 8 * (entries - 2), kImageSize - 16);
}

TEST_F(SearchRitsTest, RunsBeyondTheHundredthAreLoggedButNotRecorded) {
    session.options.MinNumRing = "1";
    ImageBuilder image;
    for (int k = 0; k <= 100; ++k) image.Bytes(ProbeAt(1, k), {0x01, 0, 0, 0, 0, 0, 0, 0});
    const auto runs = Search(image);
    ASSERT_EQ(runs.size(), kMaxRits);
    EXPECT_EQ(runs.back().offset, ProbeAt(1, 99));
    // There are 101 run lines, plus the RIT, NUM and STR lines that only the first run adds.
    ASSERT_EQ(Lines().size(), 101u + 3u);
    EXPECT_EQ(Lines().back(), RunLine(ProbeAt(1, 100), 1));
}

TEST_F(SearchRitsTest, SpuriousHitDoesNotHideALaterRit) {
    // The probe at 800 hits the last of three copies of one entry; the run of the first two ends at it, and the
    // skip that follows finds nothing more up to the hit's end. The RIT further on, at another alignment, is
    // still found from its first entry.
    ImageBuilder image;
    for (const std::int64_t at : {784, 792, 800}) image.Bytes(at, {0x07, 0, 0, 0, 0, 0, 0, 0});
    // Index 3 selects the fourth probe of the step, 36 bytes in, which here meets entries that
    // start 4 bytes off a multiple of 8.
    const std::int64_t rit = ProbeAt(100, 20, 3);
    ASSERT_EQ(rit % 8, 4);
    image.Rit(rit, rit, ffgen::EmptySlots(120));
    EXPECT_EQ(Pairs(Search(image)), (Runs{{rit, 119}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{RunLine(rit, 120), "RIT:" + Hex6(rit), "NUM:120", "STR:85EE00"}));
}

TEST_F(SearchRitsTest, MinimumOfZeroOrBeyondTheImageFindsNothing) {
    // With 0 a hit backs up by no entries, so no run is measured; 2147483647 entries start past the image.
    for (const char* m : {"0", "2147483647"}) {
        SCOPED_TRACE(m);
        session = Session();
        // The product 8 * 2147483647 is about 1.7e10, beyond 32 bits, so a start computed in that
        // width would wrap instead of landing past the image.
        session.options.MinNumRing = m;
        const std::int64_t at = ProbeAt(100, 20);
        ImageBuilder image;
        image.Rit(at, at, ffgen::EmptySlots(200));
        EXPECT_TRUE(Search(image).empty());
        EXPECT_TRUE(Lines().empty());
    }
}

TEST_F(SearchRitsTest, MinimumThatIsNoUsableNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case c : {Case{"abc", "'abc' is not a valid integer value"}, Case{"", "'' is not a valid integer value"},
                         Case{"-5", "'-5' cannot be the least number of rings of a RIT: it is negative"}}) {
        SCOPED_TRACE(c.text);
        session.options.MinNumRing = c.text;
        try {
            (void)Search(ImageBuilder());
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(SearchRitsTest, MinimumIsReadAgainAfterEveryPump) {
    // The text is spoiled at the first pump, yet the other three probes of the step still run: the
    // new text counts only when the stride is worked out.
    ui.onPump = [&] { session.options.MinNumRing = "oops"; };
    EXPECT_THROW((void)Search(ImageBuilder()), ConvertError);
    EXPECT_EQ(ui.pumps, 4);  // the first outer step's probes, then the stride reads the edited text

    // A valid edit sets the next stride: 8 entries of 3 instead of 100.
    std::vector<int> probes;
    ui.onPump = [&] {
        probes.push_back(session.progress.position);
        session.options.MinNumRing = "3";
    };
    // The first hook left oops in the options, and the search reads the text before its first
    // pump, so without this it would throw at once.
    session.options.MinNumRing = "100";
    EXPECT_TRUE(Search(ImageBuilder()).empty());
    // After the edit a step is 8 * 3 + 44 = 68 bytes, so 868 follows 800.
    ASSERT_GE(probes.size(), 7u);
    EXPECT_EQ(std::vector<int>(probes.begin() + 1, probes.begin() + 7),
              (std::vector<int>{800, 810, 822, 836, 868, 878}));
}

}  // namespace
}  // namespace tonvale
