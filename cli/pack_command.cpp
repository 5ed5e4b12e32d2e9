#include "check/free_ini_belongs.h"
#include "check/wording.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/outputs.h"
#include "core/escaped_text.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "packer/collect_rings.h"
#include "packer/compress.h"
#include "packer/free_ini.h"
#include "patch/patch_writer.h"

namespace tonvale {
namespace {

// Why the image that old bytes are taken from is not the one free.ini describes, or an empty text. A free.ini
// that cannot be packed from is left to the packing run, which says what is missing.
std::string ForeignFreeIni(const std::string& image, const std::string& workDir) {
    Log log;  // packing reads and reports free.ini itself
    const FreeIniRead freeIni = ReadFreeIni(workDir, log);
    if (!freeIni.packable) return {};
    const std::vector<std::string> mismatches = FreeIniMismatches(Image::Load(ToPath(image)), freeIni);
    return mismatches.empty() ? "" : "free.ini does not belong to this image: " + Joined(mismatches, "; ");
}

}  // namespace

// The packing command as if the program had been started in the work directory: every path of the command line is
// made absolute from where it was given, and the work directory stands wherever a run started in it would find
// its current one; the process's current directory stays as it is.
int RunPack(const PackArgs& args, const Console& console) {
    const std::string ringFile = DialogPath(args.ringFile);
    const std::string workDir = DialogPath(args.workDir.empty() ? "." : args.workDir);
    const ResultFiles files = DialogPaths({args.table, ""});
    const std::string image = args.image.empty() ? "" : DialogPath(args.image);
    std::vector<std::string> read = RingSetCandidates(ringFile);
    read.insert(read.end(), {ringFile, JoinPath(workDir, kFreeIniFileName), image});
    RefuseOutputsOverInputs({JoinPath(workDir, kPatchFileName), files.table}, read);
    if (!image.empty()) {
        if (const std::string why = ForeignFreeIni(image, workDir); !why.empty()) {
            console.err << "tonvale: " << EscapeControls(image) << ": " << why << '\n';
            if (console.json)
                console.out << PackJson(NewSession(), ringFile, workDir,
                                        {.outcome = Outcome::Stopped, .stopped = why, .failure = {}});
            return 1;
        }
    }

    Session session = NewSession();
    session.WorkDir = workDir;
    session.options.FillFree = args.fillFree;
    session.options.LogDup = args.logDup;
    session.patchImage = image;
    session.shown = {.table = console.json || !files.table.empty(), .meter = false};
    CliUi ui(session, console.err, console.drawProgress);
    ui.file = ringFile;

    const CommandScope inputs(session.files);  // the table is written over no file that the command read
    const Outcome outcome = RunCommand(session, ui, Compress);
    ui.EndProgress();
    return FinishCommand(session, ui, outcome, files, console,
                         [&](const CommandEnd& end) { return PackJson(session, ringFile, workDir, end); });
}

}  // namespace tonvale
