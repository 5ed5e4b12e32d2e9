#include <functional>
#include <sstream>
#include <system_error>

#include "analysis/analyze.h"
#include "check/check_patch.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/outputs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "extract/extract_rings.h"
#include "extract/ring_file_name.h"
#include "packer/compress.h"
#include "tools/ffgen/realistic_image.h"

namespace tonvale {
namespace {

// A new folder under the system's temporary folder.
std::string MakeTempDir() {
    return MakeUniqueFolder(std::filesystem::temp_directory_path(), "tonvale-demo-");
}

// Where the steps of the road write their logs and say what they did: one summary line per step on stdout, each
// step's whole log in a file of the demo folder, and, when verbose, that log on stdout as well.
class Road {
public:
    Road(const std::string& dir, const Console& console, bool verbose)
        : dir_(dir), console_(console), verbose_(verbose) {}

    // Keeps a step's log as DIR/NAME.log (and shows it when verbose), then prints the step's summary line.
    void Step(const std::string& name, const std::vector<std::string>& log, const std::string& summary) {
        const std::string logPath = JoinPath(dir_, name + ".log");
        WriteTextFile(ToPath(logPath), log);
        if (verbose_) {
            console_.out << "\n== " << name << '\n';
            for (const std::string& line : log) console_.out << line << '\n';
        }
        console_.out << name << ": " << summary << " (log: " << logPath << ")\n";
    }

    // Runs one command with the dialogs answering file and folder; its log is the lines it added (the whole log
    // when it rewrote it).
    Outcome Run(Session& session, const std::string& name, const std::function<Outcome(Session&, Ui&)>& command,
                const std::string& file, const std::string& folder = {}) {
        CliUi ui(session, console_.err, console_.drawProgress);
        ui.file = file;
        ui.folder = folder;
        const Log& log = session.log;
        const std::size_t linesBefore = log.Lines().size();
        const std::uint64_t rewritesBefore = log.RewriteRevision();
        const Outcome outcome = RunCommand(session, ui, command);
        ui.EndProgress();
        const std::size_t from = log.RewriteRevision() == rewritesBefore ? linesBefore : 0;
        lastLog_.assign(log.Lines().begin() + static_cast<std::ptrdiff_t>(from), log.Lines().end());
        if (outcome != Outcome::Done) Step(name, lastLog_, "did not reach its regular end");
        return outcome;
    }

    [[nodiscard]] const std::vector<std::string>& LastLog() const { return lastLog_; }

    // The verdict line; returns the exit code.
    int Verdict(int code, const std::string& why) {
        console_.out << "\nVerdict: " << (code == 0 ? "good: " : "BAD: ") << why << '\n';
        return code;
    }

private:
    std::string dir_;
    const Console& console_;
    bool verbose_;
    std::vector<std::string> lastLog_;
};

}  // namespace

int RunDemo(const DemoArgs& args, const Console& console) {
    const std::string dir = args.dir.empty() ? MakeTempDir() : DialogPath(args.dir);
    MakeFolders(dir);
    console.out << "Demo folder: " << dir << '\n';
    Road road(dir, console, args.verbose);

    const std::string imagePath = JoinPath(dir, "fullflash.bin");
    const std::vector<std::uint8_t> image = ffgen::RealisticImage().bytes;
    WriteWholeFile(ToPath(imagePath), image);
    console.out << "made the synthetic image " << imagePath << " (" << image.size() << " bytes)\n";

    Session first = NewSession();
    if (const Outcome o = road.Run(first, "analyze", Analyze, imagePath); o != Outcome::Done)
        return road.Verdict(ExitCodeOf(o), "the analysis did not reach its regular end");
    if (first.RingList.empty()) return road.Verdict(1, "the analysis found no ring");
    road.Step("analyze", road.LastLog(), "found " + std::to_string(first.RingList.size()) + " rings");

    const std::string freeIni = JoinPath(dir, "free.ini");
    WriteTextFile(ToPath(freeIni), first.log.Lines());
    console.out << "saved the log as " << freeIni << '\n';

    const std::string ringDir = JoinPath(dir, "rings");
    MakeFolders(ringDir);
    if (const Outcome o = road.Run(first, "extract", SaveAll, imagePath, ringDir); o != Outcome::Done)
        return road.Verdict(ExitCodeOf(o), "the extraction did not reach its regular end");
    road.Step("extract", road.LastLog(), "wrote the ring files into " + ringDir);

    // Packing runs as if the program had been started in the demo folder, which holds free.ini; the patch
    // carries the image's bytes as old bytes, so that it can be checked against the image and undone.
    Session packed = NewSession();
    packed.WorkDir = dir;
    packed.patchImage = imagePath;
    const std::string ringFile = RingFileName(ringDir, MaskOf(imagePath), first.RingList.front());
    const std::string patchPath = JoinPath(dir, "ring_package.vkp");
    const Outcome packing = road.Run(packed, "pack", Compress, ringFile);
    if (packing != Outcome::Done) return road.Verdict(ExitCodeOf(packing), "the packing did not reach its regular end");
    road.Step("pack", road.LastLog(), "packed " + std::to_string(packed.RingList.size()) + " rings into " + patchPath);

    const std::string copyPath = JoinPath(dir, "fullflash_patched.bin");
    std::ostringstream applied;
    if (const int code = RunApply({imagePath, patchPath, copyPath}, {applied, console.err}); code != 0) return code;
    road.Step("apply", {applied.str().substr(0, applied.str().size() - 1)}, "wrote the patched copy " + copyPath);

    const CheckResult check =
        CheckPatchFiles({.image = imagePath, .patch = patchPath, .workDir = dir, .rings = ringDir});
    const std::string verdict = VerdictLine(check).substr(std::string_view("Verdict: ").size());
    road.Step("check", CheckText(check), verdict);
    if (!check.safe) return road.Verdict(1, "check: " + verdict);
    return road.Verdict(0, "the patch is " + verdict + ", and all " + std::to_string(packed.RingList.size()) +
                               " packed rings read back from the patched copy byte for byte");
}

}  // namespace tonvale
