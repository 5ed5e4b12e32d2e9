#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "core/number_text.h"
#include "tests/cli/run_tonvale.h"
#include "tests/sound/sound_fixtures_midi.h"
#include "tests/support/json_archive.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::testing {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Lines(const std::string& text, const std::string& eol = "\n") {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(eol, begin)) != std::string::npos; begin = end + eol.size())
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t begin = 0;
    for (std::size_t end; (end = row.find('\t', begin)) != std::string::npos; begin = end + 1)
        cells.push_back(row.substr(begin, end - begin));
    cells.push_back(row.substr(begin));
    return cells;
}

// The object a run printed: one line of JSON, kept for the schema check after the suite.
Json JsonOf(const TonvaleRun& run) {
    ArchiveJson(run.out);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out.substr(0, 2000);
    return Json::parse(run.out);
}

// The same command without and with --json, in one folder.
struct TwoRuns {
    TonvaleRun plain;
    TonvaleRun json;
    Json object;
};
TwoRuns RunBoth(std::vector<std::string> args, const std::filesystem::path& cwd) {
    TwoRuns runs;
    runs.plain = RunTonvale(args, cwd);
    args.push_back("--json");
    runs.json = RunTonvale(args, cwd);
    runs.object = JsonOf(runs.json);
    return runs;
}

// The log in the object is the plain run's stdout, line for line; the exit code and stderr are the plain run's.
void ExpectSameEnd(const TonvaleRun& plain, const TonvaleRun& json, const Json& object) {
    EXPECT_EQ(json.exitCode, plain.exitCode);
    EXPECT_EQ(json.err, plain.err);
    EXPECT_EQ(object["log"].get<std::vector<std::string>>(), Lines(plain.out));
}
void ExpectSameEnd(const TwoRuns& runs) {
    ExpectSameEnd(runs.plain, runs.json, runs.object);
}

// The rows of the object agree with the table file of the same run: one per row, header aside, with the row's
// cells, and a record's numbers are those its cells show.
void ExpectRowsOfTable(const Json& rings, const std::string& tableText) {
    const std::vector<std::string> table = Lines(tableText);
    ASSERT_EQ(rings.size() + 1, table.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Json& row = rings[i];
        const std::vector<std::string> cells = Cells(table[i + 1]);
        EXPECT_EQ(row["cells"].get<std::vector<std::string>>(), cells) << table[i + 1];
        if (!row["record"].get<bool>()) continue;
        for (const char* key : {"number", "id", "type", "entry", "link", "offset", "size"})
            ASSERT_TRUE(row[key].is_number_integer()) << key << " of " << table[i + 1];
        EXPECT_EQ(Hex2(row["number"].get<int>()), cells[0]);
        EXPECT_EQ(Hex2(row["id"].get<int>()), cells[1]);
        EXPECT_EQ(Hex6(row["entry"].get<std::int64_t>()), cells[3]);
        if (row["size"].get<int>() == 0) continue;
        EXPECT_EQ(Hex6(row["link"].get<std::int64_t>()), cells[4]);
        EXPECT_EQ(Hex6(row["offset"].get<std::int64_t>()), cells[5]);
        EXPECT_EQ(std::to_string(row["size"].get<int>()), cells[6]);
        if (row["kind"] == "srt") {
            EXPECT_EQ("srt (" + std::to_string(row["notes"].get<int>()) + ")", cells[2]);
        }
    }
}

// The log lines that a list of stretches stands for, as the analysis writes them.
std::vector<std::string> StretchLines(const Json& stretches, const std::string& prefix, const std::string& unit) {
    std::vector<std::string> lines;
    for (const Json& s : stretches)
        lines.push_back(prefix + Hex6(s["start"].get<std::int64_t>()) + "-" + Hex6(s["end"].get<std::int64_t>()) +
                        " ;" + std::to_string(s["size"].get<std::int64_t>()) + unit);
    return lines;
}

// The lines of the log after a heading, up to the next empty line.
std::vector<std::string> Section(const std::vector<std::string>& log, const std::string& heading, int skip) {
    auto it = std::find(log.begin(), log.end(), heading);
    EXPECT_NE(it, log.end()) << heading;
    if (it == log.end()) return {};
    it += 1 + skip;
    return {it, std::find(it, log.end(), std::string())};
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::regex& pattern) {
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return std::regex_match(line, pattern); });
    return found;
}

