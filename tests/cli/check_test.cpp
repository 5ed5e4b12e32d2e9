#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/number_text.h"
#include "patch/patch_reader.h"
#include "tests/cli/run_tonvale.h"
#include "tests/support/permissions.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/scaling.h"

namespace tonvale::testing {
namespace {

// A line counts only when its eol follows, so text behind the last eol is dropped: "a", a line
// break and "b" give just "a". CrLf puts the line ends back, so an edited patch can be written out
// again.
std::vector<std::string> Split(const std::string& text, const std::string& eol) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(eol, begin)) != std::string::npos; begin = end + eol.size())
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string LastLine(const std::string& out) {
    const std::string text = out.ends_with('\n') ? out.substr(0, out.size() - 1) : out;
    // Without a line break rfind gives npos, and npos + 1 wraps to 0, so a single line comes back
    // whole.
    return text.substr(text.rfind('\n') + 1);
}

// A small image of the given size with one RIT of every ring kind and empty slots, code around it.
std::vector<std::uint8_t> GeneratedImage(std::int64_t size) {
    ffgen::ImageBuilder image(size);
    // The noise spans the whole image and has to come first; written later, it would cover the
    // signature and the RIT.
    image.Noise(0, size, 7).Signature();
    image.Rit(
        0x200000, 0x200100,
        {ffgen::Srt(0x01, 30), ffgen::X01(0x02, 64), ffgen::Wav(0x03, 900), ffgen::EmptySlot(0x04),
         ffgen::Mid(0x05, 1200), ffgen::WithGap(ffgen::Srt(0x06, 8), 40), ffgen::Wav(0x07, 300), ffgen::EmptySlot(0x08),
         ffgen::Mid(0x09, 500), ffgen::Srt(0x0A, 12), ffgen::X01(0x0B, 20), ffgen::Wav(0x0C, 2000)});
    return image.Take();
}

// Analyses dir/ff.bin, saves free.ini and extracts its rings into dir/rings; the ring file to pack from.
std::string AnalyseAndExtract(const TempDir& dir, const std::string& ritMin = "10") {
    const TonvaleRun analysis =
        RunTonvale({"extract", "ff.bin", "--to", "rings", "--rit-min", ritMin, "--save-log", "free.ini"}, dir.Path());
    EXPECT_EQ(analysis.exitCode, 0) << analysis.err;
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(dir / "rings")) names.push_back(file.path().string());
    EXPECT_FALSE(names.empty());
    // Directory order is unspecified, so the smallest path is picked to pack from the same file on
    // each run. EXPECT_FALSE does not end the function, so an empty list must be caught here
    // before the end iterator is dereferenced.
    return names.empty() ? "" : *std::min_element(names.begin(), names.end());
}

struct ImageCase {
    const char* name;
    std::vector<std::uint8_t> image;
    std::string ritMin;
};

// The RIT of GeneratedImage has twelve slots, two of them empty, so its cases pass 10 as ritMin
// where the demo's image passes 100.
std::vector<ImageCase> Images() {
    return {{"the demo's image", ffgen::RealisticImage().bytes, "100"},
            {"8,000,000 bytes, bare wavs", GeneratedImage(8'000'000), "10"},
            {"14 MiB, base 200000", GeneratedImage(0xE00000), "10"}};
}

