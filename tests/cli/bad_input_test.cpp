// Hostile and broken inputs and outputs, run through the real binary as a user would: each case says what the
// user sees (exit code, stderr, the last line of the log) and that no file but the chosen outputs changed.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "core/records.h"
#include "tests/cli/run_tonvale.h"
#include "tests/support/permissions.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/realistic_image.h"

namespace tonvale::testing {
namespace {

namespace fs = std::filesystem;

// The realistic image, its saved log as free.ini and a set of four of its rings, made once.
struct Shared {
    TempDir dir;
    Shared() {
        ffgen::RealisticImage().WriteTo(dir / "ff.bin");
        EXPECT_EQ(RunTonvale({"analyze", "ff.bin", "--save-log", "free.ini"}, dir.Path()).exitCode, 0);
        EXPECT_EQ(RunTonvale({"extract", "ff.bin", "--to", "all"}, dir.Path()).exitCode, 0);
        fs::create_directory(dir / "rings");
        for (const char* name : {"ff_00_0C.mid", "ff_01_0D.wav", "ff_02_0E.mid", "ff_03_0F.srt"})
            fs::copy_file(dir / "all" / name, dir / "rings" / name);
    }
};

const Shared& SharedFiles() {
    static const Shared shared;
    return shared;
}

void WithImage(const fs::path& dir) {
    fs::create_hard_link(SharedFiles().dir / "ff.bin", dir / "ff.bin");
}

// free.ini and rings/ as the packer takes them; rings/ff_00_0C.mid is the ring file to choose.
void WithRingSet(const fs::path& dir) {
    fs::copy_file(SharedFiles().dir / "free.ini", dir / "free.ini");
    fs::copy(SharedFiles().dir / "rings", dir / "rings");
}

void WithFifo(const fs::path& path) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

// The ring set with free.ini a link to target.
std::function<void(const fs::path&)> RingSetWithFreeIniLinkedTo(const char* target) {
    return [target](const fs::path& dir) {
        WithRingSet(dir);
        fs::remove(dir / "free.ini");
        fs::create_symlink(target, dir / "free.ini");
    };
}

void WithPatch(const fs::path& dir, std::string_view text) {
    WriteFileBytes(dir / "p.vkp", text);
}

// Every file below dir as what it is: a folder, a link and its target, a FIFO, or a regular file's bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        std::string what = "other";
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            what = "folder";
        else if (fs::is_fifo(status))
            what = "fifo";
        else if (fs::is_regular_file(status))
            what = "file " + std::to_string(std::hash<std::string>{}(ReadFileBytes(it->path())));
        files[fs::relative(it->path(), dir).string()] = what + " mode " + std::to_string(int(status.permissions()));
    }
    return files;
}

std::string LastLine(const std::string& text) {
    std::string body = text;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    return body.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
}

std::string Replaced(std::string text, const std::string& folder) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
    return text;
}

struct Case {
    const char* name;
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> args;  // run in the case's folder; "@" stands for the folder's absolute path
    int exitCode;
    std::string err;                        // the whole of stderr; "@" stands for the folder
    std::string lastOut;                    // the last line of the log on stdout; empty for none
    std::vector<std::string> outputs = {};  // the files below the folder that may change, or folders of them
    RunLimits limits = {};
    std::function<void(const fs::path&, const TonvaleRun&)> check = {};  // what else the case shows
};

void RunCase(const Case& c) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string folder = dir.Path().string();
    c.setup(dir.Path());
    std::map<std::string, std::string> before = Snapshot(dir.Path());
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Replaced(arg, folder));

    const auto start = std::chrono::steady_clock::now();
    const TonvaleRun run = RunTonvale(args, dir.Path(), c.limits);
    // A generous bound for a loaded machine: the point is that nothing blocks or reads without end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, Replaced(c.err, folder));
    EXPECT_EQ(LastLine(run.out), c.lastOut);

    std::map<std::string, std::string> after = Snapshot(dir.Path());
    for (const std::string& output : c.outputs)
        for (auto* files : {&before, &after})
            std::erase_if(
                *files, [&](const auto& file) { return file.first == output || file.first.starts_with(output + "/"); });
    EXPECT_EQ(after, before) << "files other than the outputs changed";
    if (c.check) c.check(dir.Path(), run);
}

