/*
 * Runs the SaveAll and SaveThis commands on an image in a temporary directory, with scripted
 * answers in place of a user's. The fixture keeps the ring records and the table rows in step, and
 * Run queues the folder answer before it passes the command to RunCommand. The tests then compare
 * the files written with the image's bytes and check the log, the error texts and the menu flags.
 * Folders, links, a size limit and unreadable images show that a failed run reports its error,
 * returns to idle and keeps the files already there.
 */
#include "extract/extract_rings.h"

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/platform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale {
namespace {

using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::ScriptedUi;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteFileBytes;

namespace fs = std::filesystem;

// The entry address is derived from the number at eight bytes each, so number 1 gets 0x300008. Two
// rings with the same number therefore get the same entry, and a test that needs them apart must
// change one itself.
ring Ring(std::uint8_t num, std::uint8_t id, std::uint8_t type, std::int32_t offset, std::int32_t size) {
    ring r;
    r.num = num;
    r.id = id;
    r.type = type;
    r.offset = offset;
    r.size = size;
    r.link = offset;
    r.entry = 0x300000 + num * 8;
    return r;
}

// An image named C65.bin with distinct bytes where the rings lie, the rings in RingList and one table row each.
class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override {
        ffgen::ImageBuilder builder;
        std::vector<std::uint8_t> pattern(0x10000);
        // i * 7 alone would repeat every 256 bytes. The slow term i / 251 shifts each repetition:
        // byte 0 is 0 and byte 256 is 1, so data taken from a wrong offset does not match.
        for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        builder.Bytes(0x100000, pattern);
        builder.WriteTo(image);
        // The range is built from two calls, so Build has to return a reference to one and the
        // same container.
        imageBytes.assign(builder.Build().begin(), builder.Build().end());
        session.openDialogFileName = ToText(image);
        session.WorkDir = ToText(work.Path());
        // The header takes row 0, which is why SetRings puts its rows from row 1 on.
        WriteTableHeader(session);
        fs::create_directory(out);
    }

    // Ring i goes to row i + 1. Cell 3 holds the entry address in hex, by which SaveThis finds the
    // ring; a ring without data has an empty size cell.
    void SetRings(std::vector<ring> rings) {
        session.RingList = std::move(rings);
        session.table.SetRowCount(static_cast<int>(session.RingList.size()) + 1);
        for (std::size_t i = 0; i < session.RingList.size(); ++i) {
            const ring& r = session.RingList[i];
            session.table.RowAt(static_cast<int>(i) + 1) = {Hex2(r.num),
                                                            Hex2(r.id),
                                                            "",
                                                            Hex6(r.entry),
                                                            Hex6(r.link),
                                                            Hex6(r.offset),
                                                            r.size > 0 ? std::to_string(r.size) : ""};
        }
    }

    // No folder stands for a cancelled browser. The answer is queued even for a command that never
    // asks, and then stays in the queue.
    Outcome Run(Outcome (*command)(Session&, Ui&), std::optional<fs::path> folder) {
        ui.folders.push_back(folder ? std::optional(ToText(*folder)) : std::nullopt);
        return RunCommand(session, ui, command);
    }

    // Reads the copy kept in memory, so it does not depend on what happens to the image file
    // later.
    [[nodiscard]] std::string ImageBytes(std::int32_t offset, std::int32_t size) const {
        return imageBytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    }
    // Sorted because a directory iterator promises no order.
    [[nodiscard]] std::vector<std::string> FilesInOut() const {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(out)) names.push_back(ToText(file.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
    [[nodiscard]] std::string Extracting() const { return "extracting to " + JoinPath(ToText(out), "..."); }
    static bool Idle(const Session& s) { return s.menu.analyze && s.menu.quit && s.menu.compress; }

    // Members are initialised in this order, and image and out are built from work, so work must
    // stay ahead of them. It is also destroyed after them.
    TempDir work;
    fs::path image = work / "C65.bin";
    fs::path out = work / "rings";
    std::string imageBytes;
    Session session;
    ScriptedUi ui;
};

TEST_F(ExtractTest, SaveAllWritesEachRingsBytesUnderItsName) {
    // The second ring has size 0: it still gets a file, an empty one, and counts among the three
    // rings, while the total is 100 + 0 + 200 = 300 bytes.
    SetRings({Ring(0x00, 0x3C, 8, 0x100006, 100), Ring(0x01, 0x00, 255, 0, 0), Ring(0x0A, 0x05, 0, 0x100400, 200)});
    std::vector<bool> busyAtPump;
    ui.onPump = [&] { busyAtPump.push_back(!session.menu.analyze && !session.menu.quit && !session.menu.compress); };

    EXPECT_EQ(Run(SaveAll, out), Outcome::Done);

    EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"C65_00_3C.mid", "C65_01_00.rit", "C65_0A_05.srt"}));
    EXPECT_EQ(ReadFileBytes(out / "C65_00_3C.mid"), ImageBytes(0x100006, 100));
    EXPECT_EQ(ReadFileBytes(out / "C65_01_00.rit"), "");
    EXPECT_EQ(ReadFileBytes(out / "C65_0A_05.srt"), ImageBytes(0x100400, 200));
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{"", Extracting(), "done. 3ring(s) succesfully extracted (300b)"}));
    EXPECT_EQ(ui.folderTitles, std::vector<std::string>{"Choose dir to extract rings to"});
    // One pump for each ring, with all three commands disabled every time.
    EXPECT_EQ(busyAtPump, (std::vector<bool>{true, true, true}));
    // The maximum is the last index, 2 for three rings, and the position is back at 0 when the run
    // is over.
    EXPECT_EQ(session.progress.max, 2);
    EXPECT_EQ(session.progress.position, 0);
    EXPECT_TRUE(Idle(session));
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(ExtractTest, WithoutMaskNamesBeginWithTheUnderscore) {
    // This drops the image's name from the file names, but not the underscore that follows it.
    session.options.AddMask = false;
    SetRings({Ring(0x0B, 0x01, 6, 0x100000, 16), Ring(0x0C, 0x02, 1, 0x100010, 16)});
    EXPECT_EQ(Run(SaveAll, out), Outcome::Done);
    EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"_0B_01.wav", "_0C_02.x01"}));
}

