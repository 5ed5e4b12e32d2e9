#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/errors.h"
#include "core/paths.h"
#include "tests/core/file_errors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;
using ::tonvale::testing::FileSizeLimit;
using ::tonvale::testing::ReadError;
using ::tonvale::testing::Names;
using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteError;
using ::tonvale::testing::WriteFileBytes;

TEST(FileIoTest, InputsMustBeRegularFilesAndAreRefusedWithoutBlocking) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "fifo", dir / "to-fifo");
    WriteFileBytes(dir / "big", std::string(101, 'x'));
    const std::string d = ToText(dir.Path());
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "fifo", d + "/fifo: is a FIFO (a named pipe), not a regular file"},
        {dir / "to-fifo", d + "/to-fifo: is a FIFO (a named pipe), not a regular file"},
        {"/dev/zero", "/dev/zero: is a device, not a regular file"},
        {dir.Path(), d + ": is a directory, not a file"},
        {dir / "none", d + "/none: No such file or directory"},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [path, message] : cases) EXPECT_EQ(ReadError(path), message);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    try {
        (void)ReadFileText(dir / "big", 100);
        ADD_FAILURE() << "read";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  d + "/big: holds more than 100 bytes, more than any file of its kind; it was not read");
    }
    EXPECT_EQ(ReadFileText(dir / "big", 101).size(), 101u);
}

TEST(FileIoTest, AReadErrorAfterOpeningNamesTheFileAndTheReason) {
    TempDir dir;
    fs::create_symlink("/proc/self/mem", dir / "failing.ini");  // opens, then every read fails with EIO
    EXPECT_EQ(ReadError(dir / "failing.ini"), ToText(dir / "failing.ini") + ": Input/output error");
}

TEST(FileIoTest, ReplacesThroughAUniqueTemporaryFileAndLeavesNothingElse) {
    TempDir dir;
    WriteFileBytes(dir / "out.txt", "old");
    fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A link planted at the old fixed temporary name is never written through.
    WriteFileBytes(dir / "victim", "mine");
    fs::create_symlink(dir / "victim", dir / "out.txt.tmp");
    WriteWholeFile(dir / "out.txt", "new");
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "new");
    EXPECT_EQ(ReadFileBytes(dir / "victim"), "mine");
    EXPECT_EQ(fs::status(dir / "out.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"out.txt", "out.txt.tmp", "victim"}));
}

TEST(FileIoTest, AWriteFailingMidwayKeepsTheOldFileWholeAndLeavesNoTemporary) {
    TempDir dir;
    const std::string old(100, 'o');  // longer than what may be written, so a cut in place would show
    WriteFileBytes(dir / "out.txt", old);
    {
        const FileSizeLimit full(64);  // the first 64 bytes of the new file are written, then the disk is full
        EXPECT_EQ(WriteError(dir / "out.txt", std::string(200, 'n')), ToText(dir / "out.txt") + ": File too large");
    }
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), old);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});

    // A new file cut short leaves nothing under its name either.
    {
        const FileSizeLimit full(64);
        EXPECT_EQ(WriteError(dir / "new.txt", std::string(200, 'n')), ToText(dir / "new.txt") + ": File too large");
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(FileIoTest, ANewFileGetsEveryPieceAndTheModeTheUmaskLeaves) {
    TempDir dir;
    const mode_t mask = ::umask(027);
    WriteWholeFile(dir / "new.txt", [](const PutBytes& put) {
        for (const std::string_view piece : {"fr", "", "esh"}) put(piece);
    });
    ::umask(mask);
    EXPECT_EQ(ReadFileBytes(dir / "new.txt"), "fresh");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"new.txt"});
}

TEST(FileIoTest, AUniqueFolderIsForThisUserOnly) {
    TempDir dir;
    const std::string folder = MakeUniqueFolder(dir.Path(), "run-");
    EXPECT_EQ(fs::status(ToPath(folder)).permissions(), fs::perms::owner_all);
}

TEST(FileIoTest, AGivenLinkIsFollowedAndAMadeNameIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "elsewhere");
    WriteFileBytes(dir / "elsewhere" / "target", "old");
    fs::create_symlink("elsewhere/target", dir / "link");
    fs::create_symlink("elsewhere/not-yet", dir / "dangling");
    WriteWholeFile(dir / "link", "new");
    WriteWholeFile(dir / "dangling", "made");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere" / "target"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere" / "not-yet"), "made");

    // A name the program made is its own: a link or a FIFO found there is itself replaced, without blocking.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const char* name : {"link", "fifo"}) {
        WriteWholeFile(dir / name, "own", OutputName::Made);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name))) << name;
        EXPECT_EQ(ReadFileBytes(dir / name), "own");
    }
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere" / "target"), "new");
}

TEST(FileIoTest, OutputsThatAreNoRegularFilesAreWrittenIntoNotReplaced) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream pipe(dir / "fifo", std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(pipe), {});
    });
    WriteWholeFile(dir / "fifo", "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

    WriteWholeFile("/dev/null", "gone");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(WriteError("/dev/full", "x"), "/dev/full: No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(FileIoTest, AFolderThatRefusesANewFileIsNamedWithTheSystemsReason) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    const std::string d = ToText(dir.Path());
    if (geteuid() != 0) {  // root writes into any folder
        fs::permissions(dir / "taken", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(WriteError(dir / "taken" / "f", "x"),
                  d + "/taken: cannot create a file for f in this folder: Permission denied");
    }
}

}  // namespace
}  // namespace tonvale
