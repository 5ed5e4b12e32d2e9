// fuzz_seeds OUT: writes the seeds made from the synthetic image generator into OUT/TARGET/, one file each.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/ffgen_seeds.h"
#include "fuzz/scratch.h"

// Returns 2 for a wrong argument count and 1 when making or writing a seed throws; seeds written
// before the error stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUT\n";
        return 2;
    }
    try {
        std::map<std::string_view, int> counts;
        for (const tonvale::fuzz::Seed& seed : tonvale::fuzz::FfgenSeeds()) {
            const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
            std::filesystem::create_directories(folder);
            // A target's count starts at 0 on its first lookup, so each folder is numbered
            // separately: ffgen-0, ffgen-1.
            tonvale::fuzz::WriteBytes(folder / ("ffgen-" + std::to_string(counts[seed.target]++)), seed.bytes);
        }
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