TEST_F(ExtractTest, ExistingFilesAreReplacedAlsoByEmptyOnes) {
    SetRings({Ring(0x00, 0x01, 0, 0x100000, 10), Ring(0x01, 0x01, 255, 0, 0)});
    // Far longer than the ring's 10 bytes, so writing over it without cutting it would leave a
    // tail of "x".
    WriteFileBytes(out / "C65_00_01.srt", std::string(5000, 'x'));
    WriteFileBytes(out / "C65_01_01.rit", "old");
    EXPECT_EQ(Run(SaveAll, out), Outcome::Done);
    EXPECT_EQ(ReadFileBytes(out / "C65_00_01.srt"), ImageBytes(0x100000, 10));
    EXPECT_EQ(ReadFileBytes(out / "C65_01_01.rit"), "");
    EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"C65_00_01.srt", "C65_01_01.rit"}));
}

TEST_F(ExtractTest, ALinkOfThatNameIsReplacedAndWhatItPointsAtKept) {
    SetRings({Ring(0x00, 0x01, 0, 0x100000, 10), Ring(0x01, 0x01, 0, 0x100010, 20)});
    const fs::path elsewhere = work / "elsewhere.txt";
    WriteFileBytes(elsewhere, "not a ring");
    // Where links cannot be made, no file of this name exists beforehand, and the checks below
    // hold all the same.
    if (testing::kMakesLinks) fs::create_symlink(elsewhere, out / "C65_00_01.srt");
    // A hard link shares its data with the other name, so opening this file for writing would
    // change elsewhere.txt too. Only putting a new file in its place keeps that one.
    fs::create_hard_link(elsewhere, out / "C65_01_01.srt");

    EXPECT_EQ(Run(SaveAll, out), Outcome::Done);
    EXPECT_EQ(ReadFileBytes(elsewhere), "not a ring");
    EXPECT_FALSE(fs::is_symlink(out / "C65_00_01.srt"));
    EXPECT_EQ(ReadFileBytes(out / "C65_00_01.srt"), ImageBytes(0x100000, 10));
    EXPECT_EQ(ReadFileBytes(out / "C65_01_01.srt"), ImageBytes(0x100010, 20));
}

