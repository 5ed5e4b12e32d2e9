#include "core/meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/ordering.h"

namespace tonvale {
namespace {

constexpr int kFirstStripeColumn = 1;
constexpr int kLastStripeColumn = 18;

// A scaled position or length, rounded half to even as the platform's rounding of a product to an integer
// does (std::rint, done in line, where std::nearbyint would be a call into the math library). A stripe that
// reaches far past the span (an earlier, longer segment) can scale beyond 32 bits; it then still covers the
// whole picture.
std::int32_t ToRows(double value) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::rint(value), kMin, kMax));
}

void PaintStripe(std::vector<std::uint32_t>& pixels, const seg& stripe) {
    if (stripe.color >= kMeterColours.size()) return;
    const std::uint32_t colour = kMeterColours[stripe.color];
    const std::int64_t first = std::max<std::int64_t>(std::int64_t{stripe.pos} + 1, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{stripe.pos} + stripe.len + 1, Meter::kHeight - 1);
    for (std::int64_t y = first; y <= last; ++y)
        for (int x = kFirstStripeColumn; x <= kLastStripeColumn; ++x)
            pixels[static_cast<std::size_t>(y) * Meter::kWidth + x] = colour;
}

}  // namespace

void DrawMeter(Meter& meter) {
    auto& segs = meter.MeterSegs;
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

    meter.MeterBase = static_cast<std::int32_t>(base);
    meter.MeterScale = 349.0 / static_cast<double>(span);
    meter.Lstart = Hex6(base);
    meter.Lend = Hex6(base + span);
    for (seg& stripe : segs) {
        stripe.pos = ToRows(static_cast<double>(stripe.pos - base) * meter.MeterScale);
        stripe.len = ToRows(static_cast<double>(stripe.len) * meter.MeterScale);
    }
    std::vector<std::uint32_t> pixels(Meter::kWidth * Meter::kHeight, 0x000000);
    for (const seg& stripe : segs) PaintStripe(pixels, stripe);
    meter.pixels = std::move(pixels);
}

}  // namespace tonvale