// A small image of one RIT: every ring kind, empty slots, gaps of erased and of written bytes, an entry whose
// data lie outside the image (a row without a record) and an erased stretch far from the rings.
ffgen::PlacedRit SmallImage(const std::filesystem::path& path) {
    ffgen::ImageBuilder image;
    image.Noise(0, image.Size(), 3).Signature().Run(0x500000, 0x9000, 0xFF);
    const ffgen::PlacedRit rit =
        image.Rit(0x200000, 0x200100,
                  {ffgen::Srt(0x01, 30), ffgen::X01(0x02, 64), ffgen::Wav(0x03, 900), ffgen::EmptySlot(0x04),
                   ffgen::Mid(0x05, 1200), ffgen::WithGap(ffgen::Srt(0x06, 8), 40, 0xFF),
                   ffgen::WithGap(ffgen::Wav(0x07, 300), 24, 0x5A), ffgen::Mid(0x08, 500), ffgen::Wav(0x09, 10)});
    image.Entry(rit.rings[8].entry, 0x09, RingType::Wav, image.Pointer(image.Size() - 2));
    image.WriteTo(path);
    return rit;
}

TEST(JsonAnalyze, AgreesWithTheLogAndTheTableOfTheSameRun) {
    const TempDir dir;
    ffgen::RealisticImage().WriteTo(dir / "real.bin");
    SmallImage(dir / "small.bin");
    const std::vector<std::vector<std::string>> cases = {
        {"real.bin", "--all-rits", "--log-gaps", "--search-free"},
        {"real.bin", "--filter"},
        {"small.bin", "--rit-min", "5", "--log-gaps", "--search-free", "--free-len", "4000"},
        {"small.bin", "--rit-min", "5", "--filter", "--no-check-gaps", "--log-gaps"},
    };
    for (const std::vector<std::string>& flags : cases) {
        SCOPED_TRACE(flags[0] + " " + flags[1]);
        std::vector<std::string> args = {"analyze"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"--table", "table.txt", "--save-log", "saved.ini"});
        const TonvaleRun plain = RunTonvale(args, dir.Path());
        const std::string table = ReadFileBytes(dir / "table.txt");
        const std::string saved = ReadFileBytes(dir / "saved.ini");
        args.push_back("--json");
        const TonvaleRun run = RunTonvale(args, dir.Path());
        const Json json = JsonOf(run);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        ExpectSameEnd(plain, run, json);
        EXPECT_EQ(ReadFileBytes(dir / "table.txt"), table);
        EXPECT_EQ(ReadFileBytes(dir / "saved.ini"), saved);

        std::vector<std::string> keys;
        for (const auto& [key, value] : json.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"schema", "command", "stopped", "error", "image", "rits", "rings",
                                                  "gaps", "ring_space", "free_blocks", "log"}));
        EXPECT_EQ(json["schema"], 1);
        EXPECT_TRUE(json["stopped"].is_null());
        EXPECT_TRUE(json["error"].is_null());
        EXPECT_EQ(json["image"]["path"], (dir / flags[0]).string());
        EXPECT_EQ(json["image"]["size"], std::filesystem::file_size(dir / flags[0]));
        ExpectRowsOfTable(json["rings"], table);

        const std::vector<std::string> log = Lines(plain.out);
        EXPECT_EQ(log.front(), ";" + json["image"]["model"].get<std::string>());
        std::vector<std::string> runLines;
        for (const Json& rit : json["rits"])
            runLines.push_back(";" + Hex6(rit["offset"].get<std::int64_t>()) + "-" +
                               Hex6(rit["end"].get<std::int64_t>()) + " ;" + std::to_string(rit["entries"].get<int>()) +
                               " rings");
        EXPECT_EQ(runLines, Matching(log, std::regex(";[0-9A-F]{6}-[0-9A-F]{6} ;[0-9]+ rings")));
        EXPECT_EQ(StretchLines(json["ring_space"], "", "b"), Section(log, ";RING SPACE:", 1));
        EXPECT_FALSE(json["ring_space"].empty());
        if (std::find(flags.begin(), flags.end(), "--log-gaps") != flags.end()) {
            EXPECT_EQ(StretchLines(json["gaps"], ";", "b "), Section(log, ";GAPS:", 1));
        }
        if (std::find(flags.begin(), flags.end(), "--search-free") != flags.end()) {
            EXPECT_EQ(StretchLines(json["free_blocks"], ";", " b"), Section(log, ";(!May be on FFS_A or EEPROM!)", 0));
            EXPECT_FALSE(json["free_blocks"].empty());
        } else {
            EXPECT_TRUE(json["free_blocks"].is_null());
        }
    }
}

