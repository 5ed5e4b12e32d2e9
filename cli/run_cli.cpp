#include "cli/run_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/watched_output.h"
#include "core/command.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/platform.h"
#include "sound/midi_synth.h"
#include "sound/wav_encoding.h"

namespace tonvale {
namespace {

// A std::string rather than a plain literal, because the footers of analyze, extract and pack are
// joined to it with +. The footers of apply, check and demo spell out their own codes, whose
// meanings differ, so a change here does not reach them.
const std::string kExitCodes =
    "Exit codes: 0 the command reached its regular end; 1 a foreseen stop (image not supported, no RIT found,\n"
    "no free.ini, no room for a ring); 2 an error (input/output, a text that is not a number, bad usage), with\n"
    "the message on stderr as \"tonvale: <what failed>: <why>\".";

// The parsed arguments of every command; only the chosen command's are used.
struct Arguments {
    bool json = false;
    AnalyzeArgs analyze;
    ExtractArgs extract;
    PackArgs pack;
    ApplyArgs apply;
    OldBytesArgs oldBytes;
    CheckArgs check;
    DemoArgs demo;
    RenderArgs render;
    FitArgs fit;
};

// A ring number as the table's first column shows it: two upper-case hex digits ("a" stands for "0A").
std::string RingNumberCheck(std::string& text) {
    // Taking the character as unsigned char matters: isxdigit is undefined for negative values,
    // which the bytes of non-ASCII UTF-8 text are where char is signed.
    const auto isHex = [](unsigned char c) { return std::isxdigit(c) != 0; };
    // The text is refused before it is altered, so the message quotes what was typed. "123" fails
    // on its length and "g" on the digit test.
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), isHex))
        return "'" + text + "' is not a ring number (one or two hex digits)";
    // As a CLI11 transform, this edits the option's value in place, and the empty string returned
    // at the end means accepted. The exact form matters because SaveRows compares the number with
    // the table cell as text: "1f" would match no row that shows "1F".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (text.size() == 1) text.insert(text.begin(), '0');
    return {};
}

// An empty path names no file: a flag given one would otherwise be taken as not given.
const CLI::Validator& NotEmpty() {
    // Made at the first call and then shared; each option copies it. The empty second argument
    // keeps the check from adding a description to the help text.
    static const CLI::Validator check(
        [](const std::string& text) {
            return text.empty() ? std::string("an empty path names no file") : std::string();
        },
        "");
    return check;
}

// What a path from the command line names. The text is UTF-8, as every argument is; CLI11's own checks hand it
// to the system in its narrow code page, which on Windows finds no name outside ASCII.
enum class PathKind { Nothing, Folder, Other };

PathKind KindOf(const std::string& text) {
    // The overload with an error code does not throw. It follows links, so a link to a folder
    // counts as a folder, and a link whose target is gone counts as Nothing, as does a path that
    // cannot be queried.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(ToPath(text), error);
    if (error || !std::filesystem::exists(status)) return PathKind::Nothing;
    return std::filesystem::is_directory(status) ? PathKind::Folder : PathKind::Other;
}

// A check that a path names something of the wanted kind, saying in CLI11's words what it names instead.
CLI::Validator PathCheck(PathKind wanted, const std::string& missing, const std::string& otherKind) {
    // The lambda copies the wanted kind and both messages, since the validator outlives this call.
    // CLI11 takes an empty result as a pass. With PathKind::Other wanted, a folder named rings
    // gives "File is actually a directory: rings".
    return CLI::Validator(
        [=](const std::string& text) {
            const PathKind kind = KindOf(text);
            if (kind == wanted) return std::string();
            return (kind == PathKind::Nothing ? missing : otherKind) + text;
        },
        "");
}

// Something that exists and is not a folder; what kind of file it must be, the command says.
const CLI::Validator& ExistingFile() {
    // An empty text gets no message of its own here: KindOf finds Nothing for it, so it is
    // reported as a file that does not exist.
    static const CLI::Validator check =
        PathCheck(PathKind::Other, "File does not exist: ", "File is actually a directory: ");
    return check;
}

// A folder that exists; an empty path is named as such rather than as a folder that does not exist.
const CLI::Validator& ExistingDir() {
    // Being static, this validator can be called from the lambda below without a capture, and it
    // is ready before the second one is built.
    static const CLI::Validator folder =
        PathCheck(PathKind::Folder, "Directory does not exist: ", "Directory is actually a file: ");
    static const CLI::Validator check(
        [](const std::string& text) {
            return text.empty() ? std::string("an empty path names no folder") : folder(text);
        },
        "");
    return check;
}

