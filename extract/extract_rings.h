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

// Writes RingList[first] to RingList[last] (nothing when last < first) into a folder the user chooses, each
// ring's bytes read from the current file. Indices outside RingList throw std::out_of_range.
Outcome ExtractRings(Session& session, Ui& ui, int first, int last);

// "save this": the ring whose RIT entry the current row names in its "RIT" cell; a row without a record
// writes no file. "save all": every ring of RingList; nothing when it is empty. Both do nothing while
// RingList describes a packing run rather than the current file.
Outcome SaveThis(Session& session, Ui& ui);
Outcome SaveAll(Session& session, Ui& ui);

}  // namespace tonvale
