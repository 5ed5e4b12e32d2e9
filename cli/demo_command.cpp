#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <system_error>

#include "analysis/analyze.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/outputs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/image.h"
#include "core/number_text.h"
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
    std::string pattern = ToText(std::filesystem::temp_directory_path() / "tonvale-demo-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw IoError(pattern, "cannot make a temporary folder");
    return pattern;
}

void MakeDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(ToPath(dir), ec);
    if (ec) throw IoError(dir, ec.message());
}

// Runs one command of the road with the dialogs answering file and folder, then prints the log lines it added
// (the whole log when it rewrote it).
Outcome RunStep(Session& session, const Console& console, const std::function<Outcome(Session&, Ui&)>& command,
                const std::string& file, const std::string& folder = {}) {
    CliUi ui(session, console.err, console.drawProgress);
    ui.file = file;
    ui.folder = folder;
    const Log& log = session.log;
    const std::size_t linesBefore = log.Lines().size();
    const std::uint64_t rewritesBefore = log.RewriteRevision();
    const Outcome outcome = RunCommand(session, ui, command);
    ui.EndProgress();
    for (std::size_t i = log.RewriteRevision() == rewritesBefore ? linesBefore : 0; i < log.Lines().size(); ++i)
        console.out << log.Lines()[i] << '\n';
    return outcome;
}

// The verdict on a road that a step ended early.
int EndedEarly(std::ostream& out, const std::string& step, Outcome outcome) {
    out << "\nVerdict: BAD: " << step << " did not reach its regular end\n";
    return ExitCodeOf(outcome);
}

// The lines of a log that a free-blocks file takes the RIT from.
std::vector<std::string> RitLines(const Log& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
        if (line.starts_with("RIT:") || line.starts_with("NUM:") || line.starts_with("STR:")) lines.push_back(line);
    return lines;
}

std::string FileBytes(const std::string& path) {
    const Image file = Image::Load(ToPath(path));
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// What is wrong with the road, or nothing: every extracted ring must have been packed, and the patched copy must
// show each under its number and id where the packer put it, with the bytes of its file, under the RIT that the
// first analysis found.
std::optional<std::string> Fault(const Session& first, const Session& packed, const Session& again,
                                 const std::string& copyPath) {
    if (packed.RingList.size() != first.RingList.size())
        return "the packer took " + std::to_string(packed.RingList.size()) + " of the " +
               std::to_string(first.RingList.size()) + " extracted rings";
    if (RitLines(again.log) != RitLines(first.log)) return "the patched copy's RIT lines differ from the image's";
    const Image copy = Image::Load(ToPath(copyPath));
    for (const ring& r : packed.RingList) {
        const auto found = std::find_if(again.RingList.begin(), again.RingList.end(),
                                        [&](const ring& read) { return read.num == r.num; });
        const std::string label = "ring " + Hex2(r.num) + " (" + r.name + ")";
        if (found == again.RingList.end()) return label + " is not in the patched copy's RIT";
        if (found->id != r.id) return label + " has the id " + Hex2(found->id) + " in the patched copy";
        if (found->link != r.link || found->offset != r.offset)
            return label + " is not where the packer put it: the patched copy's RIT points to " + Hex6(found->link);
        const auto bytes = copy.Slice(found->offset, found->size);
        if (std::string(bytes.begin(), bytes.end()) != FileBytes(r.name))
            return label + " reads back other bytes from the patched copy";
    }
    return std::nullopt;
}

}  // namespace

int RunDemo(const DemoArgs& args, const Console& console) {
    std::ostream& out = console.out;
    const std::string dir = args.dir.empty() ? MakeTempDir() : DialogPath(args.dir);
    MakeDir(dir);
    out << "Demo folder: " << dir << '\n';

    const std::string imagePath = JoinPath(dir, "fullflash.bin");
    const std::vector<std::uint8_t> image = ffgen::RealisticImage().bytes;
    WriteWholeFile(ToPath(imagePath), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    out << "\n== made the synthetic image " << imagePath << '\n';

    Session first = NewSession();
    out << "\n== analyze " << imagePath << '\n';
    if (const Outcome o = RunStep(first, console, Analyze, imagePath); o != Outcome::Done)
        return EndedEarly(out, "the analysis", o);
    if (first.RingList.empty()) {
        out << "\nVerdict: BAD: the analysis found no ring\n";
        return 1;
    }

    const std::string freeIni = JoinPath(dir, "free.ini");
    WriteTextFile(ToPath(freeIni), first.log.Lines());
    out << "\n== saved the log as " << freeIni << '\n';

    const std::string ringDir = JoinPath(dir, "rings");
    MakeDir(ringDir);
    out << "\n== extract all rings to " << ringDir << '\n';
    if (const Outcome o = RunStep(first, console, SaveAll, imagePath, ringDir); o != Outcome::Done)
        return EndedEarly(out, "the extraction", o);

    // Packing runs as if the program had been started in the demo folder, which holds free.ini.
    Session packed = NewSession();
    packed.WorkDir = dir;
    const std::string ringFile = RingFileName(ringDir, MaskOf(imagePath), first.RingList.front());
    out << "\n== pack " << ringFile << " in " << dir << '\n';
    Outcome packing;
    {
        const CurrentDirScope inWorkDir(dir);
        packing = RunStep(packed, console, Compress, ringFile);
    }
    if (packing != Outcome::Done) return EndedEarly(out, "the packing", packing);

    const std::string copyPath = JoinPath(dir, "fullflash_patched.bin");
    out << "\n== apply the patch to a copy\n";
    if (const int code = RunApply({imagePath, JoinPath(dir, "ring_package.vkp"), copyPath}, console); code != 0)
        return code;

    Session again = NewSession();
    out << "\n== analyze " << copyPath << '\n';
    if (const Outcome o = RunStep(again, console, Analyze, copyPath); o != Outcome::Done)
        return EndedEarly(out, "the analysis of the patched copy", o);

    if (const auto fault = Fault(first, packed, again, copyPath)) {
        out << "\nVerdict: BAD: " << *fault << '\n';
        return 1;
    }
    out << "\nVerdict: good: all " << packed.RingList.size()
        << " packed rings read back from the patched copy byte for byte, under the RIT the image had\n";
    return 0;
}

}  // namespace tonvale
