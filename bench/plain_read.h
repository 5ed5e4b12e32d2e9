#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tonvale::bench {

// The baseline of the image benchmarks: one plain read of the whole file into a buffer that is already there.
inline void PlainRead(benchmark::State& state, const std::filesystem::path& path) {
    std::vector<char> buffer(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

}  // namespace tonvale::bench
