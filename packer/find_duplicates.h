#pragma once

#include <vector>

#include "core/log.h"
#include "core/options.h"
#include "core/progress.h"
#include "core/records.h"
#include "core/ui.h"
#include "packer/ring_files.h"

namespace tonvale {

// Marks every ring whose bytes repeat an earlier ring of RingList: its size becomes 0 and its firstCopy the index
// of that first copy. Logs the count of duplicates and their bytes, and each ring's copies while LogDup is
// checked; shows its progress and pumps once per ring.
void FindDuplicates(std::vector<ring>& RingList, RingFiles& files, const Options& options, Log& log, Progress& progress,
                    Ui& ui);

}  // namespace tonvale
