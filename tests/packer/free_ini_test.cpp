#include "packer/free_ini.h"
#include "packer/merge_blocks.h"

#include <algorithm>
#include <array>
#include <random>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "core/paths.h"
#include "tests/support/case_name.h"
#include "tests/support/current_dir.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

using Blocks = std::vector<std::pair<std::int32_t, std::int32_t>>;  // start, stop

// Checks on the way that each block's next still equals its start, so a test comparing ranges also
// covers that rule. It cannot serve blocks whose next has moved on.
Blocks RangesOf(const std::vector<blo>& blocks) {
    Blocks ranges;
    for (const blo& block : blocks) {
        EXPECT_EQ(block.next, block.start);
        ranges.emplace_back(block.start, block.stop);
    }
    return ranges;
}

std::vector<blo> BlocksOf(const Blocks& ranges) {
    std::vector<blo> blocks;
    for (const auto& [start, stop] : ranges) blocks.push_back(blo{.start = start, .stop = stop, .next = start});
    return blocks;
}

// Lines as the parser receives them and what it must make of them. Values a case does not set keep
// FreeIni's own defaults, which is also how a rejected line is shown to change nothing.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    FreeIni values;
    Blocks blocks;
};

class ParseFreeIniTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseFreeIniTest, ReadsValuesAndBlockLines) {
    const LineCase& c = GetParam();
    const FreeIniText text = ParseFreeIni(c.lines);
    EXPECT_EQ(text.values.RIT, c.values.RIT);
    EXPECT_EQ(text.values.NUM, c.values.NUM);
    EXPECT_EQ(text.values.MUL, c.values.MUL);
    EXPECT_EQ(text.values.STR, c.values.STR);
    // A line STR:000000 and a missing STR line may both leave 0, so the flag has to be compared as
    // well.
    EXPECT_EQ(text.values.hasSTR, c.values.hasSTR);
    EXPECT_EQ(text.values.INF, c.values.INF);
    EXPECT_EQ(RangesOf(text.blocks), c.blocks);
}

// Short forms for cases in which a single value differs from the defaults.
FreeIni Rit(std::int32_t rit) {
    return FreeIni{.RIT = rit};
}
FreeIni Num(std::int32_t num) {
    return FreeIni{.NUM = num};
}

