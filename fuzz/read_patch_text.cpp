#include <vector>

#include "fuzz/drivers.h"
#include "fuzz/outcomes.h"
#include "patch/patch_apply.h"

namespace tonvale::fuzz {

// Input: a patch. apply reads it and writes it into an image, apply --undo takes it back out; the image here is
// small and erased, so that lines the fuzzer makes can land in it. A patch that applies and can be undone gives
// the image back byte for byte.
void ReadPatchText(Input input) {
    static const std::vector<std::uint8_t> image(0x10000, 0xFF);
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    RunToErrors([&] {
        const PatchedImage patched = ApplyPatch(image, text);
        const PatchedImage undone = UndoPatch(patched.bytes, text);
        Expect(undone.bytes == image, "undoing the patch did not give the image back");
    });
}

}  // namespace tonvale::fuzz
