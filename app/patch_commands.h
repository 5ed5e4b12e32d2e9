#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/command.h"

namespace tonvale {

// What the window does with a patch.
enum class PatchTask {
    Check,        // says whether a patch is safe to flash onto an image
    AddOldBytes,  // writes a copy of a patch whose data lines carry the image's current bytes as old bytes
    Apply,        // writes a copy of an image with a patch applied
    Undo,         // writes a copy of a patched image with a patch's old bytes written back
};

// The files of a patch task. Which fields a task reads: all take image and patch; Check also rings (empty: no
// ring set is read back) and others (other patches for the same image, which must write none of its bytes);
// the rest output.
struct PatchFiles {
    std::string image;
    std::string patch;
    std::string rings;
    std::vector<std::string> others = {};
    std::string output;
};

// What the window asks the user for a patch task: the files, proposed as the window knows them, and the
// verdict of a check.
class PatchDialogs {
public:
    virtual ~PatchDialogs() = default;
    // The files chosen, or nothing when the user cancels.
    virtual std::optional<PatchFiles> ChooseFiles(PatchTask task, const PatchFiles& proposed) = 0;
    // The check's verdict line, in a box; safe tells which kind of box.
    virtual void ShowVerdict(const std::string& verdict, bool safe) = 0;
};

// What the window proposes for a task: the analysed image (empty: none), the given patch or else the work
// folder's ring_package.vkp, and an output beside the file it is made from.
[[nodiscard]] PatchFiles ProposedFiles(PatchTask task, const std::string& analysedImage, const std::string& patch,
                                       const std::string& workDir);

// Runs a patch task as a command: the files from the dialogs, busy while it works, its lines in the log (a
// check's lines as the command line prints them, the verdict last and in a box). An output that is the image
// or the patch itself is refused before anything is written.
Outcome RunPatchTask(Session& session, PatchDialogs& dialogs, PatchTask task, const PatchFiles& proposed);

}  // namespace tonvale
