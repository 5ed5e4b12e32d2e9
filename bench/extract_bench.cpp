// "save all" of 300 rings from an 8,000,000-byte image, against writing the same bytes to 300 files with plain
// writes. Both replace the files of the run before.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "core/paths.h"
#include "extract/extract_rings.h"
#include "extract/ring_file_name.h"
#include "tools/ffgen/image_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRings = 300;

// Stands in for the user: the folder question gets the same prepared answer each time and the
// other calls do nothing, so SaveAll can run repeatedly without a dialog.
class FolderUi : public tonvale::Ui {
public:
    explicit FolderUi(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> ChooseFile(const std::string&, int) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return folder_; }
    void Pump() override {}
    void ShowError(const std::string&) override {}
    void OfferOpenPatch(const std::string&) override {}

private:
    std::string folder_;
};

struct Fixture {
    // Members are initialised in the order they are declared, and the image's path is built from
    // this one, so it must stay first.
    fs::path dir = fs::temp_directory_path() / "tonvale-bench-extract";
    fs::path image = dir / "C65.bin";
    std::vector<std::uint8_t> imageBytes;
    std::vector<tonvale::ring> rings;
    std::int64_t totalBytes = 0;
};

// Rings of 512 to 16384 bytes laid one after the other, of every kind.
const Fixture& BenchFixture() {
    // Built once, at the first call, and shared by both benchmarks. Each calls it ahead of its
    // timed loop, so the set-up isn't measured.
    static const Fixture fixture = [] {
        Fixture f;
        fs::create_directories(f.dir);
        tonvale::ffgen::ImageBuilder builder;
        std::int32_t offset = 0x100000;
        const std::uint8_t types[] = {0, 1, 6, 7, 8};
        for (int i = 0; i < kRings; ++i) {
            tonvale::ring r;
            // The index is split into a low byte and a high part, which keeps the pair distinct
            // beyond 256 rings: ring 299 gets num 43 and id 1.
            r.num = static_cast<std::uint8_t>(i);
            r.id = static_cast<std::uint8_t>(i / 256);
            r.type = types[i % 5];
            r.offset = offset;
            // The remainder scatters the sizes yet gives the same ones in every run: ring 0 has
            // 512 bytes, ring 1 has 4611, and ring 4 has 16396 % 15872 + 512 = 1036.
            r.size = 512 + (i * 4099) % (16384 - 512);
            builder.Run(offset, r.size, static_cast<std::uint8_t>(i));
            offset += r.size;
            f.totalBytes += r.size;
            f.rings.push_back(r);
        }
        builder.WriteTo(f.image);
        // A copy stays in memory so that the plain writes need not read the image from disk.
        f.imageBytes = builder.Build();
        return f;
    }();
    return fixture;
}

void BM_SaveAll300(benchmark::State& state) {
    const Fixture& f = BenchFixture();
    const fs::path out = f.dir / "save-all";
    fs::create_directories(out);
    tonvale::Session session;
    session.RingList = f.rings;
    session.openDialogFileName = tonvale::ToText(f.image);
    FolderUi ui(tonvale::ToText(out));
    for (auto _ : state) {
        // Each run starts with an empty log, so that entries don't pile up from one iteration to
        // the next.
        session.log = tonvale::Log{};
        if (tonvale::SaveAll(session, ui) != tonvale::Outcome::Done) state.SkipWithError("save all failed");
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}
BENCHMARK(BM_SaveAll300)->Unit(benchmark::kMillisecond);

void BM_PlainWrites300(benchmark::State& state) {
    const Fixture& f = BenchFixture();
    const fs::path out = f.dir / "plain";
    fs::create_directories(out);
    std::vector<std::string> names;
    // The names are made before the timed loop, so the baseline measures file work alone.
    for (const tonvale::ring& r : f.rings) names.push_back(tonvale::RingFileName(tonvale::ToText(out), "C65", r));
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.rings.size(); ++i) {
            std::FILE* file = std::fopen(names[i].c_str(), "wb");
            // Ring offsets count from the start of the image, so they index its bytes directly.
            std::fwrite(f.imageBytes.data() + f.rings[i].offset, 1, static_cast<std::size_t>(f.rings[i].size), file);
            std::fclose(file);
        }
    }
    // The same byte count as in the save-all benchmark, which makes the two rates comparable.
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}
BENCHMARK(BM_PlainWrites300)->Unit(benchmark::kMillisecond);

}  // namespace