TEST_F(ExtractTest, SaveThisTakesTheRingTheRowsRitCellNames) {
    // The table is sorted and numbers repeat after 256 entries: the row's RIT cell decides, not its number.
    SetRings({Ring(0x01, 0x10, 0, 0x100000, 40), Ring(0x02, 0x20, 8, 0x100100, 60), Ring(0x01, 0x30, 7, 0x100200, 80)});
    // The entry 257 places into the table: 0x300000 + 257 * 8 = 0x300808. Its number wraps round
    // to 01, the same as that of the first ring.
    session.RingList[2].entry = 0x300808;
    session.table.RowAt(3)[3] = "300808";
    // Only the rows change places; RingList keeps its order. Row 1 now names the third record, so
    // neither the row's position nor its number leads to the right ring.
    std::swap(session.table.RowAt(1), session.table.RowAt(3));
    session.table.currentRow = 1;

    EXPECT_EQ(Run(SaveThis, out), Outcome::Done);
    EXPECT_EQ(FilesInOut(), std::vector<std::string>{"C65_01_30.wav"});
    EXPECT_EQ(ReadFileBytes(out / "C65_01_30.wav"), ImageBytes(0x100200, 80));
    EXPECT_EQ(session.log.Lines().back(), "done. 1ring(s) succesfully extracted (80b)");
    // The maximum still follows the whole list of three, although one ring is saved.
    EXPECT_EQ(session.progress.max, 2);
}

TEST_F(ExtractTest, SaveThisOnARowWithoutARecordWritesNothing) {
    // Entry 01's data was not found: its row has no record, and the record behind it must not be taken.
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40), Ring(0x02, 0x20, 8, 0x100100, 60)});
    session.table.SetRowCount(4);
    // The records have the entries 0x300000 and 0x300010, so this cell matches neither of them.
    // The command still asks for a folder and ends as done, with a count of zero.
    session.table.RowAt(3) = {"01", "15", "?", "300008", "", "", ""};
    session.table.currentRow = 3;

    EXPECT_EQ(Run(SaveThis, out), Outcome::Done);
    EXPECT_TRUE(FilesInOut().empty());
    EXPECT_EQ(session.log.Lines(),
              (std::vector<std::string>{"", Extracting(), "done. 0ring(s) succesfully extracted (0b)"}));
    EXPECT_TRUE(Idle(session));
}

TEST_F(ExtractTest, NothingHappensWhereThereIsNothingToExtract) {
    struct Case {
        const char* name;
        Outcome (*command)(Session&, Ui&);
        bool fromPatch;
        bool withRings;
    };
    // The two cases after packing have a ring in the list, so only ringListFromPatch can be what
    // stops them.
    const Case cases[] = {{"SaveAllEmptyList", SaveAll, false, false},
                          {"SaveAllAfterPacking", SaveAll, true, true},
                          {"SaveThisAfterPacking", SaveThis, true, true}};
    for (const Case& c : cases) {
        // A new session drops the log, table and flags of the case before.
        session = Session{};
        if (c.withRings) SetRings({Ring(0x00, 0x10, 0, 0x100000, 40)});
        session.ringListFromPatch = c.fromPatch;
        session.WorkDir = ToText(work.Path());
        session.menu.compress = false;  // a return to idle would enable it
        ui.folderTitles.clear();
        EXPECT_EQ(Run(c.command, out), Outcome::Cancelled) << c.name;
        EXPECT_TRUE(ui.folderTitles.empty()) << c.name;
        EXPECT_TRUE(session.log.Lines().empty()) << c.name;
        EXPECT_FALSE(session.menu.compress) << c.name;
        // The browser was never opened, so the answer Run queued is still there and would be left
        // for the next case.
        ui.folders.clear();
    }
    EXPECT_TRUE(FilesInOut().empty());
}

