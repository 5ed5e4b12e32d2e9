// The analysis driver's image file must hold exactly the image of each input, whatever the inputs before it were:
// a regression input replayed alone has to see the image the fuzzer saw.
#include "fuzz/kept_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/scratch.h"

namespace tonvale::fuzz {
namespace {

struct Step {
    std::size_t size;
    std::vector<std::size_t> changed;  // offsets whose byte differs from the common pattern
};

std::vector<std::uint8_t> PatternImage(const Step& step) {
    std::vector<std::uint8_t> bytes(step.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    for (const std::size_t at : step.changed) bytes[at] ^= 0x5A;
    return bytes;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KeptFileTest, HoldsEachImageWhateverCameBefore) {
    // Pieces are 64 KiB: changes inside one, at their edges and at the end; sizes that grow, shrink and stay.
    const std::vector<Step> steps = {
        {200000, {}}, {200000, {5}}, {200000, {65535, 65536}}, {70000, {69999}}, {300000, {299999}},
        {300000, {}}, {0, {}},       {131072, {131071}},
    };
    KeptFile file(ScratchDir() / "kept.bin");
    for (const Step& step : steps) {
        const std::vector<std::uint8_t> image = PatternImage(step);
        file.Hold(image);
        EXPECT_EQ(ReadAll(file.Path()), image) << step.size << " bytes";
    }
}

}  // namespace
}  // namespace tonvale::fuzz