// The records are the rings as the image holds them, and a row whose data lie outside the image has none.
TEST(JsonAnalyze, RecordsGiveEachRingWhereTheImageHoldsIt) {
    const TempDir dir;
    const ffgen::PlacedRit rit = SmallImage(dir / "small.bin");
    const Json json = JsonOf(RunTonvale({"analyze", "small.bin", "--rit-min", "5", "--json"}, dir.Path()));
    const Json& rings = json["rings"];
    ASSERT_EQ(rings.size(), rit.rings.size());
    const char* kinds[] = {"srt", "x01", "wav", "empty", "mid", "srt", "wav", "mid"};
    for (std::size_t n = 0; n + 1 < rit.rings.size(); ++n) {
        const ffgen::PlacedRing& placed = rit.rings[n];
        const Json& row = rings[n];
        ASSERT_TRUE(row["record"].get<bool>()) << n;
        EXPECT_EQ(row["number"], n);
        EXPECT_EQ(row["id"], placed.id);
        EXPECT_EQ(row["kind"], kinds[n]) << n;
        EXPECT_EQ(row["type"], placed.type);
        EXPECT_EQ(row["entry"], placed.entry);
        EXPECT_EQ(row["link"], placed.link);
        EXPECT_EQ(row["offset"], placed.offset);
        EXPECT_EQ(row["size"], placed.size);
        EXPECT_EQ(row["notes"], placed.type == RingType::Srt ? Json((placed.size - 4) / 4) : Json()) << n;
        EXPECT_TRUE(row["first_copy"].is_null());
    }
    EXPECT_EQ(rings.back()["cells"][2], "?");
    EXPECT_FALSE(rings.back()["record"].get<bool>());
}

TEST(JsonExtract, NamesEveryRingFileWritten) {
    const TempDir dir;
    SmallImage(dir / "small.bin");
    const TwoRuns runs = RunBoth({"extract", "small.bin", "--to", "rings", "--rit-min", "5"}, dir.Path());
    ASSERT_EQ(runs.plain.exitCode, 0) << runs.plain.err;
    ExpectSameEnd(runs);
    EXPECT_EQ(runs.object["to"], (dir / "rings").string());
    std::vector<std::string> listed;
    for (const auto& file : std::filesystem::directory_iterator(dir / "rings")) listed.push_back(file.path().string());
    std::vector<std::string> files = runs.object["files"].get<std::vector<std::string>>();
    std::sort(listed.begin(), listed.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, listed);
    EXPECT_NE(runs.plain.out.find("done. " + std::to_string(files.size()) + "ring(s)"), std::string::npos);
}

// A ring set with a duplicate and a blank, an image with an empty RIT and erased flash, and its free.ini.
struct PackFixture {
    TempDir dir;
    ffgen::RingSet set = ffgen::RingSet("C65")
                             .Ring(0, 0x11, "wav", 3000)
                             .Ring(1, 0x12, "mid", 800)
                             .Ring(2, 0x13, "mid", 64)
                             .Duplicate(3, 0x14, "wav", 0)
                             .Blank(4)
                             .Ring(5, 0x15, "wav", 40);
    PackFixture() {
        set.WriteTo(dir / "rings");
        ffgen::ImageBuilder image(0xE00000);
        image.Signature().Rit(0x100000, 0x100100, ffgen::EmptySlots(8));
        image.WriteTo(dir / "ff.bin");
        WriteFileBytes(dir / "free.ini", "RIT:100000\r\nNUM:8\r\n300000-30FFFF ;64k\r\n");
    }
    [[nodiscard]] std::string RingFile() const { return set.PathOf(dir / "rings", 1).string(); }
};

