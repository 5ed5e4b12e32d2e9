/*
 * Checks how a session's settings are loaded from Tonvale.ini in its work directory and saved back
 * there. A load looks for a key in each line, but takes the value from a column fixed for that
 * key, wherever the key was found. It also records the file's full path in SettingsPath, and later
 * saves go there even if WorkDir has been cleared. A save replaces the file as a whole, so a
 * failed one leaves the old settings, and a link at the file's name is replaced instead of
 * followed.
 */
#include "core/settings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/paths.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteFileBytes;

// A session whose work directory is dir, loaded from a settings file with the given text.
Session LoadFrom(const TempDir& dir, const std::string& text) {
    // Each call puts new text in the same file, so a table of cases can share one directory.
    WriteFileBytes(dir / "Tonvale.ini", text);
    Session session;
    session.WorkDir = dir.Path().string();
    LoadSettings(session);
    return session;
}

TEST(SettingsTest, NoFileKeepsTheDefaultsAndPinsThePath) {
    TempDir dir;
    Session session;
    session.WorkDir = dir.Path().string();
    LoadSettings(session);
    EXPECT_EQ(session.options.MinNumRing, "100");
    EXPECT_EQ(session.options.FreeLen, "16160");
    EXPECT_TRUE(session.options.CheckZeros && session.options.CheckFistRIT && session.options.AddMask &&
                session.options.AskExit);
    EXPECT_FALSE(session.options.SearchFree || session.options.LogGAPS || session.options.FilterTab ||
                 session.options.LogDup || session.options.FillFree);
    // The path is recorded even though there is no file yet, so a first save knows where to create
    // it.
    EXPECT_EQ(session.SettingsPath, (dir / "Tonvale.ini").string());
}

// "LogDup:" has seven characters, so its value is the single character at position 8, counted from
// 1. Only a "1" there turns the option on, which is why "yes" and an empty value both read as off.
TEST(SettingsTest, ReadsEachKeyByItsFixedPosition) {
    TempDir dir;
    struct Case {
        const char* text;
        bool logDup;
    };
    const Case cases[] = {
        {"LogDup:1", true},
        {"LogDup:yes", false},
        {"LogDup:", false},
        {"  LogDup:1", false},            // position 8 holds the "p" of the key
        {"logdup:1", false},              // keys are case-sensitive
        {"LogDup:1\r\nLogDup:0", false},  // the last line wins
        {"LogDup:0\nLogDup:1\n", true},
        {"garbage \x01\xFF line\nLogDup:1", true},
        {"xLogDup:1", false},        // found, but position 8 holds ":"
        {"12345671LogDup:0", true},  // found after position 8, which holds a "1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadFrom(dir, c.text).options.LogDup, c.logDup);
    }
}

// The value column is the key's length plus one, counted from the start of the line. "RITmin:" has
// seven characters, so the text starts at position 8; in "ab RITmin:55" that is the "i" of the
// key, giving "in:55". "FreeLen:" starts at 9 and "AnalizePath:" at 13 in the same way.
TEST(SettingsTest, TextKeysAnywhereInALineTakeTheLineFromTheirFixedPosition) {
    TempDir dir;
    const Session session = LoadFrom(dir, "ab RITmin:55\n  FreeLen:777\nold AnalizePath:/ff/a.bin\n");
    EXPECT_EQ(session.options.MinNumRing, "in:55");
    EXPECT_EQ(session.options.FreeLen, "n:777");
    EXPECT_EQ(session.openDialogFileName, "ath:/ff/a.bin");
}

TEST(SettingsTest, OneLineChangesOnlyItsOption) {
    TempDir dir;
    const Session session = LoadFrom(dir, "SrchFree:1\r\n");
    // A default-constructed Options is the yardstick for the options the line does not mention.
    Options expected;
    expected.SearchFree = true;
    EXPECT_EQ(session.options.SearchFree, true);
    EXPECT_EQ(session.options.MinNumRing, expected.MinNumRing);
    EXPECT_EQ(session.options.AskExit, expected.AskExit);
    EXPECT_EQ(session.options.CheckZeros, expected.CheckZeros);
}

TEST(SettingsTest, EditTextsTakeTheRestOfTheLine) {
    TempDir dir;
    const Session session = LoadFrom(dir, "RITmin:\nFreeLen:1234567\nAnalizePath:/ff/my image.bin\n");
    // A key with nothing after it sets an empty text; it does not fall back to the default "100".
    EXPECT_EQ(session.options.MinNumRing, "");
    EXPECT_EQ(session.options.FreeLen, "1234567");
    EXPECT_EQ(session.openDialogFileName, "/ff/my image.bin");
}

