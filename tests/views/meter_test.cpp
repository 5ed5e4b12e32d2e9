#include "views/meter.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/session.h"

namespace tonvale {
namespace {

Session Drawn(std::vector<seg> segs) {
    Session session;
    session.meter.MeterSegs = std::move(segs);
    DrawMeter(session.meter);
    return session;
}

std::uint32_t Pixel(const Session& session, int x, int y) {
    return session.meter.pixels.at(static_cast<std::size_t>(y) * Meter::kWidth + x);
}

// The colour of the stripe columns in row y, after checking that the frame columns stay black.
std::uint32_t RowColour(const Session& session, int y) {
    EXPECT_EQ(Pixel(session, 0, y), 0x000000u) << "row " << y;
    EXPECT_EQ(Pixel(session, 19, y), 0x000000u) << "row " << y;
    for (int x = 2; x <= 18; ++x) EXPECT_EQ(Pixel(session, x, y), Pixel(session, 1, y)) << "row " << y;
    return Pixel(session, 1, y);
}

TEST(MeterTest, OneSegmentFillsRowsOneTo350) {
    const Session session = Drawn({{0x123456, 1000, 8, "0A"}});
    EXPECT_EQ(session.meter.Lstart, "123456");
    EXPECT_EQ(session.meter.Lend, "12383E");
    EXPECT_EQ(session.meter.MeterBase, 0x123456);
    EXPECT_DOUBLE_EQ(session.meter.MeterScale, 0.349);
    ASSERT_EQ(session.meter.pixels.size(), std::size_t{Meter::kWidth * Meter::kHeight});
    EXPECT_EQ(RowColour(session, 0), 0x000000u);
    EXPECT_EQ(RowColour(session, 1), kMeterColours[8]);
    EXPECT_EQ(RowColour(session, 350), kMeterColours[8]);
    EXPECT_EQ(RowColour(session, 351), 0x000000u);
    EXPECT_EQ(session.meter.MeterSegs[0].pos, 0);
    EXPECT_EQ(session.meter.MeterSegs[0].len, 349);
}

TEST(MeterTest, ScaledRowsRoundHalfToEven) {
    // A span of 698 bytes gives exactly half a pixel per byte.
    const Session session = Drawn({{697, 1, 2, ""}, {3, 5, 2, ""}, {1, 3, 2, ""}, {0, 1, 2, ""}});
    ASSERT_EQ(session.meter.MeterScale, 0.5);
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    for (const seg& s : session.meter.MeterSegs) rows.emplace_back(s.pos, s.len);
    // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 348.5 -> 348.
    EXPECT_EQ(rows, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {0, 2}, {2, 2}, {348, 0}}));
}

TEST(MeterTest, SortsByPositionAndPaintsInThatOrder) {
    // Given last to first: the gap stays black, and the short stripe inside the long one is painted over it.
    const Session session = Drawn({{3000, 100, 9, "03"}, {1500, 100, 6, "02"}, {1000, 1000, 2, "01"}});
    EXPECT_EQ(session.meter.Lstart, "0003E8");
    EXPECT_EQ(session.meter.Lend, "000C1C");
    EXPECT_EQ(session.meter.MeterSegs[0].label, "01");
    EXPECT_EQ(session.meter.MeterSegs[2].label, "03");
    // Scale 349 / 2100: the long stripe covers rows 1..167, the short one 84..101, the last one 333..350.
    EXPECT_EQ(RowColour(session, 1), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 83), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 84), kMeterColours[6]);
    EXPECT_EQ(RowColour(session, 101), kMeterColours[6]);
    EXPECT_EQ(RowColour(session, 102), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 167), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 168), 0x000000u);
    EXPECT_EQ(RowColour(session, 332), 0x000000u);
    EXPECT_EQ(RowColour(session, 333), kMeterColours[9]);
    EXPECT_EQ(RowColour(session, 350), kMeterColours[9]);
}

TEST(MeterTest, EndIsThatOfTheSegmentStartingLast) {
    const Session session = Drawn({{0, 2000, 2, "00"}, {500, 500, 8, "01"}, {200, 10, 12, "02"}});
    EXPECT_EQ(session.meter.Lend, "0003E8");  // 500 + 500, not 2000
    EXPECT_EQ(RowColour(session, 200), kMeterColours[8]);
    // The longer, earlier stripe runs on to the bottom of the picture; a code above 9 paints nothing.
    EXPECT_EQ(RowColour(session, 351), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 72), kMeterColours[2]);
}

TEST(MeterTest, AStripeScaledBeyond32BitsStillCoversThePicture) {
    const Session session = Drawn({{0, 100'000'000, 2, "00"}, {1, 1, 8, "01"}});
    EXPECT_EQ(session.meter.MeterSegs[0].len, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RowColour(session, 1), kMeterColours[2]);
    EXPECT_EQ(RowColour(session, 200), kMeterColours[8]);
    EXPECT_EQ(RowColour(session, 351), kMeterColours[2]);
}

