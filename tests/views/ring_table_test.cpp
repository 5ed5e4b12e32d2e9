/*
 * Checks what the ring table shows and hands out: the colours of a row, the row and column a popup
 * selects, and the text meant for the clipboard. Each case fills a Session through TableOf, sets
 * or moves the current row and reads the results back. The popup call stores the row in the table
 * and the column in PopupCol, and the clipboard text is looked up from those two, so the popup has
 * to come first.
 */
#include "views/ring_table.h"

#include <gtest/gtest.h>

#include "core/session.h"
#include "views/sort_grid.h"

namespace tonvale {
namespace {

// The header takes row 0 and rows[i] goes to row i + 1, so the row count is one more than the
// data: two rows give a count of 3.
Session TableOf(const std::vector<Grid::Row>& rows) {
    Session session;
    WriteTableHeader(session);
    session.table.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) session.table.RowAt(static_cast<int>(i) + 1) = rows[i];
    return session;
}

TEST(RowColoursTest, ByTypeTextWithTheCurrentRowBlack) {
    struct Case {
        const char* type;
        std::optional<std::uint32_t> background;  // nothing: the grid's default painting
    };
    // Both srt texts share a colour, so what follows the word does not matter, while "wave" gets
    // the same grey as "?": a type that merely begins with wav does not count as wav.
    const Case cases[] = {
        {"wav", 0xC6C6D0},  {"mid", 0xD0C6C6},  {"srt (12)", 0xC6D0C6}, {"srt (dup)", 0xC6D0C6}, {"?", 0xC6C6C6},
        {"0x01", 0xC6C6C6}, {"0x05", 0xC6C6C6}, {"wave", 0xC6C6C6},     {"", std::nullopt},
    };
    for (const Case& c : cases) {
        Session session = TableOf({{"00", "01", c.type}, {"01", "01", c.type}});
        session.table.currentRow = 2;
        const auto colours = RowColours(session.table, 1);
        // A mismatch has to end the test here, because the comparison below dereferences
        // c.background.
        ASSERT_EQ(colours.has_value(), c.background.has_value()) << c.type;
        if (colours) {
            EXPECT_EQ(colours->background, *c.background) << c.type;
            EXPECT_FALSE(colours->text.has_value()) << c.type;  // the grid's font colour
        }
        // The current row is painted even where its type is empty and an ordinary row gets no
        // colours.
        const auto current = RowColours(session.table, 2);
        ASSERT_TRUE(current.has_value()) << c.type;
        EXPECT_EQ(current->background, 0x000000u);
        EXPECT_EQ(current->text, 0xFFFFFFu);
    }
}

TEST(RowColoursTest, HeaderKeepsTheDefaultPaintingAlsoWhenCurrent) {
    Session session = TableOf({{"00", "01", "wav"}});
    session.table.currentRow = 0;
    EXPECT_FALSE(RowColours(session.table, 0).has_value());
    EXPECT_EQ(RowColours(session.table, 1)->background, 0xC6C6D0u);  // no data row is drawn as current
}

TEST(PopupTest, OverACellSelectsItsRowAndColumnForTheClipboard) {
    Session session =
        TableOf({{"00", "3C", "mid", "0A0000", "0A0800", "0A0806", "512"}, {"01", "3D", "", "0A0008", "", "", ""}});
    RTableContextPopup(session.table, session.PopupCol, GridCell{5, 1});
    EXPECT_EQ(session.table.currentRow, 1);
    EXPECT_EQ(session.PopupCol, 5);
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "0A0806");
    RTableContextPopup(session.table, session.PopupCol, GridCell{1, 1});
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "3C");
    // Row 2 has no size, so the text must turn empty and not keep the 3C read before.
    RTableContextPopup(session.table, session.PopupCol, GridCell{6, 2});
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "");
}

TEST(PopupTest, WhereNoCellLiesNothingChanges) {
    Session session = TableOf({{"00", "3C"}, {"01", "3D"}});
    RTableContextPopup(session.table, session.PopupCol, GridCell{1, 2});
    RTableContextPopup(session.table, session.PopupCol, std::nullopt);
    EXPECT_EQ(session.table.currentRow, 2);
    EXPECT_EQ(session.PopupCol, 1);
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "3D");
}

TEST(PopupTest, RightClickOnTheHeaderSortsThenSelectsTheHeader) {
    Session session = TableOf({{"01", "", "", "", "", "", "10"}, {"00", "", "", "", "", "", "20"}});
    session.table.currentRow = 1;
    // The press sorts; the popup that follows makes the header current.
    SortGrid(session.table, 6, RankByBytes);
    RTableContextPopup(session.table, session.PopupCol, GridCell{6, 0});
    EXPECT_EQ(session.table.Cell(0, 1), "00");
    EXPECT_EQ(session.table.currentRow, 0);
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "size");
}

TEST(PopupTest, ClipboardFollowsTheCurrentRowIntoAShorterTable) {
    Session session = TableOf({{"00"}, {"01"}, {"02"}});
    RTableContextPopup(session.table, session.PopupCol, GridCell{0, 3});
    session.table.SetRowCount(2);  // a new analysis rebuilt a shorter table: the current row moves to its end
    EXPECT_EQ(session.table.currentRow, 1);
    // PopupCol is still 0, so the text now comes from row 1 and not from the vanished row 3.
    EXPECT_EQ(CellToClipboardText(session.table, session.PopupCol), "00");
}

}  // namespace
}  // namespace tonvale
