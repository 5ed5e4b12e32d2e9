#pragma once

#include <cstdint>
#include <vector>

#include "core/grid.h"
#include "core/image.h"
#include "core/options.h"
#include "core/progress.h"
#include "core/records.h"

namespace tonvale {

// One RIT candidate to decode and how to read its far pointers.
struct RitSource {
    RitRun run;
    int firstNumber = 0;    // the number of the run's first entry, modulo 256
    std::int32_t base = 0;  // the image's base address (ImageBase)
    std::int32_t pageSize = kDefaultPageSize;
};

// Decodes the entries of one RIT candidate, adding to RingList every entry that is empty or whose data was
// found, and returns the number the next run's first entry takes. With a table, adds a row for every entry that
// FilterTab does not hide in front of the table's last row, which is empty and stays so. FilterTab hides the rows
// of rings without data, of x01 rings and of ids already listed, in RingList before or earlier in this RIT.
// Shows the entry's index as progress.
int ReadRit(const Image& image, const RitSource& source, std::vector<ring>& RingList, const Options& options,
            Progress& progress, Grid* table = nullptr);

}  // namespace tonvale
