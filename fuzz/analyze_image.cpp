#include "analysis/analyze.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "fuzz/drivers.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/image_recipe.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"

namespace tonvale::fuzz {

void AnalyzeImage(Input input) {
    const ImageRecipe recipe = DecodeRecipe(input);
    const std::filesystem::path path = ScratchDir() / "image.bin";
    WriteBytes(path, ImageOf(recipe));

    Session session;
    session.options = OptionsOf(recipe);
    FixedUi ui(ToText(path));
    const CommandFiles inputs;
    RunToErrors([&] { (void)Analyze(session, ui); });
}

}  // namespace tonvale::fuzz
