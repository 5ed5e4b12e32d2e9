// Loading an image: the whole file is read once into memory, compared with a plain read of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/plain_read.h"
#include "core/image.h"
#include "tools/ffgen/image_builder.h"

namespace {

const std::filesystem::path& SixteenMiBImage() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / "tonvale-bench-16mib.bin";
        tonvale::ffgen::ImageBuilder(16'777'216).Signature(0).WriteTo(file);
        return file;
    }();
    return path;
}

void BM_PlainRead(benchmark::State& state) {
    tonvale::bench::PlainRead(state, SixteenMiBImage());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ImageLoad(benchmark::State& state) {
    const auto& path = SixteenMiBImage();
    for (auto _ : state) {
        const tonvale::Image image = tonvale::Image::Load(path);
        benchmark::DoNotOptimize(image.Bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * 16'777'216);
}
BENCHMARK(BM_ImageLoad)->Unit(benchmark::kMillisecond);

}  // namespace
