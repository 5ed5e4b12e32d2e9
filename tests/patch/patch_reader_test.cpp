#include "patch/patch_apply.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "core/number_text.h"
#include "patch/patch_writer.h"
#include "tests/support/case_name.h"

namespace tonvale {
namespace {

// count bytes first, first + 1, ...; by default 00 01 02 ... 3F, where every byte tells its own offset.
std::vector<std::uint8_t> Counting(std::size_t count = 64, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(ApplyPatch, WritesTheDataLinesOfAPackerPatch) {
    const std::string patch =
        "; ______________________________________\r\n"
        ";Path to rings was:\r\n"
        ";/tmp/rings/\r\n"
        "#pragma disable warn_no_old_on_apply\r\n"
        "; RIT   .______________ ._______________\r\n"
        "000010: 0500070000017C01AABBCCDDEEFF0011\r\n"
        "000020: 2233\r\n"
        "\r\n"
        ";_Rings Blocks_________ ._______________\r\n"
        "\r\n"
        "000030: ffff\r\n"
        "#pragma enable warn_no_old_on_apply\r\n";
    const PatchedImage patched = ApplyPatch(Counting(), patch);

    std::vector<std::uint8_t> expected = Counting();
    const std::vector<std::uint8_t> rit = {0x05, 0x00, 0x07, 0x00, 0x00, 0x01, 0x7C, 0x01,
                                           0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x11};
    std::copy(rit.begin(), rit.end(), expected.begin() + 0x10);
    expected[0x20] = 0x22;
    expected[0x21] = 0x33;
    expected[0x30] = 0xFF;
    expected[0x31] = 0xFF;
    EXPECT_EQ(patched.bytes, expected);
    EXPECT_EQ(patched.dataLines, 3);
    EXPECT_EQ(patched.bytesWritten, 20);
    EXPECT_EQ(patched.bytesChanged, 20);
}

TEST(ApplyPatch, GivesBackEveryWriteOfThePatchWriter) {
    const std::vector<std::uint8_t> image = Counting(0x2000, 0x5A);
    const std::vector<std::uint8_t> rit = Counting(3 * 8, 0xC0);  // an odd entry count: the last RIT line holds 8
    const std::vector<blo> blocks = {
        blo{.start = 0x400, .stop = 0x4FF, .next = 0x414}, blo{.start = 0x800, .stop = 0x8FF, .next = 0x800},
        blo{.start = 0x1000, .stop = 0x10FF, .next = 0x1011}, blo{.start = 0x1FFF, .stop = 0x1FFF, .next = 0x2000}};
    const std::map<std::int32_t, std::vector<std::uint8_t>> data = {
        {0x400, Counting(20, 0x10)}, {0x800, {}}, {0x1000, Counting(17, 0x80)}, {0x1FFF, {0xEE}}};

    const PatchedImage patched =
        ApplyPatch(image, PatchText("/rings; of // mine/", 0x100, rit, blocks,
                                    [&](const blo& b) { return std::span(data.at(b.start)); }));

    std::vector<std::uint8_t> expected = image;
    std::copy(rit.begin(), rit.end(), expected.begin() + 0x100);
    for (const auto& [start, bytes] : data) std::copy(bytes.begin(), bytes.end(), expected.begin() + start);
    EXPECT_EQ(patched.bytes, expected);
    EXPECT_EQ(patched.dataLines, 2 + 2 + 2 + 1);
    EXPECT_EQ(patched.bytesWritten, 24 + 20 + 17 + 1);
}

TEST(ApplyPatch, ReadsOldAndNewBytesCommentsAndRepeatedWrites) {
    const std::string patch =
        "000004: 0405 AABB ; old bytes match\n"
        "  0x000006:  06 cc   // the other comment form, a 0x address and lower-case hex\n"
        "000005: BB\n"   // the same value again is no conflict and is counted once
        "00003F: 3F\n";  // the last byte, unchanged
    const PatchedImage patched = ApplyPatch(Counting(), patch);

    std::vector<std::uint8_t> expected = Counting();
    expected[4] = 0xAA;
    expected[5] = 0xBB;
    expected[6] = 0xCC;
    EXPECT_EQ(patched.bytes, expected);
    EXPECT_EQ(patched.dataLines, 4);
    EXPECT_EQ(patched.bytesWritten, 4);
    EXPECT_EQ(patched.bytesChanged, 3);
}

TEST(ApplyPatchLines, AppliesWhatItCanAndListsEveryFaultyLine) {
    const std::string patch =
        "000010: 10 AA\n"          // fine
        "00003E: 3E3F40\n"         // past the end: left out
        "000020: 209923 BBCCDD\n"  // two old bytes differ; still written
        "000020: EE\n";            // contradicts line 3: the earlier value stays
    const PatchedImage patched = ApplyPatchLines(Counting(), ReadPatch(patch));

    std::vector<std::uint8_t> expected = Counting();
    expected[0x10] = 0xAA;
    expected[0x20] = 0xBB;
    expected[0x21] = 0xCC;
    expected[0x22] = 0xDD;
    EXPECT_EQ(patched.bytes, expected);
    ASSERT_EQ(patched.faults.size(), 3u);
    EXPECT_EQ(patched.faults[0].line, 2);
    EXPECT_EQ(patched.faults[0].kind, LineFault::Kind::Outside);
    EXPECT_EQ(patched.faults[0].why, "bytes 00003E to 000040 lie outside the image (64 bytes)");
    EXPECT_EQ(patched.faults[1].line, 3);
    EXPECT_EQ(patched.faults[1].kind, LineFault::Kind::OldBytes);
    EXPECT_EQ(patched.faults[1].why, "the image holds 21 at 000021, the line expects 99 (2 bytes of the line differ)");
    EXPECT_EQ(patched.faults[2].line, 4);
    EXPECT_EQ(patched.faults[2].kind, LineFault::Kind::Contradiction);
    EXPECT_EQ(patched.faults[2].why, "writes EE at 000020, where line 3 wrote BB");
    EXPECT_EQ(patched.dataLines, 3);
}

// The first contradictions are named from the lines' runs, the later ones from the owner of every byte: each
// names the line that first wrote the byte, also where a later line wrote it again with the same value. The
// lines write from 0x21 on, so the owners are kept for the bytes the lines reach, not from the image's start.
TEST(ApplyPatchLines, EveryContradictionNamesTheLineThatFirstWroteTheByte) {
    constexpr int kBytes = 20;
    constexpr int kFirst = 0x21;
    std::string patch = "000040: 00\n";                                     // line 1: outside the 64-byte image
    for (int k = 0; k < kBytes; ++k) patch += Hex6(kFirst + k) + ": AA\n";  // lines 2-21: byte 0x21 + k
    patch += Hex6(kFirst) + ": " + std::string(2 * kBytes, 'A') + "\n";     // line 22: the same values again
    for (int k = kBytes; k-- > 0;) patch += Hex6(kFirst + k) + ": BB\n";    // lines 23-42: the last byte first
    const PatchedImage patched = ApplyPatchLines(Counting(), ReadPatch(patch));
    ASSERT_EQ(patched.faults.size(), std::size_t{kBytes} + 1);
    EXPECT_EQ(patched.faults[0].kind, LineFault::Kind::Outside);
    for (int k = 1; k <= kBytes; ++k) {
        const int byte = kFirst + kBytes - k;
        EXPECT_EQ(patched.faults[k].why,
                  "writes BB at " + Hex6(byte) + ", where line " + std::to_string(byte - kFirst + 2) + " wrote AA");
    }
}

TEST(UndoPatch, WritesTheOldBytesBack) {
    const std::string patch = "; a patch with old bytes\r\n000004: 0405 AABB\r\n00003F: 3F 00\r\n";
    const PatchedImage applied = ApplyPatch(Counting(), patch);
    const PatchedImage undone = UndoPatch(applied.bytes, patch);
    EXPECT_EQ(undone.bytes, Counting());
    EXPECT_EQ(undone.bytesChanged, 3);
}

TEST(ApplyPatch, AnEmptyPatchChangesNothing) {
    const PatchedImage patched = ApplyPatch(Counting(), "");
    EXPECT_EQ(patched.bytes, Counting());
    EXPECT_EQ(patched.dataLines, 0);
}

struct BadPatch {
    const char* name;
    const char* patch;
    const char* message;
};

void PrintTo(const BadPatch& bad, std::ostream* out) {
    *out << bad.name;
}

using PatchRun = PatchedImage (*)(std::span<const std::uint8_t>, std::string_view);

void ExpectRefused(PatchRun run, const BadPatch& bad) {
    try {
        (void)run(Counting(), bad.patch);
        FAIL() << "no error";
    } catch (const PatchError& e) {
        EXPECT_STREQ(e.what(), bad.message);
    }
}

class ApplyPatchRefuses : public ::testing::TestWithParam<BadPatch> {};

TEST_P(ApplyPatchRefuses, NamingTheLine) {
    ExpectRefused(ApplyPatch, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ApplyPatchRefuses,
    ::testing::Values(
        BadPatch{"PastTheEnd", "; ok\n00003F: 3F40\n",
                 "line 2: bytes 00003F to 000040 lie outside the image (64 bytes)"},
        BadPatch{"StartsPastTheEnd", "000041: 00\n", "line 1: bytes 000041 to 000041 lie outside the image (64 bytes)"},
        BadPatch{"OddDigits", "000000: 010\n", "line 1: odd number of hex digits in '010'"},
        BadPatch{"NotHex", "000000: 0G\n", "line 1: '0G' is not hexadecimal"},
        BadPatch{"OldBytesDiffer", "000004: 0406 AABB\n", "line 1: the image holds 05 at 000005, the line expects 06"},
        BadPatch{"FewerOldThanNewBytes", "000004: 04 AABB\n", "line 1: fewer old bytes than new bytes (1 and 2)"},
        BadPatch{"Contradiction", "000000: 0102\n\r\n000001: 03\n",
                 "line 3: writes 03 at 000001, where line 1 wrote 02"},
        BadPatch{"NoColon", "000000 0102\n", "line 1: '000000 0102' is not a data line"},
        BadPatch{"UnknownPragma", "#pragma once\n", "line 1: unknown pragma '#pragma once'"},
        BadPatch{"NoBytes", "000000:   ; nothing\n", "line 1: no bytes after the address"},
        BadPatch{"ThreeWords", "000000: 00 01 02\n", "line 1: more than old and new bytes after the address"},
        BadPatch{"AddressPast32Bits", "100000000: 00\n", "line 1: address '100000000' is past FFFFFFFF"}),
    testing::ByCaseName());

class UndoPatchRefuses : public ::testing::TestWithParam<BadPatch> {};

TEST_P(UndoPatchRefuses, NamingTheLine) {
    ExpectRefused(UndoPatch, GetParam());
}

// The image is the unpatched one, so it never holds the new bytes that a line wants to take out.
INSTANTIATE_TEST_SUITE_P(Lines, UndoPatchRefuses,
                         ::testing::Values(BadPatch{"NoOldBytes", "000004: 0405 0405\n000006: AA\n",
                                                    "line 2: carries no old bytes, so it cannot be undone"},
                                           BadPatch{"NewBytesNotThere", "000004: 0405 04BB\n",
                                                    "line 1: the image holds 05 at 000005, the line expects BB"},
                                           BadPatch{"PastTheEnd", "00003F: 3F40 0000\n",
                                                    "line 1: bytes 00003F to 000040 lie outside the image (64 bytes)"}),
                         testing::ByCaseName());

}  // namespace
}  // namespace tonvale
