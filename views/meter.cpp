#include "views/meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/ordering.h"

namespace tonvale {
namespace {

constexpr int kFirstStripeColumn = 1;
constexpr int kLastStripeColumn = 18;
constexpr int kLastReadRow = 350;  // the last row a stretch maps onto; the pointer below reads as this row

// Rounds half to even, as the platform's rounding of a product to an integer does.
double RoundEven(double value) {
    return std::nearbyint(value);
}

// A scaled position or length. A stripe that reaches far past the span (an earlier, longer segment) can scale
// beyond 32 bits; it then still covers the whole picture.
std::int32_t ToRows(double value) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(RoundEven(value), kMin, kMax));
}

void PaintStripe(std::vector<std::uint32_t>& pixels, const seg& stripe) {
    if (stripe.color >= kMeterColours.size()) return;
    const std::uint32_t colour = kMeterColours[stripe.color];
    const std::int64_t first = std::max<std::int64_t>(std::int64_t{stripe.pos} + 1, 0);
    const std::int64_t last =
        std::min<std::int64_t>(std::int64_t{stripe.pos} + stripe.len + 1, MeterPicture::kHeight - 1);
    for (std::int64_t y = first; y <= last; ++y)
        for (int x = kFirstStripeColumn; x <= kLastStripeColumn; ++x)
            pixels[static_cast<std::size_t>(y) * MeterPicture::kWidth + x] = colour;
}

// The first stripe whose scaled rows pos..pos + len hold row y.
const seg* StripeAt(const std::vector<seg>& segs, int y) {
    const auto found = std::find_if(segs.begin(), segs.end(), [y](const seg& stripe) {
        return stripe.pos <= y && y <= std::int64_t{stripe.pos} + stripe.len;
    });
    return found == segs.end() ? nullptr : &*found;
}

}  // namespace

void DrawMeter(Session& session) {
    auto& segs = session.MeterSegs;
    if (segs.empty()) return;
    ExchangeSort(segs, [](const seg& a, const seg& b) { return a.pos < b.pos; });
    const std::int64_t base = segs.front().pos;
    const std::int64_t span = std::int64_t{segs.back().pos} + segs.back().len - base;
    if (span <= 0) {
        // Nothing can be scaled: the last picture stays, and the read-out must not match these byte offsets
        // against its rows.
        segs.clear();
        return;
    }

    session.MeterBase = static_cast<std::int32_t>(base);
    session.MeterScale = 349.0 / static_cast<double>(span);
    session.meter.Lstart = Hex6(base);
    session.meter.Lend = Hex6(base + span);
    for (seg& stripe : segs) {
        stripe.pos = ToRows(static_cast<double>(stripe.pos - base) * session.MeterScale);
        stripe.len = ToRows(static_cast<double>(stripe.len) * session.MeterScale);
    }
    std::vector<std::uint32_t> pixels(MeterPicture::kWidth * MeterPicture::kHeight, 0x000000);
    for (const seg& stripe : segs) PaintStripe(pixels, stripe);
    session.meter.pixels = std::move(pixels);
}

void MeterMouseMove(Session& session, int y) {
    if (session.MeterScale == 0) return;  // nothing drawn yet: no address to show
    const int row = std::min(y, kLastReadRow);
    const double address = RoundEven((row - 1.0) / session.MeterScale + session.MeterBase);
    session.meter.Label6 = std::string("~").append(Hex6(static_cast<std::int64_t>(address)));
    const seg* stripe = StripeAt(session.MeterSegs, row);
    session.meter.Label7 = stripe != nullptr ? "[" + stripe->label + "]" : "[ ]";
}

bool MeterMouseDown(Session& session, int y) {
    Grid& table = session.table;
    if (table.RowCount() <= 2) return false;
    const seg* stripe = StripeAt(session.MeterSegs, y);
    if (stripe == nullptr) return false;
    for (int r = 1; r < table.RowCount(); ++r) {
        if (table.Cell(0, r) != stripe->label) continue;
        table.currentRow = r;
        table.topRow = r;
        session.activePage = Page::Rit;
        return true;
    }
    return false;
}

}  // namespace tonvale
