// ffgen: writes a synthetic FullFlash image for trying the program out.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/realistic_image.h"

namespace {

constexpr const char* kUsage =
    "usage: ffgen OUT [SIZE]\n"
    "       ffgen OUT --preset realistic\n"
    "  Writes a synthetic FullFlash image of SIZE bytes (default 8000000) with a signature, or the realistic\n"
    "  preset: 16 MiB with three RITs, some hundreds of rings and erased stretches.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << kUsage;
        return argc < 2 ? 2 : 0;
    }
    try {
        const std::string out = argv[1];
        if (argc > 2 && std::string(argv[2]) == "--preset") {
            if (argc != 4 || std::string(argv[3]) != "realistic") {
                std::cerr << kUsage;
                return 2;
            }
            tonvale::ffgen::RealisticImage().WriteTo(out);
        } else {
            const std::int64_t size = argc > 2 ? std::stoll(argv[2]) : 8'000'000;
            tonvale::ffgen::ImageBuilder(size).Signature().WriteTo(out);
        }
    } catch (const std::exception& e) {
        std::cerr << "ffgen: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
