#include "analysis/analyze.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "fuzz/drivers.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/image_recipe.h"
#include "fuzz/kept_file.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"

namespace tonvale::fuzz {

void AnalyzeImage(Input input) {
    static KeptFile image(ScratchDir() / "image.bin");
    const ImageRecipe recipe = DecodeRecipe(input);
    image.Hold(ImageOf(recipe, image.TakeSpare()));

    Session session;
    session.options = OptionsOf(recipe);
    FixedUi ui(ToText(image.Path()));
    const CommandScope inputs(session.files);
    RunToErrors([&] { (void)Analyze(session, ui); });
}

}  // namespace tonvale::fuzz