void AddJson(CLI::App& command, bool& json) {
    command.add_flag("--json", json,
                     "print the result as one JSON object instead of the log (docs/json.md), errors included");
}

void AddImage(CLI::App& command, std::string& image) {
    // Required, but not checked for existence: a wrong image path passes the parser and is left to
    // the command, unlike the RINGFILE of pack.
    command.add_option("IMAGE", image, "the FullFlash image (*.bin, *.fls)")->required()->type_name("");
}

// The options page's analysis controls, and the files written after the command.
void AddAnalysisFlags(CLI::App& command, AnalysisFlags& flags, ResultFiles& files) {
    // This value and that of --free-len stay text, so the parser accepts any word for them, and a
    // text that is not a number comes up later, in the command. capture_default_str copies the
    // field's present value into the help, so the defaults shown follow AnalysisFlags.
    command.add_option("--rit-min", flags.ritMin, "the text of the \"Search for RITs with more than\" box")
        ->capture_default_str();
    command.add_flag("--no-check-gaps", flags.noCheckGaps, "\"Check GAPs for free space\" unchecked (default checked)");
    command.add_flag("--search-free", flags.searchFree, "\"Search FF for free blocks\" checked (default unchecked)");
    command.add_option("--free-len", flags.freeLen, "the text of the \"at least ... bytes\" box")
        ->capture_default_str();
    command.add_flag("--log-gaps", flags.logGaps, "\"Log GAPs\" checked");
    command.add_flag("--all-rits", flags.allRits, "\"Log only first RIT\" unchecked (default checked)");
    command.add_flag("--filter", flags.filter, "\"Filter table\" checked");
    // The 7 is typed into the help text, while TableText writes Grid::kColumns cells, so a change
    // of the column count has to be made here too.
    command
        .add_option("--table", files.table, "write the ring table: header row first, 7 cells TAB-separated, LF, UTF-8")
        ->type_name("FILE")
        ->check(NotEmpty());
    command.add_option("--save-log", files.saveLog, "write the log as a free-blocks file (CR LF line ends)")
        ->type_name("FILE")
        ->check(NotEmpty());
}

CLI::App* AddAnalyze(CLI::App& app, AnalyzeArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("analyze", "Analyses an image: its RITs, rings, gaps and ring space");
    command->footer(
        "Runs the analysis as if IMAGE had been chosen in the open dialog. stdout: the log after the command, one\n"
        "log line per line. A run that ends in an error still prints the log and writes --table and --save-log\n"
        "as far as it got.\n\n" +
        kExitCodes);
    AddImage(*command, args.image);
    AddAnalysisFlags(*command, args.flags, args.files);
    AddJson(*command, json);
    return command;
}

CLI::App* AddExtract(CLI::App& app, ExtractArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("extract", "Analyses an image, then writes its rings to files");
    command->footer(
        "Analyses IMAGE, then \"save all\" into DIR, or \"save this\" once for each table row whose number column\n"
        "is NN. Files are named MASK_NN_II.ext. stdout: the log (analysis lines, then extraction lines).\n\n" +
        kExitCodes);
    AddImage(*command, args.image);
    command->add_option("--to", args.to, "the folder the ring files go to; made, with its parents, when missing")
        ->required()
        ->type_name("DIR");
    command->add_option("--ring", args.rings, "only the rings whose table row shows this number (repeatable)")
        ->type_name("NN")
        ->allow_extra_args(false)
        ->transform(CLI::Validator(RingNumberCheck, ""));
    command->add_flag("--no-mask", args.noMask, "\"Add FF name as mask\" unchecked (default checked)");
    AddAnalysisFlags(*command, args.flags, args.files);
    AddJson(*command, json);
    return command;
}

CLI::App* AddPack(CLI::App& app, PackArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("pack", "Packs a set of ring files into ring_package.vkp");
    command->footer(
        "Packs the set of RINGFILE (every ring file of its mask in its folder) into the free blocks of\n"
        "DIR/free.ini and writes DIR/ring_package.vkp, as if the program had been started in DIR: DIR is the\n"
        "work directory and the current directory of the run. stdout: the log after the command.\n\n" +
        kExitCodes);
    command->add_option("RINGFILE", args.ringFile, "any ring file of the set")
        ->required()
        ->type_name("")
        ->check(ExistingFile());
    command->add_option("--workdir", args.workDir, "the work directory, with free.ini (default: the current directory)")
        ->type_name("DIR")
        ->check(ExistingDir());
    command->add_flag("--fill-free", args.fillFree, "\"Fill free space by 0xFF\" checked");
    command->add_flag("--log-dup", args.logDup, "\"Log duplicates\" checked");
    command->add_option("--table", args.table, "write the ring table after the packing run, as for analyze")
        ->type_name("FILE")
        ->check(NotEmpty());
    command
        ->add_option("--image", args.image,
                     "the image free.ini belongs to: every data line also carries its current bytes as old bytes")
        ->type_name("IMAGE")
        ->check(NotEmpty());
    AddJson(*command, json);
    return command;
}

