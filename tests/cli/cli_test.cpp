#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/run_cli.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "tests/cli/run_tonvale.h"
#include "tests/support/current_dir.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::testing {
namespace {

// Seven column heads, then a row of six tabs, which is seven empty cells. Tests that expect real
// rows keep only the text up to the first line end and append their own rows to it.
const std::string kStartUpTable = "\xE2\x84\x96\tid\ttype\tRIT\tlink\toffset\tsize\n\t\t\t\t\t\t\n";

TEST(Cli, HelpListsTheCommands) {
    const TonvaleRun run = RunTonvale({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    for (const char* command : {"analyze", "extract", "pack", "apply", "check", "demo"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
}

TEST(Cli, VersionPrintsTheProgramsVersion) {
    const TonvaleRun run = RunTonvale({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The macro has to be a string literal, because the expected text is joined from adjacent
    // literals when compiling.
    EXPECT_EQ(run.out, "tonvale " TONVALE_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(Cli, EachCommandHasItsHelp) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"analyze",
         {"IMAGE", "--rit-min", "--no-check-gaps", "--search-free", "--free-len", "--log-gaps", "--all-rits",
          "--filter", "--table", "--save-log"}},
        {"extract", {"IMAGE", "--to", "--ring", "--no-mask", "--rit-min", "--table"}},
        {"pack", {"RINGFILE", "--workdir", "--fill-free", "--log-dup", "--table", "--image"}},
        {"apply", {"IMAGE", "PATCH", "-o", "--undo"}},
        {"add-old-bytes", {"IMAGE", "PATCH", "-o"}},
        {"check", {"IMAGE", "PATCH", "--workdir", "--rings"}},
        {"demo", {"DIR", "--verbose"}},
    };
    for (const auto& [command, flags] : commands) {
        const TonvaleRun run = RunTonvale({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        for (const std::string& flag : flags) EXPECT_NE(run.out.find(flag), std::string::npos) << command << flag;
    }
}

TEST(Cli, BadUsageExitsWith2AndSaysWhy) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "tonvale: usage: A subcommand is required\n"},
        {{"frobnicate"},
         "tonvale: usage: 'frobnicate' is not a command (analyze, extract, pack, apply, add-old-bytes, check, demo, "
         "render, fit)\n"},
        {{"analyze"}, "tonvale: usage: IMAGE is required\n"},
        {{"analyze", "x.bin", "--colour"}, "tonvale: usage: The following argument was not expected: --colour\n"},
        {{"extract", "x.bin"}, "tonvale: usage: --to is required\n"},
        {{"extract", "x.bin", "--to", "/", "--ring", "1FF"},
         "tonvale: usage: --ring: '1FF' is not a ring number (one or two hex digits)\n"},
        {{"apply", "x.bin", "p.vkp"}, "tonvale: usage: --out is required\n"},
    };
    for (const auto& c : cases) {
        const TonvaleRun run = RunTonvale(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(Cli, AMissingImageIsAnErrorNamingItsAbsolutePath) {
    const TempDir dir;
    const TonvaleRun run = RunTonvale({"analyze", "nothing.bin", "--table", "table.txt"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tonvale: " + (dir / "nothing.bin").string() + ": No such file or directory\n");
    EXPECT_EQ(run.out, "");
    // The table file exists although the image could not be opened: the start-up table is written
    // even when the analysis never begins.
    EXPECT_EQ(ReadFileBytes(dir / "table.txt"), kStartUpTable);
}

TEST(Cli, ADirectoryAsTheImageIsAnError) {
    const TempDir dir;
    // The path is given with a trailing slash, while the message is expected to name the folder
    // without it.
    const TonvaleRun run = RunTonvale({"analyze", dir.Path().string() + "/"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tonvale: " + dir.Path().string() + ": is a directory, not a file\n");
}

#ifdef _WIN32
// The test holds the image open without sharing it, as another program (a flasher, an editor) may.
TEST(Cli, AnImageHeldByAnotherProgramIsRefusedSayingSo) {
    const TempDir dir;
    WriteFileBytes(dir / "ff.bin", std::string(16, '\xFF'));
    // A share mode of 0 makes other attempts to open the file fail until this handle is closed, so
    // the handle must stay open across the run below.
    const HANDLE held = CreateFileW((dir / "ff.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const TonvaleRun run = RunTonvale({"analyze", "ff.bin"}, dir.Path());
    CloseHandle(held);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tonvale: " + (dir / "ff.bin").string() +
                           ": another program has it open and does not share it; close that program and try again\n");
}
#endif

TEST(CliPaths, DropStepsAsTheSystemTakesThem) {
    const TempDir temp;
    // The temporary folder may itself be reached through a link. Without resolving that first, the
    // expected paths would differ from the results for a reason that has nothing to do with the
    // cases.
    const std::filesystem::path root = std::filesystem::canonical(temp.Path());
    std::filesystem::create_directories(root / "real" / "sub");
    std::filesystem::create_directories(root / "work");
    struct Case {
        std::filesystem::path given;
        std::filesystem::path expected;
    };
    // None of these cases passes through a link, so the steps can be dropped in the text: a/b/../c
    // becomes a/c, although neither a nor b exists. A step up from the root stays at the root.
    std::vector<Case> cases = {
        {root / "a/./b/", root / "a" / "b"},
        {root / "a/b/../c", root / "a" / "c"},
        {root.root_path() / "..", root.root_path()},
    };
    if (kMakesLinks) {
        // work/link leads to real/sub, so a step up from it lands in real and not in work.
        std::filesystem::create_directory_symlink(root / "real" / "sub", root / "work" / "link");
        cases.push_back({root / "work/link/../ff.bin", root / "real" / "ff.bin"});  // out of the folder linked to
        // Here \"..\" follows x, which does not exist, so the two cancel out and the link in front
        // of them stays in the result unresolved.
        cases.push_back({root / "work/link/x/../ff.bin", root / "work" / "link" / "ff.bin"});
    }
    // Strings are compared because equality of paths overlooks some differences in spelling, such
    // as a doubled separator.
    for (const auto& c : cases) EXPECT_EQ(DialogPath(c.given.string()), c.expected.string()) << c.given;
}

TEST(Cli, PathsThatNameNoFileSaySo) {
    const TempDir dir;
    const TonvaleRun empty = RunTonvale({"analyze", ""}, dir.Path());
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.err, "tonvale: \"\": an empty path names no file or folder\n");

    // A link in front of ".." is followed, as the shell that completed the name follows it.
    if (!kMakesLinks) return;
    std::filesystem::create_directories(dir / "real" / "sub");
    std::filesystem::create_directory_symlink(dir / "real" / "sub", dir / "link");
    // The file lies in real, the parent of the folder linked to. Dropping \"link/..\" as text
    // would look for small.bin in the top folder, find nothing and end with 2. Exit code 1 shows
    // that the file was found and then rejected as an image.
    WriteFileBytes(dir / "real" / "small.bin", "tiny");
    const TonvaleRun linked = RunTonvale({"analyze", "link/../small.bin"}, dir.Path());
    EXPECT_EQ(linked.exitCode, 1) << linked.err;
    EXPECT_EQ(linked.out, ";\n;FF is NOT SUPPORTED ...\n");
}

TEST(Cli, AnUnsupportedImageStopsWithItsTwoLines) {
    const TempDir dir;
    // One byte less than the 8,000,000 that SmallRit uses by default and that the commands accept.
    // The signature is present, so the size is what sets this image apart.
    ffgen::ImageBuilder(7'999'999).Signature().WriteTo(dir / "small.bin");
    const TonvaleRun run =
        RunTonvale({"analyze", "small.bin", "--save-log", "log.ini", "--table", "t.txt"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ";\n;FF is NOT SUPPORTED ...\n");
    EXPECT_EQ(run.err, "");
    // The saved log has the same lines as standard output, but ends them with CR LF where the
    // stream has LF alone.
    EXPECT_EQ(ReadFileBytes(dir / "log.ini"), ";\r\n;FF is NOT SUPPORTED ...\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "t.txt"), kStartUpTable);
}

// RunCli runs in its caller's process, so packing and the demo work in their folders without making one of them the
// process's current folder: here they run from a current folder that no longer exists.
TEST(Cli, PackAndDemoLeaveTheProcesssCurrentFolderAlone) {
    const TempDir dir;
    const ffgen::RingSet set = ffgen::RingSet::Random(4, 100, 200, 0, 1);
    set.WriteTo(dir / "set");
    std::filesystem::create_directory(dir / "work");
    WriteFileBytes(dir / "work" / "free.ini", "RIT:100000\r\nNUM:256\r\n200000-5FFFFF\r\n");
    const std::vector<std::vector<std::string>> runs = {
        {"pack", ToText(set.PathOf(dir / "set", 0)), "--workdir", ToText(dir / "work")},
        {"demo", ToText(dir / "demo")},
    };
    std::filesystem::create_directory(dir / "gone");
    const CurrentDir inside(dir / "gone");
    std::error_code ec;
    std::filesystem::remove(dir / "gone", ec);
    if (ec) GTEST_SKIP() << "the system keeps a process's current folder: " << ec.message();
    for (const auto& args : runs) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, out, err), 0) << args.front() << ": " << err.str();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "work" / "ring_package.vkp"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "demo" / "ring_package.vkp"));
}

#ifndef _WIN32
// A packing run keeps the file of every placed ring open until the patch takes its bytes: a limit of open files
// set below the usual one, which the run may raise, does not stop it.
TEST(Cli, PackOfAFullSetOutgrowsALowLimitOfOpenFiles) {
    const TempDir dir;
    const ffgen::RingSet set = ffgen::RingSet::Random(256, 1000, 16000, 0, 2);
    set.WriteTo(dir / "set");
    WriteFileBytes(dir / "free.ini", "RIT:100000\r\nNUM:256\r\n200000-5FFFFF\r\n");
    const TonvaleRun run = RunTonvale({"pack", ToText(set.PathOf(dir / "set", 0))}, dir.Path(), {.openFiles = 64});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "ring_package.vkp"));
}
#endif

TEST(Cli, ALogThatCannotBeWrittenIsAnError) {
    const TempDir dir;
    ffgen::ImageBuilder().Signature().WriteTo(dir / "ff.bin");
    std::ostringstream out;
    std::ostringstream err;
    out.setstate(std::ios::badbit);  // as a full disk leaves stdout
    // RunCli is called directly because it takes the streams as arguments. This image has no RIT,
    // which by itself would end with 1, so the 2 shows that the failed write decides the exit
    // code.
    EXPECT_EQ(RunCli({"analyze", (dir / "ff.bin").string()}, out, err), 2);
    EXPECT_EQ(err.str(), "tonvale: standard output: write failed\n");
}

TEST(Cli, AValueThatIsNotANumberEndsTheAnalysis) {
    const TempDir dir;
    ffgen::ImageBuilder().Signature().WriteTo(dir / "ff.bin");
    // The value gets through the parsing of the arguments and is turned down only when the
    // analysis needs it, so the message lacks the \"usage:\" prefix and the log has already begun.
    const TonvaleRun run = RunTonvale({"analyze", "ff.bin", "--rit-min", "abc"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tonvale: --rit-min: 'abc' is not a valid integer value\n");
    EXPECT_EQ(run.out, ";C65 \n;Searching RITs...\n");  // the log as far as the command got
}

TEST(Cli, AnImageWithoutRitStopsWith1) {
    const TempDir dir;
    ffgen::ImageBuilder().Signature().WriteTo(dir / "ff.bin");
    const TonvaleRun run = RunTonvale({"analyze", "ff.bin"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ";C65 \n;Searching RITs...\nCant find any RITs! Hmm... wrong FF?\n");
}

// An image with one RIT of twelve entries, found with --rit-min 3.
ffgen::PlacedRit SmallRit(const std::filesystem::path& path, std::int64_t size = 8'000'000) {
    ffgen::ImageBuilder image(size);
    image.Signature();
    // All twelve slots start empty and three are filled: 00, 01 and 0B. The gap between them lets
    // tests see how empty rows are shown, and the distinct ids 21, 22 and 23 appear in the names
    // of the extracted files.
    std::vector<ffgen::Ring> rings = ffgen::EmptySlots(12);
    rings[0] = ffgen::Srt(0x21, 10);
    rings[1] = ffgen::Wav(0x22, 100);
    rings[0x0B] = ffgen::Mid(0x23, 50);
    // Twelve entries of 8 bytes take 0x60 bytes, so the table ends at 0x100060, short of 0x100100.
    const ffgen::PlacedRit rit = image.Rit(0x100000, 0x100100, rings);
    image.WriteTo(path);
    // The placements go back to the caller, so a test can derive the expected addresses instead of
    // repeating them.
    return rit;
}

// Builds one expected table line from where the image builder put the ring. A ring of size 0 keeps
// its number, id and entry address but has blank link, offset and size cells; the tabs stay, so
// the line still has seven cells. The type text comes from the caller.
std::string Row(int num, const ffgen::PlacedRing& r, const std::string& type) {
    const bool data = r.size != 0;
    return Hex2(num) + "\t" + Hex2(r.id) + "\t" + type + "\t" + Hex6(r.entry) + "\t" + (data ? Hex6(r.link) : "") +
           "\t" + (data ? Hex6(r.offset) : "") + "\t" + (data ? std::to_string(r.size) : "") + "\n";
}

TEST(CliExtract, SavesTheRowsOfTheGivenNumbers) {
    const TempDir dir;
    const ffgen::PlacedRit rit = SmallRit(dir / "C65.bin");
    std::filesystem::create_directory(dir / "out");

    // Ring numbers are hexadecimal, and \"b\" selects 0B, so one digit and lower case are both
    // accepted. Ring 01 holds data but is not asked for, and must not be saved.
    const TonvaleRun run = RunTonvale(
        {"extract", "C65.bin", "--to", "out", "--rit-min", "3", "--ring", "b", "--ring", "00", "--table", "t.txt"},
        dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string table = kStartUpTable.substr(0, kStartUpTable.find('\n') + 1);
    // The table lists all twelve rows even though only two rings are extracted: --ring limits the
    // files, not the table.
    for (int n = 0; n < 12; ++n)
        table += Row(n, rit.rings[n], n == 0 ? "srt (10)" : n == 1 ? "wav" : n == 11 ? "mid" : "");
    EXPECT_EQ(ReadFileBytes(dir / "t.txt"), table);

    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(dir / "out"))
        files.push_back(file.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so the names are sorted before
    // they are compared. Each name joins the image's stem, the ring number and the id, as in
    // C65_0B_23.mid.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"C65_00_21.srt", "C65_0B_23.mid"}));
    EXPECT_EQ(ReadFileBytes(dir / "out" / "C65_0B_23.mid").size(), 50u);
    EXPECT_NE(run.out.find("extracting to " + (dir / "out").string()), std::string::npos);
}

TEST(Cli, NamesOutsideAsciiPassThroughEveryCommand) {
    const TempDir dir;
    const std::filesystem::path folder = dir.Path() / ToPath("Мелодии €");
    std::filesystem::create_directory(folder);
    SmallRit(folder / "C65.bin", 0xE00000);  // the size that free.ini's base 200000 implies
    // ToText is used here rather than string(), which on Windows converts to a narrow code page
    // and may be unable to hold these letters.
    const std::string image = ToText(folder / "C65.bin");
    const std::string work = ToText(folder);
    const std::string out = ToText(folder / "out");
    // The out folder does not exist yet. Extraction creates it, and the pack and check steps below
    // depend on the files it puts there.
    const TonvaleRun run = RunTonvale({"extract", image, "--to", out, "--rit-min", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("extracting to " + out), std::string::npos) << run.out;
    EXPECT_EQ(ReadFileBytes(folder / "out" / "C65_01_22.wav").size(), 100u);

    // The ring file and the folders are checked for existence before the commands run.
    WriteFileBytes(folder / "free.ini", "RIT:100000\r\nNUM:12\r\n200000-20FFFF ;64k\r\n");
    const TonvaleRun pack =
        RunTonvale({"pack", ToText(folder / "out" / "C65_01_22.wav"), "--workdir", work, "--image", image});
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    // This step needs what the earlier ones left: the patch and free.ini in the work folder, and
    // the ring files in out.
    const TonvaleRun check =
        RunTonvale({"check", image, ToText(folder / "ring_package.vkp"), "--workdir", work, "--rings", out});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// On Windows these names are devices or streams, which would swallow the output, hang or write into another file:
// each is refused before anything is opened. Elsewhere they are files like any other.
TEST(Cli, OutputsThatWindowsTakesAsDevicesOrStreamsAreRefusedThere) {
    const std::string device = " on Windows, not of a file; name another output file\n";
    const std::string stream =
        ": holds a colon past the drive, which Windows takes as a stream of a file, not as a "
        "file of its own; name another output file\n";
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string why;
    } cases[] = {
        {{"apply", "ff.bin", "p.vkp", "-o", "nul.bin"}, "nul.bin", ": is the name of the device NUL" + device},
        {{"apply", "ff.bin", "p.vkp", "-o", "COM1.bin"}, "COM1.bin", ": is the name of the device COM1" + device},
        {{"apply", "ff.bin", "p.vkp", "-o", "AUX.vkp"}, "AUX.vkp", ": is the name of the device AUX" + device},
        {{"apply", "ff.bin", "p.vkp", "-o", "CON"}, "CON", ": is the name of the device CON" + device},
        {{"apply", "ff.bin", "p.vkp", "-o", "LPT1"}, "LPT1", ": is the name of the device LPT1" + device},
        {{"apply", "ff.bin", "p.vkp", "-o", "ff.bin::$DATA"}, "ff.bin::$DATA", stream},
        {{"analyze", "ff.bin", "--save-log", "con.ini"}, "con.ini", ": is the name of the device CON" + device},
        {{"analyze", "ff.bin", "--table", "Lpt9 .tar.gz"}, "Lpt9 .tar.gz", ": is the name of the device LPT9" + device},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        WriteFileBytes(dir / "ff.bin", std::string(64, '\xFF'));
        WriteFileBytes(dir / "p.vkp", "000000: 00\r\n");
        const TonvaleRun run = RunTonvale(c.args, dir.Path());
        if (kNamesDevices) {
            EXPECT_EQ(run.exitCode, 2) << c.output;
            EXPECT_EQ(run.err, "tonvale: " + c.output + c.why);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), std::string(64, '\xFF'));
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                names.push_back(ToText(entry.path().filename()));
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"ff.bin", "p.vkp"})) << c.output;
        } else {
            EXPECT_NE(run.exitCode, 2) << c.output << run.err;
            EXPECT_TRUE(std::filesystem::is_regular_file(dir / c.output)) << c.output;
        }
    }
}

TEST(CliExtract, ANumberThatNoRowShowsExtractsNothing) {
    const TempDir dir;
    SmallRit(dir / "C65.bin");
    std::filesystem::create_directory(dir / "out");

    // 00 is a valid row, but the last row is 0B, so 7F matches none. The folder must stay empty,
    // which means that the numbers are all checked before the first file is written.
    const TonvaleRun run =
        RunTonvale({"extract", "C65.bin", "--to", "out", "--rit-min", "3", "--ring", "00", "--ring", "7F"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tonvale: --ring 7F: no row of the ring table has this number\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST(CliExtract, MakesAMissingFolderWithItsParents) {
    const TempDir dir;
    SmallRit(dir / "C65.bin");
    const TonvaleRun run = RunTonvale({"extract", "C65.bin", "--to", "new/rings", "--rit-min", "3"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir / "new" / "rings" / "C65_01_22.wav").size(), 100u);
}

TEST(CliExtract, AFileInTheWayOfTheFolderIsAnError) {
    const TempDir dir;
    SmallRit(dir / "C65.bin");
    WriteFileBytes(dir / "taken", "x");
    const TonvaleRun run = RunTonvale({"extract", "C65.bin", "--to", "taken/rings", "--rit-min", "3"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    // Only the start of the message is compared, since the text after the last colon gives a
    // reason that may be worded differently on each system.
    EXPECT_TRUE(run.err.starts_with("tonvale: " + (dir / "taken" / "rings").string() + ": cannot be made a folder: "))
        << run.err;
    // The file that blocks the folder must survive with its content unchanged.
    EXPECT_EQ(ReadFileBytes(dir / "taken"), "x");
}

TEST(CliPack, WithoutFreeIniStopsWith1) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "rings");
    WriteFileBytes(dir / "rings" / "C65_00_01.srt", std::string(16, '\x01'));

    const TonvaleRun run = RunTonvale({"pack", "rings/C65_00_01.srt"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // With no --workdir, free.ini is looked for in the folder the command runs in, not in the one
    // that holds the ring file.
    EXPECT_TRUE(run.out.starts_with("File with free blocks " + dir.Path().string())) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "ring_package.vkp"));
}

TEST(CliPack, UsesTheWorkDirForFreeIniAndThePatchAndTheCallersFolderForTheRest) {
    const TempDir dir;
    std::filesystem::create_directories(dir / "here" / "rings");
    std::filesystem::create_directory(dir / "work");
    WriteFileBytes(dir / "work" / "free.ini", "RIT:100000\r\nNUM:2\r\nSTR:000000\r\n200000-20FFFF ;64k\r\n");
    WriteFileBytes(dir / "here" / "rings" / "C65_00_01.srt", "0123456789abcdef");

    // The relative work folder is resolved from \"here\", the caller's folder, as are the ring
    // file and the table. Only free.ini and the patch belong to the work folder.
    const TonvaleRun run =
        RunTonvale({"pack", "rings/C65_00_01.srt", "--workdir", "../work/", "--table", "t.txt"}, dir / "here");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\n" + (dir / "here" / "rings" / "C65_00_01.srt").string() + "\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "work" / "ring_package.vkp"));
    // Number 00 and id 01 come from the file name C65_00_01.srt. The entry is at the RIT address
    // for ring 00, the data goes to the start of the free block at 200000, and 16 is the length of
    // the file.
    EXPECT_EQ(ReadFileBytes(dir / "here" / "t.txt"),
              kStartUpTable.substr(0, kStartUpTable.find('\n') + 1) + "00\t01\tsrt (3)\t100000\t200000\t200000\t16\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "here" / "ring_package.vkp"));
}

TEST(CliApply, WritesAPatchedCopyAndLeavesTheImage) {
    const TempDir dir;
    const std::string image(32, '\x11');
    WriteFileBytes(dir / "ff.bin", image);
    // The second line gives old and new bytes, the third only a new one. Addresses are
    // hexadecimal: 00001F is 31, the last byte of the 32-byte image, so this also covers a write
    // that ends exactly at the end.
    WriteFileBytes(dir / "p.vkp", "#pragma disable warn_no_old_on_apply\r\n000002: 1111 ABCD\r\n00001F: 00\r\n");

    const TonvaleRun run = RunTonvale({"apply", "ff.bin", "p.vkp", "-o", "out.bin"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string expected = image;
    expected[2] = '\xAB';
    expected[3] = '\xCD';
    expected[31] = '\0';
    EXPECT_EQ(ReadFileBytes(dir / "out.bin"), expected);
    EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), image);
}

TEST(CliApply, ABadLineWritesNothing) {
    const TempDir dir;
    WriteFileBytes(dir / "ff.bin", std::string(32, '\x11'));
    WriteFileBytes(dir / "p.vkp", "000000: 22\r\n000002: 1112 ABCD\r\n");

    const TonvaleRun run = RunTonvale({"apply", "ff.bin", "p.vkp", "-o", "out.bin"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "tonvale: " + (dir / "p.vkp").string() + ": line 2: the image holds 11 at 000003, the line expects 12\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
}

TEST(CliApply, UndoWritesTheOldBytesBackOrRefusesNamingTheLine) {
    const TempDir dir;
    const std::string image(32, '\x11');
    WriteFileBytes(dir / "ff.bin", image);
    WriteFileBytes(dir / "p.vkp", "; old and new\r\n000002: 1111 ABCD\r\n00001F: 11 00\r\n");
    ASSERT_EQ(RunTonvale({"apply", "ff.bin", "p.vkp", "-o", "patched.bin"}, dir.Path()).exitCode, 0);

    const TonvaleRun undo = RunTonvale({"apply", "--undo", "patched.bin", "p.vkp", "-o", "back.bin"}, dir.Path());
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(ReadFileBytes(dir / "back.bin"), image);

    // The unpatched image does not hold the new bytes.
    const TonvaleRun twice = RunTonvale({"apply", "--undo", "ff.bin", "p.vkp", "-o", "again.bin"}, dir.Path());
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err,
              "tonvale: " + (dir / "p.vkp").string() +
                  ": line 2: the image holds 11 at 000002, the line expects AB (2 bytes of the line differ)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "again.bin"));
}

TEST(CliApply, RefusesToWriteOverTheImage) {
    const TempDir dir;
    const std::string image(32, '\x11');
    WriteFileBytes(dir / "ff.bin", image);
    WriteFileBytes(dir / "p.vkp", "000000: 22\r\n");
    // Different spellings of the same file must all be refused, so comparing the two arguments as
    // text would not be enough.
    std::vector<std::string> outs = {"ff.bin", "./ff.bin"};
    if (kMakesLinks) {
        std::filesystem::create_symlink(dir / "ff.bin", dir / "link.bin");
        outs.push_back("link.bin");
    }
#ifdef _WIN32
    outs.push_back("FF.BIN");  // the same file where names are compared without case
#endif

    for (const std::string& out : outs) {
        const TonvaleRun run = RunTonvale({"apply", "ff.bin", "p.vkp", "-o", out}, dir.Path());
        EXPECT_EQ(run.exitCode, 2) << out;
        EXPECT_NE(run.err.find("is the image itself"), std::string::npos) << run.err;
    }
    // Checked once after all the attempts, since a single one that wrote would leave its change
    // behind.
    EXPECT_EQ(ReadFileBytes(dir / "ff.bin"), image);
}

TEST(CliUi, DrawsProgressOnlyWhenAskedAndClearsIt) {
    Session session;
    session.progress = {0, 200, 100};
    std::ostringstream quiet;
    std::ostringstream terminal;
    CliUi off(session, quiet, false);
    CliUi on(session, terminal, true);
    EXPECT_TRUE(off.PumpsNothing());  // so the search leaves its calls out
    EXPECT_FALSE(on.PumpsNothing());
    on.Pump();  // a command this short shows no bar
    EXPECT_EQ(terminal.str(), "");

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    off.Pump();
    on.Pump();
    EXPECT_EQ(terminal.str(), "\r[" + std::string(20, '#') + std::string(20, ' ') + "] 50%  ");
    session.progress.position = 200;
    on.Pump();  // within the redraw interval: not drawn again
    off.EndProgress();
    on.EndProgress();
    EXPECT_EQ(quiet.str(), "");
    const std::string drawn = terminal.str();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '#'), 20);
    EXPECT_EQ(drawn.substr(drawn.size() - 52), "\r" + std::string(50, ' ') + "\r");
}

}  // namespace
}  // namespace tonvale::testing
