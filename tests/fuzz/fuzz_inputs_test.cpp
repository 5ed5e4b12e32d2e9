// Every input a fuzz target once failed on (fuzz/regressions/TARGET/), every committed seed (fuzz/seeds/TARGET/)
// and every seed made by ffgen, run through the target's driver again.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/drivers.h"
#include "fuzz/ffgen_seeds.h"

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

// One test parameter. The driver pointer refers to an element of kDrivers and owns nothing.
struct FuzzInput {
    const Driver* driver;
    fs::path file;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its path rather than
// the raw bytes of the struct.
void PrintTo(const FuzzInput& input, std::ostream* out) {
    *out << input.file;
}

std::vector<FuzzInput> CommittedInputs() {
    std::vector<FuzzInput> inputs;
    for (const Driver& driver : kDrivers) {
        for (const char* kind : {"regressions", "seeds"}) {
            const fs::path folder = fs::path(TONVALE_FUZZ_DIR) / kind / driver.name;
            // A driver with no folder of this kind adds no cases and is not an error.
            if (!fs::is_directory(folder)) continue;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file()) inputs.push_back({&driver, entry.path()});
        }
    }
    // A directory iterator gives its entries in no specified order; sorting by path keeps the
    // order of the cases the same from run to run.
    std::sort(inputs.begin(), inputs.end(), [](const FuzzInput& a, const FuzzInput& b) { return a.file < b.file; });
    return inputs;
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened reads as an
// empty input.
std::vector<std::uint8_t> ReadInput(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInputTest : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzInputTest, RunsThroughItsDriver) {
    const FuzzInput& input = GetParam();
    try {
        input.driver->run(ReadInput(input.file));
    } catch (const std::exception& e) {
        ADD_FAILURE() << input.file << ": " << e.what();
    }
}

// GoogleTest takes only letters, digits and underscores in a case name, and each name must be
// unique. For a driver "x", ".../seeds/x/a-1.bin" becomes "x_seeds_a_1_bin".
std::string CaseName(const ::testing::TestParamInfo<FuzzInput>& info) {
    const fs::path& file = info.param.file;
    std::string name = std::string(info.param.driver->name) + "_" +
                       file.parent_path().parent_path().filename().string() + "_" + file.filename().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Committed, FuzzInputTest, ::testing::ValuesIn(CommittedInputs()), CaseName);

TEST(FfgenSeedTest, EachRunsThroughItsDriver) {
    const std::vector<Seed> seeds = FfgenSeeds();
    // Without this check an empty list would pass, as the loop would run no driver.
    ASSERT_FALSE(seeds.empty());
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const auto driver =
            std::find_if(kDrivers.begin(), kDrivers.end(), [&](const Driver& d) { return d.name == seeds[i].target; });
        // Has to come before the iterator is used: a target that no driver is named after would
        // leave it at the end.
        ASSERT_NE(driver, kDrivers.end()) << seeds[i].target;
        try {
            driver->run(seeds[i].bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << i << " of " << seeds[i].target << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace tonvale::fuzz
