// Packing 256 ring files of 1 to 16 KiB (a few duplicates) into ample blocks with the free space filled, beside a
// baseline that reads the same files and writes a text file of the patch's size with plain writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/session.h"
#include "fuzz/fixed_ui.h"
#include "packer/compress.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/ring_set.h"

namespace {

using namespace tonvale;

struct PackCase {
    testing::TempDir dir;
    std::filesystem::path rings = dir / "rings";
    ffgen::RingSet set = ffgen::RingSet::Random(256, 1024, 16 * 1024 - 16, 32, 2024);
    std::uintmax_t patchSize = 0;

    PackCase() {
        set.WriteTo(rings);
        // 4 MiB of blocks: room for the set more than twice over.
        testing::WriteFileBytes(dir / "free.ini", "RIT:100000\r\nNUM:256\r\n200000-5FFFFF\r\n");
        if (Pack() != Outcome::Done) throw std::runtime_error("the benchmark's set does not pack");
        patchSize = std::filesystem::file_size(dir / "ring_package.vkp");
    }
    Outcome Pack() const {
        Session session;
        session.WorkDir = ToText(dir.Path());
        session.options.FillFree = true;
        fuzz::FixedUi ui(ToText(set.PathOf(rings, 0)));
        return Compress(session, ui);
    }
};

const PackCase& Case() {
    static const PackCase packCase;
    return packCase;
}

void BM_PackRingSet(benchmark::State& state) {
    const PackCase& c = Case();
    for (auto _ : state)
        if (c.Pack() != Outcome::Done) state.SkipWithError("packing failed");
    state.counters["patch_bytes"] = static_cast<double>(c.patchSize);
}
BENCHMARK(BM_PackRingSet)->Unit(benchmark::kMillisecond);

void BM_ReadRingsWriteText(benchmark::State& state) {
    const PackCase& c = Case();
    const std::filesystem::path out = c.dir / "baseline.txt";
    // Text of data lines, written in large pieces: the least a writer of that much text must do.
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += "300000: 000102030405060708090A0B0C0D0E0F\r\n";
    std::vector<char> bytes(16 * 1024);
    for (auto _ : state) {
        std::size_t read = 0;
        for (const auto& entry : std::filesystem::directory_iterator(c.rings)) {
            std::FILE* file = std::fopen(entry.path().c_str(), "rb");
            read += std::fread(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        benchmark::DoNotOptimize(read);
        std::FILE* file = std::fopen(out.c_str(), "wb");
        for (std::uintmax_t left = c.patchSize; left > 0;) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uintmax_t>(left, chunk.size()));
            std::fwrite(chunk.data(), 1, piece, file);
            left -= piece;
        }
        std::fclose(file);
    }
    state.counters["patch_bytes"] = static_cast<double>(c.patchSize);
}
BENCHMARK(BM_ReadRingsWriteText)->Unit(benchmark::kMillisecond);

}  // namespace
