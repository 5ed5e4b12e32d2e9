#include "check/check_patch.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/paths.h"
#include "tests/packer/pack_fixture.h"
#include "tests/support/platform.h"

namespace tonvale {
namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kImageSize = 8'000'000;  // base 85EE00: its wavs are bare
// The RIT and block addresses are hexadecimal file offsets; the base 85EE00 is 0x1000000 -
// 8,000,000, the one that fits the image size.
constexpr std::string_view kFreeIni = "RIT:100000\nNUM:4\nSTR:85EE00\n300000-30FFFF ;65536b\n";

// A srt of count notes and its end group.
std::vector<std::uint8_t> Srt(int notes) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < notes; ++i) bytes.insert(bytes.end(), {0x01, 0x02, 0x03, 0x04});
    // Closes the data, so Srt(10) is 10 * 4 + 4 = 44 bytes; the check reports a srt whose data
    // reach no end.
    bytes.insert(bytes.end(), {0xFC, 0xFF, 0x00, 0x00});
    return bytes;
}

// An erased image but for a RIT at 100000 of 4 empty slots, their ids from firstId on.
std::string ErasedImage(char firstId) {
    std::string image(kImageSize, '\xFF');
    const std::string types = {0x00, 0x08, 0x06, 0x00};
    for (int i = 0; i < 4; ++i)
        image.replace(0x100000 + 8 * i, 8, std::string{static_cast<char>(firstId + i), 0, types[i], 0, 0, 0, 0, 0});
    return image;
}

// Text behind the last line end is dropped, so JoinLines restores the original only if that ended
// in a line end.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// An erased image of 8,000,000 bytes but for a RIT of 4 empty slots at 100000, free.ini for it and a set of a
// srt, a mid, a wav and a blank, packed into a patch with old bytes.
class CheckPatchTest : public testing::PackFixture {
protected:
    void SetUp() override {
        testing::WriteFileBytes(dir / "ff.bin", ErasedImage(0x01));
        WriteFreeIni(kFreeIni);
        session.patchImage = ToText(dir / "ff.bin");
        ringSet.Ring(0x00, 0x01, "srt", Srt(10))
            .Ring(0x01, 0x02, "mid", 300)
            .Ring(0x02, 0x03, "wav", 200)
            .Blank(0x03, 0x04);
        ASSERT_EQ(Pack(ringSet, 0x00), Outcome::Done) << ::testing::PrintToString(ui.errors);
        patch = SplitLines(Patch());
    }

    // The check's result and its text lines.
    struct Checked {
        CheckResult result;
        Lines lines;
    };

    [[nodiscard]] Checked Check(bool withRings = false, const std::string& ringFolderEnd = "") const {
        testing::WriteFileBytes(dir / "checked.vkp", JoinLines(patch));
        CheckResult result = CheckPatchFiles({.image = ToText(dir / image),
                                              .patch = ToText(dir / "checked.vkp"),
                                              .workDir = ToText(dir.Path()),
                                              .rings = withRings ? ToText(rings) + ringFolderEnd : ""});
        Lines lines = CheckText(result);
        return {std::move(result), std::move(lines)};
    }

    // Inserts a line in front of the closing pragma; returns its line number.
    int AddLine(const std::string& line) {
        patch.insert(patch.end() - 1, line);
        // One-based: with 53 packed lines the insertion makes 54, and the new line is number 53.
        return static_cast<int>(patch.size()) - 1;
    }

    // Replaces the new bytes of entry n's far pointer in the RIT lines.
    void SetPointer(int n, const std::string& hex) {
        std::string& line = patch[12 + n / 2];
        // The new bytes follow the last space, 16 digits an entry, and the pointer is the second
        // half: for entry 1, digits 24 to 31 are replaced.
        line.replace(line.rfind(' ') + 1 + 16 * (n % 2) + 8, 8, hex);
    }

    std::string image = "ff.bin";
    ffgen::RingSet ringSet;
    Lines patch;
};

