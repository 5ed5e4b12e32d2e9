#pragma once

#include "sound/pcm.h"

namespace tonvale {

// The sound at another rate, through libsoxr at its high quality; the same sound when the rate is its own.
[[nodiscard]] Pcm Resample(const Pcm& pcm, int rate);

}  // namespace tonvale