CLI::App* AddApply(CLI::App& app, ApplyArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("apply", "Writes a copy of an image with a patch applied");
    command->footer(
        "Writes OUT, a copy of IMAGE with the new bytes of PATCH applied; IMAGE is never changed. PATCH holds\n"
        "data lines \"AAAAAA: NEWHEX\" or \"AAAAAA: OLDHEX NEWHEX\" (old bytes must match the image) in the\n"
        "outside patchers' whole format: \"+OFFSET\"/\"-OFFSET\" lines, \"#pragma\" lines, comments after \";\",\n"
        "\"//\" or \"#\" and between \"/*\" and \"*/\", CR LF, LF or CR line ends. A line outside the image, a line\n"
        "the format does not allow, old bytes that differ, or two lines that write one byte with different values\n"
        "are errors naming the line; nothing is written then. With --undo every data line must carry old bytes\n"
        "and IMAGE must hold its new bytes; OUT gets the old bytes back.\n"
        "Exit codes: 0 written; 1 the patch writes nothing, so nothing was written; 2 an error.");
    command->add_option("IMAGE", args.image, "the FullFlash image")->required()->type_name("");
    command->add_option("PATCH", args.patch, "the patch file, e.g. ring_package.vkp")->required()->type_name("");
    command->add_option("-o,--out", args.out, "the patched copy to write")->required()->type_name("OUT");
    command->add_flag("--undo", args.undo, "take the patch back out: write its old bytes where its new bytes are");
    AddJson(*command, json);
    return command;
}

CLI::App* AddOldBytes(CLI::App& app, OldBytesArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand(
        "add-old-bytes", "Writes a copy of a patch whose data lines carry an image's bytes as old bytes");
    command->footer(
        "Writes OUT, a copy of PATCH in which every data line without old bytes carries IMAGE's current bytes at\n"
        "its addresses as old bytes (\"AAAAAA: NEWHEX\" becomes \"AAAAAA: OLDHEX NEWHEX\"), so that the patch can be\n"
        "checked against IMAGE and undone; all else stays as it was. A patch packed without --image becomes the\n"
        "one pack --image writes. IMAGE and PATCH are never changed. Exit codes: 0 written; 2 an error.");
    command->add_option("IMAGE", args.image, "the FullFlash image the patch is for")->required()->type_name("");
    command->add_option("PATCH", args.patch, "the patch file, e.g. ring_package.vkp")->required()->type_name("");
    command->add_option("-o,--out", args.out, "the patch with old bytes to write")->required()->type_name("OUT");
    AddJson(*command, json);
    return command;
}

CLI::App* AddCheck(CLI::App& app, CheckArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("check", "Says whether a patch is safe to flash into its image");
    command->footer(
        "Applies PATCH to a copy of IMAGE in memory (IMAGE is never written) and checks that DIR/free.ini\n"
        "belongs to IMAGE, that the patch writes something, that every write lies inside the image, that old\n"
        "bytes match it, that every written byte lies inside a free block of DIR/free.ini or inside the RIT, that\n"
        "the patched copy's RIT holds its entries, each empty or leading to data that read back as its kind\n"
        "requires, with --rings, that every ring file of the packed set reads back byte for byte, and with\n"
        "--with, that no other patch writes a byte that PATCH writes. stdout: one line per check, the faults\n"
        "under it, then the verdict.\n"
        "Exit codes: 0 safe to flash; 1 not safe (each reason named); 2 an error.");
    AddImage(*command, args.image);
    command->add_option("PATCH", args.patch, "the patch file, e.g. ring_package.vkp")->required()->type_name("");
    command
        ->add_option("--workdir", args.workDir,
                     "the folder with the free.ini the patch was packed from (default: the current directory)")
        ->type_name("DIR")
        ->check(ExistingDir());
    command->add_option("--rings", args.rings, "the folder of the ring set that was packed")
        ->type_name("FOLDER")
        ->check(ExistingDir());
    command
        ->add_option("--with", args.others,
                     "another patch flashed into the same image; no byte may be written by both (repeatable)")
        ->type_name("OTHER.vkp")
        ->allow_extra_args(false);
    AddJson(*command, json);
    return command;
}

