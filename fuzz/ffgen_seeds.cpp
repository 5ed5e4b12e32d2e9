#include "fuzz/ffgen_seeds.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "analysis/analyze.h"
#include "analysis/identify_image.h"
#include "core/paths.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/image_recipe.h"
#include "fuzz/scratch.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWindowLimit = 64 << 10;
constexpr std::uint8_t kDefaultOptions = option_bit::kCheckZeros | option_bit::kFirstRitOnly;
constexpr std::uint8_t kEveryOption =
    option_bit::kCheckZeros | option_bit::kSearchFree | option_bit::kLogGaps | option_bit::kFilterTable;

// Adds each seed under its target's name.
class SeedList {
public:
    SeedList(std::vector<Seed>& seeds, std::string_view target) : seeds_(seeds), target_(target) {}
    void Write(std::vector<std::uint8_t> bytes) { seeds_.push_back({target_, std::move(bytes)}); }
    void Write(const std::string& text) { Write(std::vector<std::uint8_t>(text.begin(), text.end())); }

private:
    std::vector<Seed>& seeds_;
    std::string_view target_;
};

// The recipe of a whole image's stretch from offset on, at most kWindowLimit bytes.
ImageRecipe WindowOf(const std::vector<std::uint8_t>& image, std::int64_t offset, std::int64_t end) {
    ImageRecipe recipe;
    recipe.sizeAbove = static_cast<std::uint32_t>(std::ssize(image) - kSmallestImage);
    recipe.windowOffset = static_cast<std::uint32_t>(offset);
    end = std::min({end, offset + static_cast<std::int64_t>(kWindowLimit), std::ssize(image)});
    recipe.window.assign(image.begin() + offset, image.begin() + end);
    return recipe;
}

// An 8,000,000-byte image with one RIT of every kind of ring, its data right behind it.
std::vector<std::uint8_t> SmallImage(ffgen::PlacedRit& placed) {
    ffgen::ImageBuilder builder;
    builder.Signature();
    placed = builder.Rit(
        0x100000, 0x100000 + 8 * 16,
        {ffgen::Srt(1, 20), ffgen::X01(2, 64), ffgen::Wav(3, 200), ffgen::Mid(4, 120), ffgen::EmptySlot(5),
         ffgen::WithGap(ffgen::Srt(6, 3), 40), ffgen::Srt(7, 5), ffgen::WithGap(ffgen::Mid(8, 30), 16, 0x00),
         ffgen::EmptySlot(9), ffgen::Srt(10, 2), ffgen::X01(11, 8), ffgen::Wav(12, 16), ffgen::Srt(13, 1),
         ffgen::EmptySlot(14), ffgen::Mid(15, 9), ffgen::Srt(16, 4)});
    return builder.Take();
}

// The log an analysis of the image leaves, saved as a free-blocks file is.
std::string AnalysisLog(const std::vector<std::uint8_t>& image, const Options& options) {
    const fs::path path = ScratchDir() / "seed.bin";
    WriteBytes(path, image);
    Session session;
    session.options = options;
    FixedUi ui(ToText(path));
    (void)Analyze(session, ui);
    return session.log.Text("\r\n");
}

void AnalysisSeeds(const std::vector<std::uint8_t>& small, const ffgen::PlacedRit& rit,
                   const ffgen::PresetImage& realistic, SeedList seeds) {
    // The window's own default of 100 rings: with 0 the search would probe every few bytes of the image, which
    // makes the seed slow to run, and the fuzzer finds small counts by itself.
    ImageRecipe blank;
    blank.optionBits = kDefaultOptions;
    blank.minRingsText = MinRingsCode(100);
    seeds.Write(EncodeRecipe(blank));

    for (const std::uint8_t options : {kDefaultOptions, kEveryOption}) {
        ImageRecipe recipe = WindowOf(small, rit.offset, rit.dataEnd);
        recipe.optionBits = options;
        recipe.minRingsText = MinRingsCode(rit.Count() / 2);
        seeds.Write(EncodeRecipe(recipe));
    }
    for (const ffgen::PlacedRit& each : realistic.rits) {
        ImageRecipe recipe = WindowOf(realistic.bytes, each.offset, each.dataEnd);
        recipe.optionBits = kEveryOption;
        recipe.minRingsText = MinRingsCode(100);
        seeds.Write(EncodeRecipe(recipe));
    }
}

void FreeIniSeeds(const std::vector<std::uint8_t>& small, const ffgen::PresetImage& realistic, SeedList seeds) {
    Options options;
    options.MinNumRing = "10";
    seeds.Write(AnalysisLog(small, options));
    options.MinNumRing = "100";
    options.SearchFree = true;
    seeds.Write(AnalysisLog(realistic.bytes, options));
}

// A ring names input: NUM, the base byte, then each file as a kind character (0: empty, 2: 40 bytes) and its name.
void RingNameSeeds(SeedList seeds) {
    const ffgen::RingSet set = ffgen::RingSet::Random(12, 1, 400, 4, 7).Blank(12).File("notes.txt", {'x'});
    std::string input = {static_cast<char>(120), 0};
    for (const ffgen::SetFile& file : set.Files()) input += (file.bytes.empty() ? '0' : '2') + file.name + "\n";
    seeds.Write(input);
}

}  // namespace

std::vector<Seed> FfgenSeeds() {
    std::vector<Seed> seeds;
    ffgen::PlacedRit rit;
    const std::vector<std::uint8_t> small = SmallImage(rit);
    const ffgen::PresetImage realistic = ffgen::RealisticImage();
    AnalysisSeeds(small, rit, realistic, SeedList(seeds, "analyze"));
    FreeIniSeeds(small, realistic, SeedList(seeds, "free_ini"));
    RingNameSeeds(SeedList(seeds, "ring_names"));
    return seeds;
}

}  // namespace tonvale::fuzz
