/*
 * Runs the analysis command from file dialog to log on generated images and checks what it leaves
 * in the session: log, ring list, table, meter, progress and menu. Small images are put together
 * by ImageBuilder with a RIT at a place the search probes; larger ones come from the preset and
 * scaling generators. The fixture writes the image to a temporary file, has the scripted dialog
 * choose it and runs the command, after which Section cuts single parts out of the log. The
 * session lives through a whole test, so a test with several runs either resets it or relies on
 * the command replacing earlier results.
 */
#include "analysis/analyze.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/meter.h"
#include "core/number_text.h"
#include "core/text_file.h"
#include "tests/analysis/analysis_fixture.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/scaling.h"

namespace tonvale {
namespace {

using ffgen::ImageBuilder;
using testing::kImageSize;
using testing::ProbeAt;
using testing::Section;
using Texts = std::vector<std::string>;

// Built once and shared by the tests that need it; it is const, so a test that wants a damaged
// image copies the bytes.
const ffgen::PresetImage& Preset() {
    static const ffgen::PresetImage preset = ffgen::RealisticImage();
    return preset;
}

// An entry takes 8 bytes and the end is exclusive: five rings at 0x318 give ";000318-000340 ;5
// rings".
std::string RunLine(const ffgen::PlacedRit& rit) {
    return ";" + Hex6(rit.offset) + "-" + Hex6(rit.offset + 8 * rit.Count()) + " ;" + std::to_string(rit.Count()) +
           " rings";
}

// A ring whose data does not start where its entry points has a 6-byte header in between, which
// the log's total includes but r.size does not.
std::int64_t TotalSize(const ffgen::PlacedRit& rit) {
    std::int64_t total = 0;
    for (const auto& r : rit.rings) total += r.size + (r.offset != r.link ? 6 : 0);
    return total;
}

// A RIT of five rings at 0x318 (M = 4) whose data lie at 0x100000: an erased gap after the srt, a gap of zeros
// after the wav.
ImageBuilder SmallImage() {
    // ProbeAt(4, 10) is 32 + 10 * (44 + 32) = 792, which is 0x318. Its first argument must go with
    // the MinNumRing a test sets, or the search may probe elsewhere and miss the RIT.
    ImageBuilder image;
    image.Signature();
    image.Rit(ProbeAt(4, 10), 0x100000,
              {ffgen::Srt(1, 10), ffgen::WithGap(ffgen::Wav(2, 300), 0x40), ffgen::WithGap(ffgen::Mid(3, 200), 0x20, 0),
               ffgen::EmptySlot(4), ffgen::X01(5, 100)});
    return image;
}

class AnalyzeCommandTest : public testing::AnalyzeTest {};

// The expected numbers follow from the layout. The rings take 44 + 306 + 206 + 100 = 656 bytes,
// headers of the wav and the mid included. The first stretch of ring space is 44 + 64 + 306 = 414
// bytes: the erased gap counts as part of it, while the 32 zero bytes are listed as a gap and
// split the space. STR is the image's base, 0x1000000 - 8,000,000 = 0x85EE00.
TEST_F(AnalyzeCommandTest, WholeLogOfASmallImage) {
    session.options.MinNumRing = "4";
    session.options.LogGAPS = true;
    session.options.SearchFree = true;
    // Large enough to leave out the erased bytes between the RIT and 0x100000, about a million, so
    // just the block behind the last ring is listed.
    session.options.FreeLen = "3000000";
    // Leftovers of an earlier patch, which the analysis must replace: five rings are expected
    // afterwards and the flag is to be off.
    session.RingList = {ring{}, ring{}};
    session.ringListFromPatch = true;

    EXPECT_EQ(Analyze(SmallImage()), Outcome::Done);
    EXPECT_EQ(Lines(), (Texts{";C65 ",
                              ";Searching RITs...",
                              ";000318-000340 ;5 rings",
                              "RIT:000318",
                              "NUM:5",
                              "STR:85EE00",
                              ";",
                              ";Reading RIT 000318 data...",
                              ";success read of 5 rings. Total size of rings: 656",
                              "",
                              ";GAPS:",
                              ";start-end ;size",
                              ";10019E-1001BD ;32b ",
                              "",
                              ";RING SPACE:",
                              ";start-end ; size",
                              "100000-10019D ;414b",
                              "1001BE-1002EF ;306b",
                              "",
                              ";Free blocks in FF larger than 3000000b:",
                              ";(!May be on FFS_A or EEPROM!)",
                              ";1002F0-7A11FE ;6950671 b"}));
    EXPECT_EQ(session.table.RowCount(), 6);
    // Row 0 is the header, so row 5 is ring 04. Its entry lies at 0x318 + 4 * 8 = 0x338, and the
    // two data addresses are equal because an x01 has no header.
    EXPECT_EQ(session.table.RowAt(5), (Grid::Row{"04", "05", "0x01", "000338", "10028C", "10028C", "100"}));
    EXPECT_EQ(session.RingList.size(), 5u);
    EXPECT_FALSE(session.ringListFromPatch);
    EXPECT_GT(ui.pumps, 0);
    // Progress must be back at its start and the menu enabled again once the command is over.
    EXPECT_EQ(session.progress.position, session.progress.min);
    EXPECT_TRUE(session.menu.analyze && session.menu.quit);
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(AnalyzeCommandTest, WhatTheFrontEndDoesNotShowIsLeftOutAndAllElseIsTheSame) {
    session.options.MinNumRing = "4";
    EXPECT_EQ(Analyze(SmallImage()), Outcome::Done);
    const Texts lines = Lines();
    const std::vector<ring> rings = session.RingList;

    // A second session with the same options but neither table nor meter shown. RunCommand is
    // called directly because the fixture's Analyze uses its own session; the image file of the
    // first run is still in dir.
    Session lean;
    lean.options = session.options;
    lean.shown = {.table = false, .meter = false};
    ui.files = {(dir / "ff.bin").string()};
    EXPECT_EQ(RunCommand(lean, ui, tonvale::Analyze), Outcome::Done);
    EXPECT_EQ(lean.log.Lines(), lines);
    EXPECT_EQ(lean.RingList.size(), rings.size());
    for (std::size_t k = 0; k < rings.size(); ++k) EXPECT_EQ(lean.RingList[k].offset, rings[k].offset);
    EXPECT_EQ(lean.table.RowCount(), 2);  // as a table without rings: the header and one empty row
    EXPECT_EQ(lean.table.RowAt(1), Grid::Row{});
    EXPECT_TRUE(lean.meter.MeterSegs.empty());
    EXPECT_TRUE(lean.meter.pixels.empty());
    // Shows that the first run did draw a picture, so the empty one above comes from the shown
    // flags and not from the image.
    EXPECT_FALSE(session.meter.pixels.empty());
}

TEST_F(AnalyzeCommandTest, MeterIsDrawnFromTheRingsWithData) {
    session.options.MinNumRing = "4";
    ASSERT_EQ(Analyze(SmallImage()), Outcome::Done);
    // Four stripes (the empty entry has none) over 0x100000..0x1002F0, now in pixel rows.
    EXPECT_EQ(session.meter.Lstart, "100000");
    EXPECT_EQ(session.meter.Lend, "1002F0");
    ASSERT_EQ(session.meter.MeterSegs.size(), 4u);
    EXPECT_EQ(session.meter.MeterSegs.front().label, "00");
    // Labels are ring numbers, not positions among the stripes: ring 03 is empty, so the fourth
    // stripe is 04.
    EXPECT_EQ(session.meter.MeterSegs.back().label, "04");
    const auto& pixels = session.meter.pixels;
    // Stops the test on a wrong size, since the lookups below would read outside the picture.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(Meter::kWidth * Meter::kHeight));
    // Pixels are stored row by row, so (18, 350) is element 350 * kWidth + 18.
    const auto at = [&pixels](int x, int y) { return pixels[static_cast<std::size_t>(y) * Meter::kWidth + x]; };
    EXPECT_EQ(at(1, 1), kMeterColours[8]);     // the srt, an even ring number
    EXPECT_EQ(at(18, 350), kMeterColours[2]);  // the x01, ring 04
    EXPECT_EQ(at(0, 1), 0x000000u);            // the frame
}

// All 100 entries are empty, so the command succeeds without anything to draw. The stripes go, but
// the picture and the start label of the earlier drawing stay.
TEST_F(AnalyzeCommandTest, RitWithoutDataKeepsTheMeterPicture) {
    session.meter.MeterSegs = {seg{3, 40, 2, "01"}};  // pixel rows of an earlier drawing
    session.meter.pixels.assign(Meter::kWidth * Meter::kHeight, 0x123456);
    session.meter.Lstart = "0A0000";
    ImageBuilder image;
    image.Signature().Rit(ProbeAt(100, 20), 0, ffgen::EmptySlots(100));

    EXPECT_EQ(Analyze(image), Outcome::Done);
    // Section also gives nothing when the heading is missing, so this holds whether or not the
    // heading is logged.
    EXPECT_TRUE(Section(session.log, ";start-end ; size").empty());  // no ring space
    EXPECT_TRUE(session.meter.MeterSegs.empty());
    EXPECT_EQ(session.meter.pixels.front(), 0x123456u);
    EXPECT_EQ(session.meter.Lstart, "0A0000");
    EXPECT_EQ(session.RingList.size(), 100u);
}

// An analysis that finds nothing leaves nothing of the image before: no ring, one empty row, the meter as it was.
TEST_F(AnalyzeCommandTest, FindingNothingEmptiesTheRingsAndTheTable) {
    // The two images stop the command at different stages: a signature alone passes the check for
    // a supported image but leaves the search without a hit, and an image without one is refused.
    const struct {
        const char* name;
        std::vector<std::uint8_t> image;
        const char* lastLine;
    } cases[] = {
        {"no RIT", ImageBuilder().Signature().Take(), "Cant find any RITs! Hmm... wrong FF?"},
        {"not supported", ImageBuilder().Take(), ";FF is NOT SUPPORTED ..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round fills the session anew with leftovers, because the round before has just
        // emptied it.
        session.RingList.resize(2);
        session.RingList[0].offset = 4;
        session.ringListFromPatch = true;
        session.table.SetRowCount(10);
        session.table.SetCell(0, 1, "00");
        session.table.currentRow = 7;
        session.meter.pixels.assign(20 * 352, 0x123456);
        // Stopped is an end that the log explains; Failed, in the tests of number options, comes
        // with an error shown to the user.
        EXPECT_EQ(Analyze(c.image), Outcome::Stopped);
        EXPECT_EQ(Lines().back(), c.lastLine);
        EXPECT_TRUE(session.RingList.empty());
        EXPECT_FALSE(session.ringListFromPatch);
        ASSERT_EQ(session.table.RowCount(), 2);
        EXPECT_EQ(session.table.RowAt(1), Grid::Row{});
        // The current row was 7 and has to move, as just rows 0 and 1 are left.
        EXPECT_EQ(session.table.currentRow, 1);
        EXPECT_EQ(session.meter.pixels, std::vector<std::uint32_t>(20 * 352, 0x123456));
        EXPECT_EQ(session.progress.position, session.progress.min);
    }
}

TEST_F(AnalyzeCommandTest, SuccessLineCountsHeadersOfWavAndMid) {
    // 120 entries: 20 empty, 100 with data, 30 of those wav or mid with a 6-byte header each.
    std::vector<ffgen::Ring> rings = ffgen::EmptySlots(20);
    for (int i = 0; i < 100; ++i) {
        const auto id = static_cast<std::uint8_t>(21 + i);
        // The first 70 are srt; of the last 30, odd i gives a wav and even i a mid, 15 of each.
        // Their headers add 30 * 6 = 180 bytes to the expected total.
        rings.push_back(i < 70 ? ffgen::Srt(id, 5 + i) : i % 2 ? ffgen::Wav(id, 100 + i) : ffgen::Mid(id, 100 + i));
    }
    ImageBuilder image;
    image.Signature();
    const auto rit = image.Rit(ProbeAt(100, 20), 0x100000, rings);
    // Summed from the placed rings, since the number given to Srt is not its size in bytes: Srt(1,
    // 10) takes 44.
    std::int64_t dataSizes = 0;
    for (const auto& r : rit.rings) dataSizes += r.size;

    ASSERT_EQ(Analyze(image), Outcome::Done);
    EXPECT_EQ(Section(session.log, ";Reading RIT " + Hex6(rit.offset) + " data..."),
              Texts{";success read of 120 rings. Total size of rings: " + std::to_string(dataSizes + 180)});
}

// MinNumRing is read when the search begins, so its cases end right after that heading. FreeLen is
// read much later, so its cases end below the heading of the free blocks, with the rest of the
// report already logged.
TEST_F(AnalyzeCommandTest, NumberOptionsThatCannotBeUsedEndTheCommand) {
    struct Case {
        const char* name;
        std::string Options::*field;
        const char* text;
        const char* error;
        const char* lastLine;
    };
    // "1OO" is written with two letters O, and "16 160" has a space inside: neither may be taken
    // for the number it resembles.
    const Case cases[] = {
        {"MinNumRing not a number", &Options::MinNumRing, "1OO",
         "the \"Search for RITs with more than\" box: '1OO' is not a valid integer value", ";Searching RITs..."},
        {"MinNumRing negative", &Options::MinNumRing, "-100",
         "the \"Search for RITs with more than\" box: '-100' cannot be the least number of rings of a RIT: it is "
         "negative",
         ";Searching RITs..."},
        {"FreeLen not a number", &Options::FreeLen, "16 160",
         "the \"at least ... bytes\" box: '16 160' is not a valid integer value", ";(!May be on FFS_A or EEPROM!)"},
        {"FreeLen negative", &Options::FreeLen, "-16160",
         "the \"at least ... bytes\" box: '-16160' cannot be the least length of a free block: it is negative",
         ";(!May be on FFS_A or EEPROM!)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session keeps the wrong option of one case out of the next; the options set below
        // are usable until the case's own field overwrites one.
        session = Session();
        ui.errors.clear();
        session.options.MinNumRing = "4";
        session.options.SearchFree = true;
        session.options.*c.field = c.text;
        EXPECT_EQ(Analyze(SmallImage()), Outcome::Failed);
        EXPECT_EQ(ui.errors, Texts{c.error});
        EXPECT_EQ(Lines().back(), c.lastLine);
        EXPECT_TRUE(session.menu.analyze && session.menu.quit);
    }
}

TEST_F(AnalyzeCommandTest, EditOfMinNumRingDuringTheSearchIsUsedAtOnce) {
    // The option is still usable when the command starts and turns wrong at the first pump, so the
    // command can fail only if it reads the option again during the search.
    ui.onPump = [this] { session.options.MinNumRing = "many"; };
    EXPECT_EQ(Analyze(SmallImage()), Outcome::Failed);
    EXPECT_EQ(ui.errors, Texts{"the \"Search for RITs with more than\" box: 'many' is not a valid integer value"});
}

TEST_F(AnalyzeCommandTest, SavedLogOfThePresetNamesWhatThePackerReads) {
    const auto& preset = Preset();
    session.options.SearchFree = true;
    ASSERT_EQ(Analyze(preset.bytes), Outcome::Done);
    WriteTextFile(dir / "free.ini", Lines());
    const auto saved = ReadTextLines(dir / "free.ini", 1 << 20);
    ASSERT_TRUE(saved);
    // Reading back must give the very lines of the log, since the checks on the blocks below use
    // the saved text.
    EXPECT_EQ(*saved, Lines());

    // Every RIT is logged; the first one also for the packer.
    const ffgen::PlacedRit& first = preset.rits.front();
    const Texts search = Section(session.log, ";Searching RITs...");
    // Guards the range of seven lines taken next. They are the first RIT's run with its RIT, NUM
    // and STR lines, the plain run lines of the two others, and the closing ";".
    ASSERT_GE(search.size(), 7u);
    EXPECT_EQ(Texts(search.begin(), search.begin() + 7),
              (Texts{RunLine(first), "RIT:880000", "NUM:180", "STR:000000", RunLine(preset.rits[1]),
                     RunLine(preset.rits[2]), ";"}));
    ASSERT_EQ(first.offset, 0x880000);
    ASSERT_EQ(first.Count(), 180);
    // CheckFistRIT keeps its default here and the rings of the first RIT alone are read; the next
    // test turns it off and gets the rings of all.
    EXPECT_EQ(Section(session.log, ";Reading RIT 880000 data..."),
              Texts{";success read of 180 rings. Total size of rings: " + std::to_string(TotalSize(first))});

    // What a free-blocks reader takes: the lines without ";". The ring space stretches are in address order,
    // do not overlap, and hold every ring of the first RIT with its header.
    Texts blocks;
    for (const auto& line : *saved)
        if (!line.empty() && line[0] != ';') blocks.push_back(line);
    // Three lines name the RIT; at least one stretch must follow, or the loops and
    // stretches.front() below would have nothing to work on.
    ASSERT_GT(blocks.size(), 3u);
    EXPECT_EQ(Texts(blocks.begin(), blocks.begin() + 3), (Texts{"RIT:880000", "NUM:180", "STR:000000"}));
    const std::regex stretchLine("([0-9A-F]{6})-([0-9A-F]{6}) ;([0-9]+)b");
    std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
    for (auto line = blocks.begin() + 3; line != blocks.end(); ++line) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(*line, m, stretchLine)) << *line;
        const std::int64_t start = HexToInt(m[1].str()), last = HexToInt(m[2].str());
        // Both ends are inclusive: 100000-10019D is 0x19D + 1 = 414 bytes.
        EXPECT_EQ(std::stoll(m[3].str()), last - start + 1) << *line;
        if (!stretches.empty()) {
            // At least one byte must lie between two stretches; if they touched, they should have
            // been one. A last byte at 10019D allows the next start at 10019F or later.
            EXPECT_GT(start, stretches.back().second + 1) << *line;
        }
        stretches.emplace_back(start, last);
    }
    for (const auto& r : first.rings) {
        if (r.size == 0) continue;
        const bool inside = std::any_of(stretches.begin(), stretches.end(), [&r](const auto& s) {
            // From link, where a header would begin, to the last byte of the data, so a ring may
            // not be split between two stretches.
            return s.first <= r.link && r.offset + r.size - 1 <= s.second;
        });
        EXPECT_TRUE(inside) << "ring at " << Hex6(r.offset);
    }
    EXPECT_EQ(stretches.front().first, first.rings.front().link);

    // Each erased stretch as a free block; the image's last byte is never counted.
    Texts erased;
    for (const auto& s : preset.erased) {
        const bool toTheEnd = std::int64_t{s.start} + s.length == static_cast<std::int64_t>(preset.bytes.size());
        // A stretch that reaches the end loses one byte: in the small image above, 0x1002F0 up to
        // the size 0x7A1200 is 6950672 bytes, and the log says 6950671.
        const std::int64_t count = toTheEnd ? s.length - 1 : s.length;
        erased.push_back(";" + Hex6(s.start) + "-" + Hex6(s.start + count - 1) + " ;" + std::to_string(count) + " b");
    }
    EXPECT_EQ(Section(session.log, ";(!May be on FFS_A or EEPROM!)"), erased);
}

// The number column has two hex digits and row k shows k - 1, so row 256 shows FF and row 257
// starts again at 00. The first RIT's 180 rings fill rows 1 to 180, which puts the second RIT's
// first entry in row 181.
TEST_F(AnalyzeCommandTest, EveryRitOfThePresetDecodedWithRingNumbersWrapping) {
    const auto& preset = Preset();
    session.options.CheckFistRIT = false;
    ASSERT_EQ(Analyze(preset.bytes), Outcome::Done);
    std::int64_t total = 0;
    std::size_t entries = 0;
    for (const auto& rit : preset.rits) {
        total += TotalSize(rit);
        entries += rit.rings.size();
    }
    ASSERT_EQ(entries, 420u);
    EXPECT_EQ(session.RingList.size(), entries);
    EXPECT_EQ(session.table.RowCount(), 421);
    EXPECT_EQ(session.table.Cell(0, 256), "FF");
    EXPECT_EQ(session.table.Cell(0, 257), "00");
    EXPECT_EQ(session.table.Cell(3, 181), Hex6(preset.rits[1].offset));  // the second RIT's first entry
    EXPECT_NE(std::find(Lines().begin(), Lines().end(),
                        ";success read of 420 rings. Total size of rings: " + std::to_string(total)),
              Lines().end());
}

// The same rings with their data in ascending, descending and shuffled order of their entries: the report is
// the same, since it describes the space the rings take, not the order they were found in.
TEST_F(AnalyzeCommandTest, RingsInAnyOrderGiveTheSameReport) {
    // The optional parts of the report are turned on too, so that gaps and free blocks are
    // compared as well as ring space.
    session.options.SearchFree = true;
    session.options.LogGAPS = true;
    session.options.CheckFistRIT = false;
    std::vector<Texts> logs;
    for (const ffgen::Order order : {ffgen::Order::Ascending, ffgen::Order::Descending, ffgen::Order::Random}) {
        ASSERT_EQ(Analyze(ffgen::ScalingImage(3000, order, 5)), Outcome::Done);
        // Each run starts the log afresh; otherwise the later copies would hold the earlier
        // reports and could not be equal.
        logs.push_back(Lines());
        EXPECT_EQ(session.RingList.size(), 3000u);
    }
    // Equal logs alone would prove little if all three runs had failed alike, so the first is
    // checked for its success line.
    EXPECT_NE(std::find_if(logs[0].begin(), logs[0].end(),
                           [](const std::string& line) { return line.starts_with(";success read of 3000 rings."); }),
              logs[0].end());
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(logs[2], logs[0]);
}

TEST_F(AnalyzeCommandTest, BadImagesEndClearly) {
    const auto& preset = Preset();
    const auto cut = [&preset](std::int64_t size) {
        return std::vector<std::uint8_t>(preset.bytes.begin(), preset.bytes.begin() + size);
    };
    // A RIT whose pointers reach the image's last bytes: an srt and an x01 without end, a header whose data
    // lies past the end, one whose data starts 3 bytes before the end, one in the image's last 6 bytes.
    ImageBuilder offTheEnd;
    {
        const std::int64_t at = ProbeAt(100, 20), s = kImageSize;
        offTheEnd.Signature().Rit(at, 0, ffgen::EmptySlots(100));
        // The RIT is first laid out with 100 empty entries, which makes it long enough to be
        // found; five of them are then overwritten, 8 bytes apart, with the pointers to the end.
        offTheEnd.Entry(at, 1, RingType::Srt, offTheEnd.Pointer(s - 10))
            .Entry(at + 8, 2, RingType::X01, offTheEnd.Pointer(s - 8))
            .Entry(at + 16, 3, RingType::Wav, offTheEnd.Pointer(s - 20))
            .Header(s - 20, s + 100, 100)
            .Entry(at + 24, 4, RingType::Mid, offTheEnd.Pointer(s - 30))
            .Header(s - 30, s - 3, 100)
            .Entry(at + 32, 5, RingType::Mid, offTheEnd.Pointer(s - 6));
    }
    ImageBuilder atTheEnd;
    {
        // Finds a late probe that leaves room for the entries: the step comes to 9475, is made
        // even as 9474, and puts the RIT at 800 + 9474 * 844 = 7,996,856. The 3144 bytes from
        // there are exactly 393 entries. With an odd step 4 bytes would be left over, and the RIT
        // would not end with the image.
        std::int64_t step = (kImageSize - 2400) / 844;
        step -= step % 2;
        const std::int64_t at = ProbeAt(100, step);
        atTheEnd.Signature().Rit(at, 0, ffgen::EmptySlots(static_cast<std::int32_t>((kImageSize - at) / 8)));
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Outcome outcome;
        const char* lastLine;  // nothing: a ring space line
    };
    // The first two cases lie one byte apart, on either side of the smallest size accepted; the
    // second then fails because the first RIT, at 0x880000, is beyond 8,000,000. The cut 800 bytes
    // into that RIT leaves 100 of its 180 entries, which is not enough for a hit.
    const Case cases[] = {
        {"preset cut below the smallest size", cut(7'999'999), Outcome::Stopped, ";FF is NOT SUPPORTED ..."},
        {"preset cut at the smallest size", cut(8'000'000), Outcome::Stopped, "Cant find any RITs! Hmm... wrong FF?"},
        {"preset cut inside its first RIT", cut(0x880000 + 800), Outcome::Stopped,
         "Cant find any RITs! Hmm... wrong FF?"},
        // The base moves with the size: the RITs are found, but their pointers now lead into code.
        {"preset cut to 12,000,000 bytes", cut(12'000'000), Outcome::Done, ";start-end ; size"},
        {"all 0xFF with a signature", ImageBuilder().Signature().Take(), Outcome::Stopped,
         "Cant find any RITs! Hmm... wrong FF?"},
        {"all 0xFF", ImageBuilder().Take(), Outcome::Stopped, ";FF is NOT SUPPORTED ..."},
        {"all zero with a signature", ImageBuilder(kImageSize, 0).Signature().Take(), Outcome::Stopped,
         "Cant find any RITs! Hmm... wrong FF?"},
        {"noise with a signature", ImageBuilder().Noise(0, kImageSize, 7).Signature().Take(), Outcome::Stopped,
         "Cant find any RITs! Hmm... wrong FF?"},
        {"pointers running off the end", offTheEnd.Build(), Outcome::Done, nullptr},
        {"a RIT at the very end", atTheEnd.Build(), Outcome::Done, ";start-end ; size"},
    };
    const std::regex stretchLine("[0-9A-F]{6}-[0-9A-F]{6} ;[0-9]+b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = Session();
        ui.errors.clear();
        EXPECT_EQ(Analyze(c.bytes), c.outcome);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        ASSERT_FALSE(Lines().empty());
        if (c.lastLine)
            EXPECT_EQ(Lines().back(), c.lastLine);
        else
            EXPECT_TRUE(std::regex_match(Lines().back(), stretchLine)) << Lines().back();
        EXPECT_TRUE(session.menu.analyze && session.menu.quit);
    }
}

}  // namespace
}  // namespace tonvale
