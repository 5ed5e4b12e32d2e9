/*
 * Runs whole chains of commands on a realistic generated image and checks that each step's output
 * serves as the next step's input. The first test goes from analysis through extraction, packing
 * and applying to a second analysis, and compares the result with the image's known placements,
 * the extracted files and the packer's own table. The second runs the demo command, quiet and then
 * verbose, and compares its printed lines with the logs it saves. The helpers at the top cut logs,
 * tables and patches into lines, cells and address ranges for these comparisons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "core/image.h"
#include "core/number_text.h"
#include "core/text_file.h"
#include "tests/cli/run_tonvale.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/realistic_image.h"

namespace tonvale::testing {
namespace {

// A whole file at once: the images are too large for a stream read byte by byte in a debug build.
std::string WholeFile(const std::filesystem::path& path) {
    const Image file = Image::Load(path);
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// Returns the lines without their ends. Text after the last line end is not returned but fails the
// test, so a cut-off file is noticed; empty text gives no lines and passes. With \"\\r\\n\" as the
// line end, \"a\\r\\nb\\r\\n\" gives a and b, and begin ends at 6, the size of the text.
std::vector<std::string> SplitLines(const std::string& text, const std::string& eol) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(eol, begin)) != std::string::npos; begin = end + eol.size())
        lines.push_back(text.substr(begin, end - begin));
    EXPECT_EQ(begin, text.size()) << "the text does not end with a line end";
    return lines;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    // getline yields nothing after a final tab, so the last empty cell is added by hand.
    // \"00\\t\\t\" gives two cells from the loop and a third here; without it, rows with a blank
    // size would come out one cell short.
    if (!row.empty() && row.back() == '\t') cells.emplace_back();
    return cells;
}

// The lines of a free-blocks file that name the RIT.
std::vector<std::string> RitLines(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    // The lines keep their order in the log, so comparing two results also compares the order of
    // RIT, NUM and STR.
    std::copy_if(log.begin(), log.end(), std::back_inserter(lines), [](const std::string& line) {
        return line.starts_with("RIT:") || line.starts_with("NUM:") || line.starts_with("STR:");
    });
    return lines;
}

// A range of addresses with both ends included, so it covers last - first + 1 bytes.
struct Span {
    std::int64_t first;
    std::int64_t last;  // inclusive
};

// The ring-space lines of a saved log: "AAAAAA-BBBBBB ;Nb".
std::vector<Span> RingSpace(const std::vector<std::string>& log) {
    std::vector<Span> spans;
    // The two addresses and the dash fill 13 characters, with the dash at index 6 and the second
    // address at 7 to 12. \"200000-20FFFF ;64k\" passes; a remark that happens to have a dash at
    // index 6 is kept out by its leading semicolon.
    for (const std::string& line : log)
        if (line.size() > 13 && line[6] == '-' && !line.starts_with(";"))
            spans.push_back({HexToInt(line.substr(0, 6)), HexToInt(line.substr(7, 6))});
    return spans;
}

// The data lines of a patch between two marker lines, as (address, byte count).
std::vector<std::pair<std::int64_t, std::int64_t>> DataLines(const std::vector<std::string>& patch,
                                                             const std::string& from, const std::string& to) {
    std::vector<std::pair<std::int64_t, std::int64_t>> lines;
    auto it = std::find(patch.begin(), patch.end(), from);
    EXPECT_NE(it, patch.end()) << from;
    // Starts after the marker line and stops at the closing one, which may be an empty line. The
    // address, colon and space take 8 characters and the rest is counted as new bytes in hex
    // pairs: \"000002: ABCD\" has 12 characters, so (12 - 8) / 2 = 2 bytes. A line that also held
    // old bytes would be miscounted.
    for (++it; it != patch.end() && *it != to; ++it)
        if (!it->empty()) lines.emplace_back(HexToInt(it->substr(0, 6)), (it->size() - 8) / 2);
    return lines;
}

// One road through every command on the realistic image: analyse and save the log as free.ini, extract every
// ring, pack the rings back with that free.ini, apply the patch to a copy and analyse the copy.
TEST(EndToEnd, AnalyseExtractPackApplyAndAnalyseTheCopy) {
    const TempDir dir;
    const ffgen::PresetImage preset = ffgen::RealisticImage();
    preset.WriteTo(dir / "ff.bin");
    const ffgen::PlacedRit& rit = preset.rits.front();

    // The log is saved as free.ini in the folder that later serves as the packer's work folder, so
    // the packer runs on exactly what the analysis found.
    const TonvaleRun analysis = RunTonvale({"analyze", "ff.bin", "--save-log", "free.ini"}, dir.Path());
    ASSERT_EQ(analysis.exitCode, 0) << analysis.err;
    const std::vector<std::string> log = SplitLines(analysis.out, "\n");
    // The saved log must equal standard output line for line, with CR LF in place of LF.
    EXPECT_EQ(ReadFileBytes(dir / "free.ini"), [&] {
        std::string crlf;
        for (const std::string& line : log) crlf += line + "\r\n";
        return crlf;
    }());
    EXPECT_EQ(RitLines(log), (std::vector<std::string>{"RIT:" + Hex6(rit.offset), "NUM:" + std::to_string(rit.Count()),
                                                       "STR:000000"}));
    const std::vector<Span> ringSpace = RingSpace(log);
    ASSERT_FALSE(ringSpace.empty());

    std::filesystem::create_directory(dir / "rings");
    const TonvaleRun extraction = RunTonvale({"extract", "ff.bin", "--to", "rings/"}, dir.Path());
    ASSERT_EQ(extraction.exitCode, 0) << extraction.err;
    EXPECT_NE(extraction.out.find("extracting to " + (dir / "rings").string()), std::string::npos);
    std::map<std::string, std::string> ringFiles;  // number -> bytes
    std::filesystem::path anyRingFile;
    for (const auto& file : std::filesystem::directory_iterator(dir / "rings")) {
        const std::string name = file.path().filename().string();
        // The image's stem \"ff\" and an underscore take three characters, so the two at index 3
        // are the ring number.
        ringFiles[name.substr(3, 2)] = ReadFileBytes(file.path());
        EXPECT_TRUE(name.starts_with("ff_")) << name;
        // One file is enough for the packer: it is given a single name and is expected below to
        // report as many rings as the folder has files.
        anyRingFile = file.path();
    }
    // Slots without data count too: they are extracted as empty files. This check also matters for
    // the loop below, where looking up a missing number would quietly add an empty entry.
    EXPECT_EQ(ringFiles.size(), rit.rings.size());
    for (std::size_t n = 0; n < rit.rings.size(); ++n) {
        const ffgen::PlacedRing& placed = rit.rings[n];
        const auto data = preset.bytes.begin() + placed.offset;
        EXPECT_EQ(ringFiles[Hex2(n)], std::string(data, data + placed.size)) << "ring " << n;
    }

    const TonvaleRun packing =
        RunTonvale({"pack", anyRingFile.string(), "--workdir", dir.Path().string(), "--table", "pack.txt"}, dir.Path());
    ASSERT_EQ(packing.exitCode, 0) << packing.out << packing.err;
    EXPECT_NE(packing.out.find("Done. " + std::to_string(ringFiles.size()) + " rings ("), std::string::npos);

    const std::vector<std::string> patch = SplitLines(ReadFileBytes(dir / "ring_package.vkp"), "\r\n");
    const auto ritLines = DataLines(patch, "; RIT   .______________ ._______________", "");
    // Each entry takes 8 bytes and a patch line holds 16, so this rounds up: 13 entries are 104
    // bytes, and (104 - 1) / 16 + 1 = 7 lines.
    ASSERT_EQ(ritLines.size(), std::size_t((rit.Count() * 8 - 1) / 16 + 1));
    for (std::size_t i = 0; i < ritLines.size(); ++i) {
        EXPECT_EQ(ritLines[i].first, rit.offset + 16 * std::int64_t(i));
        // Each line but the last is full, and the last takes what is left: with 13 entries the
        // seventh line holds 104 - 96 = 8 bytes.
        EXPECT_EQ(ritLines[i].second, i + 1 < ritLines.size() ? 16 : 8 * rit.Count() - 16 * std::int64_t(i));
    }
    const auto blockLines =
        DataLines(patch, ";_Rings Blocks_________ ._______________", "#pragma enable warn_no_old_on_apply");
    ASSERT_FALSE(blockLines.empty());
    // Each line of ring data must lie wholly inside one range that the analysis listed as ring
    // space, or the patch would overwrite something else. The end is inclusive, hence the - 1.
    for (const auto& [address, count] : blockLines)
        EXPECT_TRUE(std::any_of(ringSpace.begin(), ringSpace.end(), [&](const Span& s) {
            return s.first <= address && address + count - 1 <= s.last;
        })) << Hex6(address);

    const TonvaleRun apply = RunTonvale({"apply", "ff.bin", "ring_package.vkp", "-o", "copy.bin"}, dir.Path());
    ASSERT_EQ(apply.exitCode, 0) << apply.err;
    // The source image must be unchanged after the patch has been applied to a copy.
    EXPECT_EQ(WholeFile(dir / "ff.bin"), std::string(preset.bytes.begin(), preset.bytes.end()));

    const TonvaleRun again = RunTonvale({"analyze", "copy.bin", "--table", "copy.txt"}, dir.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(RitLines(SplitLines(again.out, "\n")), RitLines(log));
    // The copy shows every ring where the packer put it (the packer's table, by number), with its file's bytes.
    std::map<std::string, std::vector<std::string>> packed;
    const std::vector<std::string> packedRows = SplitLines(ReadFileBytes(dir / "pack.txt"), "\n");
    // Row 0 holds the column heads. The rows are keyed by ring number, so a number listed twice
    // would shrink the map and fail the size check below.
    for (std::size_t row = 1; row < packedRows.size(); ++row)
        packed[Cells(packedRows[row])[0]] = Cells(packedRows[row]);
    ASSERT_EQ(packed.size(), ringFiles.size());
    const std::string copy = WholeFile(dir / "copy.bin");
    const std::vector<std::string> rows = SplitLines(ReadFileBytes(dir / "copy.txt"), "\n");
    ASSERT_EQ(rows.size(), rit.rings.size() + 1);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const std::vector<std::string> cells = Cells(rows[row]);
        ASSERT_EQ(cells.size(), 7u) << rows[row];
        // A number the packer did not list gives an empty vector here. The size assertion that
        // follows ends the test before any cell of it is read.
        const std::vector<std::string>& placed = packed[cells[0]];
        ASSERT_EQ(placed.size(), 7u) << rows[row];
        EXPECT_EQ(cells[1], placed[1]) << rows[row];  // id
        EXPECT_EQ(cells[3], placed[3]) << rows[row];  // entry
        if (!placed[4].empty()) {                     // link and offset, which a blank has not
            EXPECT_EQ(cells[4], placed[4]) << rows[row];
            EXPECT_EQ(cells[5], placed[5]) << rows[row];
        }
        const std::string& bytes = ringFiles[cells[0]];
        if (bytes.empty()) {
            EXPECT_EQ(cells[6], "") << rows[row];
            continue;
        }
        // An assertion rather than an expectation, because the next line relies on this row having
        // an offset to read from.
        ASSERT_EQ(cells[6], std::to_string(bytes.size())) << rows[row];
        // Compares the bytes at the offset the second analysis reports with the extracted file,
        // which closes the circle from image to file to patch and back.
        EXPECT_EQ(copy.substr(HexToInt(cells[5]), bytes.size()), bytes) << rows[row];
    }
}

// The demo prints one line per step and the check's verdict, keeps each step's whole log in its folder, and
// prints those logs as well when verbose.
TEST(EndToEnd, TheDemoSaysWhatEachStepDidAndEndsWithTheChecksVerdict) {
    const TempDir dir;
    const std::filesystem::path folder = dir / "demo";
    const TonvaleRun demo = RunTonvale({"demo", folder.string()});
    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    const std::vector<std::string> lines = SplitLines(demo.out, "\n");
    // The fixed indexes below need all ten lines, so the test stops here if the count is
    // different.
    ASSERT_EQ(lines.size(), 10u) << demo.out;
    EXPECT_EQ(lines[0], "Demo folder: " + folder.string());
    const char* steps[] = {"analyze", "extract", "pack", "apply", "check"};
    // The place of each step's line in the output. The numbers are not consecutive because other
    // lines stand between some of the steps.
    const std::size_t stepLines[] = {2, 4, 5, 6, 7};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const std::string log = (folder / (std::string(steps[i]) + ".log")).string();
        EXPECT_TRUE(lines[stepLines[i]].starts_with(std::string(steps[i]) + ": ")) << lines[stepLines[i]];
        EXPECT_TRUE(lines[stepLines[i]].ends_with(" (log: " + log + ")")) << lines[stepLines[i]];
        EXPECT_FALSE(ReadFileBytes(log).empty()) << log;
    }
    EXPECT_TRUE(lines[7].starts_with("check: safe to flash ")) << lines[7];
    EXPECT_TRUE(ReadFileBytes(folder / "check.log").ends_with("\r\nVerdict: safe to flash\r\n"));
    EXPECT_TRUE(lines.back().starts_with("Verdict: good: the patch is safe to flash")) << lines.back();
    EXPECT_TRUE(std::filesystem::exists(folder / "free.ini"));

    // The same folder is used again, so the demo must also succeed over the files of its first
    // run.
    const TonvaleRun verbose = RunTonvale({"demo", folder.string(), "--verbose"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    const std::vector<std::string> logLines = SplitLines(ReadFileBytes(folder / "pack.log"), "\r\n");
    // The expected block is a heading, the whole log with LF line ends, and then the same summary
    // line as in the quiet run. Packing must therefore report the same result both times.
    const std::string packed = "\n== pack\n" + [&] {
        std::string text;
        for (const std::string& line : logLines) text += line + "\n";
        return text;
    }() + lines[5] + "\n";
    EXPECT_NE(verbose.out.find(packed), std::string::npos) << verbose.out.substr(0, 2000);
}

}  // namespace
}  // namespace tonvale::testing
