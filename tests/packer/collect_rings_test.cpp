#include "packer/collect_rings.h"
#include "packer/find_duplicates.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/command.h"
#include "core/errors.h"
#include "core/ordering.h"
#include "core/paths.h"
#include "tests/support/permissions.h"
#include "tests/support/platform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale {
namespace {

using ffgen::RingBytes;
using ffgen::RingSet;

// A collected ring as the test expects it: file name, number, id, type, size and offset.
struct Collected {
    std::string file;
    int num;
    int id;
    int type;
    int size;
    // Rings that are not marked as copies keep UNPLACED, so the expected tables can leave this
    // field out.
    std::int32_t offset = UNPLACED;
    bool operator==(const Collected&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print rings when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Collected& c) {
    return out << c.file << " num " << c.num << " id " << c.id << " type " << c.type << " size " << c.size << " offset "
               << c.offset;
}

class CollectRingsTest : public ::testing::Test {
protected:
    std::string Collect(const std::string& chosen, std::int32_t base = kDefaultPackerBase, std::int32_t NUM = 120) {
        // Replaces the dialog's answers with a single one, so the same test may call Collect
        // several times.
        ui.files = {ToText(dir / chosen)};
        return CollectAndMark(base, NUM);
    }
    // Collects into RingList and marks the duplicates, as packing does; the folder, or "" when cancelled.
    std::string CollectAndMark(std::int32_t base = kDefaultPackerBase, std::int32_t NUM = 120) {
        auto collected = CollectRings(ui, session.openDialogFileName, session.log, base, NUM);
        // A cancelled dialog gives no value; returning here leaves RingList as it was and skips
        // the search for copies.
        if (!collected) return {};
        // The list must be in the session before the next call, which marks the copies in place.
        session.RingList = std::move(collected->rings);
        FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
        return collected->folder;
    }
    std::vector<Collected> Rings() const {
        std::vector<Collected> rings;
        for (const ring& r : session.RingList) {
            // rfind with position 0 looks for the prefix only at the start of the name. It checks
            // the folder here, because the comparison below keeps nothing but the file name.
            EXPECT_EQ(r.name.rfind(ToText(dir.Path()) + kSeparator, 0), 0u) << r.name;
            rings.push_back({ToText(ToPath(r.name).filename()), r.num, r.id, r.type, r.size, r.offset});
        }
        return rings;
    }
    // The folder's names in the order the file system lists them.
    std::vector<std::string> Listing() const {
        // The order of a directory listing is not specified, so tests that depend on it call this
        // on the finished folder and leave the folder unchanged until the rings are collected.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(ToText(entry.path().filename()));
        return names;
    }

