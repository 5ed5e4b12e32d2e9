#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "fuzz/drivers.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"
#include "packer/compress.h"
#include "packer/free_ini.h"
#include "patch/patch_reader.h"
#include "patch/patch_writer.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

// A ring set of numbers 0 to 9: rings of each kind from 40 bytes to nearly a page, a duplicate and a blank index,
// so that blocks with some room take a few and crowded ones are filled.
const fs::path& RingFile() {
    static const fs::path file = [] {
        const fs::path folder = EmptyScratchFolder("ring-set");
        const ffgen::RingSet set = ffgen::RingSet()
                                       .Ring(0, 1, "srt", 40)
                                       .Ring(1, 2, "mid", 300)
                                       .Duplicate(2, 3, "wav", 0)
                                       .Blank(3)
                                       .Ring(4, 4, "x01", 2000)
                                       .Ring(5, 5, "srt", 9000)
                                       .Ring(6, 6, "wav", 16000)
                                       .Ring(7, 7, "mid", 5000)
                                       .Ring(8, 8, "srt", 9000)
                                       .Ring(9, 9, "srt", 700);
        set.WriteTo(folder);
        return set.PathOf(folder, 0);
    }();
    return file;
}

std::int64_t End(const PatchLine& line) {
    return line.address + std::ssize(line.newBytes);
}

// Two rings placed on the same bytes show as two lines of the patch that write one byte with different values.
// In address order, a line's bytes that earlier lines wrote all lie in the earlier line that reaches furthest.
void ExpectNoByteWrittenTwice(const fs::path& patch) {
    const Patch lines = ReadPatchFile(patch);
    // The lines are sorted by reference: moving thousands of lines with their bytes would cost more than the run.
    std::vector<const PatchLine*> byAddress;
    byAddress.reserve(lines.size());
    for (const PatchLine& line : lines) byAddress.push_back(&line);
    std::stable_sort(byAddress.begin(), byAddress.end(),
                     [](const PatchLine* a, const PatchLine* b) { return a->address < b->address; });
    const PatchLine* reach = nullptr;
    for (const PatchLine* each : byAddress) {
        const PatchLine& line = *each;
        for (std::int64_t at = line.address; reach != nullptr && at < std::min(End(*reach), End(line)); ++at) {
            const std::uint8_t before = reach->newBytes[static_cast<std::size_t>(at - reach->address)];
            const std::uint8_t now = line.newBytes[static_cast<std::size_t>(at - line.address)];
            if (before != now)
                throw Violation("the patch's line " + std::to_string(line.line) + " writes " + Hex2(now) + " at " +
                                Hex6(at) + ", where line " + std::to_string(reach->line) + " wrote " + Hex2(before));
        }
        if (reach == nullptr || End(line) > End(*reach)) reach = &line;
    }
}

}  // namespace

void ReadFreeBlocks(Input input) {
    const fs::path work = EmptyScratchFolder("work");
    WriteBytes(work / kFreeIniFileName, input);

    // The window's start-up draws the blocks in the meter.
    Session startUp;
    startUp.WorkDir = ToText(work);
    RunToErrors([&] { StartUpBlocks(startUp); });

    // The packing run reads the file again, merges the blocks, splits them at pages and places the rings. Filling
    // the free space stays off: it writes every free byte of blocks as large as the image into the patch.
    Session session;
    session.WorkDir = ToText(work);
    session.options.AskExit = false;
    session.options.LogDup = true;
    FixedUi ui(ToText(RingFile()));
    const CommandScope inputs(session.files);
    RunToErrors([&] {
        if (Compress(session, ui) == Outcome::Done) ExpectNoByteWrittenTwice(work / kPatchFileName);
    });
}

}  // namespace tonvale::fuzz
