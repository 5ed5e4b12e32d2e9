#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/records.h"
#include "core/ui.h"

namespace tonvale {

// The ring files of one mask, as collected for packing.
struct CollectedRings {
    std::string folder;       // its folder, with its trailing separator
    std::vector<ring> rings;  // numbers below NUM, the first file of a number winning, largest first
};

// Lets the user choose one ring file, which becomes the open dialog's file name, and collects every ring file of
// its mask in its folder, pumping once per listed file; the files looked at are inputs of command, when given.
// Nothing when the user cancelled.
[[nodiscard]] std::optional<CollectedRings> CollectRings(Ui& ui, std::string& openDialogFileName, Log& log,
                                                         std::int32_t base, std::int32_t NUM,
                                                         CommandFiles* command = nullptr);

// The stems of the ring files in folder (given with its trailing separator): each file name's part in front of
// "NN_II.ext" (the mask and its "_"), sorted, every stem once; of stems the system takes for one name, the first.
[[nodiscard]] std::vector<std::string> RingStems(const std::string& folder);

// Every ring file of a stem in folder (given with its trailing separator), collected as packing collects the set
// of a chosen file with that stem; pump, when given, runs once per listed file.
[[nodiscard]] CollectedRings CollectRingSet(const std::string& folder, const std::string& stem, std::int32_t base,
                                            std::int32_t NUM, const std::function<void()>& pump = {});

// The files beside a chosen ring file whose names put them in its set (its mask, then "_NN_II.ext"), whatever
// their kind, size or number: every file a packing run of that choice may read as a ring file. None when the
// folder cannot be listed; the packing run reports that itself.
[[nodiscard]] std::vector<std::string> RingSetCandidates(const std::string& chosen);

}  // namespace tonvale