CLI::App* AddDemo(CLI::App& app, DemoArgs& args) {
    CLI::App* command = app.add_subcommand("demo", "The whole road on a synthetic image");
    command->footer(
        "Makes a synthetic image in DIR, analyses it, saves the log as DIR/free.ini, extracts all rings into\n"
        "DIR/rings, packs them back, applies the patch to a copy and checks the patch as `check` does. Prints one\n"
        "line per step and a one-line verdict; each step's whole log goes to DIR/STEP.log.\n"
        "Exit codes: 0 a good verdict; 1 a bad one; 2 an error.");
    // Neither required nor checked: RunDemo makes the folder when it is missing, and an empty text
    // leads to a new temporary folder, just as leaving it out does.
    command->add_option("DIR", args.dir, "the folder to work in (default: a new temporary folder, printed)")
        ->type_name("");
    command->add_flag("--verbose", args.verbose, "print every step's whole log as well");
    return command;
}

// A sample rate a ring or a sound card can have.
CLI::Option* AddRate(CLI::App& command, int& rate, const std::string& what) {
    return command.add_option("--rate", rate, what)->type_name("HZ")->check(CLI::Range(1000, 192000));
}

CLI::App* AddRender(CLI::App& app, RenderArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("render", "Writes what a ring file sounds like as a WAV file");
    command->footer(
        "Writes OUT.wav, 16-bit PCM: a wav ring decoded whatever its encoding, a mid ring played through a GM\n"
        "soundfont. srt and x01 rings are refused. Exit codes: 0 written; 2 an error.");
    command->add_option("RING", args.ring, "the ring file (.wav, .mid)")
        ->required()
        ->type_name("")
        ->check(ExistingFile());
    command->add_option("-o,--out", args.out, "the WAV file to write")
        ->required()
        ->type_name("OUT.wav")
        ->check(NotEmpty());
    AddRate(*command, args.rate, "the rate to write (default: a WAV's own, 22050 for MIDI)");
    command
        ->add_option("--soundfont", args.soundfont,
                     std::string("the GM soundfont for MIDI (default: ") + kDefaultSoundfont + ")")
        ->type_name("FILE")
        ->check(ExistingFile());
    AddJson(*command, json);
    return command;
}

CLI::App* AddFit(CLI::App& app, FitArgs& args, bool& json) {
    CLI::App* command = app.add_subcommand("fit", "Makes a ring of at most 16384 bytes from a sound or MIDI file");
    command->footer(
        "A sound file (WAV, FLAC, Ogg, MP3 ...) becomes a mono WAV ring: mixed down, resampled, cut with a fade\n"
        "to what fits (or to S seconds), in the encoding and rate of IMAGE's own wav rings with --like, else in\n"
        "IMA ADPCM at 8000 Hz. A MIDI file becomes a MIDI ring: shrunk losslessly, then cut before a note if it\n"
        "is still too large. Says how many seconds fit before it writes. Exit codes: 0 written; 2 an error.");
    command->add_option("INPUT", args.input, "the sound or MIDI file")
        ->required()
        ->type_name("")
        ->check(ExistingFile());
    command->add_option("-o,--out", args.out, "the ring file to write (.wav or .mid)")
        ->required()
        ->type_name("RING")
        ->check(NotEmpty());
    command->add_option("--seconds", args.seconds, "at most this long")->type_name("S")->check(CLI::PositiveNumber);
    AddRate(*command, args.rate, "the ring's rate (default: --like's, else 8000)");
    command
        ->add_option("--encoding", args.encoding,
                     "the ring's encoding: " + EncodingNames() + " (default: --like's, else ima-adpcm)")
        ->type_name("ENC")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return EncodingNamed(text) ? std::string() : "'" + text + "' is none of " + EncodingNames();
            },
            ""));
    command->add_option("--like", args.like, "an image whose wav rings show the encoding and rate")
        ->type_name("IMAGE")
        ->check(ExistingFile());
    AddJson(*command, json);
    return command;
}

// What the arguments chose, as far as an error that ends the run outside a command needs to know.
struct Chosen {
    std::string command;  // empty: none was named
    bool json = false;
};

int UsageError(const Console& console, const Chosen& chosen, const std::string& why) {
    console.err << "tonvale: usage: " << why << "\nRun 'tonvale --help' for more information.\n";
    if (chosen.json) console.out << FailureJson(chosen.command, {"usage: " + why, ""});
    return 2;
}

// Each command: its name, what adds it to the parser, and what runs it with the parsed arguments.
struct Command {
    std::string_view name;
    CLI::App* (*add)(CLI::App&, Arguments&);
    int (*run)(const Arguments&, const Console&);
};