TEST(Check, EveryPatchThatPackWritesIsSafeToFlash) {
    for (const ImageCase& c : Images()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        ffgen::WriteImageFile(dir / "ff.bin", c.image);
        const std::string ringFile = AnalyseAndExtract(dir, c.ritMin);
        // Each pass packs into the same folder and replaces ring_package.vkp, so check must run
        // before the next pass. The trace shows the last flag: plain, ff.bin or --fill-free.
        for (const std::vector<std::string>& flags :
             {std::vector<std::string>{}, {"--image", "ff.bin"}, {"--image", "ff.bin", "--fill-free"}}) {
            std::vector<std::string> pack = {"pack", ringFile, "--workdir", dir.Path().string()};
            pack.insert(pack.end(), flags.begin(), flags.end());
            SCOPED_TRACE(flags.empty() ? "plain" : flags.back());
            const TonvaleRun packing = RunTonvale(pack, dir.Path());
            ASSERT_EQ(packing.exitCode, 0) << packing.out << packing.err;
            const TonvaleRun check =
                RunTonvale({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, dir.Path());
            EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
            EXPECT_EQ(LastLine(check.out), "Verdict: safe to flash") << check.out;
        }
    }
}

// A patch with old bytes edited in three ways, on each image: check names the line, the stretch or the entry.
TEST(Check, NamesWhatAnEditedPatchDoesWrongOnEachImage) {
    for (const ImageCase& c : Images()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        ffgen::WriteImageFile(dir / "ff.bin", c.image);
        const std::string ringFile = AnalyseAndExtract(dir, c.ritMin);
        ASSERT_EQ(RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path()).exitCode, 0);
        const std::vector<std::string> patch = Split(ReadFileBytes(dir / "ring_package.vkp"), "\r\n");
        std::int64_t rit = 0;
        std::int64_t firstBlock = 0x1000000;
        for (const std::string& line : Split(ReadFileBytes(dir / "free.ini"), "\r\n")) {
            if (line.starts_with("RIT:")) rit = HexToInt(line.substr(4, 6));
            if (line.size() > 13 && line[6] == '-' && !line.starts_with(";"))
                firstBlock = std::min<std::int64_t>(firstBlock, HexToInt(line.substr(0, 6)));
        }
        const std::string base = Hex6(0x1000000 - std::ssize(c.image));

        // One byte in front of the lowest free block, with the image's byte there as its old byte.
        std::vector<std::string> outside = patch;
        const std::int64_t at = firstBlock - 1;
        outside.insert(outside.end() - 1, Hex6(at) + ": " + Hex2(c.image[at]) + " 00");
        // Entry 0 pointed at the first address past the 16 MiB space.
        std::vector<std::string> moved = patch;
        moved[12].replace(moved[12].rfind(' ') + 1 + 8, 8, "00000004");
        // An image of the same size with other bytes.
        ffgen::ImageBuilder other(std::ssize(c.image));
        ffgen::WriteImageFile(dir / "other.bin", other.Noise(0, other.Size(), 99).Build());

        const struct {
            std::string image;
            std::vector<std::string> patch;
            std::string named;
            std::string reason;
        } edits[] = {
            {"ff.bin", outside,
             "    " + Hex6(at) + "-" + Hex6(at) + " (1 byte), written by line " + std::to_string(outside.size() - 1),
             "writes outside the free blocks"},
            {"other.bin", patch, "    line 13: the image holds ",
             "free.ini was made for another image; old bytes that the image does not hold"},
            {"ff.bin", moved,
             "    entry 00 at " + Hex6(rit) + ": points to address 1000000, outside the image (" + base + "-FFFFFF)",
             "RIT entries that do not lead to readable data"},
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(edit.reason);
            WriteFileBytes(dir / "edited.vkp", CrLf(edit.patch));
            const TonvaleRun check = RunTonvale({"check", edit.image, "edited.vkp"}, dir.Path());
            EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
            EXPECT_NE(check.out.find("\n" + edit.named), std::string::npos) << check.out.substr(0, 3000);
            EXPECT_EQ(LastLine(check.out), "Verdict: NOT safe to flash: " + edit.reason);
        }
    }
}

// pack --image, apply, check and apply --undo: the image comes back byte for byte, and check never writes it.
TEST(Check, ARoundTripWithUndoGivesBackTheImage) {
    const TempDir dir;
    const std::vector<std::uint8_t> image = GeneratedImage(0xE00000);
    ffgen::WriteImageFile(dir / "ff.bin", image);
    const std::string ringFile = AnalyseAndExtract(dir);
    const std::string original = ReadFileBytes(dir / "ff.bin");

    const TonvaleRun packing = RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path());
    ASSERT_EQ(packing.exitCode, 0) << packing.out << packing.err;
    const TonvaleRun apply = RunTonvale({"apply", "ff.bin", "ring_package.vkp", "-o", "copy.bin"}, dir.Path());
    ASSERT_EQ(apply.exitCode, 0) << apply.err;
    const TonvaleRun check = RunTonvale({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, dir.Path());
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    // Proves that apply changed the image; with a patch that did nothing, the undo below would
    // match without showing anything.
    EXPECT_NE(ReadFileBytes(dir / "copy.bin"), original);
    const TonvaleRun undo =
        RunTonvale({"apply", "--undo", "copy.bin", "ring_package.vkp", "-o", "undone.bin"}, dir.Path());
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    // A failed EXPECT_TRUE prints no file contents, while EXPECT_EQ would try to print two 14 MiB
    // strings.
    EXPECT_TRUE(ReadFileBytes(dir / "undone.bin") == original);
    EXPECT_TRUE(ReadFileBytes(dir / "ff.bin") == original);
}