void PatchIsARegularFile(const fs::path& dir, const TonvaleRun&) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "ring_package.vkp")));
}

const std::string kNotAnInput = ": is an input of this command; name another output file\n";
const std::string kAnalysisEnd = "90B72B-92B92B ;131585b";  // the realistic image's last stretch of ring space
const std::string kPackEnd = "908000-90B65D ;13917b";       // the last free block the four rings leave

// An 8,000,000-byte image whose one RIT has 200 entries that all point into the image's last six bytes: a RIT
// that yields no ring record.
void WithRitOfNothing(const fs::path& dir) {
    ffgen::ImageBuilder image;
    image.Signature();
    const std::int64_t end = image.Size() - 3;
    for (int i = 0; i < 200; ++i)
        image.Entry(0x10000 + 8 * i, static_cast<std::uint8_t>(1 + i % 100), RingType::Mid, image.Pointer(end));
    image.WriteTo(dir / "norec.bin");
}

void WithCutImage(const fs::path& dir, std::int64_t size) {
    const std::string bytes = ReadFileBytes(SharedFiles().dir / "ff.bin");
    WriteFileBytes(dir / "cut.bin", std::string_view(bytes).substr(0, static_cast<std::size_t>(size)));
}

void WithFilledImage(const fs::path& dir, std::int64_t size, char fill) {
    WriteFileBytes(dir / "filled.bin", std::string(static_cast<std::size_t>(size), fill));
}

