// The whole analysis of the realistic 16 MiB preset with every option on, beside a plain read of the same file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/analyze.h"
#include "bench/plain_read.h"
#include "core/session.h"
#include "core/ui.h"
#include "fuzz/fixed_ui.h"
#include "tools/ffgen/realistic_image.h"

namespace {

const std::filesystem::path& PresetFile() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / "tonvale-bench-realistic.bin";
        tonvale::ffgen::RealisticImage().WriteTo(file);
        return file;
    }();
    return path;
}

// Kibibytes of a /proc/self/status field ("VmRSS", "VmHWM"); -1 where there is none.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts a new peak of the resident set. Free heap memory goes back to the system first, so memory the next
// run allocates counts even where the allocator reuses it (Linux: writing 5 to clear_refs resets VmHWM).
bool ResetPeak() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void BM_PlainReadPreset(benchmark::State& state) {
    tonvale::bench::PlainRead(state, PresetFile());
}
BENCHMARK(BM_PlainReadPreset)->Unit(benchmark::kMillisecond);

// The analysis with every option on: the free-block search (FreeLen 16160), the gap lines, the gap
// extension, and every RIT decoded.
tonvale::Outcome AnalyzeWithEveryOption(tonvale::Ui& ui) {
    tonvale::Session session;
    session.options.SearchFree = true;
    session.options.FreeLen = "16160";
    session.options.LogGAPS = true;
    session.options.CheckZeros = true;
    session.options.CheckFistRIT = false;
    return tonvale::Analyze(session, ui);
}

// Memory that one analysis adds at its peak, in MiB, measured outside the timed runs; -1 where the system
// cannot tell.
double PeakMiB(tonvale::Ui& ui) {
    if (!ResetPeak()) return -1;
    const long startKiB = StatusKiB("VmRSS");
    AnalyzeWithEveryOption(ui);
    const long peakKiB = StatusKiB("VmHWM");
    return startKiB < 0 || peakKiB < 0 ? -1 : static_cast<double>(peakKiB - startKiB) / 1024.0;
}

void BM_AnalyzePreset(benchmark::State& state) {
    tonvale::fuzz::FixedUi ui(PresetFile().string());
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(PresetFile()));
    const double peakMiB = PeakMiB(ui);
    for (auto _ : state)
        if (AnalyzeWithEveryOption(ui) != tonvale::Outcome::Done) state.SkipWithError("the analysis did not end");
    state.SetBytesProcessed(state.iterations() * size);
    // Against the allowance of the image's size plus 32 MiB.
    state.counters["peak_MiB"] = peakMiB;
    state.counters["allowed_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0) + 32.0;
}
BENCHMARK(BM_AnalyzePreset)->Unit(benchmark::kMillisecond);

}  // namespace
