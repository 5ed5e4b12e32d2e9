#include <sstream>
#include <system_error>

#include "cli/cli_paths.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/outputs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"
#include "patch/patch_apply.h"

namespace tonvale {

int RunApply(const ApplyArgs& args, const Console& console) {
    const std::string imagePath = DialogPath(args.image);
    const std::string patchPath = DialogPath(args.patch);
    const std::string outPath = OutputPath(args.out);
    std::error_code ec;
    if (outPath == imagePath || std::filesystem::equivalent(ToPath(outPath), ToPath(imagePath), ec))
        throw IoError(outPath, "is the image itself, which is never changed; name another output file");
    RefuseOutputsOverInputs({outPath}, {patchPath});

    const Image image = Image::Load(ToPath(imagePath));
    PatchedImage patched;
    try {
        patched = args.undo ? UndoPatchFile(image.Bytes(), ToPath(patchPath))
                            : ApplyPatchFile(image.Bytes(), ToPath(patchPath));
    } catch (const PatchError& e) {
        throw e.In(patchPath);
    }
    if (patched.bytesWritten == 0) {
        console.err << "tonvale: " << patchPath << ": writes nothing (no data line with bytes); " << outPath
                    << " was not written\n";
        return 1;
    }
    WriteWholeFile(ToPath(outPath), patched.bytes);
    std::ostringstream line;
    if (args.undo)
        line << "Undid " << patched.dataLines << " data lines of " << patchPath << ": " << patched.bytesWritten
             << " bytes written back, " << patched.bytesChanged << " changed, into " << outPath;
    else
        line << "Applied " << patched.dataLines << " data lines of " << patchPath << ": " << patched.bytesWritten
             << " bytes written, " << patched.bytesChanged << " changed, into " << outPath;
    if (!console.json) {
        console.out << line.str() << '\n';
        return 0;
    }
    console.out << ApplyJson({.image = imagePath,
                              .patch = patchPath,
                              .out = outPath,
                              .undo = args.undo,
                              .dataLines = patched.dataLines,
                              .bytesWritten = patched.bytesWritten,
                              .bytesChanged = patched.bytesChanged,
                              .line = line.str()});
    return 0;
}

}  // namespace tonvale
