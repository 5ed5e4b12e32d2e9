// fuzz_seeds OUT: writes the seed corpus of the fuzz targets made from the synthetic image generator, one folder
// per target: images as analysis recipes, their analysis logs as free-blocks files, and ring sets' names.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "analysis/identify_image.h"
#include "core/paths.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/image_recipe.h"
#include "fuzz/scratch.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/ring_set.h"

namespace {

namespace fs = std::filesystem;
using namespace tonvale;
using namespace tonvale::fuzz;

constexpr std::size_t kWindowLimit = 64 << 10;
constexpr std::uint8_t kDefaultOptions = option_bit::kCheckZeros | option_bit::kFirstRitOnly;
constexpr std::uint8_t kEveryOption =
    option_bit::kCheckZeros | option_bit::kSearchFree | option_bit::kLogGaps | option_bit::kFilterTable;

class SeedWriter {
public:
    explicit SeedWriter(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }
    void Write(const std::vector<std::uint8_t>& bytes) {
        WriteBytes(folder_ / ("ffgen-" + std::to_string(count_++)), bytes);
    }
    void Write(const std::string& text) { Write(std::vector<std::uint8_t>(text.begin(), text.end())); }

private:
    fs::path folder_;
    int count_ = 0;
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
                   const ffgen::PresetImage& realistic, const fs::path& out) {
    SeedWriter seeds(out / "analyze");
    ImageRecipe blank;
    blank.optionBits = kDefaultOptions;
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

void FreeIniSeeds(const std::vector<std::uint8_t>& small, const ffgen::PresetImage& realistic, const fs::path& out) {
    SeedWriter seeds(out / "free_ini");
    Options options;
    options.MinNumRing = "10";
    seeds.Write(AnalysisLog(small, options));
    options.MinNumRing = "100";
    options.SearchFree = true;
    seeds.Write(AnalysisLog(realistic.bytes, options));
}

// A ring names input: NUM, the base byte, then each file as a kind character (0: empty, 2: 40 bytes) and its name.
void RingNameSeeds(const fs::path& out) {
    SeedWriter seeds(out / "ring_names");
    const ffgen::RingSet set = ffgen::RingSet::Random(12, 1, 400, 4, 7).Blank(12).File("notes.txt", {'x'});
    std::string input = {static_cast<char>(120), 0};
    for (const ffgen::SetFile& file : set.Files()) input += (file.bytes.empty() ? '0' : '2') + file.name + "\n";
    seeds.Write(input);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUT\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        ffgen::PlacedRit rit;
        const std::vector<std::uint8_t> small = SmallImage(rit);
        const ffgen::PresetImage realistic = ffgen::RealisticImage();
        AnalysisSeeds(small, rit, realistic, out);
        FreeIniSeeds(small, realistic, out);
        RingNameSeeds(out);
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
