#include "cli/cli_paths.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/outputs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"
#include "patch/old_bytes.h"
#include "patch/patch_reader.h"

namespace tonvale {

int RunAddOldBytes(const OldBytesArgs& args, const Console& console) {
    const std::string imagePath = DialogPath(args.image);
    const std::string patchPath = DialogPath(args.patch);
    const std::string outPath = DialogPath(args.out);
    RefuseOutputsOverInputs({outPath}, {imagePath, patchPath});

    const Image image = Image::Load(ToPath(imagePath));
    const std::string patch = ReadFileText(ToPath(patchPath), kMaxPatchFileSize);
    std::string withOld;
    try {
        withOld = WithOldBytes(image.Bytes(), patch);
    } catch (const PatchError& e) {
        throw e.In(patchPath);
    }
    WriteWholeFile(ToPath(outPath), withOld);
    const std::string text = "Added the old bytes of " + imagePath + " to " + patchPath + " in " + outPath + "\n";
    console.out << (console.json ? OldBytesJson(imagePath, patchPath, outPath, text) : text);
    return 0;
}

}  // namespace tonvale
