#include "patch/patch_reader.h"

#include <gtest/gtest.h>

#include "core/number_text.h"

namespace tonvale {
namespace {

// A data line as "ADDRESS: OLD NEW" in upper-case hex, "-" for no old bytes, "ff" for old bytes the pragma gave.
std::string Shown(const PatchLine& line) {
    const auto hex = [](std::span<const std::uint8_t> bytes) {
        std::string text;
        for (const std::uint8_t b : bytes) text += Hex2(b);
        return text;
    };
    const std::string old = line.oldFromPragma ? "ff" : line.oldBytes.empty() ? "-" : hex(line.oldBytes);
    return std::to_string(line.line) + "@" + Hex6(line.address) + ": " + old + " " + hex(line.newBytes) +
           (line.undoable ? "" : " (no undo)");
}

std::vector<std::string> ShownLines(const Patch& patch) {
    std::vector<std::string> shown;
    for (const PatchLine& line : patch) shown.push_back(Shown(line));
    return shown;
}

// A file is read in pieces, and a statement that a piece ends inside is read again: the smallest pieces end
// inside every token once.
constexpr std::size_t kPieces[] = {1, 2, 3, 5, 8};

TEST(PatchFormat, ReadsEveryFormOfTheStatements) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends: CR LF, LF and a lone CR", "0: 01\r\n1: 02\n2: 03\r3: 04", {"1@000000: - 01", "2@000001: - 02", "3@000002: - 03", "4@000003: - 04"}},
        {"a byte-order mark", "\xEF\xBB\xBF" "10: AA\r\n", {"1@000010: - AA"}},
        {"0x addresses and lower-case hex", "0x10: aa\n0X20:bB\n", {"1@000010: - AA", "2@000020: - BB"}},
        {"leading zeros up to FFFFFFFF", "0000FFFFFFFF: 01\n", {"1@FFFFFFFF: - 01"}},
        {"offsets add to later addresses until the next", "+100\n10: 01\n-0x10\n20: 02\n+0\n30: 03\n",
         {"2@000110: - 01", "4@000010: - 02", "6@000030: - 03"}},
        {"comments of every kind", "; a\n// b\n# c\n10: 01 ; d\n11: 02 // e\n12: 03 # f\n/* g\nh */ 13: 04 /* i */\n",
         {"4@000010: - 01", "5@000011: - 02", "6@000012: - 03", "8@000013: - 04"}},
        {"comment text in the Cyrillic code page", "; \xCF\xE0\xF2\xF7 \xB9 1\n10: 01 ; \xE5\xF9\xB8\n", {"2@000010: - 01"}},
        {"old bytes, and more old bytes than new", "10: 0102 0304\n20: 0102 03\n", {"1@000010: 0102 0304", "2@000020: 0102 03"}},
        {"old_equal_ff gives lines without old bytes FF old bytes",
         "#pragma enable old_equal_ff\n10: 0102\n11: 00 01\n#pragma disable old_equal_ff\n12: 01\n",
         {"2@000010: ff 0102", "3@000011: 00 01", "5@000012: - 01"}},
        {"lines under disable undo", "#pragma disable undo\n10: 00 01\n#pragma enable undo\n11: 00 01\n",
         {"2@000010: 00 01 (no undo)", "4@000011: 00 01"}},
        {"commas and a backslash continue the bytes", "10: 01,02, 03\\\n04 ; old 0102, new 0304\n",
         {"1@000010: 0102 0304"}},
        {"numbers: hex little endian, binary, decimal with and without sign",
         "10: 0x1234\n11: 0x123\n12: 0n100000001\n13: 0i255\n14: 0i00258\n15: 0i-1\n16: 0i+00127\n",
         {"1@000010: - 3412", "2@000011: - 2301", "3@000012: - 0101", "4@000013: - FF", "5@000014: - 0201",
          "6@000015: - FF", "7@000016: - 7F00"}},
        {"strings: code page bytes and UTF-16", "10: \"A\\x41\\101\\n\xC0\"\n11: 'A\xC0\\u20AC'\n",
         {"1@000010: - 4141410AC0", "2@000011: - 41001004AC20"}},
        {"an empty patch", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownLines(ReadPatch(c.text)), c.lines) << c.name;
        for (const std::size_t piece : kPieces) EXPECT_EQ(ShownLines(ReadPatchInPieces(c.text, piece)), c.lines) << c.name << piece;
    }
}

