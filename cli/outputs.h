#pragma once

#include <string>
#include <vector>

#include <functional>

#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "core/command.h"
#include "core/session.h"

namespace tonvale {

// A session in the window's start-up state as far as a command sees it: the table header written.
[[nodiscard]] Session NewSession();

// Sets the analysis options from their flags.
void ApplyAnalysisFlags(const AnalysisFlags& flags, Options& options);

// 0 for the regular end, 1 for a foreseen stop or a command that did nothing, 2 for an error.
[[nodiscard]] int ExitCodeOf(Outcome outcome);

// The ring table as text: one line per grid row, header first, cells separated by TAB, LF line ends.
[[nodiscard]] std::string TableText(const Grid& grid);

// An output's path from the command line as DialogPath makes it, refused first, as the user wrote it, when the
// system would take it for a device or a stream (RefuseNameThatIsNoFile).
[[nodiscard]] std::string OutputPath(const std::string& text);

// The result files with absolute paths, so that a later change of the current directory does not move them.
[[nodiscard]] ResultFiles DialogPaths(const ResultFiles& files);

// The command's result as a JSON object, from the session it left and how it ended.
using JsonResult = std::function<std::string(const CommandEnd& end)>;

// Ends a command: the log to stdout, then the result files from the state reached; with --json, the result files,
// then the JSON object, which names the error of a result file that could not be written. Returns the exit code of
// the outcome, or 2 when a result file cannot be written.
int FinishCommand(const Session& session, const CliUi& ui, Outcome outcome, const ResultFiles& files,
                  const Console& console, const JsonResult& json);

}  // namespace tonvale
