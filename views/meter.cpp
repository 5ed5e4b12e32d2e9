#include "views/meter.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace tonvale {
namespace {

constexpr int kLastReadRow = 350;  // the last row a stretch maps onto; the pointer below reads as this row

// The first stripe whose scaled rows pos..pos + len hold row y.
const seg* StripeAt(const std::vector<seg>& segs, int y) {
    const auto found = std::find_if(segs.begin(), segs.end(), [y](const seg& stripe) {
        return stripe.pos <= y && y <= std::int64_t{stripe.pos} + stripe.len;
    });
    return found == segs.end() ? nullptr : &*found;
}

}  // namespace

void MeterMouseMove(Meter& meter, int y) {
    if (meter.MeterScale == 0) return;  // nothing drawn yet: no address to show
    const int row = std::min(y, kLastReadRow);
    // Rounds half to even, as the drawing does.
    const double address = std::nearbyint((row - 1.0) / meter.MeterScale + meter.MeterBase);
    meter.Label6 = std::string("~").append(Hex6(static_cast<std::int64_t>(address)));
    const seg* stripe = StripeAt(meter.MeterSegs, row);
    meter.Label7 = stripe != nullptr ? "[" + stripe->label + "]" : "[ ]";
}

bool MeterMouseDown(const Meter& meter, Grid& table, Page& activePage, int y) {
    if (table.RowCount() <= 2) return false;
    const seg* stripe = StripeAt(meter.MeterSegs, y);
    if (stripe == nullptr) return false;
    for (int r = 1; r < table.RowCount(); ++r) {
        if (table.Cell(0, r) != stripe->label) continue;
        table.currentRow = r;
        table.topRow = r;
        activePage = Page::Rit;
        return true;
    }
    return false;
}

}  // namespace tonvale
