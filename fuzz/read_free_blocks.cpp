#include <filesystem>
#include <string>

#include "core/file_io.h"
#include "core/paths.h"
#include "fuzz/drivers.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"
#include "packer/compress.h"
#include "packer/free_ini.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

// A small ring set that any block list with some room takes: rings of numbers 0 to 2 and a blank index.
const fs::path& RingFile() {
    static const fs::path file = [] {
        const fs::path folder = EmptyScratchFolder("rings");
        const ffgen::RingSet set =
            ffgen::RingSet().Ring(0, 1, "srt", 40).Ring(1, 2, "mid", 300).Duplicate(2, 3, "wav", 0).Blank(3);
        set.WriteTo(folder);
        return set.PathOf(folder, 0);
    }();
    return file;
}

}  // namespace

void ReadFreeBlocks(Input input) {
    const fs::path work = EmptyScratchFolder("work");
    WriteBytes(work / kFreeIniFileName, input);

    // The window's start-up draws the blocks in the meter.
    Session startUp;
    startUp.WorkDir = ToText(work);
    RunToErrors([&] { StartUpBlocks(startUp); });

    // The packing run reads the file again, merges the blocks, splits them at pages and places the rings.
    Session session;
    session.WorkDir = ToText(work);
    session.options.AskExit = false;
    FixedUi ui(ToText(RingFile()));
    const CommandFiles inputs;
    RunToErrors([&] { (void)Compress(session, ui); });
}

}  // namespace tonvale::fuzz