TEST(Check, AnUnsafePatchExitsWithOneAndWhatCannotBeReadWithTwo) {
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", GeneratedImage(8'000'000));
    const std::string ringFile = AnalyseAndExtract(dir);
    ASSERT_EQ(RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path()).exitCode, 0);
    std::filesystem::create_directory(dir / "empty");

    // An image of the same size whose bytes differ: the patch's old bytes do not match it.
    ffgen::ImageBuilder other(8'000'000);
    other.Noise(0, 8'000'000, 8);
    ffgen::WriteImageFile(dir / "other.bin", other.Build());
    const TonvaleRun unsafe = RunTonvale({"check", "other.bin", "ring_package.vkp"}, dir.Path());
    EXPECT_EQ(unsafe.exitCode, 1) << unsafe.out << unsafe.err;
    EXPECT_EQ(
        LastLine(unsafe.out),
        "Verdict: NOT safe to flash: free.ini was made for another image; old bytes that the image does not hold");

    const TonvaleRun error = RunTonvale({"check", "ff.bin", "ring_package.vkp", "--workdir", "empty"}, dir.Path());
    EXPECT_EQ(error.exitCode, 2);
    EXPECT_EQ(error.err, "tonvale: " + (dir / "empty" / "free.ini").string() + ": not found\n");
    EXPECT_EQ(error.out, "");
}

// A patch packed from one image's free.ini, checked against another image with that free.ini: not safe, and what
// the other image does not hold is named; pack takes no old bytes from it either.
TEST(Check, AnotherImagesFreeIniIsNamedAndPackRefusesIt) {
    const TempDir dir;
    ffgen::RealisticImage().WriteTo(dir / "ff.bin");
    const std::string ringFile = AnalyseAndExtract(dir, "100");
    ASSERT_EQ(RunTonvale({"pack", ringFile}, dir.Path()).exitCode, 0);
    ffgen::WriteImageFile(dir / "other.bin", ffgen::ScalingImage(300, ffgen::Order::Random, 7));

    const TonvaleRun check = RunTonvale({"check", "other.bin", "ring_package.vkp"}, dir.Path());
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(
                  "\nNOT OK: free.ini does not belong to the image: 7 mismatches\n"
                  "    the image holds no RIT entry at free.ini's RIT address 880000\n"
                  "    free.ini's block 881000-89030A holds at 881000 a byte that is neither ring data, a gap between "
                  "rings nor erased flash\n"),
              std::string::npos)
        << check.out;
    EXPECT_TRUE(LastLine(check.out).starts_with("Verdict: NOT safe to flash: free.ini was made for another image"))
        << check.out;

    const std::string patch = ReadFileBytes(dir / "ring_package.vkp");
    const TonvaleRun pack = RunTonvale({"pack", ringFile, "--image", "other.bin"}, dir.Path());
    EXPECT_EQ(pack.exitCode, 1) << pack.out << pack.err;
    EXPECT_TRUE(pack.err.starts_with("tonvale: " + (dir / "other.bin").string() +
                                     ": free.ini does not belong to this image: the image holds no RIT entry at "
                                     "free.ini's RIT address 880000; free.ini's block "))
        << pack.err;
    EXPECT_EQ(ReadFileBytes(dir / "ring_package.vkp"), patch);
}

// The user's other patches: one that shares two bytes with the packer's RIT line names that line and its own; one
// elsewhere keeps the patch safe.
TEST(Check, AnotherPatchOverTheSameBytesIsNamedAndADisjointOneKeepsThePatchSafe) {
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", GeneratedImage(8'000'000));
    const std::string ringFile = AnalyseAndExtract(dir);
    ASSERT_EQ(RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path()).exitCode, 0);
    WriteFileBytes(dir / "apart.vkp", "; a patch of its own\r\n000100: 0102\r\n");
    WriteFileBytes(dir / "over.vkp", "; a patch of its own\r\n000100: 0102\r\n200006: 0102\r\n");

    const TonvaleRun apart = RunTonvale({"check", "ff.bin", "ring_package.vkp", "--with", "apart.vkp"}, dir.Path());
    EXPECT_EQ(apart.exitCode, 0) << apart.out << apart.err;
    EXPECT_NE(apart.out.find("\nok: no byte that the patch writes is written by the 1 other patch too\n"),
              std::string::npos)
        << apart.out;

    const TonvaleRun over =
        RunTonvale({"check", "ff.bin", "ring_package.vkp", "--with", "apart.vkp", "--with", "over.vkp"}, dir.Path());
    EXPECT_EQ(over.exitCode, 1) << over.out << over.err;
    EXPECT_NE(over.out.find("\nNOT OK: bytes that the patch and one of the 2 other patches both write: 1 stretch\n"
                            "    200006-200007 (2 bytes), written by line 13 of the patch and by line 3 of " +
                            (dir / "over.vkp").string() + "\n"),
              std::string::npos)
        << over.out;
    EXPECT_EQ(LastLine(over.out), "Verdict: NOT safe to flash: bytes that another patch writes too");
}

