#include <algorithm>
#include <cctype>
#include <random>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "views/sort_grid.h"

namespace tonvale {
namespace {

// Index of the size column in the header that TableOf writes; LiteralSort compares this column as
// numbers, largest first, and the others as texts, ascending.
constexpr int kSize = 6;

Grid TableOf(const std::vector<Grid::Row>& rows) {
    Grid grid;
    grid.RowAt(0) = {"\xE2\x84\x96", "id", "type", "RIT", "link", "offset", "size"};
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) grid.RowAt(static_cast<int>(i) + 1) = rows[i];
    return grid;
}

// Leaves out the header, so cells[0] belongs to row 1.
std::vector<std::string> Column(const Grid& grid, int column) {
    std::vector<std::string> cells;
    for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(column, r));
    return cells;
}

// The table's sort as a plain selection sort over whole cells, each comparison reading both cells again.
void LiteralSort(Grid& grid, int column) {
    // Starting at 1 keeps the header out of the sort.
    for (int i = 1; i < grid.RowCount(); ++i) {
        int best = i;
        for (int j = i; j < grid.RowCount(); ++j) {
            // Both comparisons are strict, so the first of several equal cells stays the best. A
            // size that does not read as a number counts as 0 and ties with a real "0".
            const bool better = column == kSize ? TryTextToInt(grid.Cell(column, j)).value_or(0) >
                                                      TryTextToInt(grid.Cell(column, best)).value_or(0)
                                                : grid.Cell(column, j) < grid.Cell(column, best);
            if (better) best = j;
        }
        // The exchange is not stable, and SortGrid has to reproduce that: with cells B1, B2, A,
        // where B1 and B2 are equal, A changes places with B1 and the result is A, B2, B1.
        if (best != i) std::swap(grid.RowAt(i), grid.RowAt(best));
    }
}

TEST(SortGridTest, OrdersRowsExactlyAsTheSelectionSortAlsoAmongEqualCells) {
    // The fixed seed gives the same tables on every run, so a failing round can be repeated.
    std::mt19937 random(11);
    const std::vector<std::string> types = {"srt (12)", "srt (dup)", "srt (1000)", "srt (1001)", "srt (100)", "wav",
                                            "mid",      "0x01",      "?",          "",           "Wav"};
    const std::vector<std::string> sizes = {"", "0", "7", "16384", "100", "x", "$10", "16", " 9", "-3"};
    for (int round = 0; round < 40; ++round) {
        std::vector<Grid::Row> rows;
        // One large table comes first; the later rounds have 1 to 80 rows.
        const int count = round == 0 ? 600 : 1 + static_cast<int>(random() % 80);
        for (int i = 0; i < count; ++i) {
            // Few distinct values per column, so that ties are everywhere; the RIT column tells rows apart.
            rows.push_back({Hex2(random() % 6), Hex2(random() % 3), types[random() % types.size()], Hex6(i * 8),
                            random() % 2 ? Hex6(random() % 4) : "", random() % 2 ? Hex6(random() % 4) : "",
                            sizes[random() % sizes.size()]});
        }
        for (int column = 0; column < Grid::kColumns; ++column) {
            SCOPED_TRACE("round " + std::to_string(round) + ", column " + std::to_string(column));
            // Both grids start from the same unsorted rows for each column, since the order among
            // ties depends on the order before the sort.
            Grid sorted = TableOf(rows);
            Grid expected = TableOf(rows);
            SortGrid(sorted, column, RankByBytes);
            LiteralSort(expected, column);
            // The RIT cells are unique, Hex6(i * 8) for row i, so comparing this column alone
            // shows whether the rows stand in the same order.
            ASSERT_EQ(Column(sorted, 3), Column(expected, 3));
            SortGrid(sorted, column, RankByBytes);  // a second press gives the same order
            // The reference is not sorted again: on a sorted table its strict comparison finds
            // nothing better and exchanges nothing.
            ASSERT_EQ(Column(sorted, 3), Column(expected, 3));
        }
    }
}

TEST(SortGridTest, SizeLargestFirstWithEmptyCellsAsZero) {
    Grid grid = TableOf({{"00", "", "", "000A00", "", "", "12"},
                         {"01", "", "", "000A08", "", "", ""},
                         {"02", "", "", "000A10", "", "", "3000"},
                         {"03", "", "", "000A18", "", "", "0"},
                         {"04", "", "", "000A20", "", "", "250"}});
    // First 3000 changes places with 12, giving 3000, "", 12, 0, 250. Then 250 changes places with
    // the empty cell, which lands last, behind "0".
    SortGrid(grid, kSize, RankByBytes);
    // The empty cell and "0" tie; the exchanges before left "0" in front.
    EXPECT_EQ(Column(grid, kSize), (std::vector<std::string>{"3000", "250", "12", "0", ""}));
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"02", "04", "00", "03", "01"}));
}

