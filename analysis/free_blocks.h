#pragma once

#include <vector>

#include "core/findings.h"
#include "core/image.h"
#include "core/log.h"
#include "core/options.h"
#include "core/progress.h"

namespace tonvale {

// Looks for runs of more than FreeLen erased bytes (0xFF) anywhere in the image, probing every (FreeLen + 1)-th
// byte, and logs each as ";start-end ;length b". The image's last byte is never counted.
// Shows the probe's offset as progress. Returns the runs logged.
std::vector<ByteStretch> SearchFreeBlocks(const Image& image, const Options& options, Log& log, Progress& progress);

}  // namespace tonvale
