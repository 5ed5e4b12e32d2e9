#include "analysis/analyze.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/outputs.h"
#include "core/file_io.h"

namespace tonvale {

int RunAnalyze(const AnalyzeArgs& args, const Console& console) {
    const ResultFiles files = DialogPaths(args.files);
    Session session = NewSession();
    ApplyAnalysisFlags(args.flags, session.options);
    session.shown = {.table = console.json || !files.table.empty(), .meter = false};
    CliUi ui(session, console.err, console.drawProgress);
    ui.file = DialogPath(args.image);
    RefuseOutputsOverInputs({files.table, files.saveLog}, {*ui.file});

    const CommandScope inputs(session.files);  // the result files are written over no file that the command read
    const Outcome outcome = RunCommand(session, ui, Analyze);
    ui.EndProgress();
    return FinishCommand(session, ui, outcome, files, console,
                         [&](const CommandEnd& end) { return AnalyzeJson(session, end); });
}

}  // namespace tonvale