TEST_F(CheckPatchTest, APatchThatPackWroteIsSafeToFlash) {
    const std::string folder = ToText(dir.Path()) + kSeparator;
    // Files beside the set that are none of its ring files.
    testing::WriteFileBytes(rings / "notes.txt", "x");
    testing::WriteFileBytes(rings / "C65_00_09.txt", "x");
    for (const std::string& end : {std::string(), std::string(1, kSeparator)}) {
        SCOPED_TRACE("the ring folder ending in \"" + end + "\"");
        const Checked report = Check(true, end);
        EXPECT_TRUE(report.result.safe);
        EXPECT_EQ(
            report.lines,
            (Lines{
                "Image: " + folder + "ff.bin (8000000 bytes)",
                "Patch: " + folder +
                    "checked.vkp: 37 data lines (37 with old bytes) writing 588 bytes, 562 of "
                    "them changed",
                "Free blocks: " + folder + "free.ini: the RIT at 100000 with 4 entries, 1 free block of 65536 bytes",
                "ok: free.ini fits the image: its base, its RIT and every free block",
                "ok: every line writes inside the image",
                "ok: the image holds the old bytes of all 37 lines that carry them",
                "ok: no byte is written twice with different values",
                "ok: every written byte lies inside a free block of free.ini or inside the RIT",
                "ok: the patched copy's RIT at 100000 holds its 4 entries: 3 with data that read back as their "
                "kind requires, 1 empty",
                "ok: all 4 ring files of " + RingDir() + " read back byte for byte from the patched copy",
                "Verdict: safe to flash",
            }));
    }
}

// Every point of a patch that does four things wrong at once, with its headline and its count; free.ini's
// block whose end lies before its start holds no byte.
TEST_F(CheckPatchTest, AnUnsafePatchIsReportedPointByPoint) {
    WriteFreeIni(std::string(kFreeIni) + "310010-310000\n");
    AddLine("7A11FF: FFFF 0000");  // one byte past the end
    AddLine("30FFF0: 00 22");      // the image holds FF there
    AddLine("100000: 01 77");      // line 13 wrote 01
    AddLine("2FFFF0: FFFF 0000");  // in front of the free block
    AddLine("2FFFFF: FF 00");
    const std::string folder = ToText(dir.Path()) + kSeparator;
    const Checked report = Check();
    EXPECT_EQ(report.lines,
              (Lines{
                  "Image: " + folder + "ff.bin (8000000 bytes)",
                  "Patch: " + folder +
                      "checked.vkp: 42 data lines (42 with old bytes) writing 592 bytes, 566 of them changed",
                  "Free blocks: " + folder + "free.ini: the RIT at 100000 with 4 entries, 2 free blocks of 65536 bytes",
                  "ok: free.ini fits the image: its base, its RIT and every free block",
                  "NOT OK: lines that write outside the image: 1 line",
                  "    line 53: bytes 7A11FF to 7A1200 lie outside the image (8000000 bytes)",
                  "NOT OK: lines whose old bytes the image does not hold: 1 line",
                  "    line 54: the image holds FF at 30FFF0, the line expects 00",
                  "NOT OK: lines that write a byte an earlier line wrote with another value: 1 line",
                  "    line 55: writes 77 at 100000, where line 13 wrote 01",
                  "NOT OK: written bytes outside the free blocks and the RIT, over firmware that is not free: 2 "
                  "stretches",
                  "    2FFFF0-2FFFF1 (2 bytes), written by line 56",
                  "    2FFFFF-2FFFFF (1 byte), written by line 57",
                  "ok: the patched copy's RIT at 100000 holds its 4 entries: 3 with data that read back as their "
                  "kind requires, 1 empty",
                  "Verdict: NOT safe to flash: writes outside the image; old bytes that the image does not hold; bytes "
                  "written twice with different values; writes outside the free blocks",
              }));
}

// Lines that carry no old bytes are not compared with the image, and the check says so.
TEST_F(CheckPatchTest, APatchWithoutOldBytesSaysSo) {
    for (std::string& line : patch)
        if (line.size() > 8 && line[6] == ':') line = line.substr(0, 8) + line.substr(line.rfind(' ') + 1);
    const Checked report = Check();
    EXPECT_TRUE(report.result.safe);
    EXPECT_EQ(report.lines[1],
              "Patch: " + ToText(dir.Path()) + kSeparator +
                  "checked.vkp: 37 data lines (0 with old bytes) writing 588 bytes, 562 of them changed");
    EXPECT_EQ(report.lines[5], "ok: no line carries old bytes to compare with the image");
}

