#include "app/patch_commands.h"

#include <optional>
#include <string_view>

#include "check/check_patch.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"
#include "patch/old_bytes.h"
#include "patch/patch_apply.h"
#include "patch/patch_reader.h"

namespace tonvale {
namespace {

constexpr std::string_view kPatchFileName = "ring_package.vkp";

// path with suffix put before its extension: "ff.bin" and "_patched" give "ff_patched.bin".
std::string Beside(const std::string& path, std::string_view suffix) {
    if (path.empty()) return {};
    std::filesystem::path name = ToPath(path);
    const std::filesystem::path extension = name.extension();
    name.replace_filename(ToText(name.stem()) + std::string(suffix) + ToText(extension));
    return ToText(name);
}

void RefuseOverInputs(const PatchFiles& files) {
    if (files.output.empty()) throw IoError(files.image, "no output file was named");
    if (SameFile(ToPath(files.output), ToPath(files.image)) || files.output == files.image)
        throw IoError(files.output, "is the image itself, which is never changed; name another output file");
    RefuseOutputOverInput(ToPath(files.output), ToPath(files.patch));
}

PatchedImage ApplyOrUndo(const PatchFiles& files, bool undo) {
    const Image image = Image::Load(ToPath(files.image));
    try {
        return undo ? UndoPatchFile(image.Bytes(), ToPath(files.patch))
                    : ApplyPatchFile(image.Bytes(), ToPath(files.patch));
    } catch (const PatchError& e) {
        throw e.In(files.patch);
    }
}

void WriteCopy(const PatchFiles& files, const PatchedImage& patched, Log& log, bool undo) {
    WriteWholeFile(ToPath(files.output), patched.bytes);
    const std::string lines = std::to_string(patched.dataLines) + " data lines of " + files.patch + ": ";
    if (undo)
        log.Add("Undid " + lines + std::to_string(patched.bytesWritten) + " bytes written back, " +
                std::to_string(patched.bytesChanged) + " changed, into " + files.output);
    else
        log.Add("Applied " + lines + std::to_string(patched.bytesWritten) + " bytes written, " +
                std::to_string(patched.bytesChanged) + " changed, into " + files.output);
}

// Writes the patch with the image's bytes as old bytes, so that it can be checked against the image and undone.
void AddOldBytes(const PatchFiles& files, Log& log) {
    const Image image = Image::Load(ToPath(files.image));
    const std::string patch = ReadFileText(ToPath(files.patch), kMaxPatchFileSize);
    std::string withOld;
    try {
        withOld = WithOldBytes(image.Bytes(), patch);
    } catch (const PatchError& e) {
        throw e.In(files.patch);
    }
    WriteWholeFile(ToPath(files.output), withOld);
    log.Add("Added the old bytes of " + files.image + " to " + files.patch + " in " + files.output);
}

// The check's lines, as the command line prints them, become the log.
CheckResult Check(Session& session, const PatchFiles& files) {
    const CheckResult result = CheckPatchFiles({.image = files.image,
                                                .patch = files.patch,
                                                .workDir = session.WorkDir,
                                                .rings = files.rings,
                                                .others = files.others});
    session.log.Replace("");
    for (const std::string& line : CheckText(result)) session.log.Add(line);
    return result;
}

}  // namespace

PatchFiles ProposedFiles(PatchTask task, const std::string& analysedImage, const std::string& patch,
                         const std::string& workDir) {
    PatchFiles files;
    files.image = analysedImage;
    files.patch = !patch.empty() || workDir.empty() ? patch : JoinPath(workDir, kPatchFileName);
    switch (task) {
        case PatchTask::Check:
            break;
        case PatchTask::AddOldBytes:
            files.output = Beside(files.patch, "_undoable");
            break;
        case PatchTask::Apply:
            files.output = Beside(files.image, "_patched");
            break;
        case PatchTask::Undo:
            files.output = Beside(files.image, "_undone");
            break;
    }
    return files;
}

Outcome RunPatchTask(Session& session, PatchDialogs& dialogs, PatchTask task, const PatchFiles& proposed) {
    const auto chosen = dialogs.ChooseFiles(task, proposed);
    if (!chosen) return Outcome::Cancelled;
    const PatchFiles& files = *chosen;
    if (task != PatchTask::Check) RefuseOverInputs(files);

    session.activePage = Page::Log;
    std::optional<CheckResult> checked;
    {
        const IdleOnReturn idle(session);
        SetBusy(session);
        if (task == PatchTask::Check) {
            checked = Check(session, files);
        } else if (task == PatchTask::AddOldBytes) {
            AddOldBytes(files, session.log);
        } else {
            const bool undo = task == PatchTask::Undo;
            WriteCopy(files, ApplyOrUndo(files, undo), session.log, undo);
        }
    }
    // The verdict's box comes when the window is idle again.
    if (checked) dialogs.ShowVerdict(VerdictLine(*checked), checked->safe);
    return Outcome::Done;
}

}  // namespace tonvale
