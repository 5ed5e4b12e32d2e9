// A packing run in the window: the free blocks at start-up, the run, and the exit prompt.
#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "app/exit_prompt.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tools/ffgen/ring_set.h"
#include "views/qt/ring_table_view.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

// free.ini for a RIT of three entries at 0x100000 and one free block of 64 KiB; three rings to pack.
void WritePackingInput(WindowFixture& fixture) {
    WriteFileBytes(fixture.work / "free.ini", "RIT:100000\r\nNUM:3\r\n200000-20FFFF ;65536\r\n");
    ffgen::RingSet("C65")
        .Ring(0, 1, "srt", 100)
        .Ring(1, 2, "mid", 200)
        .Ring(2, 3, "wav", 300)
        .WriteTo(fixture.work / "rings");
}

// A window started on that input, whose "compress" will choose a ring of the set and show the real prompt.
MainWindow& StartReadyToPack(WindowFixture& fixture) {
    WritePackingInput(fixture);
    fixture.ui.files.push_back(ToText(fixture.work / "rings" / "C65_00_01.srt"));
    fixture.ui.realPrompt = true;
    return fixture.Start();
}

class CompressWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void startUpDrawsTheFreeBlocks() {
        WindowFixture fixture;
        WritePackingInput(fixture);
        fixture.Start();
        QVERIFY(fixture.Action("compress1")->isEnabled());
        QVERIFY(fixture.MeterShowsPicture());
        QCOMPARE(fixture.Find<QLabel>("Lstart")->text(), QStringLiteral("200000"));
        QCOMPARE(fixture.Find<QLabel>("Lend")->text(), ToQString(fixture.session.meter.Lend));
    }

    void compressShowsThePatchAndOffersIt() {
        WindowFixture fixture;
        MainWindow& window = StartReadyToPack(fixture);
        const auto startPicture = fixture.session.meter.pixels;

        fixture.ClickMenu("compress1");

        QVERIFY(std::filesystem::exists(fixture.work / "ring_package.vkp"));
        const Grid& grid = fixture.session.table;
        auto* table = fixture.Find<RingTableView>("RTable");
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(table->verticalHeader()->count(), 3);
        for (int row = 1; row < grid.RowCount(); ++row)
            for (int column = 0; column < Grid::kColumns; ++column)
                QCOMPARE(table->model()->index(row - 1, column).data().toString(), ToQString(grid.Cell(column, row)));
        QVERIFY(fixture.session.meter.pixels != startPicture);
        QVERIFY(fixture.MeterShowsPicture());
        QCOMPARE(fixture.Memo(), Joined(fixture.session.log.Lines()));

        // RingList now describes the patch: no extraction from it.
        QVERIFY(!fixture.Action("savethis1")->isEnabled());
        QVERIFY(!fixture.Action("saveall1")->isEnabled());
        QVERIFY(fixture.Action("celltoclipboard1")->isEnabled());

        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        QVERIFY(prompt->isVisible());
        QVERIFY(!prompt->isModal());
        QVERIFY(prompt->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // A caption without text; an empty title would show the application's name.
        QVERIFY(!prompt->windowTitle().isEmpty());
        QVERIFY(prompt->windowTitle().trimmed().isEmpty());
        // Placed by its frame, which a window manager gives it only once the prompt is shown: 162 by 120, wider
        // only where the font in use sets a line wider than the design font did. No line is cut at the edge.
        QTRY_COMPARE(prompt->frameGeometry().topLeft(), window.frameGeometry().topLeft() + QPoint(170, 167));
        QCOMPARE(prompt->frameGeometry().height(), 120);
        QVERIFY(prompt->frameGeometry().width() >= 162);
        for (const QLabel* label : prompt->findChildren<QLabel*>())
            QVERIFY2(prompt->rect().contains(label->geometry()), qPrintable(label->text()));
        QCOMPARE(prompt->PatchPath(), ToQString(fixture.ui.offeredPatches.at(0)));
        QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        QVERIFY(!prompt->isVisible());
        QVERIFY(window.isVisible());
    }

    void closingDuringCompressEndsWithoutThePrompt() {
        WindowFixture fixture;
        MainWindow& window = StartReadyToPack(fixture);
        QSignalSpy ended(&window, &MainWindow::programEnded);
        fixture.ui.onPump = [&] {
            if (window.isVisible()) window.close();
        };

        fixture.ClickMenu("compress1");

        QVERIFY(std::filesystem::exists(fixture.work / "ring_package.vkp"));  // the run went to its end
        QCOMPARE(fixture.ui.offeredPatches.size(), std::size_t{1});
        QVERIFY(!fixture.Find<ExitPrompt>("vkpExit")->isVisible());
        QCOMPARE(ended.count(), 1);
    }

    void yesOpensThePatchAndCloses() {
        WindowFixture fixture;
        MainWindow& window = StartReadyToPack(fixture);
        QSignalSpy ended(&window, &MainWindow::programEnded);
        OpenedFiles opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        fixture.ClickMenu("compress1");

        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        QVERIFY(prompt->isVisible());
        QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(ToQString(ToText(fixture.work / "ring_package.vkp")))});
        QVERIFY(!window.isVisible());
        QVERIFY(!prompt->isVisible());
        QCOMPARE(ended.count(), 1);
        QVERIFY(std::filesystem::exists(fixture.work / "Tonvale.ini"));
    }
};

}  // namespace

std::unique_ptr<QObject> MakeCompressWindowTest() {
    return std::make_unique<CompressWindowTest>();
}

}  // namespace tonvale::testing

#include "compress_window_test.moc"