TEST_F(CheckPatchTest, EachUnsafePatchGetsItsReasonAndNamesWhatIsWrong) {
    struct Case {
        const char* name;
        std::function<std::string()> spoil;  // returns the line under the fault's headline
        std::string reason;
        bool withRings = false;
        bool makesLink = false;
    };
    const std::vector<Case> cases = {
        {"one byte written outside the free blocks",
         [this] {
             const int line = AddLine("2FFFFF: FF 00");
             return "    2FFFFF-2FFFFF (1 byte), written by line " + std::to_string(line);
         },
         "writes outside the free blocks"},
        {"the image's first byte written, outside the free blocks",
         [this] {
             const int line = AddLine("000000: FF 00");
             return "    000000-000000 (1 byte), written by line " + std::to_string(line);
         },
         "writes outside the free blocks"},
        {"the byte just past the RIT written",
         [this] {
             const int line = AddLine("100020: FF 00");
             return "    100020-100020 (1 byte), written by line " + std::to_string(line);
         },
         "writes outside the free blocks"},
        {"the image's last byte written, outside the free blocks",
         [this] {
             const int line = AddLine("7A11FF: FF 00");
             return "    7A11FF-7A11FF (1 byte), written by line " + std::to_string(line);
         },
         "writes outside the free blocks"},
        {"three lines over the same bytes outside the free blocks",
         [this] {
             const int first = AddLine("2FFFFE: FFFF 0000");
             AddLine("2FFFFE: FFFF 0000");
             const int last = AddLine("2FFFFF: FF 00");
             return "    2FFFFE-2FFFFF (2 bytes), written by lines " + std::to_string(first) + ", " +
                    std::to_string(first + 1) + ", " + std::to_string(last);
         },
         "writes outside the free blocks"},
        {"four lines over the same bytes outside the free blocks",
         [this] {
             const int first = AddLine("2FFFFE: FFFF 0000");
             for (int i = 0; i < 3; ++i) AddLine("2FFFFE: FFFF 0000");
             return "    2FFFFE-2FFFFF (2 bytes), written by lines " + std::to_string(first) + ", " +
                    std::to_string(first + 1) + ", " + std::to_string(first + 2) + " and 1 more";
         },
         "writes outside the free blocks"},
        {"a write past the end of the image",
         [this] {
             const int line = AddLine("7A1200: FF 00");
             return "    line " + std::to_string(line) +
                    ": bytes 7A1200 to 7A1200 lie outside the image (8000000 bytes)";
         },
         "writes outside the image"},
        {"a patch written for another image that free.ini fits as well",
         [this] {
             testing::WriteFileBytes(dir / "other.bin", ErasedImage(0x11));
             image = "other.bin";
             return std::string(
                 "    line 13: the image holds 11 at 100000, the line expects 01 (2 bytes of the line differ)");
         },
         "old bytes that the image does not hold"},
        {"a patch and its free.ini checked against another image",
         [this] {
             testing::WriteFileBytes(dir / "other.bin", std::string(kImageSize, '\0'));
             image = "other.bin";
             return std::string("    the image holds no RIT entry at free.ini's RIT address 100000");
         },
         "free.ini was made for another image; old bytes that the image does not hold"},
        {"a line that an offset moves in front of the image",
         [this] {
             AddLine("-200000");
             const int line = AddLine("100000: FF 00");
             AddLine("+0");
             return "    line " + std::to_string(line) +
                    ": bytes -100000 to -100000 lie outside the image (8000000 bytes)";
         },
         "writes outside the image"},
        {"a free.ini that names one RIT entry of the four",
         [this] {
             WriteFreeIni("RIT:100000\nNUM:1\nSTR:85EE00\n300000-30FFFF ;65536b\n");
             return std::string("    the image's RIT at 100000 holds 4 entries, free.ini names 1");
         },
         "free.ini was made for another image; writes outside the free blocks"},
        {"two lines that write one byte differently",
         [this] {
             const int line = AddLine("100000: 01 77");
             return "    line " + std::to_string(line) + ": writes 77 at 100000, where line 13 wrote 01";
         },
         "bytes written twice with different values"},
        {"a RIT entry changed to point below the image",
         [this] {
             SetPointer(0, "00010000");
             return std::string("    entry 00 at 100000: points to address 000100, outside the image (85EE00-FFFFFF)");
         },
         "RIT entries that do not lead to readable data"},
        {"a srt entry changed to point into erased flash",
         [this] {
             SetPointer(0, "003ED802");  // file offset 305000
             return std::string("    entry 00 at 100000: its srt data at 305000 do not end within 16384 bytes");
         },
         "RIT entries that do not lead to readable data"},
        {"a mid entry changed to point into erased flash",
         [this] {
             SetPointer(1, "003ED802");
             return std::string(
                 "    entry 01 at 100008: the header at 305000 gives 65535 bytes, more than the largest "
                 "ring");
         },
         "RIT entries that do not lead to readable data"},
        {"a free.ini made for an image of another size",
         [this] {
             WriteFreeIni("RIT:100000\nNUM:4\n300000-30FFFF ;65536b\n");
             return std::string();
         },
         "free.ini was made for another image"},
        {"a ring file changed after packing",
         [this] {
             std::string mid = testing::ReadFileBytes(rings / "C65_01_02.mid");
             mid[5] = static_cast<char>(mid[5] ^ 0x10);
             testing::WriteFileBytes(rings / "C65_01_02.mid", mid);
             return "    C65_01_02.mid: entry 01 at 100008: the bytes at 300006 differ from the file's from byte 5 on";
         },
         "ring files that do not read back", true},
        {"a ring file cut short after packing, whose kind carries no size",
         [this] {
             std::filesystem::resize_file(rings / "C65_00_01.srt", 40);
             return std::string(
                 "    C65_00_01.srt: entry 00 at 100000: its data at 300200 run 44 bytes, the file "
                 "holds 40: the file is shorter than what was packed");
         },
         "ring files that do not read back", true},
        {"a ring file of the set gone",
         [this] {
             std::filesystem::remove(rings / "C65_01_02.mid");
             return std::string(
                 "    entry 01 at 100008 holds the ring 02 of type 08, but no file of the set has the "
                 "number 01: its ring file is missing");
         },
         "ring files that do not read back", true},
        {"a folder named like a ring file",
         [this] {
             std::filesystem::create_directory(rings / "C65_01_09.mid");
             return std::string("    C65_01_09.mid: is a folder, not a ring file");
         },
         "ring files that do not read back", true},
        {"a link named like a ring file that leads nowhere, which packing cannot read",
         [this] {
             std::filesystem::create_symlink(rings / "gone", rings / "C65_01_09.mid");
             return "    " + ToText(rings / "C65_01_09.mid") + ": No such file or directory";
         },
         "ring files that do not read back", true, true},
        {"a file of 4 GiB named like a ring file",
         [this] {
             testing::WriteFileBytes(rings / "C65_02_09.wav", "");
             std::filesystem::resize_file(rings / "C65_02_09.wav", std::uintmax_t{1} << 32);
             return std::string("    C65_02_09.wav: holds 4294967296 bytes, more than the 16384 of a ring");
         },
         "ring files that do not read back", true},
        {"an empty ring file",
         [this] {
             testing::WriteFileBytes(rings / "C65_02_09.srt", "");
             return std::string("    C65_02_09.srt: is empty");
         },
         "ring files that do not read back", true},
        {"a ring file numbered past the RIT",
         [this] {
             testing::WriteFileBytes(rings / "C65_04_05.srt", std::string(8, '\0'));
             return std::string("    C65_04_05.srt: its number 04 lies past the RIT's 4 entries");
         },
         "ring files that do not read back", true},
        {"a second ring file with a number the set has",
         [this] {
             testing::WriteFileBytes(rings / "C65_03_09.srt", "\x01\x02\x03\x04\xFC\xFF\0\0");
             return std::string();  // which of the two packing takes depends on the folder's listing order
         },
         "ring files that do not read back", true},
    };
    const Lines packed = patch;
    for (const Case& c : cases) {
        if (c.makesLink && !testing::kMakesLinks) continue;
        SCOPED_TRACE(c.name);
        patch = packed;
        image = "ff.bin";
        WriteFreeIni(kFreeIni);
        std::filesystem::remove_all(rings);
        ringSet.WriteTo(rings);
        const std::string detail = c.spoil();
        const Checked report = Check(c.withRings);
        EXPECT_FALSE(report.result.safe);
        EXPECT_EQ(report.lines.back(), "Verdict: NOT safe to flash: " + c.reason);
        if (!detail.empty()) {
            EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), detail), report.lines.end())
                << detail << "\n"
                << ::testing::PrintToString(report.lines);
        }
    }
}