TEST_F(ExtractTest, CancelledBrowserReturnsToIdleAndLogsNothing) {
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40)});
    // A position left over from earlier work, to show that cancelling also resets the progress.
    session.progress.position = 7;
    EXPECT_EQ(Run(SaveAll, std::nullopt), Outcome::Cancelled);
    EXPECT_EQ(Run(SaveAll, ""), Outcome::Cancelled);  // a choice without a file-system path
    EXPECT_TRUE(session.log.Lines().empty());
    EXPECT_EQ(session.progress.position, 0);
    EXPECT_TRUE(FilesInOut().empty());
}

// The start-up row has an empty RIT cell. The "$" put in front for the hex conversion is then all
// there is to convert, and this fails before the browser opens.
TEST_F(ExtractTest, SaveThisOnTheEmptyStartUpRowIsAConversionError) {
    EXPECT_EQ(Run(SaveThis, out), Outcome::Failed);
    EXPECT_EQ(ui.errors, std::vector<std::string>{"'$' is not a valid integer value"});
    EXPECT_TRUE(ui.folderTitles.empty());
    EXPECT_TRUE(session.log.Lines().empty());
    EXPECT_TRUE(Idle(session));
}

TEST_F(ExtractTest, AFileInTheWayEndsTheRunAndKeepsTheFilesBefore) {
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40), Ring(0x01, 0x20, 8, 0x100100, 60), Ring(0x02, 0x30, 8, 0x100200, 8)});
    const fs::path inTheWay = out / "C65_01_20.mid";
    fs::create_directory(inTheWay);
    // The file inside keeps the folder from being removed like an old file.
    WriteFileBytes(inTheWay / "keep", "x");

    EXPECT_EQ(Run(SaveAll, out), Outcome::Failed);
    ASSERT_EQ(ui.errors.size(), 1u);
    // Looks only for the path at the start, as the reason after it comes from the system.
    EXPECT_EQ(ui.errors[0].rfind(ToText(inTheWay) + ": ", 0), 0u) << ui.errors[0];
    EXPECT_EQ(ReadFileBytes(out / "C65_00_10.srt"), ImageBytes(0x100000, 40));
    EXPECT_EQ(FilesInOut(), (std::vector<std::string>{"C65_00_10.srt", "C65_01_20.mid"}));
    // The run stops at the second ring: the third is not written and no "done" line follows.
    EXPECT_EQ(session.log.Lines(), (std::vector<std::string>{"", Extracting()}));
    EXPECT_TRUE(Idle(session));
}

TEST_F(ExtractTest, AnEmptyFolderInTheWayIsNotTakenForAnOldFile) {
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40)});
    // Unlike a full folder, an empty one would be deleted by a plain fs::remove, so it needs a
    // check of its own.
    fs::create_directory(out / "C65_00_10.srt");
    EXPECT_EQ(Run(SaveAll, out), Outcome::Failed);
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(fs::is_directory(out / "C65_00_10.srt"));
    EXPECT_TRUE(Idle(session));
}

TEST_F(ExtractTest, AFolderThatCannotBeWrittenNamesTheFolderAndTheFile) {
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40)});
    const fs::path gone = work / "gone";  // chosen, then removed before the files were written
    EXPECT_EQ(Run(SaveAll, gone), Outcome::Failed);
    ASSERT_EQ(ui.errors.size(), 1u);
    // The folder is at fault, so it leads the message, followed by the ring file that was to be
    // written. The folder is not created again.
    EXPECT_EQ(ui.errors[0],
              ToText(gone) + ": cannot create a file for C65_00_10.srt in this folder: No such file or directory");
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(Idle(session));
}