TEST(PatchFormat, RefusesWhatOutsidePatchersRefuseNamingTheLine) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"10: 35\rAA\n", "line 2: 'AA' is not a data line"},  // a CR ends the line
        {"10 : AA\n", "line 1: '10 : AA' is not a data line"},
        {"#pragma90B800: AABB\n", "line 1: unknown pragma '#pragma90B800'"},
        {"#pragma enable old_equal_ff extra\n", "line 1: unknown pragma '#pragma enable old_equal_ff extra'"},
        {"+100 10: AA\n", "line 1: '10: AA' may not follow the offset"},
        {"+100000000\n", "line 1: offset '+100000000' is past FFFFFFFF"},
        {"10: AA /* a */ BB\n", "line 1: 'BB' may not follow the bytes"},
        {"10: AA BB CC\n", "line 1: more than old and new bytes after the address"},
        {"10: AXX\n", "line 1: 'AXX' is not hexadecimal"},
        {"10: 0x11;c\n", "line 1: a comment follows the number '0x11' without a blank"},
        {"10: 0x123456789\n", "line 1: the number '0x123456789' is past 0xFFFFFFFF"},
        {"10: 0i256\n", "line 1: the number '0i256' is out of the range of 1 bytes"},
        {"10: 0i0256\n", "line 1: the number '0i0256' must have 5 digits for 2 bytes"},
        {"10: 0i-128\n", "line 1: the number '0i-128' is out of the range of 1 bytes"},
        {"10: \"a//b\"\n", "line 1: the string '\"a//b\"' holds \"//\" without a backslash"},
        {"10: \"\\x7F\"\n", "line 1: the string '\"\\x7F\"' has \"\\x7F\", past \"\\x7E\""},
        {"10: \"ab\ncd\"\n", "line 1: the string '\"ab' does not end on its line"},
        {"10: AA\\ BB\n", "line 1: 'AA\\' is not hexadecimal"},
        {"\n\n10:\n", "line 3: no bytes after the address"},
        {"10: " + std::string(100, '\0') + "\n",
         "line 1: '" + [] {
             std::string shown;
             for (int i = 0; i < 60; ++i) shown += "\\x00";
             return shown;
         }() + "...' (100 bytes) is not hexadecimal"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
            try {
                (void)(piece == 0 ? ReadPatch(c.text) : ReadPatchInPieces(c.text, piece));
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const PatchError& e) {
                EXPECT_EQ(e.what(), c.message) << c.text << " in pieces of " << piece;
            }
        }
    }
}

TEST(PatchFormat, WarnsAboutWhatIsLeftSetOrUnclosed) {
    const struct {
        std::string text;
        std::vector<PatchWarning::Kind> kinds;
        int line;  // of the first warning
    } cases[] = {
        {"+10\n10: 01\n", {PatchWarning::Kind::OffsetLeftSet}, 1},
        {"10: 01\n#pragma enable old_equal_ff\n", {PatchWarning::Kind::PragmaLeftSet}, 2},
        {"#pragma enable undo\n", {PatchWarning::Kind::PragmaWithoutEffect}, 1},
        {"10: 01\n/* open\n20: 02\n", {PatchWarning::Kind::UnclosedComment}, 2},
        {"*/ 10: 01\n", {PatchWarning::Kind::StrayCommentEnd}, 1},
        {"+10\n#pragma disable warn_no_old_on_apply\n-0\n#pragma enable warn_no_old_on_apply\n", {}, 0},
    };
    for (const auto& c : cases) {
        const Patch patch = ReadPatchInPieces(c.text, 2);
        std::vector<PatchWarning::Kind> kinds;
        for (const PatchWarning& w : patch.Warnings()) kinds.push_back(w.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
        if (!patch.Warnings().empty()) {
            EXPECT_EQ(patch.Warnings().front().line, c.line) << c.text;
        }
    }
}

TEST(PatchFormat, WritesNothingWithoutABytesToWrite) {
    EXPECT_TRUE(ReadPatch("").WritesNothing());
    EXPECT_TRUE(ReadPatch("; only\r; comments\r").WritesNothing());
    EXPECT_TRUE(ReadPatch("10: \"\"\n").WritesNothing());
    EXPECT_FALSE(ReadPatch("10: \"\"\n11: 00\n").WritesNothing());
}

}  // namespace
}  // namespace tonvale
