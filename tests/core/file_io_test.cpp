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
    // The message of writing x over path for the command whose files are these.
    const auto writeError = [](const fs::path& path, const CommandFiles& files) {
        try {
            WriteWholeFile(path, "x", OutputName::Given, &files);
        } catch (const IoError& e) {
            return std::string(e.what());
        }
        return std::string("written");
    };
    CommandFiles files;
    {
        const CommandScope command(files);
        (void)ReadFileText(dir / "in.bin", 100, &files);
        {
            const CommandScope inner(files);  // a command run within another keeps the outer one's inputs
        }
        EXPECT_EQ(writeError(dir / "in.bin", files), in + ": is an input of this command; name another output file");
        for (const std::string& name : otherNames)
            EXPECT_EQ(writeError(dir / name, files), ToText(dir / name) + ": is the same file as " + in +
                                                         ", an input of this command; name another output file");
        EXPECT_THROW(RefuseOutputOverInput(dir / "hard.bin", dir / "in.bin"), IoError);
        EXPECT_NO_THROW(RefuseOutputOverInput(dir / "other.bin", dir / "in.bin"));
        EXPECT_EQ(WriteError(dir / "in.bin", "x"), "written");  // a write for no command, or for another one
        EXPECT_EQ(writeError(dir / "hard.bin", CommandFiles()), "written");
    }
    EXPECT_EQ(ReadFileBytes(dir / "in.bin"), "x");
    WriteWholeFile(dir / "in.bin", "after the command", OutputName::Given, &files);  // its inputs went with it
    EXPECT_EQ(ReadFileBytes(dir / "in.bin"), "after the command");
    // Read outside any scope, a file is no input.
    (void)ReadFileText(dir / "in.bin", 100, &files);
    EXPECT_EQ(writeError(dir / "in.bin", files), "written");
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

TEST(FileIoTest, NamesWindowsTakesAsDevicesOrStreamsAreTold) {
    const std::string stream =
        "holds a colon past the drive, which Windows takes as a stream of a file, not as a file "
        "of its own";
    const std::pair<std::string, std::string> cases[] = {
        {"NUL", "is the name of the device NUL on Windows, not of a file"},
        {"nul.bin", "is the name of the device NUL on Windows, not of a file"},
        {R"(C:\work\Com1.bin)", "is the name of the device COM1 on Windows, not of a file"},
        {"out/aux.tar.gz", "is the name of the device AUX on Windows, not of a file"},
        {"PRN. . ", "is the name of the device PRN on Windows, not of a file"},
        {"con  .ini", "is the name of the device CON on Windows, not of a file"},
        {"lpt0", "is the name of the device LPT0 on Windows, not of a file"},
        {R"(\\?\C:\x\LPT9.txt)", "is the name of the device LPT9 on Windows, not of a file"},
        {R"(\\.\COM3)", "lies in the system's device space, not among its files"},
        {"ff.bin::$DATA", stream},
        {R"(C:\ff.bin:hidden)", stream},
        {R"(\\?\C:\x\ff.bin:x)", stream},
        // Names that only look like devices are files.
        {"COM10", ""},
        {"console.ini", ""},
        {"CONX.bin", ""},
        {"xNUL", ""},
        {".nul", ""},
        {"nul_00_01.mid", ""},
        {R"(NUL\free.ini)", ""},
        {R"(C:\work\ff.bin)", ""},
        {"D:ff.bin", ""},
        {R"(\\?\UNC\host\share\ff.bin)", ""},
    };
    for (const auto& [path, why] : cases) EXPECT_EQ(DeviceOrStreamName(path), why) << path;
}

// Given by the user or made by the program, such a name is refused before anything is written where the system
// takes it as a device or a stream, and is an ordinary file elsewhere.
TEST(FileIoTest, AnOutputThatWindowsTakesAsADeviceOrAStreamIsRefusedThere) {
    TempDir dir;
    WriteFileBytes(dir / "ff.bin", "image");
    for (const char* name : {"nul.bin", "COM1.bin", "AUX.vkp", "con", "ff.bin:x"}) {
        const fs::path path = dir / name;
        for (const OutputName who : {OutputName::Given, OutputName::Made}) {
            try {
                WriteWholeFile(path, "made", who);
                EXPECT_FALSE(testing::kNamesDevices) << name << " was written";
            } catch (const IoError& e) {
                EXPECT_TRUE(testing::kNamesDevices) << e.what();
                EXPECT_EQ(std::string(e.what()),
                          ToText(path) + ": " + DeviceOrStreamName(ToText(path)) + "; name another output file");
            }
        }
        if (testing::kNamesDevices) {
            EXPECT_THROW(RefuseOutputOverInput(path, dir / "ff.bin"), IoError) << name;
        }
    }
    EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), "image");
    const std::vector<std::string> expected =
        testing::kNamesDevices
            ? std::vector<std::string>{"ff.bin"}
            : std::vector<std::string>{"AUX.vkp", "COM1.bin", "con", "ff.bin", "ff.bin:x", "nul.bin"};
    EXPECT_EQ(Names(dir.Path()), expected);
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
