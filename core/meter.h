#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

namespace tonvale {

// The meter's colours by code, 0xBBGGRR; codes above 9 paint nothing.
inline constexpr std::array<std::uint32_t, 10> kMeterColours = {0xFFFFFF, 0x000000, 0xDADADA, 0xC0C0C0, 0xDFC6C6,
                                                                0xDFA5A5, 0xC6C6DF, 0xABABDF, 0xC6DFC6, 0x91DF91};

// The memory meter: its stripes, how they map onto the picture, the picture and the four labels around it.
struct Meter {
    static constexpr int kWidth = 20;
    static constexpr int kHeight = 352;

    std::vector<seg> MeterSegs;  // in bytes until drawn, pixel rows once drawn
    std::int32_t MeterBase = 0;  // the address at the picture's first row
    double MeterScale = 0;       // pixel rows per byte; 0 until the first drawing
    // kWidth x kHeight colours, row by row, each 0xBBGGRR; empty until the first drawing.
    std::vector<std::uint32_t> pixels;
    std::string Lstart = "000000";
    std::string Lend = "000000";
    std::string Label6 = "~000000";
    std::string Label7 = "[00]";
};

// Sorts MeterSegs by position, scales them from bytes to pixel rows in place, sets MeterBase and MeterScale and
// paints the picture and the start and end labels. With no segments, or nothing to span, the meter keeps its
// last picture, labels and scale and MeterSegs is left empty, so that the read-out and the press find no stripe.
void DrawMeter(Meter& meter);

}  // namespace tonvale
