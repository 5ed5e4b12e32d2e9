#pragma once

#include "core/command.h"

namespace tonvale {

// The "compress" command: packs a folder of ring files into the free blocks of free.ini and writes
// ring_package.vkp into the work directory.
Outcome Compress(Session& session, Ui& ui);

}  // namespace tonvale
