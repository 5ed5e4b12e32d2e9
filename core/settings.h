#pragma once

#include "core/session.h"

namespace tonvale {

// Pins the work directory (the current directory, when it is not set yet) and with it the settings file's
// path, then sets the options and the open dialog's file name from that file, when there is one.
void LoadSettings(Session& session);

// Writes the options and the open dialog's file name to the settings file pinned at start-up, replacing it
// as a whole. Throws IoError when it cannot be written; the old file then stays.
void SaveSettings(const Session& session);

}  // namespace tonvale