const Case kCases[] = {
    // Outputs that name an input, by any name.
    {"save-log over the image",
     WithImage,
     {"analyze", "ff.bin", "--save-log", "ff.bin"},
     2,
     "tonvale: @/ff.bin" + kNotAnInput,
     ""},
    {"table over a link to the image",
     [](const fs::path& d) {
         WithImage(d);
         fs::create_symlink("ff.bin", d / "ff.link");
     },
     {"analyze", "ff.bin", "--table", "ff.link"},
     2,
     "tonvale: @/ff.link: is the same file as @/ff.bin, an input of this command; name another output file\n",
     ""},
    {"table over a hard link to the image, named through ..",
     [](const fs::path& d) {
         WithImage(d);
         fs::create_hard_link(d / "ff.bin", d / "ff.hard");
         fs::create_directory(d / "sub");
     },
     {"extract", "ff.bin", "--to", "out", "--table", "sub/../ff.hard"},
     2,
     "tonvale: @/ff.hard: is the same file as @/ff.bin, an input of this command; name another output file\n",
     ""},
    {"apply's output over its patch",
     [](const fs::path& d) {
         WithImage(d);
         WithPatch(d, "000010: AA\r\n");
     },
     {"apply", "ff.bin", "p.vkp", "-o", "p.vkp"},
     2,
     "tonvale: @/p.vkp" + kNotAnInput,
     ""},
    {"pack's table over free.ini",
     WithRingSet,
     {"pack", "rings/ff_00_0C.mid", "--table", "free.ini"},
     2,
     "tonvale: @/free.ini" + kNotAnInput,
     ""},
    {"pack's table over a ring file of the set",
     WithRingSet,
     {"pack", "rings/ff_00_0C.mid", "--table", "rings/ff_03_0F.srt"},
     2,
     "tonvale: @/rings/ff_03_0F.srt" + kNotAnInput,
     ""},
    {"one file for two outputs",
     WithImage,
     {"analyze", "ff.bin", "--table", "t.txt", "--save-log", "./t.txt"},
     2,
     "tonvale: @/t.txt: is also named for another output of this command; name two different files\n",
     ""},
    {"one file for two outputs, by two names",
     [](const fs::path& d) {
         WithImage(d);
         WriteFileBytes(d / "t.txt", "an old table\n");
         fs::create_hard_link(d / "t.txt", d / "t.hard");
     },
     {"analyze", "ff.bin", "--table", "t.txt", "--save-log", "t.hard"},
     2,
     "tonvale: @/t.hard: is also named for another output of this command; name two different files\n",
     ""},
    {"an empty output path",
     WithImage,
     {"analyze", "ff.bin", "--save-log", ""},
     2,
     "tonvale: usage: --save-log: an empty path names no file\nRun 'tonvale --help' for more information.\n",
     ""},
    {"an empty work folder path",
     WithRingSet,
     {"pack", "rings/ff_00_0C.mid", "--workdir", ""},
     2,
     "tonvale: usage: --workdir: an empty path names no folder\nRun 'tonvale --help' for more information.\n",
     ""},

    // Names the program makes in a folder: a link planted there, at the result or where a fixed temporary name
    // would be, is never written through; a FIFO there is replaced, not written into.
    {"links at the patch's name and at the old temporary name",
     [](const fs::path& d) {
         WithRingSet(d);
         WriteFileBytes(d / "mine.txt", "the user's own file");
         fs::create_symlink("mine.txt", d / "ring_package.vkp");
         fs::create_symlink("mine.txt", d / "ring_package.vkp.tmp");
     },
     {"pack", "rings/ff_00_0C.mid"},
     0,
     "",
     kPackEnd,
     {"ring_package.vkp"},
     {},
     PatchIsARegularFile},
    {"a FIFO at the patch's name",
     [](const fs::path& d) {
         WithRingSet(d);
         WithFifo(d / "ring_package.vkp");
     },
     {"pack", "rings/ff_00_0C.mid"},
     0,
     "",
     kPackEnd,
     {"ring_package.vkp"},
     {},
     PatchIsARegularFile},
    {"a FIFO at a ring file's name",
     [](const fs::path& d) {
         WithImage(d);
         fs::create_directory(d / "out");
         WithFifo(d / "out" / "ff_00_0C.mid");
     },
     {"extract", "ff.bin", "--to", "out", "--ring", "00"},
     0,
     "",
     "done. 1ring(s) succesfully extracted (1184b)",
     {"out/ff_00_0C.mid"},
     {},
     [](const fs::path& d, const TonvaleRun&) {
         EXPECT_EQ(ReadFileBytes(d / "out" / "ff_00_0C.mid"),
                   ReadFileBytes(SharedFiles().dir / "rings" / "ff_00_0C.mid"));
     }},

    // Outputs that are no regular files are written into; a link is followed and stays.
    {"table into /dev/full",
     WithImage,
     {"analyze", "ff.bin", "--table", "/dev/full"},
     2,
     "tonvale: /dev/full: No space left on device\n",
     kAnalysisEnd,
     {},
     {},
     [](const fs::path&, const TonvaleRun&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
    {"table to /dev/stdout, after the log",
     WithImage,
     {"analyze", "ff.bin", "--table", "/dev/stdout"},
     0,
     "",
     "B3\t3A\tsrt (83)\t880598\t92B7DC\t92B7DC\t336",
     {},
     {},
     [](const fs::path&, const TonvaleRun& run) {
         EXPECT_NE(run.out.find(kAnalysisEnd + "\n\xE2\x84\x96\tid\t"), std::string::npos) << "the log, then the table";
     }},
    {"table through a link",
     [](const fs::path& d) {
         WithImage(d);
         fs::create_directory(d / "elsewhere");
         WriteFileBytes(d / "elsewhere" / "t.txt", "old");
         fs::create_symlink("elsewhere/t.txt", d / "t.link");
     },
     {"analyze", "ff.bin", "--table", "t.link"},
     0,
     "",
     kAnalysisEnd,
     {"elsewhere/t.txt"},
     {},
     [](const fs::path& d, const TonvaleRun&) {
         EXPECT_TRUE(ReadFileBytes(d / "elsewhere" / "t.txt").starts_with("\xE2\x84\x96\tid\t"));
     }},

    // Inputs that are no regular files are refused at once.
    {"a FIFO as the image",
     [](const fs::path& d) { WithFifo(d / "ff.bin"); },
     {"analyze", "ff.bin"},
     2,
     "tonvale: @/ff.bin: is a FIFO (a named pipe), not a regular file\n",
     ""},
    {"a device as the image",
     [](const fs::path&) {},
     {"analyze", "/dev/zero"},
     2,
     "tonvale: /dev/zero: is a device, not a regular file\n",
     ""},
    {"a FIFO as the patch",
     [](const fs::path& d) {
         WithImage(d);
         WithFifo(d / "p.vkp");
     },
     {"apply", "ff.bin", "p.vkp", "-o", "out.bin"},
     2,
     "tonvale: @/p.vkp: is a FIFO (a named pipe), not a regular file\n",
     ""},
    {"a FIFO as free.ini",
     [](const fs::path& d) {
         WithRingSet(d);
         fs::remove(d / "free.ini");
         WithFifo(d / "free.ini");
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: is a FIFO (a named pipe), not a regular file\n",
     ""},
    {"/dev/zero as free.ini",
     RingSetWithFreeIniLinkedTo("/dev/zero"),
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: is a device, not a regular file\n",
     ""},
    {"a FIFO in the ring set",
     [](const fs::path& d) {
         WithRingSet(d);
         WithFifo(d / "rings" / "ff_04_10.mid");
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/rings/ff_04_10.mid: is a FIFO (a named pipe), not a regular file\n",
     "Reading rings..."},

    // Control characters of a folder's name stay inside the patch's comment line and the log's lines.
    {"a line break and a data line in the ring folder's name",
     [](const fs::path& d) {
         fs::copy_file(SharedFiles().dir / "free.ini", d / "free.ini");
         fs::copy(SharedFiles().dir / "rings", d / "r\n000010: DEADBEEF ;");
     },
     {"pack", "r\n000010: DEADBEEF ;/ff_00_0C.mid"},
     0,
     "",
     kPackEnd,
     {"ring_package.vkp"},
     {},
     [](const fs::path& d, const TonvaleRun&) {
         const std::string patch = ReadFileBytes(d / "ring_package.vkp");
         EXPECT_NE(patch.find("\r\n;" + d.string() + "/r\\x0A000010: DEADBEEF ;/\r\n"), std::string::npos);
         EXPECT_EQ(patch.find("\n000010:"), std::string::npos);
     }},

    {"a line break and a key line in the extraction folder's name",
     WithImage,
     {"extract", "ff.bin", "--to", "x\nRIT:123456", "--save-log", "free.ini"},
     0,
     "",
     "done. 180ring(s) succesfully extracted (695113b)",
     {"x\nRIT:123456", "free.ini"},
     {},
     [](const fs::path& d, const TonvaleRun&) {
         const std::string log = ReadFileBytes(d / "free.ini");
         EXPECT_NE(log.find("\r\nextracting to " + d.string() + "/x\\x0ARIT:123456/...\r\n"), std::string::npos);
         EXPECT_EQ(log.find("\nRIT:123456"), std::string::npos);
     }},

    // A read error after the file opened.
    {"free.ini that fails when read",
     RingSetWithFreeIniLinkedTo("/proc/self/mem"),
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: Input/output error\n",
     ""},
    {"a patch that fails when read, applied",
     [](const fs::path& d) {
         WithImage(d);
         fs::create_symlink("/proc/self/mem", d / "p.vkp");
     },
     {"apply", "ff.bin", "p.vkp", "-o", "out.bin"},
     2,
     "tonvale: @/p.vkp: Input/output error\n",
     ""},
    {"a patch that fails when read, checked",
     [](const fs::path& d) {
         WithRingSet(d);
         WithImage(d);
         fs::create_symlink("/proc/self/mem", d / "p.vkp");
     },
     {"check", "ff.bin", "p.vkp"},
     2,
     "tonvale: @/p.vkp: Input/output error\n",
     ""},

    // Messages that say what failed.
    {"an option that is no number",
     WithImage,
     {"analyze", "ff.bin", "--rit-min", "abc"},
     2,
     "tonvale: --rit-min: 'abc' is not a valid integer value\n",
     ";Searching RITs..."},
    {"terminal controls and a line break in a file's name",
     [](const fs::path&) {},
     {"analyze", "x\x1B[31m\nred.bin"},
     2,
     "tonvale: @/x\\x1B[31m\\x0Ared.bin: No such file or directory\n",
     ""},
    {"a ring file whose number is no hex",
     [](const fs::path& d) {
         WithRingSet(d);
         fs::copy_file(d / "rings" / "ff_03_0F.srt", d / "rings" / "ff_ZZ_01.srt");
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/rings/ff_ZZ_01.srt: 'ZZ' is not a valid integer value\n",
     "Reading rings..."},
    {"a patch on a full disk",
     WithRingSet,
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/ring_package.vkp: File too large\n",
     kPackEnd,
     {},
     {.fileSize = 8192}},
    {"a table on a full disk",
     WithImage,
     {"analyze", "ff.bin", "--table", "t.txt"},
     2,
     "tonvale: @/t.txt: File too large\n",
     kAnalysisEnd,
     {},
     {.fileSize = 4096}},
    {"the log on a full disk",
     WithImage,
     {"analyze", "ff.bin"},
     2,
     "tonvale: standard output: File too large\n",
     ";A40008-A40418 ;130",  // the log's first 100 bytes, as far as it fit
     {},
     {.fileSize = 100}},
    {"a NUL and binary bytes in a patch line",
     [](const fs::path& d) {
         WithImage(d);
         WithPatch(d, std::string("000010: DE\0AD\x01\xFF\r\n", 18));
     },
     {"apply", "ff.bin", "p.vkp", "-o", "out.bin"},
     2,
     "tonvale: @/p.vkp: line 1: 'DE\\x00AD\\x01\\xFF' is not hexadecimal\n",
     ""},
    {"extract from a RIT that yields no ring record",
     WithRitOfNothing,
     {"extract", "norec.bin", "--to", "out"},
     1,
     "tonvale: @/norec.bin: its RIT gave no ring record; no ring file was written\n",
     ";start-end ; size"},

    // Images of every size and shape.
    {"an empty image",
     [](const fs::path& d) { WriteFileBytes(d / "cut.bin", ""); },
     {"analyze", "cut.bin"},
     1,
     "",
     ";FF is NOT SUPPORTED ..."},
    {"one byte below the smallest size",
     [](const fs::path& d) { WithCutImage(d, 7'999'999); },
     {"analyze", "cut.bin"},
     1,
     "",
     ";FF is NOT SUPPORTED ..."},
    {"one byte above the largest size",
     [](const fs::path& d) {
         WithCutImage(d, 16'777'216);
         std::ofstream(d / "cut.bin", std::ios::binary | std::ios::app) << 'x';
     },
     {"analyze", "cut.bin"},
     1,
     "",
     ";FF is NOT SUPPORTED ..."},
    {"all 0x00",
     [](const fs::path& d) { WithFilledImage(d, 8'000'000, '\0'); },
     {"analyze", "filled.bin"},
     1,
     "",
     ";FF is NOT SUPPORTED ..."},
    {"all 0xFF",
     [](const fs::path& d) { WithFilledImage(d, 16'777'216, '\xFF'); },
     {"analyze", "filled.bin"},
     1,
     "",
     ";FF is NOT SUPPORTED ..."},
    {"cut inside the first RIT",
     [](const fs::path& d) { WithCutImage(d, 0x880004); },
     {"analyze", "cut.bin"},
     1,
     "",
     "Cant find any RITs! Hmm... wrong FF?"},
    {"cut behind the first RIT, its rings gone",
     [](const fs::path& d) { WithCutImage(d, 0x8805A0); },
     {"extract", "cut.bin", "--to", "out"},
     0,
     "",
     "done. 17ring(s) succesfully extracted (0b)",
     {"out"}},
    {"a RIT that yields no ring record", WithRitOfNothing, {"analyze", "norec.bin"}, 0, "", ";start-end ; size"},

    // Limits far above any real file.
    {"free.ini larger than any",
     [](const fs::path& d) {
         WithRingSet(d);
         fs::resize_file(d / "free.ini", (16 << 20) + 1);
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: holds more than 16777216 bytes, more than any file of its kind; it was not read\n",
     ""},
    {"free.ini of more lines than any",
     [](const fs::path& d) {
         WithRingSet(d);
         std::string lines;
         for (int i = 0; i < 200'001; ++i) lines += "\r\n";
         WriteFileBytes(d / "free.ini", lines);
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: has 200001 lines, more than the 200000 a free-blocks file may have; it was not read\n",
     ""},
    {"a page size that splits the blocks into too many pieces",
     [](const fs::path& d) {
         WithRingSet(d);
         WriteFileBytes(d / "free.ini", "RIT:880000\r\nNUM:180\r\nSTR:000000\r\nMUL:000001\r\n900000-9FFFFF ;x\r\n");
     },
     {"pack", "rings/ff_00_0C.mid"},
     2,
     "tonvale: @/free.ini: its page size MUL:000001 splits the free blocks into 1048575 pieces, more than the 262144 a "
     "packing run takes; nothing was packed\n",
     ""},
};

TEST(BadInput, EachEndsClearlyAndChangesOnlyItsOutputs) {
    for (const Case& c : kCases) RunCase(c);
}

// What file permissions refuse; runs as a user they bind.
TEST(BadInput, AReadOnlyWorkFolderIsNamedAsUser) {
    TONVALE_SKIP_UNLESS_PERMISSIONS_BIND();
    RunCase({"a read-only work folder",
             [](const fs::path& d) {
                 WithRingSet(d);
                 fs::permissions(d, fs::perms::owner_write, fs::perm_options::remove);
             },
             {"pack", "rings/ff_00_0C.mid"},
             2,
             "tonvale: @: cannot create a file for ring_package.vkp in this folder: Permission denied\n",
             kPackEnd});
}

// Too little memory ends the command with a message, not an abort. The sanitizers reserve more address space
// than any limit that could show this.
TEST(BadInput, TooLittleMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
    RunCase({"16 MiB of memory for a 16 MiB image",
             WithImage,
             {"analyze", "ff.bin", "--table", "t.txt"},
             2,
             "tonvale: not enough memory to go on; the command was ended\n",
             "",
             {"t.txt"},
             {.addressSpace = 16 << 20}});
}

// Two packing runs into one work folder: each ends with the whole patch in place, or says that the other
// holds the folder. Never a mix, never a run that fails with its patch on disk.
TEST(BadInput, TwoPacksAtOnceIntoOneWorkFolder) {
    const TempDir dir;
    WithRingSet(dir.Path());
    ASSERT_EQ(RunTonvale({"pack", "rings/ff_00_0C.mid"}, dir.Path()).exitCode, 0);
    const std::string whole = ReadFileBytes(dir / "ring_package.vkp");
    const std::string held = "tonvale: " + dir.Path().string() +
                             ": another run of the program is working in this folder; try again when it ends\n";
    for (int round = 0; round < 5; ++round) {
        TonvaleProcess first({"pack", "rings/ff_00_0C.mid"}, dir.Path());
        TonvaleProcess second({"pack", "rings/ff_00_0C.mid"}, dir.Path());
        for (const TonvaleRun& run : {first.Wait(), second.Wait()}) {
            if (run.exitCode == 0)
                EXPECT_EQ(run.err, "");
            else
                EXPECT_EQ(run.err, held);
        }
        EXPECT_EQ(ReadFileBytes(dir / "ring_package.vkp"), whole);
    }
    EXPECT_EQ(Snapshot(dir.Path()).size(), 7u) << "free.ini, rings/ with its four files and the patch";
}

// SIGTERM and SIGINT while a large output is being written: the run ends by the signal, and neither the
// output nor a temporary file is left.
TEST(BadInput, ASignalLeavesNoTemporaryFile) {
    const TempDir dir;
    {
        std::ofstream image(dir / "big.bin", std::ios::binary);
        image.seekp((256 << 20) - 1);
        image.put('\0');
    }
    WithPatch(dir.Path(), "000010: AA\r\n");
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.Path())) found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> inputs = names();
    // The output is being written once the run holds a file of the folder open that is none of its inputs: a
    // temporary file, or one that has no name yet.
    const fs::path folder = fs::canonical(dir.Path());
    const auto writing = [&](pid_t pid) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            const fs::path target = fs::read_symlink(fd.path(), ec);
            if (!ec && target.parent_path() == folder && !inputs.contains(target.filename().string())) return true;
        }
        return false;
    };
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TonvaleProcess run({"apply", "big.bin", "p.vkp", "-o", "out.bin"}, dir.Path());
        const auto start = std::chrono::steady_clock::now();
        while (!writing(run.Pid()) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(writing(run.Pid())) << "the run wrote no output";
        kill(run.Pid(), signal);
        EXPECT_EQ(run.Wait().signal, signal);
        EXPECT_EQ(names(), inputs);
    }
}

}  // namespace
}  // namespace tonvale::testing