    testing::TempDir dir;
    testing::ScriptedUi ui;
    Session session;
    RingFiles files;
};

TEST_F(CollectRingsTest, TakesOnlyRingFilesOfTheChosenMask) {
    RingSet set("C65");
    // Arguments are number, id, extension and size: the first call makes C65_05_1A.mid with 300
    // bytes. Borders are tested from both sides, with 16384 bytes taken and 16385 not, and number
    // 0x77 = 119 taken but 0x78 = 120 not.
    set.Ring(0x05, 0x1A, "mid", 300)
        .Ring(0x00, 0x01, "srt", 200)
        .Ring(0x77, 0x02, "wav", 100)
        .Ring(0x06, 0x06, "srt", 16384)
        .Ring(0x04, 0x05, "srt", 16385)  // too large
        .Ring(0x78, 0x03, "srt", 10)     // 0x78 = 120 is not below NUM
        .Ring(0x02, 0x03, "WAV", 10)     // extensions are lower case
        .Ring(0x03, 0x04, "bin", 10)     // not a ring kind
        .Ring(0x0A, 0x00, "wav", 0)      // empty, and not a blank index
        .Blank(0x09)                     // a blank index
        .Ring(0x0B, 0x07, "rit", 50)     // a ".rit" file with data
        .Ring(0x0C, 0x08, "x01", 60)
        .File("C66_01_02.srt", RingBytes(10, 1))  // another mask
        .File("C65_0D_01srt", RingBytes(10, 2))   // no dot: the number moves off its place
        .File("65_0E_01.srt", RingBytes(10, 3))
        .File("notes.txt", RingBytes(10, 4));
    set.WriteTo(dir.Path());
    // A name that fits is not enough: the entry must also be a file.
    std::filesystem::create_directory(dir / "C65_0F_01.srt");  // a folder whose name fits

    EXPECT_EQ(Collect("C65_05_1A.mid"), ToText(dir.Path()) + kSeparator);
    // Expected by falling size, not by number. All sizes differ, so the listing order cannot
    // change the result. Both ".rit" files come out as Empty, the one with 50 bytes as well as the
    // blank index with none.
    EXPECT_EQ(Rings(), (std::vector<Collected>{{"C65_06_06.srt", 0x06, 0x06, RingType::Srt, 16384},
                                               {"C65_05_1A.mid", 0x05, 0x1A, RingType::Mid, 300},
                                               {"C65_00_01.srt", 0x00, 0x01, RingType::Srt, 200},
                                               {"C65_77_02.wav", 0x77, 0x02, RingType::Wav, 100},
                                               {"C65_0C_08.x01", 0x0C, 0x08, RingType::X01, 60},
                                               {"C65_0B_07.rit", 0x0B, 0x07, RingType::Empty, 50},
                                               {"C65_09_00.rit", 0x09, 0x00, RingType::Empty, 0}}));
    EXPECT_EQ(session.openDialogFileName, ToText(dir / "C65_05_1A.mid"));
    EXPECT_EQ(ui.fileTitles, std::vector<std::string>{"Select any ring of needed mask"});
    EXPECT_EQ(ui.fileFilters, std::vector<int>{1});
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{"Reading rings...", "Searching dupes...", "Duplicate rings: 0 (0 b)", "---"}));
}

TEST_F(CollectRingsTest, TheMaskIsComparedAsTheFileSystemComparesNames) {
    RingSet("C65").Ring(0x00, 0x01, "srt", 30).File("c65_01_02.srt", RingBytes(20, 1)).WriteTo(dir.Path());
    Collect("C65_00_01.srt");
    std::vector<Collected> expected = {{"C65_00_01.srt", 0x00, 0x01, RingType::Srt, 30}};
    // The second file's mask differs in case alone, so it joins the set exactly where file names
    // ignore case.
    if (testing::kNamesIgnoreCase) expected.push_back({"c65_01_02.srt", 0x01, 0x02, RingType::Srt, 20});
    EXPECT_EQ(Rings(), expected);
    // The sets a folder holds, as the check finds them, are the sets packing takes.
    std::vector<std::string> stems = {"C65_"};
    // Where case counts, the lower-case name forms a set of its own.
    if (!testing::kNamesIgnoreCase) stems.push_back("c65_");
    EXPECT_EQ(RingStems(ToText(dir.Path()) + kSeparator), stems);
}

TEST_F(CollectRingsTest, WavTypeFollowsTheBase) {
    RingSet().Ring(0x01, 0x01, "wav", 10).WriteTo(dir.Path());
    // The type changes at base 0x800000: that value gives WavBare, while 0x7FFFFF, one below,
    // still gives Wav.
    for (const auto& [base, type] :
         {std::pair{0x800000, RingType::WavBare}, std::pair{0x7FFFFF, RingType::Wav}, std::pair{0, RingType::Wav}}) {
        // Emptied before each run so that the size check speaks for this base and not for a ring
        // left by the last one.
        session.RingList.clear();
        Collect("C65_01_01.wav", base);
        ASSERT_EQ(session.RingList.size(), 1u);
        EXPECT_EQ(session.RingList[0].type, type) << "base " << base;
    }
}

TEST_F(CollectRingsTest, FirstListedFileOfANumberWins) {
    // Both files carry number 0x05 and differ in id, type and size, so one of them has to give
    // way.
    RingSet().Ring(0x05, 0x10, "wav", 10).Ring(0x05, 0x22, "mid", 20).WriteTo(dir.Path());
    const std::vector<std::string> listing = Listing();
    Collect("C65_05_10.wav");
    ASSERT_EQ(session.RingList.size(), 1u);
    // Which file wins depends on the file system, so the expected name comes from the listing and
    // not from a constant.
    EXPECT_EQ(ToText(ToPath(session.RingList[0].name).filename()), listing.front());
}

