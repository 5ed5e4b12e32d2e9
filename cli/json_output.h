#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "core/command.h"
#include "core/session.h"

namespace tonvale {

struct CheckFiles;
struct CheckResult;

// The commands' results as one JSON object each, laid out as docs/json.md describes (schema 1). Every text is
// UTF-8; bytes of a path that are not stand as U+FFFD. Each object is one line, with its line end.

// How a command ended, for the object's "stopped" and "error".
struct CommandEnd {
    Outcome outcome = Outcome::Done;
    std::string stopped;             // the reason of a foreseen stop; may be empty
    std::optional<Failure> failure;  // the error that ended it
};

// analyze: the image, its RITs, the table's rows, gaps, ring space and free blocks, the log.
[[nodiscard]] std::string AnalyzeJson(const Session& session, const CommandEnd& end);

// extract: what analyze gives, the folder and the ring files written.
[[nodiscard]] std::string ExtractJson(const Session& session, const std::string& dir, const CommandEnd& end);

// pack: the ring file, the work directory, the table's rows (each ring's place), the duplicates, the patch.
[[nodiscard]] std::string PackJson(const Session& session, const std::string& ringFile, const std::string& workDir,
                                   const CommandEnd& end);

// What apply wrote.
struct AppliedPatchReport {
    std::string image;
    std::string patch;
    std::string out;
    bool undo = false;
    int dataLines = 0;
    std::int64_t bytesWritten = 0;
    std::int64_t bytesChanged = 0;
    std::string line;  // the line the log shows
};
[[nodiscard]] std::string ApplyJson(const AppliedPatchReport& applied);

// check: the files, the verdict as "safe", each point with its faults and their patch lines, the reasons.
[[nodiscard]] std::string CheckJson(const CheckFiles& files, const CheckResult& result);

// add-old-bytes: the files; text is what the command prints without --json, one line each.
[[nodiscard]] std::string OldBytesJson(const std::string& image, const std::string& patch, const std::string& out,
                                       const std::string& text);

// What render wrote.
struct RenderedRing {
    std::string ring;
    std::string out;
    double seconds = 0.0;
    int channels = 0;
    int rate = 0;
    bool cut = false;  // the song plays longer than was rendered
};
[[nodiscard]] std::string RenderJson(const RenderedRing& rendered, const std::string& text);

// What fit wrote.
struct FittedRing {
    std::string input;
    std::string out;
    std::string kind;  // "wav" or "mid"
    std::int64_t bytes = 0;
    double seconds = 0.0;
    bool cut = false;      // the input was longer than the ring holds
    std::string encoding;  // a wav ring's, as --encoding names it; empty for a mid ring
    int rate = 0;          // a wav ring's; 0 for a mid ring
};
[[nodiscard]] std::string FitJson(const FittedRing& fitted, const std::string& text);

// An error that ended a command before it had a result: the message, the file and no log. An empty command is one
// that was not named.
[[nodiscard]] std::string FailureJson(std::string_view command, const Failure& failure);

}  // namespace tonvale
