#pragma once

#include <cstdint>
#include <string>

#include "core/session.h"
#include "core/ui.h"
#include "packer/ring_files.h"

namespace tonvale {

// Lets the user choose one ring file and loads every ring file of its mask in its folder into RingList (which
// must be empty): numbers below NUM, the first file of a number winning, sorted by size, largest first, and
// duplicates marked. Returns the folder with its trailing separator, or an empty text when the user cancelled.
std::string CollectRings(Session& session, Ui& ui, std::int32_t base, std::int32_t NUM, RingFiles& files);

// Marks every ring whose bytes repeat an earlier ring of RingList: its size becomes 0 and its offset the index
// of that first copy. Logs the count of duplicates and their bytes.
void FindDuplicates(Session& session, Ui& ui, RingFiles& files);

}  // namespace tonvale