TEST_F(CollectRingsTest, SortsLargestFirstAsTheExchangeSortDoes) {
    // Equal sizes end up in the order that the exchange sort of the listing gives.
    RingSet set;
    // If the files are listed as 0 to 5, the exchange sort gives 4, 2, 5, 3, 1, 0: the three rings
    // of size 5 end up as 3, 1, 0, where a stable sort would give 0, 1, 3. Replacing the sort in
    // the program by another one can therefore change the order of equal rings.
    const int sizes[] = {5, 5, 7, 5, 9, 7};
    for (int n = 0; n < 6; ++n) set.Ring(static_cast<std::uint8_t>(n), 0, "srt", static_cast<std::size_t>(sizes[n]));
    set.WriteTo(dir.Path());
    std::vector<std::pair<int, std::string>> expected;
    for (const std::string& name : Listing())
        expected.emplace_back(static_cast<int>(std::filesystem::file_size(dir / name)), name);
    // Compares sizes only and swaps on strictly larger, so an equal ring never causes a swap; the
    // order among equals comes from the swaps with larger ones.
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = i + 1; j < expected.size(); ++j)
            if (expected[j].first > expected[i].first) std::swap(expected[i], expected[j]);

    Collect("C65_00_00.srt");
    std::vector<std::pair<int, std::string>> got;
    // A ring marked as a copy would show size 0 here, so the check also needs rings of equal size
    // to differ in their bytes.
    for (const ring& r : session.RingList) got.emplace_back(r.size, ToText(ToPath(r.name).filename()));
    EXPECT_EQ(got, expected);
}

TEST_F(CollectRingsTest, ThousandsOfUnrelatedFilesArePassedOver) {
    RingSet set;
    set.Ring(0x00, 0x01, "srt", 40).Ring(0x01, 0x02, "mid", 30);
    for (int i = 0; i < 3000; ++i) set.File("photo_" + std::to_string(i) + ".jpg", {});
    set.WriteTo(dir.Path());
    Collect("C65_00_01.srt");
    EXPECT_EQ(session.RingList.size(), 2u);
    // 3000 photos and 2 rings make 3002 entries. The bound is a lower one because the search for
    // copies is given the same ui.
    EXPECT_GE(ui.pumps, 3002);  // once per listed entry
}

TEST_F(CollectRingsTest, CancelledDialogCollectsNothing) {
    // An empty optional is the scripted way to cancel the dialog.
    ui.files = {std::nullopt};
    session.openDialogFileName = "before.bin";
    // Called directly, since Collect would replace the cancelled answer with a file name.
    EXPECT_EQ(CollectAndMark(), "");
    EXPECT_TRUE(session.RingList.empty());
    EXPECT_TRUE(session.log.Lines().empty());
    EXPECT_EQ(session.openDialogFileName, "before.bin");
}

TEST_F(CollectRingsTest, UnreadableRingFileIsAnErrorAsUser) {
    // Skipped where file permissions do not hold the running user back, because the file could
    // then be read after all.
    TONVALE_SKIP_UNLESS_PERMISSIONS_BIND();
    RingSet().Ring(0x00, 0x01, "srt", 40).Ring(0x01, 0x02, "srt", 30).WriteTo(dir.Path());
    std::filesystem::permissions(dir / "C65_01_02.srt", std::filesystem::perms::none);
    EXPECT_THROW(Collect("C65_00_01.srt"), IoError);
}

TEST_F(CollectRingsTest, RingNameLeadingNowhereIsAnErrorNamingIt) {
    if (!testing::kMakesLinks) GTEST_SKIP() << "this build makes no links";
    RingSet().Ring(0x00, 0x01, "srt", 40).WriteTo(dir.Path());
    // The link's target is never created, yet the link itself is listed under a valid ring name.
    // Such an entry must be reported, not passed over.
    std::filesystem::create_symlink(dir / "gone.srt", dir / "C65_01_02.srt");
    try {
        Collect("C65_00_01.srt");
        FAIL() << "no error";
    } catch (const IoError& e) {
        // Only the start is compared, as the rest of the message may come from the system.
        EXPECT_EQ(std::string(e.what()).rfind(ToText(dir / "C65_01_02.srt") + ": ", 0), 0u) << e.what();
    }
}

