#include "cli/outputs.h"

#include "cli/cli_paths.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/text_file.h"

namespace tonvale {

Session NewSession() {
    Session session;
    WriteTableHeader(session);
    return session;
}

void ApplyAnalysisFlags(const AnalysisFlags& flags, Options& options) {
    options.MinNumRing = flags.ritMin;
    // This flag and allRits are worded against their options, so both are negated: with no flag
    // given, CheckZeros and CheckFistRIT come out true.
    options.CheckZeros = !flags.noCheckGaps;
    options.SearchFree = flags.searchFree;
    options.FreeLen = flags.freeLen;
    options.LogGAPS = flags.logGaps;
    options.CheckFistRIT = !flags.allRits;
    options.FilterTab = flags.filter;
}

int ExitCodeOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done:
            return 0;
        case Outcome::Stopped:
        case Outcome::Cancelled:
            return 1;
        case Outcome::Failed:
            break;
    }
    return 2;
}

std::string TableText(const Grid& grid) {
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int column = 0; column < Grid::kColumns; ++column) {
            if (column > 0) text += '\t';
            text += grid.Cell(column, row);
        }
        text += '\n';
    }
    return text;
}

std::string OutputPath(const std::string& text) {
    RefuseNameThatIsNoFile(ToPath(text));
    return DialogPath(text);
}

ResultFiles DialogPaths(const ResultFiles& files) {
    return {files.table.empty() ? "" : OutputPath(files.table), files.saveLog.empty() ? "" : OutputPath(files.saveLog)};
}

int FinishCommand(const Session& session, const CliUi& ui, Outcome outcome, const ResultFiles& files,
                  const Console& console, const JsonResult& json) {
    if (!console.json) console.out << session.log.Text("\n") << std::flush;
    int code = ExitCodeOf(outcome);
    CommandEnd end{.outcome = outcome, .stopped = session.findings.stopped, .failure = ui.failure};
    const auto write = [&](const std::string& path, const auto& writeFile) {
        if (path.empty()) return;
        try {
            writeFile(ToPath(path));
        } catch (const IoError& e) {
            const std::string message = FailureMessage(std::current_exception());
            console.err << "tonvale: " << message << '\n';
            code = 2;
            if (!end.failure) end = {.outcome = Outcome::Failed, .stopped = {}, .failure = Failure{message, e.File()}};
        }
    };
    write(files.table,
          [&](const auto& path) { WriteWholeFile(path, TableText(session.table), OutputName::Given, &session.files); });
    write(files.saveLog,
          [&](const auto& path) { WriteTextFile(path, session.log.Lines(), OutputName::Given, &session.files); });
    if (console.json) console.out << json(end) << std::flush;
    return code;
}

}  // namespace tonvale