constexpr std::array kCommands = {
    Command{"analyze", [](CLI::App& app, Arguments& a) { return AddAnalyze(app, a.analyze, a.json); },
            [](const Arguments& a, const Console& c) { return RunAnalyze(a.analyze, c); }},
    Command{"extract", [](CLI::App& app, Arguments& a) { return AddExtract(app, a.extract, a.json); },
            [](const Arguments& a, const Console& c) { return RunExtract(a.extract, c); }},
    Command{"pack", [](CLI::App& app, Arguments& a) { return AddPack(app, a.pack, a.json); },
            [](const Arguments& a, const Console& c) { return RunPack(a.pack, c); }},
    Command{"apply", [](CLI::App& app, Arguments& a) { return AddApply(app, a.apply, a.json); },
            [](const Arguments& a, const Console& c) { return RunApply(a.apply, c); }},
    Command{"add-old-bytes", [](CLI::App& app, Arguments& a) { return AddOldBytes(app, a.oldBytes, a.json); },
            [](const Arguments& a, const Console& c) { return RunAddOldBytes(a.oldBytes, c); }},
    Command{"check", [](CLI::App& app, Arguments& a) { return AddCheck(app, a.check, a.json); },
            [](const Arguments& a, const Console& c) { return RunCheck(a.check, c); }},
    Command{"demo", [](CLI::App& app, Arguments& a) { return AddDemo(app, a.demo); },
            [](const Arguments& a, const Console& c) { return RunDemo(a.demo, c); }},
    Command{"render", [](CLI::App& app, Arguments& a) { return AddRender(app, a.render, a.json); },
            [](const Arguments& a, const Console& c) { return RunRender(a.render, c); }},
    Command{"fit", [](CLI::App& app, Arguments& a) { return AddFit(app, a.fit, a.json); },
            [](const Arguments& a, const Console& c) { return RunFit(a.fit, c); }},
};

int Run(const std::vector<std::string>& args, const Console& console, Chosen& chosen) {
    CLI::App app("Tonvale: analyses FullFlash images, extracts their rings and packs ring files into a patch.",
                 "tonvale");
    app.require_subcommand(1);
    // Flags are written "--flag" on every system; a word beginning with "/" is a path, also on Windows.
    app.allow_windows_style_options(false);
    app.footer(kExitCodes);
    app.set_version_flag("--version", "tonvale " TONVALE_VERSION, "print the version and exit");

    const auto named = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& c) { return !args.empty() && c.name == args.front(); });
    const bool isNamed = named != kCommands.end();
    // A usage error is given as JSON too when the arguments ask for it, though they do not parse.
    chosen = {isNamed ? args.front() : "", std::find(args.begin(), args.end(), "--json") != args.end()};
    // CLI11 itself would only say that a command is required.
    if (!args.empty() && !args.front().starts_with('-') && !isNamed) {
        std::string names;
        for (const Command& command : kCommands) names += (names.empty() ? "" : ", ") + std::string(command.name);
        return UsageError(console, chosen, "'" + args.front() + "' is not a command (" + names + ")");
    }

    // Only the named command is made, as the others could not parse anyway: making all nine costs a short
    // command's process a fifth of its time. Without a name (help, version) all of them are.
    Arguments parsed;
    std::vector<std::pair<const Command*, const CLI::App*>> made;
    for (const Command& command : kCommands)
        if (!isNamed || &command == &*named) made.emplace_back(&command, command.add(app, parsed));

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the arguments last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        console.out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        console.out << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return UsageError(console, chosen, e.what());
    }

    chosen.json = parsed.json;
    Console output = console;
    output.json = parsed.json;
    const auto ran = std::find_if(made.begin(), made.end(), [](const auto& m) { return m.second->parsed(); });
    return ran->first->run(parsed, output);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    FailWritesPastTheSizeLimit();
    const WatchedOutput watched(out);
    const Console console{out, err, err.rdbuf() == std::cerr.rdbuf() && StderrIsTerminal()};
    // Commands report their own errors; this catches those that arise around them (paths, result files, the
    // apply command) and anything a command let through, which must not end the process without a message.
    int code = 2;
    Chosen chosen;
    try {
        code = Run(args, console, chosen);
    } catch (...) {
        const Failure failure{FailureMessage(std::current_exception()), FailureFile(std::current_exception())};
        err << "tonvale: " << failure.message << '\n';
        if (chosen.json) out << FailureJson(chosen.command, failure);
    }
    // The log is the command's result: when it could not be written, the run did not succeed.
    if (!out.flush()) {
        err << "tonvale: standard output: " << watched.Reason() << '\n';
        return 2;
    }
    return code;
}

}  // namespace tonvale