#ifndef _WIN32  // Windows has no limit on the size of a process's files
TEST_F(ExtractTest, AFailedWriteLeavesNoFileCutShort) {
    SetRings({Ring(0x00, 0x10, 0, 0x100000, 40), Ring(0x01, 0x20, 8, 0x100100, 60)});
    const fs::path full = out / "C65_01_20.mid";  // 60 bytes, of which only 50 fit
    Outcome outcome;
    {
        // The first ring's 40 bytes fit under the limit, so the failure comes only at the second.
        // The block ends the limit before the checks run.
        const testing::FileSizeLimit limit(50);
        outcome = Run(SaveAll, out);
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(ui.errors, std::vector<std::string>{ToText(full) + ": File too large"});
    // symlink_status does not follow links, so even a dangling link left under this name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(full)));
    EXPECT_EQ(FilesInOut(), std::vector<std::string>{"C65_00_10.srt"});
    EXPECT_TRUE(Idle(session));
}
#endif

TEST_F(ExtractTest, UnreadableDataKeepsTheOldFileOfThatName) {
    SetRings({Ring(0x00, 0x10, 0, 7'999'990, 40)});  // runs past the end of the image
    // The old file must outlive a failed read, so nothing may replace it before the ring's data is
    // complete. The error names the image, not this file.
    WriteFileBytes(out / "C65_00_10.srt", "old");
    EXPECT_EQ(Run(SaveAll, out), Outcome::Failed);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind(ToText(image) + ": ", 0), 0u) << ui.errors[0];
    EXPECT_EQ(ReadFileBytes(out / "C65_00_10.srt"), "old");
    EXPECT_EQ(FilesInOut(), std::vector<std::string>{"C65_00_10.srt"});

    // No analysis ran in this test, so the data is read from the image at this path.
    session.openDialogFileName = ToText(work / "missing.bin");
    ui.errors.clear();
    EXPECT_EQ(Run(SaveAll, out), Outcome::Failed);
    EXPECT_EQ(ui.errors, std::vector<std::string>{ToText(work / "missing.bin") + ": No such file or directory"});
}

TEST_F(ExtractTest, RingsComeFromTheBytesTheAnalysisReadEvenWhenTheFileChangedSince) {
    ffgen::ImageBuilder builder;
    builder.Signature();
    const ffgen::PlacedRit rit =
        builder.Rit(0x318, 0x100000,  // where the search probes with M = 4
                    {ffgen::Mid(1, 300), ffgen::Srt(2, 20), ffgen::X01(3, 100), ffgen::Wav(4, 50), ffgen::Mid(5, 60)});
    builder.WriteTo(image);
    session.options.MinNumRing = "4";
    // The scripted choice of file that Analyze receives.
    ui.files = {ToText(image)};
    ASSERT_EQ(RunCommand(session, ui, Analyze), Outcome::Done);
    // The new file has the same size, so the change is in its content alone.
    ffgen::ImageBuilder(builder.Size(), 0x00).WriteTo(image);  // the file changes under the command

    EXPECT_EQ(Run(SaveAll, out), Outcome::Done);
    // Takes the expected bytes from the builder in memory, as the file on disk no longer holds
    // them.
    const auto original = [&](const ffgen::PlacedRing& r) {
        return std::string(builder.Build().begin() + r.offset, builder.Build().begin() + r.offset + r.size);
    };
    EXPECT_EQ(ReadFileBytes(out / "C65_00_01.mid"), original(rit.rings[0]));
    EXPECT_EQ(ReadFileBytes(out / "C65_01_02.srt"), original(rit.rings[1]));
}

}  // namespace
}  // namespace tonvale