TEST(JsonPack, GivesEachRingsPlaceTheDuplicatesAndThePatch) {
    const PackFixture f;
    for (const bool withImage : {true, false}) {
        SCOPED_TRACE(withImage ? "--image" : "without old bytes");
        std::vector<std::string> args = {"pack", f.RingFile(), "--log-dup", "--table", "table.txt"};
        if (withImage) args.insert(args.end(), {"--image", "ff.bin"});
        const TwoRuns runs = RunBoth(args, f.dir.Path());
        ASSERT_EQ(runs.plain.exitCode, 0) << runs.plain.out << runs.plain.err;
        ExpectSameEnd(runs);
        const Json& json = runs.object;
        ExpectRowsOfTable(json["rings"], ReadFileBytes(f.dir / "table.txt"));

        // "--log-dup" lists each ring that has copies with the numbers of its copies: "03: 00 05".
        Json duplicates = Json::array();
        const std::regex copies("([0-9A-F]{2}):((?: [0-9A-F]{2})*)");
        for (const std::string& line : Lines(runs.plain.out)) {
            std::smatch match;
            if (!std::regex_match(line, match, copies)) continue;
            const std::string list = match[2];
            for (std::size_t at = 1; at < list.size(); at += 3) {
                const int number = HexToInt(list.substr(at, 2));
                duplicates.push_back(
                    {{"number", number},
                     {"file", f.set.PathOf(f.dir / "rings", static_cast<std::uint8_t>(number)).string()},
                     {"first_copy", HexToInt(match[1].str())}});
            }
        }
        ASSERT_EQ(duplicates.size(), 1u) << runs.plain.out;
        EXPECT_EQ(json["duplicates"], duplicates);

        std::map<int, Json> byNumber;
        for (const Json& row : json["rings"]) byNumber[row["number"].get<int>()] = row;
        ASSERT_EQ(byNumber.size(), 6u);
        const int copy = duplicates[0]["number"];
        const int first = duplicates[0]["first_copy"];
        EXPECT_EQ((std::set<int>{copy, first}), (std::set<int>{0, 3}));
        EXPECT_EQ(byNumber[copy]["first_copy"], first);
        EXPECT_EQ(byNumber[copy]["link"], byNumber[first]["link"]);
        EXPECT_EQ(byNumber[copy]["size"], 0);
        for (const auto& [number, row] : byNumber) {
            EXPECT_EQ(row["file"], f.set.PathOf(f.dir / "rings", static_cast<std::uint8_t>(number)).string());
            if (number != copy) {
                EXPECT_TRUE(row["first_copy"].is_null()) << number;
            }
        }
        EXPECT_EQ(byNumber[4]["kind"], "empty");

        const Json& patch = json["patch"];
        EXPECT_EQ(patch["path"], (f.dir / "ring_package.vkp").string());
        EXPECT_EQ(patch["old_bytes"], withImage);
        EXPECT_EQ(patch["image"], withImage ? Json((f.dir / "ff.bin").string()) : Json());
        const std::regex dataLine(withImage ? "[0-9A-F]{6}: ([0-9A-F]{2})+ ([0-9A-F]{2})+"
                                            : "[0-9A-F]{6}: ([0-9A-F]{2})+");
        EXPECT_EQ(patch["data_lines"],
                  Matching(Lines(ReadFileBytes(f.dir / "ring_package.vkp"), "\r\n"), dataLine).size());
    }
}