INSTANTIATE_TEST_SUITE_P(
    LineClasses, ParseFreeIniTest,
    ::testing::Values(
        LineCase{"RitSixHexDigits", {"RIT:1a2B3C"}, Rit(0x1A2B3C), {}},
        LineCase{"RitWithBlankInItsSixCharacters", {"RIT:12345 "}, Rit(0), {}},
        LineCase{"RitWithBlankLeftEmpty", {"RIT:      "}, Rit(0), {}},
        LineCase{"RitOnlySixCharactersTaken", {"RIT:1234567"}, Rit(0x123456), {}},
        LineCase{"NumTakesThreeCharacters", {"NUM:1000"}, Num(100), {}},
        LineCase{"NumAtLineEnd", {"NUM:12"}, Num(12), {}},
        LineCase{"NumLeadingBlanksAndHex", {"NUM: 42", "NUM:$1F"}, Num(31), {}},
        LineCase{"NumSigned", {"NUM:-5"}, Num(-5), {}},
        LineCase{"NumTrailingLetterIsNoNumber", {"NUM:12a"}, Num(0), {}},
        LineCase{"MulNotHexKeepsDefault", {"MUL:ghijkl"}, FreeIni{}, {}},
        LineCase{"MulGiven", {"MUL:2000"}, FreeIni{.MUL = 0x2000}, {}},
        LineCase{"StrZeroIsNamed", {"STR:000000"}, FreeIni{.STR = 0, .hasSTR = true}, {}},
        LineCase{"StrNotHexIsNotNamed", {"STR:zz"}, FreeIni{}, {}},
        LineCase{
            "StrAndInf", {"STR:E00000", "INF:abcdef"}, FreeIni{.STR = 0xE00000, .hasSTR = true, .INF = 0xABCDEF}, {}},
        LineCase{"KeyAtSecondAndThirdCharacter", {" NUM:7", "  RIT:100000"}, FreeIni{.RIT = 0x100000, .NUM = 7}, {}},
        LineCase{"KeyAtFourthCharacterIsBlockLine", {"   RIT:100000"}, FreeIni{}, {{0, 0x100000}}},
        LineCase{"KeysAreCaseSensitive", {"rit:100000"}, FreeIni{}, {}},
        LineCase{
            "LastLineWinsAlsoWhenItDoesNotConvert", {"RIT:100000", "RIT:200000", "NUM:5", "NUM:xx"}, Rit(0x200000), {}},
        LineCase{"CommentWithinSixCharacters", {";RIT:100000", "10000;-20FFFF"}, FreeIni{}, {}},
        LineCase{"SemicolonAfterSixthCharacterIsRemark", {"100000-10FFFF ;65536b"}, FreeIni{}, {{0x100000, 0x10FFFF}}},
        LineCase{"ShortLinesIgnored", {"RIT:", "1000", ""}, FreeIni{}, {}},
        LineCase{"EqualAddressesKeepNoBlock",
                 {"200000-200000", "300000-3000FF", "400000-400000"},
                 FreeIni{},
                 {{0x300000, 0x3000FF}}},
        LineCase{"UnreadableAddressIsZero",
                 {"zzzzzz-0000FF", "0000FF-zzzzzz", "zzzzzz-zzzzzz"},
                 FreeIni{},
                 {{0, 0xFF}, {0xFF, 0}}},
        LineCase{"ShortBlockLine", {"1000FF"}, FreeIni{}, {{0x1000FF, 0}}}),
    testing::ByCaseName());

class ReadFreeIniTest : public ::testing::Test {
protected:
    // With WorkDir set, free.ini is looked for in the temporary folder and not in the current
    // directory.
    ReadFreeIniTest() { session.WorkDir = ToText(dir.Path()); }
    void Write(std::string_view text) { testing::WriteFileBytes(dir / "free.ini", text); }
    [[nodiscard]] std::string Found() const { return ToText(dir / "free.ini") + " found:"; }

    testing::TempDir dir;
    Session session;
};

TEST_F(ReadFreeIniTest, GoodFileIsReportedAndMerged) {
    Write("; analysis of C65\r\nRIT:0abcde\r\nNUM:100\r\n100000-10FFFF ;65536b\r\n200000-20000F\n");
    const LoadedFreeIni loaded = LoadFreeIni(session.WorkDir, session.BlockList, session.log);
    EXPECT_TRUE(loaded.found && loaded.packable);
    const FreeIni& values = loaded.values;
    EXPECT_EQ(values.RIT, 0xABCDE);
    EXPECT_EQ(values.NUM, 100);
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{Found(), "RIT adress found: 0ABCDE", "Minimal num of rings: 100",
                                        "1 :100000-10FFFF size:65536b ", "2 :200000-20000F size:16b ",
                                        "Total space readed: 65552b in 2blocks", ""}));
    EXPECT_EQ(RangesOf(session.BlockList), (Blocks{{0x100000, 0x10FFFF}, {0x200000, 0x20000F}}));
}

TEST_F(ReadFreeIniTest, MissingFileLeavesBlocksAndReturnsToIdle) {
    session.BlockList = BlocksOf({{0x100, 0x1FF}});
    session.menu = {false, false, false};
    session.progress.position = 40;
    StartUpBlocks(session);
    EXPECT_EQ(session.log.Lines(),
              std::vector<std::string>{"File with free blocks " + ToText(dir / "free.ini") +
                                       " not found! Plz rename right ini from distributive to \"free.ini\". Or "
                                       "analize your FF and save text as free.ini."});
    EXPECT_EQ(RangesOf(session.BlockList), (Blocks{{0x100, 0x1FF}}));
    EXPECT_FALSE(session.menu.compress);
    EXPECT_TRUE(session.menu.analyze && session.menu.quit);
    EXPECT_EQ(session.progress.position, 0);
    EXPECT_FALSE(session.WorkDir.empty());
}

