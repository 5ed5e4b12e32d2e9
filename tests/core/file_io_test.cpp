// What the file module does alike on every system; what a system's own kinds of file meet is in
// file_io_posix_test.cpp and file_io_windows_test.cpp.

#include "core/file_io.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors.h"
#include "core/paths.h"
#include "tests/core/file_errors.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;
using ::tonvale::testing::Names;
using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteError;
using ::tonvale::testing::WriteFileBytes;

TEST(FileIoTest, AnOutputThatCannotBeAFileNamesItsFolderOrItselfAndWhy) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    EXPECT_EQ(WriteError(dir / "taken", "x"), ToText(dir / "taken") + ": is a directory, not a file");
    EXPECT_EQ(WriteError(dir / "gone" / "f", "x"),
              ToText(dir / "gone") + ": cannot create a file for f in this folder: No such file or directory");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"taken"});
}

TEST(FileIoTest, AFailedSourceKeepsTheOldFileWholeAndLeavesNoTemporary) {
    TempDir dir;
    WriteFileBytes(dir / "out.txt", "old");
    const ByteSource failing = [](const PutBytes& put) {
        put("first ");
        throw std::runtime_error("no more");
    };
    for (const char* name : {"out.txt", "new.txt"})
        EXPECT_THROW(WriteWholeFile(dir / name, failing), std::runtime_error) << name;
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});

    WriteWholeFile(dir / "out.txt", "new");
    WriteWholeFile(dir / "made.txt", "own", OutputName::Made);
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "new");
    EXPECT_EQ(ReadFileBytes(dir / "made.txt"), "own");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"made.txt", "out.txt"}));
}

TEST(FileIoTest, AnInputOfTheRunningCommandIsNeverWrittenOver) {
    TempDir dir;
    WriteFileBytes(dir / "in.bin", "input");
    fs::create_hard_link(dir / "in.bin", dir / "hard.bin");
    std::vector<std::string> otherNames = {"hard.bin"};
    if (testing::kMakesLinks) {
        fs::create_symlink(dir / "in.bin", dir / "soft.bin");
        otherNames.push_back("soft.bin");
    }
    if (testing::kNamesIgnoreCase) otherNames.push_back("IN.BIN");
    const std::string in = ToText(dir / "in.bin");
    {
        const CommandFiles command;
        (void)ReadFileText(dir / "in.bin", 100);
        EXPECT_EQ(WriteError(dir / "in.bin", "x"), in + ": is an input of this command; name another output file");
        for (const std::string& name : otherNames)
            EXPECT_EQ(WriteError(dir / name, "x"), ToText(dir / name) + ": is the same file as " + in +
                                                       ", an input of this command; name another output file");
        EXPECT_THROW(RefuseOutputOverInput(dir / "hard.bin", dir / "in.bin"), IoError);
        EXPECT_NO_THROW(RefuseOutputOverInput(dir / "other.bin", dir / "in.bin"));
    }
    EXPECT_EQ(ReadFileBytes(dir / "in.bin"), "input");
    WriteWholeFile(dir / "in.bin", "after the command");  // outside a command it is a file like any other
    EXPECT_EQ(ReadFileBytes(dir / "in.bin"), "after the command");
}

TEST(FileIoTest, AFolderIsHeldByOneRunAtATime) {
    TempDir dir;
    {
        const FolderLock first(dir.Path());
        // A second hold within the process stands for another run, as it would be another process.
        try {
            const FolderLock second(dir.Path());
            ADD_FAILURE() << "locked twice";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), ToText(dir.Path()) +
                                                 ": another run of the program is working in this folder; try "
                                                 "again when it ends");
        }
        WriteWholeFile(dir / "free.ini", "files inside stay free");
    }
    EXPECT_NO_THROW(const FolderLock again(dir.Path()));
    // A folder that cannot be opened is not held, and what uses it says why.
    EXPECT_NO_THROW(const FolderLock missing(dir / "none"));
    EXPECT_NO_THROW(const FolderLock twice(dir / "none"));
}

TEST(FileIoTest, UniqueFoldersAreNewEachTime) {
    TempDir dir;
    const std::string first = MakeUniqueFolder(dir.Path(), "run-");
    const std::string second = MakeUniqueFolder(dir.Path(), "run-");
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        EXPECT_TRUE(fs::is_directory(ToPath(folder))) << folder;
        EXPECT_EQ(ToPath(folder).parent_path(), dir.Path());
        EXPECT_TRUE(ToText(ToPath(folder).filename()).starts_with("run-")) << folder;
    }
    try {
        (void)MakeUniqueFolder(dir / "none", "run-");
        ADD_FAILURE() << "made";
    } catch (const IoError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(ToText(dir / "none" / "run-"))) << e.what();
        EXPECT_TRUE(std::string(e.what()).ends_with(": cannot make a temporary folder: No such file or directory"))
            << e.what();
    }
}

}  // namespace
}  // namespace tonvale