TEST_F(CollectRingsTest, NumberThatIsNoHexIsAnError) {
    // "ZZ" stands where the number belongs, and mask and extension fit, so the name is tried as a
    // ring and fails in the conversion.
    RingSet().Ring(0x00, 0x01, "srt", 40).File("C65_ZZ_01.srt", RingBytes(10, 1)).WriteTo(dir.Path());
    try {
        Collect("C65_00_01.srt");
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.what(), ToText(dir / "C65_ZZ_01.srt") + ": 'ZZ' is not a valid integer value");
    }
}

TEST_F(CollectRingsTest, MissingFolderIsAnErrorNamingIt) {
    ui.files = {ToText(dir / "gone" / "C65_00_01.srt")};
    try {
        CollectAndMark();
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The error names the folder, with its closing separator, and not the file chosen in it.
        EXPECT_EQ(std::string(e.what()).rfind(ToText(dir / "gone") + kSeparator + ": ", 0), 0u) << e.what();
    }
}

class FindDuplicatesTest : public CollectRingsTest {
protected:
    // Puts the rings into RingList in the given order, as a sorted collection would leave them.
    void Sorted(const RingSet& set) {
        set.WriteTo(dir.Path());
        for (const ffgen::SetFile& file : set.Files()) {
            ring r;
            r.num = static_cast<std::uint8_t>(HexToIntOf(file.name, 4));
            r.size = static_cast<std::int32_t>(file.bytes.size());
            r.offset = UNPLACED;
            r.name = ToText(dir / file.name);
            session.RingList.push_back(r);
        }
    }
    static int HexToIntOf(const std::string& name, std::size_t at) {
        return std::stoi(name.substr(at, 2), nullptr, 16);
    }
    // Each ring's size and the first copy it repeats (-1: none); a duplicate stays unplaced.
    std::vector<std::pair<int, int>> SizesAndFirstCopies() const {
        std::vector<std::pair<int, int>> result;
        for (const ring& r : session.RingList) {
            EXPECT_EQ(r.offset, UNPLACED);
            result.emplace_back(r.size, r.firstCopy ? static_cast<int>(*r.firstCopy) : -1);
        }
        return result;
    }
};

TEST_F(FindDuplicatesTest, MarksLaterCopiesOfEqualBytes) {
    RingSet set;
    set.Ring(0x01, 0, "srt", 100).Duplicate(0x02, 0, "srt", 0x01).Ring(0x03, 0, "srt", 100);
    Sorted(set);
    FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
    EXPECT_EQ(SizesAndFirstCopies(), (std::vector<std::pair<int, int>>{{100, -1}, {0, 0}, {100, -1}}));
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{"Searching dupes...", "Duplicate rings: 1 (100 b)", "---"}));
    EXPECT_EQ(session.progress.max, 3);
}

TEST_F(FindDuplicatesTest, LogDupAppendsToTheFirstCopysEntry) {
    RingSet set;
    set.Ring(0x0A, 0, "srt", 64).Ring(0x0B, 0, "srt", 64).Duplicate(0x0C, 0, "srt", 0x0A);
    Sorted(set);
    session.options.LogDup = true;
    FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
    // A ring that is kept opens a line with its number in hex, and its copies are added to that
    // line; 0C therefore has no line of its own. 0B shows the form without copies.
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{"Searching dupes...", "0A: 0C", "0B:", "Duplicate rings: 1 (64 b)", "---"}));
}

TEST_F(FindDuplicatesTest, TypesPlayNoPartAndBlanksAreNeverCompared) {
    RingSet set;
    set.Ring(0x01, 0, "srt", std::vector<std::uint8_t>{1, 2, 3})
        .Ring(0x02, 0, "rit", std::vector<std::uint8_t>{1, 2, 3})
        .Ring(0x03, 0, "wav", std::vector<std::uint8_t>{1, 2, 4})
        .Blank(0x04)
        .Blank(0x05);
    Sorted(set);
    FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
    EXPECT_EQ(SizesAndFirstCopies(), (std::vector<std::pair<int, int>>{{3, -1}, {0, 0}, {3, -1}, {0, -1}, {0, -1}}));
}

}  // namespace
}  // namespace tonvale
