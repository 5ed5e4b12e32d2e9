#pragma once

#include <string>

#include "core/command.h"
#include "core/records.h"

namespace tonvale {

// The file name of a ring: dir + separator + mask + "_" + NN + "_" + II + an extension by type.
[[nodiscard]] std::string RingFileName(const std::string& dir, const std::string& mask, const ring& r);

// The mask for rings extracted from sourcePath: its file name less the last four characters, or empty when
// fewer than five characters follow the last separator.
[[nodiscard]] std::string MaskOf(const std::string& sourcePath);

// Writes RingList[first] to RingList[last] into a folder the user chooses.
Outcome ExtractRings(Session& session, Ui& ui, int first, int last);

// "save this": the ring of the current table row. "save all": every ring of RingList.
Outcome SaveThis(Session& session, Ui& ui);
Outcome SaveAll(Session& session, Ui& ui);

}  // namespace tonvale
