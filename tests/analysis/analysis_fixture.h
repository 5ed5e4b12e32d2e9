#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "core/command.h"
#include "core/image.h"
#include "core/session.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale::testing {

inline constexpr std::int64_t kImageSize = 8'000'000;  // the builder's default size
inline constexpr std::int32_t kImageBase = 0x1000000 - 8'000'000;

inline Image ImageOf(const ffgen::ImageBuilder& builder) {
    return Image(builder.Build(), "ff.bin");
}

// Where the search probes while it has had no hit, or after hits whose runs ended at the probe's own end:
// outer step k begins at 8M + k(44 + 8M) and probes at +0, +10, +22 and +36 from there.
constexpr std::int64_t ProbeAt(std::int64_t m, std::int64_t step, int probe = 0) {
    constexpr std::int64_t kProbeOffsets[] = {0, 10, 22, 36};
    return 8 * m + step * (44 + 8 * m) + kProbeOffsets[probe];
}

// The log lines after the first line equal to heading, up to the next empty line.
inline std::vector<std::string> Section(const Log& log, const std::string& heading) {
    const auto& lines = log.Lines();
    auto from = std::find(lines.begin(), lines.end(), heading);
    if (from == lines.end()) return {};
    ++from;
    return {from, std::find(from, lines.end(), std::string())};
}

// Runs the analysis command on an image file, as if the user chose it in the dialog.
class AnalyzeTest : public ::testing::Test {
protected:
    Outcome Analyze(std::span<const std::uint8_t> bytes) {
        ffgen::WriteImageFile(dir / "ff.bin", bytes);
        ui.files = {(dir / "ff.bin").string()};
        return RunCommand(session, ui, tonvale::Analyze);
    }
    Outcome Analyze(const ffgen::ImageBuilder& builder) { return Analyze(builder.Build()); }

    [[nodiscard]] const std::vector<std::string>& Lines() const { return session.log.Lines(); }

    TempDir dir;
    ScriptedUi ui;
    Session session;
};

}  // namespace tonvale::testing