TEST_F(ReadFreeIniTest, EmptyWorkDirIsTheCurrentDirectoryKeptWhole) {
    const std::filesystem::path current = dir / std::string(80, 'c');  // longer than 60 characters in itself
    std::filesystem::create_directory(current);
    testing::WriteFileBytes(current / "free.ini", "RIT:100000\r\nNUM:3\r\n200000-20FFFF\r\n");
    session.WorkDir.clear();
    {
        const testing::CurrentDir inside(current);
        (void)LoadFreeIni(session.WorkDir, session.BlockList, session.log);
    }
    EXPECT_EQ(session.WorkDir, ToText(current));
    ASSERT_FALSE(session.log.Lines().empty());
    EXPECT_EQ(session.log.Lines().front(), ToText(current / "free.ini") + " found:");
}

struct BadFile {
    const char* name;
    std::string text;
    std::vector<std::string> errors;  // the log lines after "found:" up to the block report
    bool packable;
    // False in the cases without a RIT address, where the load leaves WorkDir empty.
    bool keepsWorkDir;
};

// Joins the fixture, with its folder and session, to GoogleTest's parameter interface;
// TestWithParam cannot be used because it would bring in a second Test base.
class BadFreeIniTest : public ReadFreeIniTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFreeIniTest, ReportsEachFaultAndGatesCompress) {
    const BadFile& c = GetParam();
    Write(c.text);
    const LoadedFreeIni loaded = LoadFreeIni(session.WorkDir, session.BlockList, session.log);
    EXPECT_TRUE(loaded.found);
    const auto& lines = session.log.Lines();
    ASSERT_GE(lines.size(), 1 + c.errors.size());
    EXPECT_EQ(lines.front(), Found());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.errors.size())),
              c.errors);
    EXPECT_EQ(loaded.packable, c.packable);
    EXPECT_EQ(!session.WorkDir.empty(), c.keepsWorkDir);
    EXPECT_EQ(lines.back(), "");  // the block report always ends the reading
}

// The same bytes on every run, so a failure can be repeated. As 7919 is odd, each run of 256 bytes
// holds every byte value once, line ends and zero bytes included.
const std::string kGarbage = [] {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    return bytes;
}();

INSTANTIATE_TEST_SUITE_P(
    Faults, BadFreeIniTest,
    ::testing::Values(
        BadFile{"Empty",
                "",
                {"ERROR! Not found RIT adress in free.ini", "ERROR! Not found NUM (min num of rings) in free.ini",
                 "ERROR! No blocks to pack rings fouded!"},
                false,
                false},
        BadFile{"BinaryGarbage",
                kGarbage,
                {"ERROR! Not found RIT adress in free.ini", "ERROR! Not found NUM (min num of rings) in free.ini"},
                false,
                false},
        BadFile{"VeryLongLines",
                "RIT:100000" + std::string(100000, 'x') + "\nNUM:010" + std::string(100000, '9') + "\n200000-20FFFF" +
                    std::string(1 << 20, ';') + "\n",
                {"RIT adress found: 100000", "Minimal num of rings: 10", "1 :200000-20FFFF size:65536b "},
                true,
                true},
        BadFile{"NoBlocks",
                "RIT:100000\nNUM:10\n",
                {"RIT adress found: 100000", "Minimal num of rings: 10", "ERROR! No blocks to pack rings fouded!",
                 "Total space readed: 0b in 0blocks"},
                false,
                true},
        BadFile{"RitWithoutNum",
                "RIT:100000\n200000-20FFFF\n",
                {"RIT adress found: 100000", "ERROR! Not found NUM (min num of rings) in free.ini"},
                true,
                true},
        BadFile{"ZeroPageSize",
                "RIT:100000\nNUM:10\nMUL:000000\n200000-20FFFF\n",
                {"RIT adress found: 100000", "Minimal num of rings: 10", "ERROR! Wrong MUL (page size) in free.ini",
                 "1 :200000-20FFFF size:65536b "},
                false,
                true}),
    testing::ByCaseName());

