#pragma once

#include "core/command.h"

namespace tonvale {

// The "analize" command: chooses an image, identifies it, finds its RITs, lists its rings and reports its
// gaps, ring space and free flash.
Outcome Analyze(Session& session, Ui& ui);

}  // namespace tonvale
