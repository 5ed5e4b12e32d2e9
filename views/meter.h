#pragma once

#include <array>
#include <cstdint>

#include "core/session.h"

namespace tonvale {

// The meter's colours by code, 0xBBGGRR; codes above 9 paint nothing.
inline constexpr std::array<std::uint32_t, 10> kMeterColours = {0xFFFFFF, 0x000000, 0xDADADA, 0xC0C0C0, 0xDFC6C6,
                                                                0xDFA5A5, 0xC6C6DF, 0xABABDF, 0xC6DFC6, 0x91DF91};

// Sorts MeterSegs by position, scales them from bytes to pixel rows in place and paints the picture and the
// start and end labels. With no segments, or nothing to span, the meter keeps its last picture and labels and
// MeterSegs is left empty, so that the read-out and the press find no stripe.
void DrawMeter(Session& session);

// The read-out for the pointer at pixel row y: the address under it (Label6) and the label of the stripe
// there (Label7). Before the first drawing the labels keep their texts.
void MeterMouseMove(Session& session, int y);

// A press at pixel row y: selects the table row of the ring whose stripe lies there and brings the "RIT" page
// to the front. Returns whether a row was selected (the window then gives the table the keyboard focus).
bool MeterMouseDown(Session& session, int y);

}  // namespace tonvale
