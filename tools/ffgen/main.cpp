// ffgen: writes a synthetic FullFlash image, a free-blocks file or a ring set, for trying the program out and
// for measuring it.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/realistic_image.h"
#include "tools/ffgen/ring_set.h"
#include "tools/ffgen/scaling.h"

namespace {

using namespace tonvale::ffgen;

// The defaults named in this text are repeated as literals in main, so a change to one needs the
// same change in the other.
constexpr const char* kUsage =
    "usage: ffgen OUT [SIZE]\n"
    "       ffgen OUT --preset realistic\n"
    "       ffgen OUT --rings N --order asc|desc|random [--seed S]\n"
    "       ffgen OUT --free-ini BLOCKS --order asc|desc|random [--size BYTES] [--gap BYTES] [--mul HEX] [--seed S]\n"
    "       ffgen DIR --ring-set COUNT [--min BYTES] [--max BYTES] [--seed S]\n"
    "  Writes a synthetic FullFlash image of SIZE bytes (default 8000000) with a signature, or the realistic\n"
    "  preset: 16 MiB with three RITs, some hundreds of rings and erased stretches.\n"
    "  --rings: a 16 MiB image with one RIT of N small rings whose data lie in that order of their entries.\n"
    "  --free-ini: a free.ini of BLOCKS blocks (default 100 bytes each, 40 apart) from 0x200000 on, listed in\n"
    "  that order, with MUL (default 4000).\n"
    "  --ring-set: COUNT ring files (at most 256) of MIN to MAX bytes (default 1024 to 16368) into DIR.\n";

// The options after OUT as name -> value, each "--name value".
std::map<std::string, std::string> Options(int argc, char** argv) {
    std::map<std::string, std::string> options;
    // Pairs start at argv[2], so the mode itself becomes an option: "--rings 500" is stored under
    // "--rings" and read back by Number. When a name is repeated, the last value counts.
    for (int k = 2; k + 1 < argc; k += 2) options[argv[k]] = argv[k + 1];
    // Program name, OUT and complete pairs make an even argc: "ffgen OUT --rings 5" has 4. A name
    // without its value makes it odd; the loop has stopped before reading past the end.
    if (argc % 2 != 0) throw std::invalid_argument("every option takes a value");
    return options;
}

int Number(const std::map<std::string, std::string>& options, const std::string& name, int fallback) {
    const auto found = options.find(name);
    // std::stoi throws on text that does not start with a number or does not fit an int, and main
    // turns that into an error message.
    return found == options.end() ? fallback : std::stoi(found->second);
}

}  // namespace

// The second argument picks the mode: a known option name selects its generator, and anything else
// is read as the size of a plain image. Exit code 2 stands for wrong usage and for failures alike.
int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << kUsage;
        return argc < 2 ? 2 : 0;
    }
    try {
        const std::string out = argv[1];
        const std::string mode = argc > 2 ? argv[2] : "";
        if (mode == "--preset") {
            if (argc != 4 || std::string(argv[3]) != "realistic") {
                std::cerr << kUsage;
                return 2;
            }
            RealisticImage().WriteTo(out);
        } else if (mode == "--rings" || mode == "--free-ini" || mode == "--ring-set") {
            const auto options = Options(argc, argv);
            const auto seed = static_cast<std::uint32_t>(Number(options, "--seed", 1));
            // Looked up only when called, because a ring set has no order. In the other two modes
            // a missing --order makes at() throw, which ends in the handler below.
            const auto order = [&] { return OrderNamed(options.at("--order")); };
            if (mode == "--rings") {
                WriteImageFile(out, ScalingImage(Number(options, "--rings", 0), order(), seed));
            } else if (mode == "--free-ini") {
                const std::string text = FreeBlocksText(
                    Number(options, "--free-ini", 0), Number(options, "--size", 100), Number(options, "--gap", 40),
                    order(), options.contains("--mul") ? options.at("--mul") : "4000", seed);
                // The file is opened in binary mode, so the line ends stay as FreeBlocksText made
                // them.
                WriteImageFile(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            } else {
                const int count = Number(options, "--ring-set", 0);
                if (count < 1 || count > 256) throw std::invalid_argument("a ring set holds 1 to 256 rings");
                RingSet::Random(count, static_cast<std::size_t>(Number(options, "--min", 1024)),
                                static_cast<std::size_t>(Number(options, "--max", 16368)), 32, seed)
                    .WriteTo(out);
            }
        } else {
            // An unknown option also arrives here, and std::stoll rejects it since it does not
            // start with a number.
            const std::int64_t size = argc > 2 ? std::stoll(argv[2]) : 8'000'000;
            ImageBuilder(size).Signature().WriteTo(out);
        }
    } catch (const std::exception& e) {
        // Errors from reading options, laying out data and writing the file all end up here.
        std::cerr << "ffgen: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