// The new bytes of a patch text by address.
std::map<std::int64_t, std::string> NewBytes(const std::string& patch) {
    std::map<std::int64_t, std::string> bytes;
    for (const PatchLine& line : ReadPatch(patch))
        for (std::size_t i = 0; i < line.newBytes.size(); ++i)
            bytes[line.address + static_cast<std::int64_t>(i)] = Hex2(line.newBytes[i]);
    return bytes;
}

// --fill-free writes 0xFF over the free space the rings leave, every stretch the log lists after "Free space
// left:" whole, and every other byte as the patch without it does; the check calls it safe.
TEST(Check, FillFreeWritesErasedBytesOverTheFreeSpaceLeft) {
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", GeneratedImage(8'000'000));
    const std::string ringFile = AnalyseAndExtract(dir);
    ASSERT_EQ(RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path()).exitCode, 0);
    const std::map<std::int64_t, std::string> plain = NewBytes(ReadFileBytes(dir / "ring_package.vkp"));
    const TonvaleRun filled = RunTonvale({"pack", ringFile, "--image", "ff.bin", "--fill-free"}, dir.Path());
    ASSERT_EQ(filled.exitCode, 0) << filled.err;
    std::map<std::int64_t, std::string> fill = NewBytes(ReadFileBytes(dir / "ring_package.vkp"));

    for (const auto& [address, value] : plain) {
        EXPECT_EQ(fill[address], value) << Hex6(address);
        fill.erase(address);
    }
    EXPECT_TRUE(std::ranges::all_of(fill, [](const auto& byte) { return byte.second == "FF"; }));
    const std::vector<std::string> log = Split(filled.out, "\n");
    auto stretch =
        std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("Free space left: "); });
    ASSERT_NE(stretch, log.end()) << filled.out;
    int listed = 0;
    for (++stretch; stretch != log.end() && stretch->size() > 14 && (*stretch)[6] == '-'; ++stretch, ++listed)
        for (std::int64_t at = HexToInt(stretch->substr(0, 6)); at <= HexToInt(stretch->substr(7, 6)); ++at)
            EXPECT_EQ(fill.count(at), 1U) << *stretch << ": " << Hex6(at);
    EXPECT_GT(listed, 0) << filled.out;
    EXPECT_EQ(RunTonvale({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, dir.Path()).exitCode, 0);
}

// A free.ini the user may not read is no free.ini: pack says it is not found, the check that it has none. A ring
// file of the set the user may not read is named, and the patch is not safe.
TEST(Check, AnUnreadableFreeIniCountsAsAbsentAndAnUnreadableRingFileIsNamedAsUser) {
    TONVALE_SKIP_UNLESS_PERMISSIONS_BIND();
    const TempDir dir;
    ffgen::WriteImageFile(dir / "ff.bin", GeneratedImage(8'000'000));
    const std::string ringFile = AnalyseAndExtract(dir);
    ASSERT_EQ(RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path()).exitCode, 0);

    std::filesystem::permissions(dir / "free.ini", std::filesystem::perms::none);
    const TonvaleRun pack = RunTonvale({"pack", ringFile, "--image", "ff.bin"}, dir.Path());
    EXPECT_EQ(pack.exitCode, 1) << pack.out << pack.err;
    EXPECT_NE(pack.out.find("File with free blocks " + (dir / "free.ini").string() + " not found!"), std::string::npos)
        << pack.out;
    const TonvaleRun check = RunTonvale({"check", "ff.bin", "ring_package.vkp"}, dir.Path());
    EXPECT_EQ(check.exitCode, 2) << check.out;
    EXPECT_EQ(check.err, "tonvale: " + (dir / "free.ini").string() + ": not found\n");
    std::filesystem::permissions(dir / "free.ini", std::filesystem::perms::owner_read);

    std::filesystem::permissions(ringFile, std::filesystem::perms::none);
    const TonvaleRun rings = RunTonvale({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, dir.Path());
    EXPECT_EQ(rings.exitCode, 1) << rings.out << rings.err;
    EXPECT_NE(rings.out.find("\n    " + ringFile + ": Permission denied\n"), std::string::npos) << rings.out;
    EXPECT_EQ(LastLine(rings.out), "Verdict: NOT safe to flash: ring files that do not read back");
}

}  // namespace
}  // namespace tonvale::testing
