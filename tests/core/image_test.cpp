/*
 * Checks that an Image holds exactly the bytes of its file and that reads stay inside them.
 * Loading is tried at lengths around 2 MiB steps and with missing, unreadable and read-only files;
 * the bounds are tried on an image built from bytes in memory, whose given name then appears in
 * the error.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/support/permissions.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteFileBytes;

// Turns a load that succeeds into a text no message equals, so the comparison fails instead of
// passing silently.
std::string ErrorOf(const std::filesystem::path& path) {
    try {
        (void)Image::Load(path);
    } catch (const IoError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ImageTest, LoadsTheWholeFile) {
    TempDir dir;
    WriteFileBytes(dir / "ff.bin", std::string("\x01\x02\x03", 3));
    const Image image = Image::Load(dir / "ff.bin");
    EXPECT_EQ(image.Size(), 3);
    EXPECT_EQ(image.At(2), 3);
    EXPECT_EQ(Image::FileSize(dir / "ff.bin"), 3);
}

TEST(ImageTest, LoadsFilesOfEveryLengthAroundWholeHugePages) {
    TempDir dir;
    constexpr std::size_t kHugePage = 2 << 20;
    for (const std::size_t size : {std::size_t{0}, kHugePage - 1, kHugePage, kHugePage + 5, 3 * kHugePage + 1}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // Multiplying by 131 alone repeats every 256 bytes, so all 4096-byte blocks would look
        // alike. The added i / 4096 sets neighbours apart: byte 0 is 0 and byte 4096 is 1.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 4096);
        WriteFileBytes(dir / "ff.bin", bytes);
        const Image image = Image::Load(dir / "ff.bin");
        // Has to stop the test on a mismatch, because std::equal below takes the second range's
        // length on trust.
        ASSERT_EQ(image.Size(), static_cast<std::int64_t>(size));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.Bytes().begin(),
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    }
}

TEST(ImageTest, RefusesWhatIsNotAReadableFile) {
    TempDir dir;
    EXPECT_EQ(ErrorOf(dir / "missing.bin"), (dir / "missing.bin").string() + ": No such file or directory");
    EXPECT_EQ(ErrorOf(dir.Path()), dir.Path().string() + ": is a directory, not a file");
}

TEST(ImageTest, OpensForReadingOnlyAsUser) {
    TONVALE_SKIP_UNLESS_PERMISSIONS_BIND();
    TempDir dir;
    WriteFileBytes(dir / "ro.bin", "ro");
    std::filesystem::permissions(dir / "ro.bin", std::filesystem::perms::owner_read);
    // Opening would fail here if write access were asked for too.
    EXPECT_EQ(Image::Load(dir / "ro.bin").Size(), 2);
    EXPECT_EQ(Image::FileSize(dir / "ro.bin"), 2);
    WriteFileBytes(dir / "locked.bin", "x");
    std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::none);
    EXPECT_EQ(ErrorOf(dir / "locked.bin"), (dir / "locked.bin").string() + ": Permission denied");
}

TEST(ImageTest, ReadsOutsideTheFileThrowNamingFileAndOffset) {
    const Image image(std::vector<std::uint8_t>(16, 0xAA), "ff.bin");
    EXPECT_EQ(image.Slice(8, 8).size(), 8u);
    // An empty slice right at the end is allowed; 9+8 below reaches 17 and is not.
    EXPECT_EQ(image.Slice(16, 0).size(), 0u);
    for (const auto& [offset, count] : {std::pair{9, 8}, {16, 1}, {-1, 1}, {0, 17}, {4, -1}}) {
        SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(count));
        EXPECT_THROW((void)image.Slice(offset, count), IoError);
    }
    try {
        (void)image.At(16);
    } catch (const IoError& e) {
        // The offset is printed as six hex digits, so 16 reads 000010, while both sizes are
        // decimal.
        EXPECT_STREQ(e.what(), "ff.bin: read of 1 bytes at offset 000010 lies outside the file (16 bytes)");
    }
}

}  // namespace
}  // namespace tonvale