// Entries that no ring file gives hold what packing fills them with, which is no missing file.
TEST_F(CheckPatchTest, EntriesWithoutARingFileReadBackAsPackingFilledThem) {
    std::filesystem::remove(rings / "C65_03_04.rit");
    ui.files = {Ring("C65_00_01.srt")};
    ASSERT_EQ(Pack(), Outcome::Done);
    patch = SplitLines(Patch());
    const Checked report = Check(true);
    EXPECT_TRUE(report.result.safe) << ::testing::PrintToString(report.lines);
    EXPECT_EQ(report.lines[report.lines.size() - 2],
              "ok: all 3 ring files of " + RingDir() + " read back byte for byte from the patched copy");
}

// What the patch reader warns of is said before the points, and leaves a patch that is safe otherwise safe.
TEST_F(CheckPatchTest, TheReadersWarningsAreShownAndDoNotDecide) {
    patch.push_back("+10");
    patch.push_back("#pragma enable old_equal_ff");
    const std::string offsetLine = std::to_string(patch.size() - 1);
    const std::string pragmaLine = std::to_string(patch.size());
    const Checked report = Check();
    EXPECT_TRUE(report.result.safe) << ::testing::PrintToString(report.lines);
    ASSERT_EQ(report.result.warnings.size(), 2U);
    EXPECT_EQ(report.lines[3], "warning: line " + pragmaLine +
                                   ": \"#pragma enable old_equal_ff\" is still in force at the end of the patch");
    EXPECT_EQ(report.lines[4],
              "warning: line " + offsetLine +
                  ": the offset '+10' is still in force at the end of the patch (a line \"+0\" ends it)");
    EXPECT_EQ(report.lines[5], "ok: free.ini fits the image: its base, its RIT and every free block");
    EXPECT_EQ(report.lines.back(), "Verdict: safe to flash");
}

