// Sorting the ring table by a header: SortGrid, which reads every cell once, against the plain selection sort
// that compares whole cells (and converts sizes) at every step, on the same 3,000 rows.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>

#include "core/number_text.h"
#include "views/sort_grid.h"

namespace {

using tonvale::Grid;

constexpr int kTypeColumn = 2;
constexpr int kSizeColumn = 6;

// Rows as an analysis of several RITs writes them: numbers wrap after 256, a few kinds, sizes up to 16384.
const Grid& BenchTable() {
    static const Grid table = [] {
        std::mt19937 random(3);
        Grid grid;
        grid.SetRowCount(3001);
        for (int i = 0; i < 3000; ++i) {
            const int kind = static_cast<int>(random() % 10);
            const int size = static_cast<int>(random() % 16384) + 1;
            std::string type = kind < 4   ? "srt (" + std::to_string((size - 4) / 4) + ")"
                               : kind < 6 ? "wav"
                               : kind < 8 ? "mid"
                               : kind < 9 ? "?"
                                          : "";
            const bool hasData = kind < 8;
            const std::int32_t offset = 0x100000 + i * 0x800;
            grid.RowAt(i + 1) = {tonvale::Hex2(i % 256),
                                 tonvale::Hex2(random() % 256),
                                 std::move(type),
                                 tonvale::Hex6(0x300000 + i * 8),
                                 hasData ? tonvale::Hex6(offset) : "",
                                 hasData ? tonvale::Hex6(offset + 6) : "",
                                 hasData ? std::to_string(size) : ""};
        }
        return grid;
    }();
    return table;
}

void LiteralSelectionSort(Grid& grid, int column) {
    for (int i = 1; i < grid.RowCount(); ++i) {
        int best = i;
        for (int j = i; j < grid.RowCount(); ++j) {
            const bool better = column == kSizeColumn ? tonvale::TryTextToInt(grid.Cell(column, j)).value_or(0) >
                                                            tonvale::TryTextToInt(grid.Cell(column, best)).value_or(0)
                                                      : grid.Cell(column, j) < grid.Cell(column, best);
            if (better) best = j;
        }
        if (best != i) std::swap(grid.RowAt(i), grid.RowAt(best));
    }
}

template <class Sort>
void RunSort(benchmark::State& state, Sort sort) {
    const int column = static_cast<int>(state.range(0));
    state.SetLabel(column == kSizeColumn ? "size" : "type");
    Grid grid;
    for (auto _ : state) {
        state.PauseTiming();
        grid = BenchTable();  // reuses the rows' storage: neither copy nor release is timed
        state.ResumeTiming();
        sort(grid, column);
        benchmark::DoNotOptimize(grid.RowAt(1).data());
    }
}

void BM_SortGrid3000(benchmark::State& state) {
    RunSort(state, [](Grid& grid, int column) { tonvale::SortGrid(grid, column, tonvale::RankByBytes); });
}
BENCHMARK(BM_SortGrid3000)->Arg(kTypeColumn)->Arg(kSizeColumn)->Unit(benchmark::kMillisecond);

void BM_LiteralSelectionSort3000(benchmark::State& state) {
    RunSort(state, LiteralSelectionSort);
}
BENCHMARK(BM_LiteralSelectionSort3000)->Arg(kTypeColumn)->Arg(kSizeColumn)->Unit(benchmark::kMillisecond);

}  // namespace