// A block list before and after merging, the table given by RIT and NUM that is cut out of it, and
// the report expected in the log.
struct MergeCase {
    const char* name;
    std::int32_t RIT;
    std::int32_t NUM;
    Blocks in;
    Blocks out;
    const char* heading;  // nullptr: none
    std::string total;
};

class MergeBlocksTest : public ::testing::TestWithParam<MergeCase> {};

// Both headings are compared with the log letter for letter, so they must change together with the
// program's texts.
constexpr const char* kMerged = "Some blocks intersects. Merged space is:";
constexpr const char* kClipped = "Some block(s) intersect(s) wit RIT. Calculated space is:";
// An entry therefore takes 8 bytes, and the table covers R to R + 799.
constexpr std::int32_t R = 0x200000;  // a RIT address; with NUM 100 it ends at R + 800

TEST_P(MergeBlocksTest, JoinsAndClips) {
    const MergeCase& c = GetParam();
    Session session;
    session.BlockList = BlocksOf(c.in);
    MergeBlocks(session.BlockList, c.RIT, c.NUM, session.log);
    EXPECT_EQ(RangesOf(session.BlockList), c.out);
    const auto& lines = session.log.Lines();
    ASSERT_GE(lines.size(), 2u);
    if (c.heading)
        EXPECT_EQ(lines.front(), c.heading);
    else
        EXPECT_EQ(lines.size(), c.out.size() + 2);
    // The last two lines are the total and an empty line, whatever comes before them.
    EXPECT_EQ(lines[lines.size() - 2], c.total);
    EXPECT_EQ(lines.back(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MergeBlocksTest,
    ::testing::Values(
        MergeCase{"Touching",
                  0x10,
                  1,
                  {{0x100000, 0x10FFFF}, {0x110000, 0x11FFFF}},
                  {{0x100000, 0x11FFFF}},
                  kMerged,
                  "Total space readed: 131072b in 1blocks"},
        MergeCase{"OverlapFromBelow",
                  0x10,
                  1,
                  {{0x1000, 0x1FFF}, {0x0800, 0x17FF}},
                  {{0x0800, 0x1FFF}},
                  kMerged,
                  "Total space readed: 6144b in 1blocks"},
        MergeCase{"GrownBlockNotComparedAgain",
                  0x10,
                  1,
                  {{0x100000, 0x10FFFF}, {0x120000, 0x12FFFF}, {0x110000, 0x11FFFF}},
                  {{0x100000, 0x11FFFF}, {0x120000, 0x12FFFF}},
                  kMerged,
                  "Total space readed: 196608b in 2blocks"},
        MergeCase{"ApartStaysApart",
                  0x10,
                  1,
                  {{0x1000, 0x1FFF}, {0x2001, 0x2FFF}},
                  {{0x1000, 0x1FFF}, {0x2001, 0x2FFF}},
                  nullptr,
                  "Total space readed: 8191b in 2blocks"},
        MergeCase{"SpanningTheTableLeavesATail",
                  R,
                  100,
                  {{R - 16, R + 815}},
                  {{R - 16, R - 1}, {R + 800, R + 815}},
                  kClipped,
                  "Total space readed: 32b in 2blocks"},
        MergeCase{
            "WithinTheTableIsRemoved", R, 100, {{R + 8, R + 100}}, {}, kClipped, "Total space readed: 0b in 0blocks"},
        MergeCase{"EndingAtTheTable",
                  R,
                  100,
                  {{R - 256, R}},
                  {{R - 256, R - 1}},
                  kClipped,
                  "Total space readed: 256b in 1blocks"},
        MergeCase{"BeginningAtTableEnd",
                  R,
                  100,
                  {{R + 800, R + 899}},
                  {{R + 800, R + 899}},
                  kClipped,
                  "Total space readed: 100b in 1blocks"},
        MergeCase{"StartInsideTable",
                  R,
                  100,
                  {{R + 400, R + 1000}},
                  {{R + 800, R + 1000}},
                  kClipped,
                  "Total space readed: 201b in 1blocks"},
        MergeCase{"Empty", R, 100, {}, {}, nullptr, "Total space readed: 0b in 0blocks"},
        MergeCase{"NegativeCountEndsAtTheTable",
                  R,
                  -5,
                  {{R - 16, R + 15}},
                  {{R - 16, R - 1}, {R, R + 15}},
                  kClipped,
                  "Total space readed: 32b in 2blocks"}),
    testing::ByCaseName());

// The first call joins the third block to the first, giving 100000-11FFFF, but the second block
// has already been passed by then. The second call finds the two touching and joins them into
// 100000-12FFFF, which is 0x30000 = 196608 bytes.
TEST(MergeBlocksReportTest, LinesAndSecondCall) {
    Session session;
    session.BlockList = BlocksOf({{0x100000, 0x10FFFF}, {0x120000, 0x12FFFF}, {0x110000, 0x11FFFF}});
    MergeBlocks(session.BlockList, 0x10, 1, session.log);
    // Empties the log, so that what is compared below is the second report alone.
    session.log.Replace("");
    MergeBlocks(session.BlockList, 0x10, 1, session.log);
    EXPECT_EQ(session.log.Lines(), (std::vector<std::string>{kMerged, "1 :100000-12FFFF size:196608b ",
                                                             "Total space readed: 196608b in 1blocks", ""}));
}

TEST(MergeBlocksReportTest, ManyBlocksAreAllKept) {
    Session session;
    Blocks ranges;
    // Blocks of 128 bytes, one every 256, so no two touch and nothing is joined. The last starts
    // at 0x100000 + 299 * 0x100 = 0x112B00.
    for (std::int32_t i = 0; i < 300; ++i) ranges.emplace_back(0x100000 + i * 0x100, 0x100000 + i * 0x100 + 0x7F);
    session.BlockList = BlocksOf(ranges);
    MergeBlocks(session.BlockList, 0x10, 1, session.log);
    EXPECT_EQ(RangesOf(session.BlockList), ranges);
    // 300 block lines, the total and the closing empty line; the check also guards the two indexes
    // below.
    ASSERT_EQ(session.log.Lines().size(), 302u);
    EXPECT_EQ(session.log.Lines()[299], "300 :112B00-112B7F size:128b ");
    EXPECT_EQ(session.log.Lines()[300], "Total space readed: 38400b in 300blocks");
}

// The merge pass as a plain double loop over the list, each joined block erased at once.
bool LiteralMergePass(std::vector<blo>& blocks) {
    const auto joins = [](const blo& i, const blo& j) {
        // Widened to 64 bits so that adding or subtracting 1 cannot overflow at the ends of the
        // 32-bit range.
        const std::int64_t jStart = j.start;
        const std::int64_t jStop = j.stop;
        // For ordinary blocks this means i.start <= jStop + 1 and i.stop >= jStart - 1, that is,
        // they overlap or touch. The other two alternatives matter when j ends before it starts,
        // and must stay for the comparison with the program to hold on such blocks.
        return (i.start <= jStart || i.start <= jStop + 1) && (i.stop >= jStart - 1 || i.stop >= jStop);
    };
    bool joined = false;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        // No increment here: after an erase the next block has moved to j and must be compared
        // with the grown block i. Blocks already passed are not looked at again, which is why one
        // pass can leave blocks that touch or overlap.
        for (std::size_t j = i + 1; j < blocks.size();) {
            if (!joins(blocks[i], blocks[j])) {
                ++j;
                continue;
            }
            if (blocks[j].start < blocks[i].start) {
                // start and next move together, so next goes on belonging to the block that
                // supplied the start.
                blocks[i].start = blocks[j].start;
                blocks[i].next = blocks[j].next;
            }
            blocks[i].stop = std::max(blocks[i].stop, blocks[j].stop);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(j));
            joined = true;
        }
    }
    // Tells the caller whether another pass might find more to join.
    return joined;
}

