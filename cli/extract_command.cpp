#include "analysis/analyze.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/outputs.h"
#include "core/escaped_text.h"
#include "core/file_io.h"
#include "extract/extract_rings.h"

namespace tonvale {
namespace {

// "save this" once for each table row whose number column shows one of the numbers, in the order given. When a
// number stands in no row, nothing is extracted.
Outcome SaveRows(Session& session, CliUi& ui, const std::vector<std::string>& numbers, std::ostream& err) {
    std::vector<int> rows;
    bool allFound = true;
    for (const std::string& number : numbers) {
        const std::size_t before = rows.size();
        for (int row = 1; row < session.table.RowCount(); ++row)
            if (session.table.Cell(0, row) == number) rows.push_back(row);
        if (rows.size() == before) {
            err << "tonvale: --ring " << number << ": no row of the ring table has this number\n";
            allFound = false;
        }
    }
    if (!allFound) {
        session.findings.stopped = "no row of the ring table has a number given with --ring";
        return Outcome::Stopped;
    }

    for (const int row : rows) {
        session.table.currentRow = row;
        const Outcome outcome = RunCommand(session, ui, SaveThis);
        if (outcome != Outcome::Done) return outcome;
    }
    return Outcome::Done;
}

}  // namespace

int RunExtract(const ExtractArgs& args, const Console& console) {
    const ResultFiles files = DialogPaths(args.files);
    Session session = NewSession();
    ApplyAnalysisFlags(args.flags, session.options);
    session.options.AddMask = !args.noMask;
    CliUi ui(session, console.err, console.drawProgress);
    ui.file = DialogPath(args.image);
    ui.folder = DialogPath(args.to);
    RefuseOutputsOverInputs({files.table, files.saveLog}, {*ui.file});

    const CommandScope inputs(session.files);  // the result files are written over no file that the commands read
    Outcome outcome = RunCommand(session, ui, Analyze);
    if (outcome == Outcome::Done && args.rings.empty() && session.RingList.empty()) {
        // "save all" of an empty ring list does nothing; here the user asked for files and gets none.
        console.err << "tonvale: " << EscapeControls(*ui.file)
                    << ": its RIT gave no ring record; no ring file was written\n";
        session.findings.stopped = "the RIT gave no ring record";
        outcome = Outcome::Stopped;
    } else if (outcome == Outcome::Done) {
        outcome =
            args.rings.empty() ? RunCommand(session, ui, SaveAll) : SaveRows(session, ui, args.rings, console.err);
    }
    ui.EndProgress();
    return FinishCommand(session, ui, outcome, files, console,
                         [&](const CommandEnd& end) { return ExtractJson(session, *ui.folder, end); });
}

}  // namespace tonvale
