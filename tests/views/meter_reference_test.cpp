// The meter's drawing, read-out and press against the plain loops they stand for, on random segment lists.
#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "views/meter.h"

namespace tonvale {
namespace {

// A stripe in pixel rows, wide enough for any scaled value.
struct Rows {
    std::int64_t pos;
    std::int64_t len;
    std::uint8_t color;
    std::string label;
};

struct LiteralMeter {
    std::vector<Rows> stripes;
    std::int32_t base = 0;
    double scale = 0;
    std::string start;
    std::string end;
    std::vector<std::uint32_t> pixels;
};

// Rounds to the nearest integer, a value exactly halfway going to the even one.
std::int64_t RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<std::int64_t>(below) + (up ? 1 : 0);
}

// Drawing as the plain loops: exchange the whole records i and j whenever j starts before i, then scale each
// one and paint it pixel by pixel. Only for lists with something to span.
LiteralMeter LiteralDraw(std::vector<seg> segs) {
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::size_t j = i + 1; j < segs.size(); ++j)
            if (segs[j].pos < segs[i].pos) std::swap(segs[i], segs[j]);
    LiteralMeter meter;
    meter.base = segs.front().pos;
    const std::int64_t span = std::int64_t{segs.back().pos} + segs.back().len - meter.base;
    meter.start = Hex6(meter.base);
    meter.end = Hex6(meter.base + span);
    meter.scale = 349.0 / static_cast<double>(span);
    meter.pixels.assign(Meter::kWidth * Meter::kHeight, 0x000000);
    for (const seg& s : segs) {
        const Rows stripe{RoundHalfEven(static_cast<double>(s.pos - meter.base) * meter.scale),
                          RoundHalfEven(static_cast<double>(s.len) * meter.scale), s.color, s.label};
        meter.stripes.push_back(stripe);
        if (stripe.color > 9) continue;
        for (int x = 1; x <= 18; ++x)
            for (std::int64_t y = std::max<std::int64_t>(stripe.pos + 1, 0);
                 y <= std::min<std::int64_t>(stripe.pos + stripe.len + 1, Meter::kHeight - 1); ++y)
                meter.pixels[static_cast<std::size_t>(y) * Meter::kWidth + x] = kMeterColours[stripe.color];
    }
    return meter;
}

const Rows* LiteralStripeAt(const LiteralMeter& meter, std::int64_t y) {
    for (const Rows& stripe : meter.stripes)
        if (stripe.pos <= y && y <= stripe.pos + stripe.len) return &stripe;
    return nullptr;
}

std::vector<seg> RandomSegs(std::mt19937& random) {
    const std::vector<std::string> labels = {"", "01", "02", "0A", "12", "FF"};
    // Few distinct starts, so that equal positions are common and the exchanges among them show.
    std::vector<std::int32_t> starts;
    const int startCount = 1 + static_cast<int>(random() % 6);
    const std::int32_t origin = static_cast<std::int32_t>(random() % 0xE00000);
    const std::int32_t reach = 1 + static_cast<std::int32_t>(random() % 3 == 0 ? random() % 400 : random() % 0x200000);
    for (int i = 0; i < startCount; ++i) starts.push_back(origin + static_cast<std::int32_t>(random() % reach));
    std::vector<seg> segs(1 + random() % 12);
    for (seg& s : segs) {
        s.pos = starts[random() % starts.size()];
        // Mostly lengths within the span; now and then a negative one, or one that reaches so far beyond
        // that its rows pass 32 bits.
        const unsigned kind = random() % 10;
        s.len = kind == 0   ? -static_cast<std::int32_t>(random() % 50)
                : kind == 1 ? static_cast<std::int32_t>(random() % 0x7FFFFFFF)
                            : static_cast<std::int32_t>(random() % (reach + 1));
        s.color = static_cast<std::uint8_t>(random() % 12);
        s.label = labels[random() % labels.size()];
    }
    return segs;
}

Grid TableNumbered(std::mt19937& random) {
    const std::vector<std::string> numbers = {"01", "02", "0A", "12", "13", ""};
    Grid grid;
    grid.SetRowCount(1 + static_cast<int>(random() % 6));
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, numbers[random() % numbers.size()]);
    grid.currentRow = 0;
    grid.topRow = 0;
    return grid;
}

TEST(MeterReferenceTest, DrawingReadOutAndPressMatchThePlainLoops) {
    std::mt19937 random(5);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<seg> segs = RandomSegs(random);
        Meter meter;
        meter.MeterSegs = segs;
        DrawMeter(meter);
        if (meter.MeterScale == 0) continue;  // nothing to span: the meter keeps its last state
        ++compared;
        SCOPED_TRACE("round " + std::to_string(round));

        const LiteralMeter expected = LiteralDraw(segs);
        ASSERT_EQ(meter.MeterBase, expected.base);
        ASSERT_EQ(meter.MeterScale, expected.scale);
        ASSERT_EQ(meter.Lstart, expected.start);
        ASSERT_EQ(meter.Lend, expected.end);
        ASSERT_EQ(meter.pixels, expected.pixels);
        ASSERT_EQ(meter.MeterSegs.size(), expected.stripes.size());
        for (std::size_t i = 0; i < expected.stripes.size(); ++i) {
            const Rows& want = expected.stripes[i];
            const seg& got = meter.MeterSegs[i];
            ASSERT_EQ(got.label, want.label) << "stripe " << i;
            ASSERT_EQ(got.color, want.color) << "stripe " << i;
            if (std::abs(want.pos) <= INT32_MAX && std::abs(want.len) <= INT32_MAX) {
                ASSERT_EQ(got.pos, want.pos) << "stripe " << i;
                ASSERT_EQ(got.len, want.len) << "stripe " << i;
            }
        }

        for (int y = -2; y <= Meter::kHeight + 2; ++y) {
            const int row = std::min(y, 350);
            const Rows* under = LiteralStripeAt(expected, row);
            MeterMouseMove(meter, y);
            ASSERT_EQ(meter.Label6, "~" + Hex6(RoundHalfEven((row - 1.0) / expected.scale + expected.base)))
                << "row " << y;
            ASSERT_EQ(meter.Label7, under != nullptr ? "[" + under->label + "]" : "[ ]") << "row " << y;
        }

        const Grid table = TableNumbered(random);
        for (int y = -2; y <= 1000; y += 1 + static_cast<int>(random() % 7)) {
            Grid pressed = table;
            Page page = Page::Log;
            const bool selected = MeterMouseDown(meter, pressed, page, y);

            int wantRow = 0;  // the first row that reads the label of the stripe under the pointer
            const Rows* under = LiteralStripeAt(expected, y);
            for (int r = 1; table.RowCount() > 2 && under != nullptr && r < table.RowCount() && wantRow == 0; ++r)
                if (table.Cell(0, r) == under->label) wantRow = r;
            ASSERT_EQ(selected, wantRow != 0) << "row " << y;
            ASSERT_EQ(pressed.currentRow, wantRow) << "row " << y;
            ASSERT_EQ(pressed.topRow, wantRow) << "row " << y;
            ASSERT_EQ(page, wantRow != 0 ? Page::Rit : Page::Log) << "row " << y;
        }
    }
    EXPECT_GT(compared, 250);  // the random lists rarely have nothing to span
}

}  // namespace
}  // namespace tonvale
