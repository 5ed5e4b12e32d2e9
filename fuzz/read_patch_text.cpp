#include <vector>

#include "fuzz/drivers.h"
#include "fuzz/outcomes.h"
#include "patch/old_bytes.h"
#include "patch/patch_apply.h"

namespace tonvale::fuzz {
namespace {

// What a reading gave: the lines as text, or the error.
std::string Read(const std::function<Patch()>& read) {
    try {
        std::string shown;
        for (const PatchLine& line : read()) {
            shown += std::to_string(line.line) + "@" + std::to_string(line.address) + ":";
            shown.append(line.oldBytes.begin(), line.oldBytes.end());
            shown += line.oldFromPragma ? "!" : "=";
            shown.append(line.newBytes.begin(), line.newBytes.end());
            shown += line.undoable ? "\n" : "-\n";
        }
        return shown;
    } catch (const PatchError& e) {
        return e.what();
    }
}

}  // namespace

// Input: a patch. Read whole and read in pieces as a file is, it gives the same lines or the same error. apply
// writes it into an image and apply --undo takes it back out, once it carries the image's bytes as old bytes;
// the image here is small and erased, so that lines the fuzzer makes can land in it. A patch that applies and
// can be undone gives the image back byte for byte.
void ReadPatchText(Input input) {
    static const std::vector<std::uint8_t> image(0x10000, 0xFF);
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const std::string whole = Read([&] { return ReadPatch(text); });
    for (const std::size_t piece : {1, 3, 64})
        Expect(Read([&] { return ReadPatchInPieces(text, piece); }) == whole,
               "the patch read in pieces of " + std::to_string(piece) + " differs from the patch read whole");
    RunToErrors([&] {
        const PatchedImage patched = ApplyPatch(image, text);
        const std::string withOld = WithOldBytes(image, text);
        const PatchedImage undone = UndoPatch(patched.bytes, withOld);
        Expect(undone.bytes == image, "undoing the patch did not give the image back");
    });
}

}  // namespace tonvale::fuzz
