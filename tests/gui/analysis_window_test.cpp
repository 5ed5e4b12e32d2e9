// An analysis run in the window, and the ring table and meter over its result.
#include <algorithm>
#include <random>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/number_text.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "views/qt/collator_rank.h"
#include "views/qt/meter_widget.h"
#include "views/qt/ring_table_view.h"
#include "views/qt/text.h"
#include "views/sort_grid.h"

namespace tonvale::testing {
namespace {

// Works on a popup that a right click has already opened: it waits for the menu to show, then
// clicks the centre of the named action's rectangle. A failed wait returns from this helper alone,
// so the calling test runs on with the failure recorded.
void ClickPopupItem(WindowFixture& fixture, const char* name) {
    auto* popup = fixture.Find<QMenu>("PopupMenu1");
    QTRY_VERIFY(popup->isVisible());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(fixture.Action(name)).center());
}

// The table's sort as written: a selection sort that reads and compares the cells at every step.
Grid SelectionSorted(Grid grid, int column, const QCollator& collator) {
    // Row 0 holds the column titles, so both loops leave it where it is.
    for (int i = 1; i < grid.RowCount(); ++i) {
        int best = i;
        // The strict comparison keeps the first of several equal smallest rows as the pick.
        for (int j = i; j < grid.RowCount(); ++j)
            if (collator.compare(ToQString(grid.Cell(column, j)), ToQString(grid.Cell(column, best))) < 0) best = j;
        // Swapping makes this sort unstable, and that order is part of what is expected. With keys
        // b1, b2, a, the first step swaps a with b1 and gives a, b2, b1: the two equal b rows have
        // changed places. A stable sort would leave b1 before b2 and fail the comparison.
        if (best != i) std::swap(grid.RowAt(i), grid.RowAt(best));
    }
    // The grid came in by value, so the caller still holds the unsorted rows to hand to the sort
    // under test.
    return grid;
}

// Reads column 6 as a number so that sizes compare by value: as text, "9" would come after "10". A
// cell that does not parse counts as 0.
std::int64_t SizeCell(const Grid& grid, int row) {
    return TryTextToInt(grid.Cell(6, row)).value_or(0);
}

// Each slot builds its own WindowFixture and drives the widgets with simulated input, then
// compares them with the Session behind them. Grid rows count the title row and model rows do not,
// so grid row r is model row r - 1 throughout.
class AnalysisWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void analysisFillsTableLogAndMeter() {
        WindowFixture fixture;
        // The path is queued before the command runs, as the answer to its question for a file.
        fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 30)));
        fixture.Start();
        auto* minNumRing = fixture.Find<QLineEdit>("MinNumRing");
        // Selecting the old text first makes the typed digits replace it; without this they would
        // be added to what the field already holds.
        minNumRing->selectAll();
        QTest::keyClicks(minNumRing, QStringLiteral("10"));
        QCOMPARE(fixture.session.options.MinNumRing, std::string("10"));
        fixture.ClickMenu("extract1");

        const Grid& grid = fixture.session.table;
        auto* table = fixture.Find<RingTableView>("RTable");
        // 30 rings and the title row make 31 grid rows, while the model counts the 30 rings alone.
        QCOMPARE(grid.RowCount(), 31);
        QCOMPARE(table->model()->rowCount(), 30);
        QCOMPARE(table->verticalHeader()->count(), 30);  // the view took the new rows in
        for (int row = 1; row < grid.RowCount(); ++row)
            for (int column = 0; column < Grid::kColumns; ++column)
                QCOMPARE(table->model()->index(row - 1, column).data().toString(), ToQString(grid.Cell(column, row)));
        QVERIFY(fixture.Memo().startsWith(QStringLiteral(";C65 \n;Searching RITs...")));
        QCOMPARE(fixture.Memo(), Joined(fixture.session.log.Lines()));
        QCOMPARE(fixture.Find<QTabWidget>("PageControl1")->currentIndex(), 0);

        // The meter shows the Session's picture pixel for pixel, and its labels the drawn stretch.
        const auto& pixels = fixture.session.meter.pixels;
        // Fewer than 20 * 352 = 7040 pixels may be black. The comparison on the next line would
        // also pass if both pictures were black all over, so this bound shows that something was
        // drawn.
        QVERIFY(std::count(pixels.begin(), pixels.end(), 0x000000u) < 20 * 352);
        QVERIFY(fixture.MeterShowsPicture());
        QCOMPARE(fixture.Find<QLabel>("Lstart")->text(), ToQString(fixture.session.meter.Lstart));
        QCOMPARE(fixture.Find<QLabel>("Lend")->text(), ToQString(fixture.session.meter.Lend));
        // Two equal labels could both still read zero; this rules that out for the end of the
        // stretch.
        QVERIFY(fixture.Find<QLabel>("Lend")->text() != QStringLiteral("000000"));
    }

    void rowsArePaintedByKind() {
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        // One grab serves all the samples below, so every colour comes from the same painted
        // state.
        const QImage shown = table->viewport()->grab().toImage();
        // A point of a cell right of its text, whatever face draws it: the background alone.
        const auto background = [&](int gridRow) {
            const QModelIndex index = table->model()->index(gridRow - 1, 2);
            const QRect cell = table->visualRect(index);
            // If the text reaches to within 4 pixels of the cell's width, the sample could hit a
            // letter. The result is then 0xFFFFFFFF, which equals none of the colours expected
            // below, so the comparison fails instead of judging a glyph.
            if (table->fontMetrics().horizontalAdvance(index.data().toString()) >= cell.width() - 4) return ~0u;
            return PixelBgr(shown, cell.right() - 3, cell.center().y());
        };
        const Grid& grid = fixture.session.table;
        // The current row's black takes the place of its kind's colour, so the kinds are checked
        // on rows 2, 3, 4 and 6.
        QCOMPARE(grid.currentRow, 1);
        QCOMPARE(background(1), 0x000000u);  // the current row
        QCOMPARE(grid.Cell(2, 2), std::string("wav"));
        QCOMPARE(background(2), 0xC6C6D0u);
        QCOMPARE(grid.Cell(2, 3), std::string("mid"));
        QCOMPARE(background(3), 0xD0C6C6u);
        // The text goes on after the bracket, so the start of it decides the kind here, unlike the
        // whole-text matches for "wav" and "mid".
        QVERIFY(grid.Cell(2, 6).starts_with("srt ("));
        QCOMPARE(background(6), 0xC6D0C6u);
        QCOMPARE(grid.Cell(2, 4), std::string("0x01"));
        QCOMPARE(background(4), 0xC6C6C6u);
    }

    void headerPressSortsAndReselects() {
        WindowFixture fixture;
        Analyse(fixture, 30);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        Grid& grid = fixture.session.table;
        // Row 10 is picked before sorting so that there is a selection for the sort to carry
        // along.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellCentre(table, 10, 3));
        QCOMPARE(grid.currentRow, 10);
        // A copy of the row's first cell identifies the ring after the sort, when its row number
        // may be another.
        const std::string selected = grid.Cell(0, 10);

        QHeaderView* header = table->horizontalHeader();
        // Five pixels inside the section's left edge is far enough from the border to count as a
        // press on the title; the resize test below presses within two.
        const QPoint sizeHeader(header->sectionViewportPosition(6) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
        // Sizes must run from largest to smallest. Equal neighbours pass, since different rings
        // may have the same size.
        for (int row = 2; row < grid.RowCount(); ++row) QVERIFY(SizeCell(grid, row - 1) >= SizeCell(grid, row));
        QCOMPARE(grid.Cell(0, grid.currentRow), selected);
        QCOMPARE(table->currentIndex().row(), grid.currentRow - 1);
        const int r = grid.currentRow;
        // The selected row gets two rows of context above it where there is room: row 10 puts row
        // 8 on top, while rows 1 and 2 go on top themselves.
        QCOMPARE(grid.topRow, r <= 2 ? r : r - 2);
        // The scroll bar counts from 0 and the grid's top row from 1. Near the end of the table
        // the bar stops at its maximum, so a top row of 29 with a maximum of 20 leaves it at 20.
        QCOMPARE(table->verticalScrollBar()->value(), std::min(grid.topRow - 1, table->verticalScrollBar()->maximum()));
        for (int row = 1; row < grid.RowCount(); ++row)  // the view shows the sorted grid
            QCOMPARE(table->model()->index(row - 1, 6).data().toString(), ToQString(grid.Cell(6, row)));

        // Either button sorts; "№" ascending.
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
        for (int row = 2; row < grid.RowCount(); ++row) QVERIFY(grid.Cell(0, row - 1) <= grid.Cell(0, row));
        // The selection has to follow its ring through a second sort as well, by another column
        // and in the other direction.
        QCOMPARE(grid.Cell(0, grid.currentRow), selected);
    }

    // Near a border the header starts a resize: the press there must not sort. Borders are given by the column
    // that grows and the side of the border pressed (-1 left of it, +1 right of it).
    void dragOnColumnBorderResizesWithoutSorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("side");
        // The press falls inside the section that grows, two pixels before its end.
        QTest::newRow("offset|size, left of it") << 5 << -1;
        // The press falls inside the next section, "size", yet the section on the left must be the
        // one that grows.
        QTest::newRow("offset|size, right of it") << 5 << 1;
        // Side 0 presses the border coordinate itself, which is the first pixel of the section
        // after "id".
        QTest::newRow("id|type, on it") << 1 << 0;
        // No section follows the last column, so its right end is tried from the inside alone.
        QTest::newRow("size, its right end") << 6 << -1;
    }
    void dragOnColumnBorderResizesWithoutSorting() {
        QFETCH(int, column);
        QFETCH(int, side);
        WindowFixture fixture;
        Analyse(fixture, 30);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        const Grid& grid = fixture.session.table;
        // With row 10 current, a sort started by mistake would show in the current row as well as
        // in the cells.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellCentre(table, 10, 3));
        // A copy is needed: the reference above follows the Session's table and would always equal
        // itself.
        const Grid before = grid;

        QHeaderView* header = table->horizontalHeader();
        const int width = header->sectionSize(column);
        // The section's start plus its width: a section at 40 that is 60 wide gives a border at
        // 100, and side -1 then presses at 98.
        const int border = header->sectionViewportPosition(column) + width;
        const QPoint press(border + side * 2, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(header->viewport(), press + QPoint(12, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, press + QPoint(12, 0));

        // The width grows by the distance dragged, wherever within the grip the press was: 12
        // pixels for a press left of, on or right of the border.
        QCOMPARE(header->sectionSize(column), width + 12);
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int cell = 0; cell < Grid::kColumns; ++cell) QCOMPARE(grid.Cell(cell, row), before.Cell(cell, row));
        QCOMPARE(grid.currentRow, 10);

        // Clear of the borders, the same header sorts.
        const QPoint middle(header->sectionViewportPosition(6) + header->sectionSize(6) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        // This shows that the unchanged cells above mean something: a sort by this column does
        // alter the first row with this data.
        QVERIFY(grid.Cell(6, 1) != before.Cell(6, 1));
    }

    void collationIsLocaleAwareAndCaseSensitive() {
        // A QLocale made without arguments holds the current default, which is put back later so
        // that the following tests do not inherit this one.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Equal texts share a rank, and ranks count distinct texts in order: a 0, A 1, b 2, B 3,
        // "srt (10)" 4, "srt (9)" 5. Byte order would put "A" and "B" before "a". The digits
        // compare one by one, not as a number, so 10 comes before 9.
        const std::vector<int> ranks = RankByCollator({"b", "B", "a", "A", "a", "srt (10)", "srt (9)"});
        // The locale goes back before the comparison, because a failing QCOMPARE leaves the
        // function at once.
        QLocale::setDefault(previous);
        QCOMPARE(ranks, (std::vector<int>{2, 3, 0, 1, 0, 4, 5}));
    }

    void sortByCollationMatchesTheSelectionSortOverItsComparisons() {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The collator is built after the default locale is set, so that it takes that locale, as
        // the ranking under test has to.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);
        // Texts that differ only in case, accents, spacing or punctuation, and "e\xCC\x81", the same letter
        // as "\xC3\xA9" composed differently, which a collation takes as equal although the bytes differ.
        const std::vector<std::string> texts = {"srt (12)", "srt (9)",  "Srt (9)",   "wav",  "Wav", "w\xC3\xA4v",
                                                "mid",      "mi-d",     "0x01",      "0X01", "",    "?",
                                                " mid",     "\xC3\xA9", "e\xCC\x81", "e",    "E",   "\xC3\x89"};
        // The fixed seed gives the same tables on every run, so a failure can be repeated.
        std::mt19937 random(3);
        for (int round = 0; round < 30; ++round) {
            Grid sorted;
            // One title row and 1 to 60 rings, so the smallest table has a single row to sort.
            sorted.SetRowCount(1 + 1 + static_cast<int>(random() % 60));
            for (int r = 1; r < sorted.RowCount(); ++r) {
                // The first cell has just five possible values and the texts come from a short
                // list, so ties are plentiful. The address r * 8 differs in every row and serves
                // as the row's identity.
                sorted.RowAt(r) = {Hex2(random() % 5),
                                   texts[random() % texts.size()],
                                   texts[random() % texts.size()],
                                   Hex6(r * 8),
                                   "",
                                   "",
                                   texts[random() % texts.size()]};
            }
            for (int column : {0, 1, 2}) {
                // The expected order is worked out before SortGrid changes the same grid. Each
                // later column starts from the order the previous sort left, so ties also begin
                // from arrangements other than the original one.
                const Grid expected = SelectionSorted(sorted, column, collator);
                SortGrid(sorted, column, RankByCollator);
                // Comparing addresses checks where each row went. Comparing the sorted column
                // would miss equal texts that ended up in a different order.
                for (int r = 1; r < sorted.RowCount(); ++r)
                    QCOMPARE(ToQString(sorted.Cell(3, r)), ToQString(expected.Cell(3, r)));
            }
        }
        QLocale::setDefault(previous);
    }

    void numberColumnsSortInTheCollationsOrderInEveryLocale() {
        // Hex addresses of six and seven digits, ids, decimal sizes and empty cells; Welsh and Czech join some
        // letter pairs into one letter, which a byte order would not follow.
        const QLocale previous;
        for (const char* name : {"C", "en_US", "de_DE", "ru_RU", "ja_JP", "cs_CZ", "cy_GB", "hu_HU"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            // A new collator for each locale, since it has to take the default that was just set.
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseSensitive);
            // Seeding again inside the loop gives every locale the same tables.
            std::mt19937 random(5);
            for (int round = 0; round < 10; ++round) {
                Grid sorted;
                sorted.SetRowCount(1 + 1 + static_cast<int>(random() % 80));
                for (int r = 1; r < sorted.RowCount(); ++r) {
                    const int pick = static_cast<int>(random() % 8);
                    // One row in eight, on average, gets an address from 0xFFFFF0 to 0x100000F, on
                    // both sides of the step from six digits to seven; the others stay below
                    // 0x1000000.
                    const std::int64_t address = pick == 0 ? 0xFFFFF0 + random() % 0x20 : random() % 0x1000000;
                    // One to four letters from A to F make pairs such as DD and FF, which Welsh
                    // treats as single letters.
                    std::string hexLetters(1 + random() % 4, 'A');
                    for (char& letter : hexLetters) letter = "ABCDEF"[random() % 6];
                    // Hex2(r) is different for each of the at most 80 rows, so column 0 identifies
                    // a row here and is left out of the sorted columns.
                    sorted.RowAt(r) = {Hex2(r),
                                       Hex2(random() % 256),
                                       hexLetters,
                                       Hex6(address),
                                       pick == 1 ? "" : Hex6(address / 3),
                                       pick == 2 ? "1000000" : Hex6(random() % 0x200),
                                       std::to_string(random() % 20000)};
                }
                for (int column : {1, 2, 3, 4, 5}) {
                    const Grid expected = SelectionSorted(sorted, column, collator);
                    SortGrid(sorted, column, RankByCollator);
                    for (int r = 1; r < sorted.RowCount(); ++r)
                        QCOMPARE(ToQString(sorted.Cell(0, r)), ToQString(expected.Cell(0, r)));
                }
            }
        }
        QLocale::setDefault(previous);
    }

    void popupSelectsTheRowAndCopiesTheCell() {
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        const Grid& grid = fixture.session.table;

        // The right press has to select the row and record the column before the menu acts,
        // because the copy command works on that pair.
        RightClickAt(table->viewport(), CellCentre(table, 3, 5));
        QCOMPARE(grid.currentRow, 3);
        QCOMPARE(fixture.session.PopupCol, std::uint8_t{5});
        QCOMPARE(table->currentIndex().row(), 2);
        ClickPopupItem(fixture, "celltoclipboard1");
        // An empty cell would prove little about the copy, so the cell is first shown to have
        // text.
        QVERIFY(!grid.Cell(5, 3).empty());
        QCOMPARE(QGuiApplication::clipboard()->text(), ToQString(grid.Cell(5, 3)));

        // Over the header: the press sorts by "id", the popup makes the header row current.
        QHeaderView* header = table->horizontalHeader();
        RightClickAt(header->viewport(), QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(grid.currentRow, 0);
        // The title row has no index in the model, so making it current must leave the view with
        // nothing selected.
        QVERIFY(!table->selectionModel()->hasSelection());
        ClickPopupItem(fixture, "celltoclipboard1");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("id"));
    }

    void popupWhereNoCellLiesChangesNothing() {
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        // Sets known values, row 4 and column 2, which the two requests below must leave alone.
        RightClickAt(table->viewport(), CellCentre(table, 4, 2));
        // Hidden again, so that the visibility check at the end can be met only by a later
        // opening.
        fixture.Find<QMenu>("PopupMenu1")->hide();

        const QPoint belowRows(50, table->viewport()->height() - 5);
        // Confirms that the twelve rows end above this point; on a cell, the click would rightly
        // change the row.
        QVERIFY(!table->indexAt(belowRows).isValid());
        RightClickAt(table->viewport(), belowRows);
        // A menu asked for from the keyboard also carries a position, but it does not point at a
        // cell, so it must not move the current row or column.
        QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), table->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(table, &fromKeyboard);
        QCOMPARE(fixture.session.table.currentRow, 4);
        QCOMPARE(fixture.session.PopupCol, std::uint8_t{2});
        QTRY_VERIFY(fixture.Find<QMenu>("PopupMenu1")->isVisible());  // the menu itself still opens
    }

    void saveAllWritesEveryRing() {
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        const auto folder = fixture.work / "rings";
        std::filesystem::create_directory(folder);
        fixture.ui.folders.push_back(ToText(folder));
        auto* table = fixture.Find<RingTableView>("RTable");

        // Opens the menu that ClickPopupItem waits for; the command itself then covers all rings,
        // not just the one in row 2.
        RightClickAt(table->viewport(), CellCentre(table, 2, 0));
        ClickPopupItem(fixture, "saveall1");

        const auto& rings = fixture.session.RingList;
        QVERIFY(!rings.empty());
        std::int64_t bytes = 0;
        for (const ring& r : rings) bytes += r.size;
        // Counts the folder's entries. The folder was created empty, so the count equals the
        // number of rings only if no two of them were written under one name.
        const auto files = std::distance(std::filesystem::directory_iterator(folder), {});
        QCOMPARE(files, static_cast<std::ptrdiff_t>(rings.size()));
        // The first arg call fills %1 with the count and the second fills %2 with the sum of
        // sizes: 3 rings of 100 bytes give "done. 3ring(s) succesfully extracted (300b)". The
        // spelling is that of the logged line and has to match it.
        const QString done = QStringLiteral("done. %1ring(s) succesfully extracted (%2b)").arg(rings.size()).arg(bytes);
        QVERIFY2(fixture.Memo().endsWith(done), qPrintable(fixture.Memo()));
        QCOMPARE(fixture.Memo(), Joined(fixture.session.log.Lines()));  // lines added after the analysis
        QCOMPARE(fixture.ui.folderTitles, std::vector<std::string>{"Choose dir to extract rings to"});
    }

    void meterReadsOutAndSelectsTheRing() {
        WindowFixture fixture;
        Analyse(fixture, 30);
        const auto& segs = fixture.session.meter.MeterSegs;
        // Searches from the last segment backwards for one at least two units long, whose middle
        // lies clearly within it.
        const auto stripe = std::find_if(segs.rbegin(), segs.rend(), [](const seg& s) { return s.len >= 2; });
        QVERIFY(stripe != segs.rend());
        // A segment at 100 with length 5 is pointed at in 102.
        const int y = stripe->pos + stripe->len / 2;
        const std::string label = stripe->label;

        auto* meter = fixture.Find<MeterWidget>("Meter");
        QTest::mouseMove(meter, QPoint(10, y));
        // The readout is awaited, since it need not change before the mouse move returns.
        QTRY_COMPARE(fixture.Find<QLabel>("Label7")->text(), ToQString("[" + label + "]"));
        QVERIFY(fixture.Find<QLabel>("Label6")->text().startsWith(QLatin1Char('~')));

        QTest::mouseClick(meter, Qt::LeftButton, {}, QPoint(10, y));
        const Grid& grid = fixture.session.table;
        // The segment's label is the ring's first cell, which ties a stripe of the meter to its
        // table row.
        QCOMPARE(grid.Cell(0, grid.currentRow), label);
        QCOMPARE(fixture.Find<QTabWidget>("PageControl1")->currentIndex(), 1);
        auto* table = fixture.Find<RingTableView>("RTable");
        QCOMPARE(table->currentIndex().row(), grid.currentRow - 1);
        // Focus may arrive after the page has changed, so it is waited for.
        QTRY_VERIFY(table->hasFocus());
    }
};

}  // namespace

// The test class is local to this source, so other code gets it through this function, as a
// QObject whose virtual destructor makes deletion through the base correct.
std::unique_ptr<QObject> MakeAnalysisWindowTest() {
    return std::make_unique<AnalysisWindowTest>();
}

}  // namespace tonvale::testing

#include "analysis_window_test.moc"