// Arrays can be compared and printed by GoogleTest as they are. The next field is included because
// the random blocks below have it away from their start, which RangesOf would reject.
std::vector<std::array<std::int32_t, 3>> Fields(const std::vector<blo>& blocks) {
    std::vector<std::array<std::int32_t, 3>> fields;
    for (const blo& b : blocks) fields.push_back({b.start, b.stop, b.next});
    return fields;
}

// Lists where many blocks overlap or touch in every order, some ending before they start, some far apart, and
// lists of blocks that only touch.
TEST(MergeBlocksReportTest, JoinsAsTheDoubleLoopDoesOnRandomLists) {
    // A fixed seed makes the generator give the same numbers on every run.
    std::mt19937 random(7);
    for (int trial = 0; trial < 4000; ++trial) {
        // Runs through the powers of two from 8 to 16384. In a small span nearly all blocks
        // collide, in a large one many stay apart.
        const int span = 1 << (3 + trial % 12);
        // Up to 39 blocks, and sometimes none, so the empty list is covered too.
        std::vector<blo> blocks(random() % 40);
        std::int32_t at = 0x1000;  // every third list: blocks that share no byte, most touching, in any order
        for (blo& b : blocks) {
            if (trial % 3 == 0) {
                // Adds a gap of 0, 1 or 2 bytes about once in four times and none otherwise.
                // Without a gap the block touches the one before it.
                at += static_cast<std::int32_t>(random() % 4 == 0 ? random() % 3 : 0);
                b.start = at;
                // Moves at to the block's last byte and stores that as stop; the increment below
                // then steps past it. Starting at 0x1000 with a draw of 3, stop is 0x1003 and the
                // next block may start at 0x1004.
                b.stop = at += static_cast<std::int32_t>(random() % 5);
                ++at;
            } else {
                b.start = 0x1000 + static_cast<std::int32_t>(random() % span);
                b.stop = b.start + static_cast<std::int32_t>(random() % (span / 4 + 2));
                // Turns about one block in fifty round, so that most of these end before they
                // start.
                if (random() % 50 == 0) std::swap(b.start, b.stop);
            }
            // A next that differs from start shows whether a join takes over the right block's
            // next and does not merely recompute it.
            b.next = b.start + static_cast<std::int32_t>(random() % 3);
        }
        if (trial % 3 == 0) std::shuffle(blocks.begin(), blocks.end(), random);
        for (const MergePasses passes : {MergePasses::One, MergePasses::UntilNoneJoins}) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << (passes == MergePasses::One ? " one" : " all"));
            std::vector<blo> expected = blocks;
            bool joined = LiteralMergePass(expected);
            // For a single pass the left side is false and nothing more is run. Otherwise the
            // passes go on until one joins nothing; all the work is in the condition, so the body
            // is empty.
            while (passes == MergePasses::UntilNoneJoins && LiteralMergePass(expected)) {
            }
            std::vector<blo> merged = blocks;
            Log log;
            MergeBlocks(merged, 0x10, 1, log, passes);  // the table lies below every block
            EXPECT_EQ(Fields(merged), Fields(expected));
            // The heading must appear exactly when something was joined. The first pass alone
            // decides this, since a later pass can find nothing new if the first changed nothing.
            EXPECT_EQ(log.Lines().front() == kMerged, joined);
        }
    }
}

