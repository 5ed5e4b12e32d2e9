#pragma once

#include <cstdint>

#include "core/image.h"
#include "core/records.h"
#include "core/session.h"

namespace tonvale {

// Decodes the entries of one RIT candidate: every entry gets a row in the ring table (unless FilterTab hides
// it), and every entry that is empty or whose data was found gets a record in RingList. ringNumber is the
// number of the run's first entry, modulo 256, and is advanced by the run's entry count. A base of 0 stands
// for the image's own base, 0x1000000 - its size. Expects the table to end in one empty row, and leaves it so.
void ReadRit(const Image& image, const RitRun& run, int& ringNumber, std::int32_t base, std::int32_t pageSize,
             Session& session);

}  // namespace tonvale
