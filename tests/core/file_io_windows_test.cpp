#include "core/file_io.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/paths.h"
#include "tests/core/file_errors.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;
using ::tonvale::testing::ReadError;
using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteError;
using ::tonvale::testing::WriteFileBytes;

// Another program's hold on a file: open with the given sharing for as long as it lives.
class HeldFile {
public:
    // A failed open leaves INVALID_HANDLE_VALUE in the handle, since a constructor has no result
    // to return; Get lets a test check for it. OPEN_EXISTING means the file has to be there first.
    HeldFile(const fs::path& path, DWORD access, DWORD share)
        : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { CloseHandle(handle_); }
    // A copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    [[nodiscard]] HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

TEST(FileIoTest, FailuresNameTheFileWithAReasonInPlainWords) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    const std::string d = ToText(dir.Path());
    EXPECT_EQ(ReadError(dir / "none"), d + "\\none: No such file or directory");
    EXPECT_EQ(ReadError(dir / "taken"), d + "\\taken: is a directory, not a file");
    EXPECT_EQ(ReadError("NUL"), "NUL: is a device, not a regular file");
}

TEST(FileIoTest, AFileHeldByAnotherProgramIsRefusedSayingSo) {
    TempDir dir;
    WriteFileBytes(dir / "ff.bin", "image");
    const std::string name = ToText(dir / "ff.bin");
    {
        // Share mode 0 turns away every other open while this handle lives, for reading as well as
        // for replacing. The two calls fail with different advice, because a replacement may also
        // be stopped by a read-only file.
        const HeldFile exclusive(dir / "ff.bin", GENERIC_READ, 0);
        ASSERT_NE(exclusive.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadError(dir / "ff.bin"),
                  name + ": another program has it open and does not share it; close that program and try again");
        EXPECT_EQ(WriteError(dir / "ff.bin", "new"),
                  name +
                      ": cannot be replaced: it is read-only or open in another program; close that program or "
                      "make the file writable and try again");
    }
    // Readers that share the file leave it readable, as on every other system.
    const HeldFile sharing(dir / "ff.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    // The holder has write access, so a reader gets in only if its own open also shares writing;
    // asking to share reading alone would end in a sharing violation.
    EXPECT_EQ(ReadFileText(dir / "ff.bin", 100), "image");
    EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), "image");
}

// Six names of 60 letters with their separators add 366 characters to the temporary folder's path,
// well past the classic 260.
TEST(FileIoTest, PathsLongerThanTheClassicLimitAreReadAndWritten) {
    TempDir dir;
    fs::path deep = dir.Path();
    for (int level = 0; level < 6; ++level) deep /= std::string(60, static_cast<char>('a' + level));
    ASSERT_GT(deep.native().size(), 300u);
    ASSERT_TRUE(CreateDirectoryW((LR"(\\?\)" + dir.Path().native()).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    fs::path made = dir.Path();
    // CreateDirectoryW makes only the last folder of a path, so the levels are created one by one
    // from the top.
    for (const auto& step : fs::relative(deep, dir.Path())) {
        made /= step;
        ASSERT_TRUE(CreateDirectoryW((LR"(\\?\)" + made.native()).c_str(), nullptr)) << GetLastError();
    }
    // The first write creates the file and the second replaces it, so both ways have to cope with
    // the long path.
    WriteWholeFile(deep / "free.ini", "RIT:100000\r\n");
    WriteWholeFile(deep / "free.ini", "RIT:200000\r\n");
    EXPECT_EQ(ReadFileText(deep / "free.ini", 100), "RIT:200000\r\n");
    // Listed whole, in the long form too: the folder holds its one subfolder, the file no temporary beside it.
    std::vector<std::pair<std::string, bool>> entries;
    const auto collect = [&](const std::string& name, bool isFolder) { entries.emplace_back(name, isFolder); };
    ForEachEntry(ToText(deep.parent_path()), collect);
    ForEachEntry(ToText(deep), collect);
    // Entries come as bare names with a folder flag, the parent's listing first because it was
    // asked for first.
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::string, bool>>{{ToText(deep.filename()), true}, {"free.ini", false}}));
    // A folder that is not there is an error, not an empty list.
    EXPECT_THROW(ForEachEntry(ToText(deep / "none"), collect), IoError);
}

}  // namespace
}  // namespace tonvale