TEST(SettingsTest, SaveWritesTheTwelveLinesAndLoadsBack) {
    TempDir dir;
    Session session;
    session.WorkDir = (dir / "work dir").string();
    std::filesystem::create_directory(dir / "work dir");
    // No file exists yet, so this load leaves the defaults, and the save below writes them out in
    // full.
    LoadSettings(session);
    EXPECT_EQ(session.WorkDir, (dir / "work dir").string());
    SaveSettings(session);
    EXPECT_EQ(ReadFileBytes(dir / "work dir" / "Tonvale.ini"),
              "LogDup:0\r\nAskExit:1\r\nAddMask:1\r\nFillFree:0\r\nRITmin:100\r\nChkGAPS:1\r\nSrchFree:0\r\n"
              "FreeLen:16160\r\nLogGAPS:0\r\nLogFirstRIT:1\r\nFilter:0\r\nAnalizePath:\r\n");

    // The list fills Options in declaration order, so moving a member there changes what these
    // values mean. With the members in the order compared below, each value differs from its
    // default, and an option that is not saved or not read back makes the comparison fail.
    session.options = {"250", false, true, "999", true, false, true, false, true, false, true};
    session.openDialogFileName = (dir / "with spaces" / "C65 full.bin").string();
    SaveSettings(session);

    Session reloaded;
    reloaded.WorkDir = session.WorkDir;
    LoadSettings(reloaded);
    EXPECT_EQ(reloaded.openDialogFileName, session.openDialogFileName);
    const Options& a = reloaded.options;
    const Options& b = session.options;
    EXPECT_EQ(std::tie(a.MinNumRing, a.CheckZeros, a.SearchFree, a.FreeLen, a.LogGAPS, a.CheckFistRIT, a.FilterTab,
                       a.AddMask, a.LogDup, a.AskExit, a.FillFree),
              std::tie(b.MinNumRing, b.CheckZeros, b.SearchFree, b.FreeLen, b.LogGAPS, b.CheckFistRIT, b.FilterTab,
                       b.AddMask, b.LogDup, b.AskExit, b.FillFree));
}

// The directory name alone has 60 + 1 + 60 = 121 characters, so a path cut to a short fixed length
// would show.
TEST(SettingsTest, LongWorkDirAndSettingsPathAreKeptWhole) {
    TempDir dir;
    const std::filesystem::path work = dir / (std::string(60, 'w') + " " + std::string(60, 'd'));
    std::filesystem::create_directory(work);
    ASSERT_GT(ToText(work / "Tonvale.ini").size(), 120u);
    WriteFileBytes(work / "Tonvale.ini", "RITmin:42\r\n");
    Session session;
    {
        // WorkDir is left empty, so the load must take the current directory. The guard covers
        // only the load: the save further down has to find the file through the recorded path.
        const testing::CurrentDir inside(work);
        LoadSettings(session);
    }
    EXPECT_EQ(session.WorkDir, ToText(work));
    EXPECT_EQ(session.options.MinNumRing, "42");
    session.options.MinNumRing = "43";
    SaveSettings(session);
    // The line ends on both sides make this match a whole line, not a part of one.
    EXPECT_NE(ReadFileBytes(work / "Tonvale.ini").find("\r\nRITmin:43\r\n"), std::string::npos);
}

TEST(SettingsTest, ClearedWorkDirStillSavesToThePinnedFile) {
    TempDir dir;
    Session session;
    session.WorkDir = dir.Path().string();
    LoadSettings(session);
    session.WorkDir.clear();  // a free-blocks file without a RIT address clears it
    session.options.LogDup = true;
    SaveSettings(session);
    // LogDup is the first line written, and "LogDup:1" with its CR LF is exactly ten bytes.
    EXPECT_EQ(ReadFileBytes(dir / "Tonvale.ini").substr(0, 10), "LogDup:1\r\n");
}

#ifndef _WIN32  // Windows has no limit on the size of a process's files
TEST(SettingsTest, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    Session session = LoadFrom(dir, "LogDup:1\r\n");
    session.options.LogDup = false;
    try {
        // The first line takes 10 bytes and the second 11, so the limit of 20 is passed within the
        // second line.
        const testing::FileSizeLimit full(20);  // the new file does not fit, as on a full disk
        SaveSettings(session);
        // This does not leave the test as FAIL would, so the checks on the old file still run.
        ADD_FAILURE() << "saved";
    } catch (const IoError& e) {
        EXPECT_EQ(e.what(), ToText(dir / "Tonvale.ini") + ": File too large");
    }
    EXPECT_EQ(ReadFileBytes(dir / "Tonvale.ini"), "LogDup:1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file left
}
#endif

#ifndef _WIN32  // a Windows folder holds no FIFOs
// What stands at the settings file's name is the program's to replace: a FIFO or a link planted there neither
// blocks the save nor sends the settings elsewhere.
TEST(SettingsTest, AFifoOrALinkAtTheFileIsReplacedAtSave) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    WriteFileBytes(dir / "mine.txt", "the user's own file");
    for (const char* planted : {"fifo.ini", "mine.txt"}) {
        // Takes away what the previous round's save left; in the first round there is nothing to
        // remove, which is no error.
        std::filesystem::remove(dir / "Tonvale.ini");
        // The target is relative, so it is looked up in the directory that holds the link.
        std::filesystem::create_symlink(planted, dir / "Tonvale.ini");
        Session session;
        session.WorkDir = dir.Path().string();
        if (planted == std::string("fifo.ini")) {
            // Loading from a FIFO has to fail at once; an ordinary open for reading would wait for
            // a writer.
            EXPECT_THROW(LoadSettings(session), IoError);
        }
        // In the "mine.txt" round no load came before, so the save has to find its file from
        // WorkDir.
        SaveSettings(session);
        EXPECT_FALSE(std::filesystem::is_symlink(dir / "Tonvale.ini"));
        EXPECT_EQ(ReadFileBytes(dir / "Tonvale.ini").substr(0, 10), "LogDup:0\r\n");
    }
    // Both targets must survive: the saves replaced the links, not what they point at.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.ini"));
    EXPECT_EQ(ReadFileBytes(dir / "mine.txt"), "the user's own file");
}
#endif

}  // namespace
}  // namespace tonvale
