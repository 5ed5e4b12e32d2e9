#pragma once

#include "core/command.h"

namespace tonvale {

// Writes RingList[first] to RingList[last] (nothing when last < first) into a folder the user chooses, each
// ring's bytes read from the current file. Indices outside RingList throw std::out_of_range.
Outcome ExtractRings(Session& session, Ui& ui, int first, int last);

// "save this": the ring whose RIT entry the current row names in its "RIT" cell; a row without a record
// writes no file. "save all": every ring of RingList; nothing when it is empty. Both do nothing while
// RingList describes a packing run rather than the current file.
Outcome SaveThis(Session& session, Ui& ui);
Outcome SaveAll(Session& session, Ui& ui);

}  // namespace tonvale
