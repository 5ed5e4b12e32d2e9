#include "views/meter.h"

#include <cmath>

#include "core/number_text.h"
#include "core/ordering.h"

namespace tonvale {
namespace {

constexpr int kFirstStripeColumn = 1;
constexpr int kLastStripeColumn = 18;

// Rounds half to even, as the platform's rounding of a product to an integer does.
std::int32_t RoundEven(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

void PaintStripe(std::vector<std::uint32_t>& pixels, const seg& stripe) {
    if (stripe.color >= kMeterColours.size()) return;
    const std::uint32_t colour = kMeterColours[stripe.color];
    for (std::int64_t y = std::int64_t{stripe.pos} + 1; y <= std::int64_t{stripe.pos} + stripe.len + 1; ++y) {
        if (y < 0) continue;
        if (y >= MeterPicture::kHeight) break;
        for (int x = kFirstStripeColumn; x <= kLastStripeColumn; ++x)
            pixels[static_cast<std::size_t>(y) * MeterPicture::kWidth + x] = colour;
    }
}

}  // namespace

void DrawMeter(Session& session) {
    auto& segs = session.MeterSegs;
    if (segs.empty()) return;
    ExchangeSort(segs, [](const seg& a, const seg& b) { return a.pos < b.pos; });
    const std::int64_t base = segs.front().pos;
    const std::int64_t span = std::int64_t{segs.back().pos} + segs.back().len - base;
    if (span <= 0) return;

    session.MeterBase = static_cast<std::int32_t>(base);
    session.MeterScale = 349.0 / static_cast<double>(span);
    session.meter.Lstart = Hex6(base);
    session.meter.Lend = Hex6(base + span);
    for (seg& stripe : segs) {
        stripe.pos = RoundEven(static_cast<double>(stripe.pos - base) * session.MeterScale);
        stripe.len = RoundEven(static_cast<double>(stripe.len) * session.MeterScale);
    }
    std::vector<std::uint32_t> pixels(MeterPicture::kWidth * MeterPicture::kHeight, 0x000000);
    for (const seg& stripe : segs) PaintStripe(pixels, stripe);
    session.meter.pixels = std::move(pixels);
}

}  // namespace tonvale
