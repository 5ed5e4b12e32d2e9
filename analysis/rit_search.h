#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "core/log.h"
#include "core/options.h"
#include "core/progress.h"
#include "core/records.h"
#include "core/ui.h"

namespace tonvale {

// How many RIT candidates a search records; later ones are logged only.
inline constexpr std::size_t kMaxRits = 100;

// Probes the image for RIT entries and measures the run of entries around every probe that passes. Each run
// of at least MinNumRing entries is logged (";start-end ;n rings"); the first is also logged as the "RIT:",
// "NUM:" and, unless the base is 0x200000, "STR:" lines of a free-blocks file. Returns the first kMaxRits
// runs in the order found. Pumps the Ui before every probe, unless its pumps do nothing, and shows the
// probe's offset as progress.
[[nodiscard]] std::vector<RitRun> SearchRits(const Image& image, std::int32_t pageSize, const Options& options,
                                             Log& log, Progress& progress, Ui& ui);

}  // namespace tonvale