// A patcher flashes nothing from these, or, splitting lines otherwise, what no point of the check looked at.
TEST_F(CheckPatchTest, APatchThatWritesNothingIsNeverSafe) {
    const std::string folder = ToText(dir.Path()) + kSeparator;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"an empty file", ""},
             {"comments and blank lines", "; a comment\r\n\r\n// another\r\n   \r\n;100000: FF 00\r\n"},
             {"a pragma alone", "#pragma enable old_equal_ff\r\n"},
             {"comments that end with CR alone", "; one\r; two\r;100000: FF 00\r"},
         }) {
        SCOPED_TRACE(name);
        testing::WriteFileBytes(dir / "nothing.vkp", text);
        const CheckResult result = CheckPatchFiles({.image = ToText(dir / image),
                                                    .patch = ToText(dir / "nothing.vkp"),
                                                    .workDir = ToText(dir.Path()),
                                                    .rings = ""});
        const Lines lines = CheckText(result);
        EXPECT_FALSE(result.safe);
        EXPECT_EQ(lines[1], "Patch: " + folder +
                                "nothing.vkp: 0 data lines (0 with old bytes) writing 0 bytes, 0 of "
                                "them changed");
        // A pragma left set adds the reader's warning in front of the points.
        EXPECT_NE(std::ranges::find(lines, "NOT OK: the patch writes nothing: it holds no data line"), lines.end());
        EXPECT_EQ(lines.back(), "Verdict: NOT safe to flash: the patch writes nothing");
    }
}

TEST_F(CheckPatchTest, WhatTheCheckCannotReadIsAnErrorNamingTheFile) {
    const std::string folder = ToText(dir.Path()) + kSeparator;
    const Lines packed = patch;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"a line that is no data line", [this] { AddLine("hello"); },
              folder + "checked.vkp: line 53: 'hello' is not a data line"},
             {"no free.ini", [this] { std::filesystem::remove(dir / "free.ini"); }, folder + "free.ini: not found"},
             {"a free.ini without a RIT", [this] { WriteFreeIni("NUM:4\n300000-30FFFF\n"); },
              folder + "free.ini: names no RIT address"},
             {"a free.ini with no RIT entries", [this] { WriteFreeIni("RIT:100000\nNUM:0\n300000-30FFFF\n"); },
              folder + "free.ini: names no count of RIT entries"},
             {"a ring folder without ring files",
              [this] {
                  std::filesystem::remove_all(rings);
                  std::filesystem::create_directory(rings);
                  testing::WriteFileBytes(rings / "notes.txt", "x");
              },
              folder + "rings: holds no ring files"},
             {"a ring folder that holds two sets",
              [this] { testing::WriteFileBytes(rings / "X_00_01.srt", std::string(8, '\0')); },
              folder + "rings: holds the ring files of 2 sets (C65_NN_II, X_NN_II); name the folder of the packed "
                       "set alone"},
         }) {
        SCOPED_TRACE(c.name);
        patch = packed;
        WriteFreeIni(kFreeIni);
        std::filesystem::remove_all(rings);
        ringSet.WriteTo(rings);
        c.spoil();
        try {
            (void)Check(true);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tonvale