TEST(SortGridTest, TextsAscendByTheGivenRanking) {
    const std::vector<Grid::Row> rows = {{"0B", "", "wav", "", "", "", ""},
                                         {"0A", "", "mid", "", "", "", ""},
                                         {"1A", "", "srt (4)", "", "", "", ""},
                                         {"0a", "", "", "", "", "", ""}};
    Grid bytes = TableOf(rows);
    SortGrid(bytes, 0, RankByBytes);
    // Capitals come before small letters in byte order, so "0a" follows "0B"; "1A" is last because
    // its first character decides.
    EXPECT_EQ(Column(bytes, 0), (std::vector<std::string>{"0A", "0B", "0a", "1A"}));
    SortGrid(bytes, 2, RankByBytes);
    EXPECT_EQ(Column(bytes, 2), (std::vector<std::string>{"", "mid", "srt (4)", "wav"}));

    // A collation that sorts letters regardless of case, lower case first: "0a" < "0A" < "0B" < "1A". Its ranks
    // need not be consecutive.
    const RankTexts lowerFirst = [](const std::vector<std::string>& texts) {
        std::vector<std::string> keys;
        for (const std::string& text : texts) {
            std::string key;
            // Each character becomes two, the small letter and then 1 for a capital or 0
            // otherwise. "0a" turns into "00a0" and "0A" into "00a1", so case decides only between
            // equal letters.
            for (char c : text) key += std::isupper(c) ? std::string{char(std::tolower(c)), '1'} : std::string{c, '0'};
            keys.push_back(key);
        }
        std::vector<int> ranks = RankByBytes(keys);
        // Ranks 0, 1, 2 become -7, 3, 13: SortGrid may only compare ranks, not use them as indexes
        // or expect them to start at 0.
        for (int& rank : ranks) rank = rank * 10 - 7;
        return ranks;
    };
    Grid collated = TableOf(rows);
    SortGrid(collated, 0, lowerFirst);
    EXPECT_EQ(Column(collated, 0), (std::vector<std::string>{"0a", "0A", "0B", "1A"}));
}

TEST(SortGridTest, RanksByBytesAsAComparisonOfTheTextsDoes) {
    // Short texts are ranked through one number each, longer ones by comparison: both must give the order of the
    // texts' bytes, with prefixes, empty texts, NUL and high bytes, and ties.
    std::mt19937 random(9);
    for (const std::size_t longest : {std::size_t{7}, std::size_t{12}}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<std::string> texts(1 + random() % 300);
            for (std::string& text : texts) {
                text.resize(random() % (longest + 1));
                for (char& c : text) c = "\x00" "0AF\xFF"[random() % 5];
            }
            std::vector<std::string> distinct = texts;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            const std::vector<int> ranks = RankByBytes(texts);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const auto expected = std::lower_bound(distinct.begin(), distinct.end(), texts[i]) - distinct.begin();
                ASSERT_EQ(ranks[i], expected) << "longest " << longest << ", round " << round;
            }
        }
    }
}

TEST(SortGridTest, ReselectsTheRememberedRingAndScrollsTwoRowsAboveIt) {
    struct Case {
        const char* name;
        int current;  // before the sort, sorted by RIT descending
        int row;      // where the ring stands after sorting by number
        // Two rows above the ring, or the ring's own row where that would fall above row 1: row 5
        // gives 3, row 3 gives 1, but row 2 gives 2.
        int top;
    };
    // Numbers 05 04 03 02 01 sort to 01 02 03 04 05: the ring in row r goes to row 6 - r.
    const Case cases[] = {{"FirstRow", 5, 1, 1}, {"SecondRow", 4, 2, 2}, {"ThirdRow", 3, 3, 1}, {"LastRow", 1, 5, 3}};
    for (const Case& c : cases) {
        Grid grid = TableOf({{"05"}, {"04"}, {"03"}, {"02"}, {"01"}});
        grid.currentRow = c.current;
        // No case expects 4, so a sort that left the top row alone would fail.
        grid.topRow = 4;
        SortGrid(grid, 0, RankByBytes);
        EXPECT_EQ(grid.currentRow, c.row) << c.name;
        EXPECT_EQ(grid.topRow, c.top) << c.name;
    }
}

TEST(SortGridTest, RepeatedNumbersSelectTheLastMatch) {
    // Ring numbers wrap after 256 entries: two rows read "01".
    Grid grid = TableOf({{"01", "", "", "000100", "", "", "5"},
                         {"02", "", "", "000108", "", "", "9"},
                         {"01", "", "", "000900", "", "", "7"},
                         {"03", "", "", "000110", "", "", "1"}});
    grid.currentRow = 1;
    SortGrid(grid, kSize, RankByBytes);
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"02", "01", "01", "03"}));
    // Sizes 9, 7, 5, 1 leave number 01 in rows 2 and 3, and the later one is selected; two rows
    // above it is row 1.
    EXPECT_EQ(grid.currentRow, 3);
    EXPECT_EQ(grid.topRow, 1);
}

TEST(SortGridTest, WithoutAMatchingRowTheCurrentRowStays) {
    // The header is current after a right-click on it; a current row beyond the table names no ring.
    for (int current : {0, 9}) {
        Grid grid = TableOf({{"02"}, {"01"}, {"03"}});
        grid.currentRow = current;
        grid.topRow = 2;
        SortGrid(grid, 0, RankByBytes);
        EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"01", "02", "03"}));
        EXPECT_EQ(grid.currentRow, current);
        // With no ring to select, the table must not scroll either.
        EXPECT_EQ(grid.topRow, 2);
    }
}

TEST(SortGridTest, StartUpTableStaysAsItIs) {
    // One blank row below the header, which makes the row count 2.
    Grid grid = TableOf({{}});
    for (int column = 0; column < Grid::kColumns; ++column) SortGrid(grid, column, RankByBytes);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.RowAt(1), Grid::Row{});
    EXPECT_EQ(grid.RowAt(0)[3], "RIT");
    EXPECT_EQ(grid.currentRow, 1);
    EXPECT_EQ(grid.topRow, 1);
}

TEST(RankByBytesTest, GivesEqualTextsOneRankAndLeavesNoGaps) {
    // In byte order the distinct texts are "", "B", "a", "b" with ranks 0 to 3; the result lists
    // them in input order, and both "b" get 3.
    EXPECT_EQ(RankByBytes({"b", "a", "B", "b", ""}), (std::vector<int>{3, 2, 1, 3, 0}));
    EXPECT_EQ(RankByBytes({}), std::vector<int>{});
}

}  // namespace
}  // namespace tonvale