// Six blocks whose overlaps two single passes leave, so that two rings would land on the same bytes.
TEST(MergeBlocksReportTest, RepeatedPassesLeaveNoOverlap) {
    // The first pass leaves 8A8800-8B3000, 8B7400-8CA400, 8B2400-8BA400 and 8A2400-8A3400. The
    // second joins the third of these to the first, which then reaches 8BA400 and overlaps the
    // second block, already passed. A third pass is needed to join those two.
    const Blocks six{{0x8A8800, 0x8A9800}, {0x8BC400, 0x8CA400}, {0x8B2400, 0x8BA400},
                     {0x8A9000, 0x8B3000}, {0x8B7400, 0x8C4400}, {0x8A2400, 0x8A3400}};
    Log log;
    std::vector<blo> twice = BlocksOf(six);
    MergeBlocks(twice, 0x10, 1, log);
    MergeBlocks(twice, 0x10, 1, log);
    EXPECT_EQ(RangesOf(twice), (Blocks{{0x8A8800, 0x8BA400}, {0x8B7400, 0x8CA400}, {0x8A2400, 0x8A3400}}));

    std::vector<blo> stable = BlocksOf(six);
    log.Replace("");
    MergeBlocks(stable, 0x10, 1, log, MergePasses::UntilNoneJoins);
    // The joined block keeps its place in the list; the result is not sorted by address.
    EXPECT_EQ(RangesOf(stable), (Blocks{{0x8A8800, 0x8CA400}, {0x8A2400, 0x8A3400}}));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{kMerged, "1 :8A8800-8CA400 size:138241b ", "2 :8A2400-8A3400 size:4097b ",
                                        "Total space readed: 142338b in 2blocks", ""}));
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class StartUpBlocksTest : public ReadFreeIniTest {};

