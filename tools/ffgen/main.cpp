// ffgen: writes a synthetic FullFlash image for trying the program out.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/ffgen/image_builder.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << "usage: ffgen OUT [SIZE]\n"
                     "  Writes a synthetic FullFlash image of SIZE bytes (default 8000000) with a signature.\n";
        return argc < 2 ? 2 : 0;
    }
    try {
        const std::int64_t size = argc > 2 ? std::stoll(argv[2]) : 8'000'000;
        tonvale::ffgen::ImageBuilder(size).Signature().WriteTo(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "ffgen: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
