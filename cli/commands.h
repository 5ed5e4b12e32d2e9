#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tonvale {

// Where a command's output goes: the log (or its result as one JSON object) to out, errors (and the progress bar,
// when drawn) to err.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool drawProgress = false;  // err is a terminal
    bool json = false;          // out gets the JSON object instead of the log
};

// An error that ended a command: its message as stderr shows it, and the file it names (empty: none).
struct Failure {
    std::string message;
    std::string file;
};

// Files written from the state a command reached; empty: not wanted.
struct ResultFiles {
    std::string table;    // the ring table, TAB-separated, LF
    std::string saveLog;  // the log as a free-blocks file, CR LF
};

// The analysis options as the flags give them; each default is the option's design default.
struct AnalysisFlags {
    std::string ritMin = "100";
    bool noCheckGaps = false;
    bool searchFree = false;
    std::string freeLen = "16160";
    bool logGaps = false;
    bool allRits = false;
    bool filter = false;
};

struct AnalyzeArgs {
    std::string image;
    AnalysisFlags flags;
    ResultFiles files;
};

struct ExtractArgs {
    std::string image;
    std::string to;
    std::vector<std::string> rings;  // ring numbers as the table's first column shows them; empty: all
    bool noMask = false;
    AnalysisFlags flags;
    ResultFiles files;
};

struct PackArgs {
    std::string ringFile;
    std::string workDir;  // empty: the current directory
    bool fillFree = false;
    bool logDup = false;
    std::string table;
    std::string image;  // the image whose current bytes the patch carries as old bytes; empty: none
};

struct ApplyArgs {
    std::string image;
    std::string patch;
    std::string out;
    bool undo = false;  // write the old bytes back where the new bytes are
};

struct OldBytesArgs {
    std::string image;
    std::string patch;
    std::string out;
};

struct CheckArgs {
    std::string image;
    std::string patch;
    std::string workDir;              // empty: the current directory
    std::string rings;                // the packed ring set's folder; empty: not checked
    std::vector<std::string> others;  // --with: the user's other patches for the same image
};

struct DemoArgs {
    std::string dir;       // empty: a new temporary folder
    bool verbose = false;  // every step's whole log on stdout too
};

struct RenderArgs {
    std::string ring;
    std::string out;
    int rate = 0;           // 0: a WAV's own rate, the synthesizer's default for MIDI
    std::string soundfont;  // empty: the GM soundfont at its Debian path
};

struct FitArgs {
    std::string input;
    std::string out;
    std::optional<double> seconds;  // at most this long
    int rate = 0;                   // 0: the --like image's rings' rate, else 8000
    std::string encoding;           // empty: the --like image's rings' encoding, else IMA ADPCM
    std::string like;               // an image whose wav rings show the encoding and rate; empty: none
};

// Each returns the process's exit code: 0 the regular end, 1 a foreseen stop, 2 an error.
int RunAnalyze(const AnalyzeArgs& args, const Console& console);
int RunExtract(const ExtractArgs& args, const Console& console);
int RunPack(const PackArgs& args, const Console& console);
int RunApply(const ApplyArgs& args, const Console& console);
int RunAddOldBytes(const OldBytesArgs& args, const Console& console);
int RunCheck(const CheckArgs& args, const Console& console);
int RunDemo(const DemoArgs& args, const Console& console);
int RunRender(const RenderArgs& args, const Console& console);
int RunFit(const FitArgs& args, const Console& console);

}  // namespace tonvale