TEST_F(StartUpBlocksTest, DrawsOneStripePerBlock) {
    std::string text = "RIT:100000\nNUM:10\n";
    // Blocks of 0x800 bytes, one every 0x1000, all above the table at 100000. None touch, so 120
    // lines must give 120 stripes.
    for (int i = 0; i < 120; ++i)
        text += Hex6(0x200000 + i * 0x1000) + "-" + Hex6(0x200000 + i * 0x1000 + 0x7FF) + "\n";
    Write(text);
    StartUpBlocks(session);
    ASSERT_EQ(session.meter.MeterSegs.size(), 120u);
    EXPECT_EQ(session.meter.MeterSegs[0].label, "1");
    EXPECT_EQ(session.meter.MeterSegs[2].label, "3");
    EXPECT_EQ(session.meter.MeterSegs[9].label, "10");
    // Labels keep the first two digits of the block's number: index 99 is block 100 and shows
    // "10", index 109 is block 110 and shows "11".
    EXPECT_EQ(session.meter.MeterSegs[99].label, "10");
    EXPECT_EQ(session.meter.MeterSegs[109].label, "11");
    EXPECT_EQ(session.meter.MeterSegs[119].label, "12");
    // Neighbouring stripes get different colours, here 2 and 3 by turns.
    EXPECT_EQ(session.meter.MeterSegs[0].color, 2);
    EXPECT_EQ(session.meter.MeterSegs[1].color, 3);
    EXPECT_EQ(session.meter.MeterSegs[2].color, 2);
    EXPECT_EQ(session.meter.Lstart, "200000");
    EXPECT_EQ(session.meter.Lend, "2777FF");  // the last block's stop: its len is stop - start
    EXPECT_FALSE(session.meter.pixels.empty());
}

TEST_F(StartUpBlocksTest, NoMeterWhileCompressIsDisabled) {
    // In order: an empty file, a file without blocks and a file without a RIT address.
    for (const char* text : {"", "RIT:100000\nNUM:10\n", "NUM:10\n200000-20FFFF\n"}) {
        SCOPED_TRACE(text);
        // A new session for each text, so that nothing left by the one before can affect the flags
        // or the meter.
        Session fresh;
        fresh.WorkDir = ToText(dir.Path());
        Write(text);
        StartUpBlocks(fresh);
        EXPECT_FALSE(fresh.menu.compress);
        EXPECT_TRUE(fresh.meter.MeterSegs.empty());
        EXPECT_TRUE(fresh.meter.pixels.empty());
        EXPECT_EQ(fresh.meter.Lstart, "000000");
    }
}

}  // namespace
}  // namespace tonvale