// apply and check of the packer's patch, and check of one that writes outside the free blocks.
TEST(JsonApplyAndCheck, ReportWhatTheyWroteAndTheVerdict) {
    const PackFixture f;
    const Json pack = JsonOf(RunTonvale({"pack", f.RingFile(), "--image", "ff.bin", "--json"}, f.dir.Path()));
    const std::int64_t dataLines = pack["patch"]["data_lines"].get<std::int64_t>();

    const TwoRuns apply = RunBoth({"apply", "ff.bin", "ring_package.vkp", "-o", "copy.bin"}, f.dir.Path());
    ASSERT_EQ(apply.plain.exitCode, 0) << apply.plain.err;
    ExpectSameEnd(apply);
    EXPECT_EQ(apply.object["out"], (f.dir / "copy.bin").string());
    EXPECT_EQ(apply.object["undo"], false);
    EXPECT_EQ(apply.object["data_lines"], dataLines);
    EXPECT_NE(
        apply.plain.out.find(std::to_string(apply.object["bytes_written"].get<std::int64_t>()) + " bytes written, " +
                             std::to_string(apply.object["bytes_changed"].get<std::int64_t>()) + " changed"),
        std::string::npos);
    const TwoRuns undo = RunBoth({"apply", "copy.bin", "ring_package.vkp", "-o", "back.bin", "--undo"}, f.dir.Path());
    ASSERT_EQ(undo.plain.exitCode, 0) << undo.plain.err;
    ExpectSameEnd(undo);
    EXPECT_EQ(undo.object["undo"], true);
    EXPECT_EQ(ReadFileBytes(f.dir / "back.bin"), ReadFileBytes(f.dir / "ff.bin"));

    const TwoRuns safe = RunBoth({"check", "ff.bin", "ring_package.vkp", "--rings", "rings"}, f.dir.Path());
    EXPECT_EQ(safe.plain.exitCode, 0) << safe.plain.out << safe.plain.err;
    ExpectSameEnd(safe);
    EXPECT_EQ(safe.object["safe"], true);
    EXPECT_EQ(safe.object["rings"], (f.dir / "rings").string());

    WriteFileBytes(f.dir / "outside.vkp", "000010: 00\r\n");
    const TwoRuns unsafe = RunBoth({"check", "ff.bin", "outside.vkp", "--with", "ring_package.vkp"}, f.dir.Path());
    EXPECT_EQ(unsafe.plain.exitCode, 1) << unsafe.plain.out << unsafe.plain.err;
    ExpectSameEnd(unsafe);
    EXPECT_EQ(unsafe.object["safe"], false);
    EXPECT_EQ(unsafe.object["with"], Json::array({(f.dir / "ring_package.vkp").string()}));
    EXPECT_TRUE(unsafe.object["stopped"].is_null());

    // Each point is the log's "ok: " or "NOT OK: " line with the faults under it, and the reasons are the verdict's.
    for (const TwoRuns* check : {&safe, &unsafe}) {
        std::vector<std::string> lines;
        for (const Json& warning : check->object["warnings"]) lines.push_back("warning: " + warning.get<std::string>());
        std::vector<std::string> reasons;
        for (const Json& point : check->object["points"]) {
            lines.push_back((point["ok"].get<bool>() ? "ok: " : "NOT OK: ") + point["headline"].get<std::string>());
            for (const Json& fault : point["faults"]) lines.push_back("    " + fault["text"].get<std::string>());
            if (!point["ok"].get<bool>()) reasons.push_back(point["reason"]);
        }
        EXPECT_EQ(check->object["reasons"].get<std::vector<std::string>>(), reasons);
        std::vector<std::string> log = Lines(check->plain.out);
        const std::string verdict = log.back();
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(check->object["summary"].size()));
        log.pop_back();
        EXPECT_EQ(log, lines);
        std::string joined;
        for (const std::string& reason : reasons) joined += (joined.empty() ? "" : "; ") + reason;
        EXPECT_EQ(verdict, reasons.empty() ? "Verdict: safe to flash" : "Verdict: NOT safe to flash: " + joined);
    }
    const Json& points = unsafe.object["points"];
    const auto outside = std::find_if(points.begin(), points.end(), [](const Json& p) { return !p["ok"].get<bool>(); });
    ASSERT_NE(outside, points.end());
    EXPECT_EQ((*outside)["reason"], "writes outside the free blocks");
    ASSERT_EQ((*outside)["faults"].size(), 1u) << unsafe.plain.out;
    EXPECT_EQ((*outside)["faults"][0]["lines"], Json::array({1}));
}

