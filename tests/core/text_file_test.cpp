/*
 * Checks reading a text file into lines and writing lines back with CR LF ends. Reading accepts LF
 * or CR LF and gives nullopt where there is no file to read; writing replaces the whole file or
 * throws IoError and leaves the old content.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/support/temp_dir.h"

namespace tonvale {
namespace {

using ::tonvale::testing::ReadFileBytes;
using ::tonvale::testing::TempDir;
using ::tonvale::testing::WriteFileBytes;
using Lines = std::vector<std::string>;

TEST(TextFileTest, ReadsLinesWithEitherLineEnd) {
    TempDir dir;
    const std::string longLine(100'000, 'x');
    // A line end at the very end opens no further line, yet an empty file counts as one empty
    // line. A CR without an LF stays in the text.
    const std::pair<std::string, Lines> cases[] = {
        {"", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"lone\rcr\n", {"lone\rcr"}},
        {longLine + "\r\n", {longLine}},
    };
    for (const auto& [bytes, lines] : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        WriteFileBytes(dir / "t.ini", bytes);
        EXPECT_EQ(ReadTextLines(dir / "t.ini", 1 << 20), lines);
    }
}

TEST(TextFileTest, MissingFileOrFolderGivesNothing) {
    TempDir dir;
    EXPECT_EQ(ReadTextLines(dir / "none.ini", 1), std::nullopt);
    // A folder counts as no file: nullopt, not an error.
    EXPECT_EQ(ReadTextLines(dir.Path(), 1), std::nullopt);
}

TEST(TextFileTest, WritesCrLfAndReplacesWhole) {
    TempDir dir;
    WriteFileBytes(dir / "t.ini", "old content that is longer\n");
    WriteTextFile(dir / "t.ini", {"one", "", "two"});
    EXPECT_EQ(ReadFileBytes(dir / "t.ini"), "one\r\n\r\ntwo\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file left
}

TEST(TextFileTest, FailedReplaceKeepsWhatWasThere) {
    TempDir dir;
    std::filesystem::create_directory(dir / "taken");  // a folder stands where the file should go
    WriteFileBytes(dir / "taken" / "inside", "kept");
    // The folder is not empty, so it cannot simply be replaced by a file.
    EXPECT_THROW(WriteTextFile(dir / "taken", {"new"}), IoError);
    EXPECT_EQ(ReadFileBytes(dir / "taken" / "inside"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // Parent folders are not created on the way.
    EXPECT_THROW(WriteTextFile(dir / "no" / "such" / "folder.ini", {"x"}), IoError);
}

}  // namespace
}  // namespace tonvale