TEST(MeterTest, NothingToSpanKeepsTheLastPictureAndLabels) {
    Session session = Drawn({{0x1000, 100, 8, "05"}});
    const Meter before = session.meter;
    MeterMouseMove(session.meter, 10);
    EXPECT_EQ(session.meter.Label7, "[05]");
    const std::string label6 = session.meter.Label6;

    // The segment that starts last ends where the first one begins: a span of -5. Then no segment at all.
    for (std::vector<seg> segs : {std::vector<seg>{{0, 100, 6, "07"}, {0, -5, 6, "08"}}, std::vector<seg>{}}) {
        session.meter.MeterSegs = segs;
        DrawMeter(session.meter);
        EXPECT_EQ(session.meter.pixels, before.pixels);
        EXPECT_EQ(session.meter.Lstart, "001000");
        EXPECT_EQ(session.meter.Lend, "001064");
        EXPECT_EQ(session.meter.MeterBase, 0x1000);
        // The read-out goes on over the old picture, and does not take byte offsets for its rows.
        MeterMouseMove(session.meter, 10);
        EXPECT_EQ(session.meter.Label6, label6);
        EXPECT_EQ(session.meter.Label7, "[ ]");
    }
}

TEST(MeterTest, ReadOutBeforeTheFirstDrawingKeepsTheDesignTexts) {
    Session session;
    MeterMouseMove(session.meter, 100);
    EXPECT_EQ(session.meter.Label6, "~000000");
    EXPECT_EQ(session.meter.Label7, "[00]");
    EXPECT_FALSE(MeterMouseDown(session.meter, session.table, session.activePage, 100));
}

TEST(MeterTest, ReadOutShowsTheAddressAndStripeUnderThePointer) {
    // 0x1000 bytes from 0x20000: rows 0..87 for "0A", a black gap, rows 262..349 for "0B".
    Session session = Drawn({{0x20000, 0x400, 8, "0A"}, {0x20C00, 0x400, 9, "0B"}});
    struct Case {
        int y;
        const char* label6;
        const char* label7;
    };
    const Case cases[] = {
        {1, "~020000", "[0A]"},    // the top row reads the base
        {87, "~0203F1", "[0A]"},   // the stripe's last scaled row (it is painted one row lower)
        {88, "~0203FD", "[ ]"},    // between the stripes: the address still shows
        {262, "~020BF7", "[0B]"},  //
        {350, "~021000", "[ ]"},   // the end of the stretch, one past the last stripe's rows
        {351, "~021000", "[ ]"},   // the bottom edge reads as row 350
    };
    for (const Case& c : cases) {
        MeterMouseMove(session.meter, c.y);
        EXPECT_EQ(session.meter.Label6, c.label6) << "row " << c.y;
        EXPECT_EQ(session.meter.Label7, c.label7) << "row " << c.y;
    }
}

Session TableOf(std::vector<std::string> numbers) {
    Session session;
    WriteTableHeader(session);
    session.table.SetRowCount(static_cast<int>(numbers.size()) + 1);
    for (std::size_t i = 0; i < numbers.size(); ++i) session.table.SetCell(0, static_cast<int>(i) + 1, numbers[i]);
    return session;
}

TEST(MeterTest, PressSelectsTheRowOfTheStripe) {
    Session session = TableOf({"10", "11", "12", "13", "12"});
    session.meter.MeterSegs = {{0, 100, 2, "12"}, {200, 100, 3, ""}, {400, 100, 2, "99"}};
    DrawMeter(session.meter);

    EXPECT_TRUE(MeterMouseDown(session.meter, session.table, session.activePage, 10));
    EXPECT_EQ(session.table.currentRow, 3);  // the first row that reads "12"
    EXPECT_EQ(session.table.topRow, 3);
    EXPECT_EQ(session.activePage, Page::Rit);

    // Between stripes, a stripe without a label, one whose ring has no row, below all: nothing changes.
    session.activePage = Page::Log;
    for (int y : {100, 150, 300, 1000}) {
        EXPECT_FALSE(MeterMouseDown(session.meter, session.table, session.activePage, y)) << "row " << y;
        EXPECT_EQ(session.table.currentRow, 3);
        EXPECT_EQ(session.activePage, Page::Log);
    }
}

TEST(MeterTest, PressWithASingleDataRowDoesNothing) {
    Session session = TableOf({"12"});
    session.meter.MeterSegs = {{0, 100, 2, "12"}};
    DrawMeter(session.meter);
    session.table.currentRow = 0;
    EXPECT_FALSE(MeterMouseDown(session.meter, session.table, session.activePage, 10));
    EXPECT_EQ(session.table.currentRow, 0);
    EXPECT_EQ(session.activePage, Page::Log);
}

}  // namespace
}  // namespace tonvale