// An error is an object with the message and the file it names, and the log as far as the command got; a
// foreseen stop says why, with its log. Exit codes and stderr are those of the same run without --json.
TEST(JsonErrors, AnErrorOrAStopIsOneObjectWithTheLogSoFar) {
    const PackFixture f;
    SmallImage(f.dir / "small.bin");
    ffgen::ImageBuilder(7'999'999).Signature().WriteTo(f.dir / "short.bin");
    std::filesystem::create_directory(f.dir / "folder");
    std::filesystem::create_directory(f.dir / "empty");
    WriteFileBytes(f.dir / "far.vkp", "F00000: 00\r\n");
    const std::string root = f.dir.Path().string() + std::string(1, std::filesystem::path::preferred_separator);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* file;     // the error's file within the folder; nullptr: no error
        const char* stopped;  // how the reason of a stop begins; nullptr: no stop
    } cases[] = {
        {{"analyze", "missing.bin"}, 2, "missing.bin", nullptr},
        {{"analyze", "small.bin", "--rit-min", "5", "--search-free", "--free-len", "lots"}, 2, "", nullptr},
        {{"analyze", "small.bin", "--rit-min", "5", "--table", "folder"}, 2, "folder", nullptr},
        {{"analyze"}, 2, "", nullptr},
        {{"apply", "ff.bin", "far.vkp", "-o", "copy.bin"}, 2, "far.vkp", nullptr},
        {{"check", "ff.bin", "missing.vkp", "--workdir", "."}, 2, "missing.vkp", nullptr},
        {{"analyze", "short.bin"}, 1, nullptr, "the image is not supported"},
        {{"analyze", "ff.bin"}, 1, nullptr, "no RIT found"},
        {{"extract", "small.bin", "--to", "out", "--rit-min", "5", "--ring", "7F"},
         1,
         nullptr,
         "no row of the ring table has a number given with --ring"},
        {{"pack", f.RingFile(), "--workdir", "empty"},
         1,
         nullptr,
         "free.ini is missing or names no RIT address or page size"},
        {{"pack", f.RingFile(), "--image", "small.bin"}, 1, nullptr, "free.ini does not belong to this image: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const TwoRuns runs = RunBoth(c.args, f.dir.Path());
        EXPECT_EQ(runs.plain.exitCode, c.exitCode) << runs.plain.err;
        ExpectSameEnd(runs);
        const Json& json = runs.object;
        EXPECT_EQ(json["command"], c.args[0]);
        if (c.stopped)
            EXPECT_TRUE(json["stopped"].get<std::string>().starts_with(c.stopped)) << json["stopped"];
        else
            EXPECT_TRUE(json["stopped"].is_null()) << json["stopped"];
        if (!c.file) {
            EXPECT_TRUE(json["error"].is_null());
            continue;
        }
        ASSERT_TRUE(json["error"].is_object());
        EXPECT_EQ("tonvale: " + json["error"]["message"].get<std::string>(), Lines(runs.json.err).front());
        EXPECT_EQ(json["error"]["file"], *c.file ? Json(root + c.file) : Json());
    }
}

// add-old-bytes and fit say what they wrote; a MIDI file is fitted by every build.
TEST(JsonPatchAndSound, AddOldBytesAndFitSayWhatTheyWrote) {
    const PackFixture f;
    ASSERT_EQ(RunTonvale({"pack", f.RingFile()}, f.dir.Path()).exitCode, 0);
    const TwoRuns old = RunBoth({"add-old-bytes", "ff.bin", "ring_package.vkp", "-o", "old.vkp"}, f.dir.Path());
    ASSERT_EQ(old.plain.exitCode, 0) << old.plain.err;
    ExpectSameEnd(old);
    EXPECT_EQ(old.object["out"], (f.dir / "old.vkp").string());

    WriteFileBytes(f.dir / "song.mid", TextHeavyMidi(130));
    const TwoRuns fit = RunBoth({"fit", "song.mid", "-o", "ring.mid"}, f.dir.Path());
    ASSERT_EQ(fit.plain.exitCode, 0) << fit.plain.err;
    ExpectSameEnd(fit);
    const Json& json = fit.object;
    EXPECT_EQ(json["kind"], "mid");
    EXPECT_EQ(json["bytes"], std::filesystem::file_size(f.dir / "ring.mid"));
    EXPECT_TRUE(json["encoding"].is_null());
    EXPECT_NE(fit.plain.out.find((json["cut"].get<bool>() ? "Cut at " : "The whole song fits")), std::string::npos);

#ifndef _WIN32
    const TwoRuns render = RunBoth({"render", "ring.mid", "-o", "ring.wav"}, f.dir.Path());
    ASSERT_EQ(render.plain.exitCode, 0) << render.plain.err;
    ExpectSameEnd(render);
    std::ostringstream seconds;
    seconds << std::fixed << std::setprecision(2) << render.object["seconds"].get<double>();
    EXPECT_NE(
        render.plain.out.find(": " + seconds.str() + " s, " + std::to_string(render.object["channels"].get<int>()) +
                              " channels at " + std::to_string(render.object["rate"].get<int>()) + " Hz"),
        std::string::npos)
        << render.plain.out;
#endif
}

#ifndef _WIN32
// A path whose bytes are no UTF-8 still gives JSON, those bytes replaced.
TEST(JsonErrors, APathThatIsNoUtf8StillGivesJson) {
    const TempDir dir;
    const TonvaleRun run = RunTonvale({"analyze", "bad\xFF.bin", "--json"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    const Json json = JsonOf(run);
    EXPECT_EQ(json["error"]["file"], (dir / "bad\xEF\xBF\xBD.bin").string());
}
#endif

}  // namespace
}  // namespace tonvale::testing
