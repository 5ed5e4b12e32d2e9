#pragma once

#include "core/grid.h"
#include "core/meter.h"
#include "core/page.h"

namespace tonvale {

// The read-out for the pointer at pixel row y: the address under it (Label6) and the label of the stripe
// there (Label7). Before the first drawing the labels keep their texts.
void MeterMouseMove(Meter& meter, int y);

// A press at pixel row y: selects the table row of the ring whose stripe lies there and brings the "RIT" page
// to the front. Returns whether a row was selected (the window then gives the table the keyboard focus).
bool MeterMouseDown(const Meter& meter, Grid& table, Page& activePage, int y);

}  // namespace tonvale
