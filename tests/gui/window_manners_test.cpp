// What the window does as a desktop program: the keyboard, files given to it, its place on the screen, its
// colours in any palette and the items it disables and why.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include "app/exit_prompt.h"
#include "app/frame_place.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tools/ffgen/image_builder.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

const QString kBusy = QStringLiteral("A command is running: wait until it ends");

// Answers every patch form with cancel and records what it was asked.
class CancellingPatchDialogs final : public PatchDialogs {
public:
    std::vector<std::pair<PatchTask, PatchFiles>> asked;
    std::optional<PatchFiles> ChooseFiles(PatchTask task, const PatchFiles& proposed) override {
        asked.emplace_back(task, proposed);
        return std::nullopt;
    }
    void ShowVerdict(const std::string&, bool) override {}
};

// A drag of one local file over the window: whether the window takes it, and the drop when it does.
bool DropFile(QWidget& window, const std::filesystem::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(ToText(file)))});
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// The menu bar's tooltip over an item, as a resting pointer asks for it; empty when none shows.
QString MenuBarTip(WindowFixture& fixture, const char* item) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("an older tip stays");
    QMenuBar* bar = fixture.Window().menuBar();
    const QPoint at = bar->actionGeometry(fixture.Action(item)).center();
    QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

class WindowMannersTest final : public QObject {
    Q_OBJECT

private slots:
    void keysReachTheMenu_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+O") << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << QStringLiteral("analysis");
        QTest::newRow("Alt+A") << QKeyCombination(Qt::AltModifier, Qt::Key_A) << QStringLiteral("analysis");
        QTest::newRow("Ctrl+Q") << QKeyCombination(Qt::ControlModifier, Qt::Key_Q) << QStringLiteral("closed");
        QTest::newRow("Alt+Q") << QKeyCombination(Qt::AltModifier, Qt::Key_Q) << QStringLiteral("closed");
        QTest::newRow("Ctrl+K") << QKeyCombination(Qt::ControlModifier, Qt::Key_K) << QStringLiteral("check");
        QTest::newRow("Alt+T") << QKeyCombination(Qt::AltModifier, Qt::Key_T) << QStringLiteral("patch menu");
    }
    void keysReachTheMenu() {
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, effect);
        WindowFixture fixture;
        CancellingPatchDialogs dialogs;
        MainWindow& window = fixture.Start();
        window.SetPatchDialogs(&dialogs);
        QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
        auto* patchMenu = fixture.Find<QMenu>("PatchMenu");
        QCOMPARE(fixture.ui.fileTitles, effect == QLatin1String("analysis")
                                            ? std::vector<std::string>{"Select FF for analize"}
                                            : std::vector<std::string>{});
        QCOMPARE(window.Closed(), effect == QLatin1String("closed"));
        QCOMPARE(dialogs.asked.size(), std::size_t{effect == QLatin1String("check") ? 1u : 0u});
        QTRY_COMPARE(patchMenu->isVisible(), effect == QLatin1String("patch menu"));
        patchMenu->hide();
    }

    void exitPromptTakesEscapeAndEnter_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << QStringLiteral("Button1") << int{Qt::Key_Escape} << false;
        QTest::newRow("Enter on no") << QStringLiteral("Button2") << int{Qt::Key_Return} << false;
        QTest::newRow("Enter on yes") << QStringLiteral("Button1") << int{Qt::Key_Enter} << true;
    }
    void exitPromptTakesEscapeAndEnter() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        OpenedFiles opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        prompt->Offer(QStringLiteral("/nowhere/ring_package.vkp"), QPoint(100, 100));
        QTRY_VERIFY(prompt->isVisible());
        auto* button = prompt->findChild<QPushButton*>(focus);
        button->setFocus();
        QTest::keyClick(button, static_cast<Qt::Key>(key));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(!prompt->isVisible());
        QCOMPARE(window.Closed(), closes);
        QCOMPARE(opened.urls.size(), closes ? 1 : 0);
    }

    // The popup opens from the keyboard below the current row's cell in the remembered column; neither changes.
    void menuKeysOpenThePopupAtTheCurrentRow_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("menu key") << QKeyCombination(Qt::Key_Menu);
        QTest::newRow("Shift+F10") << QKeyCombination(Qt::ShiftModifier, Qt::Key_F10);
    }
    void menuKeysOpenThePopupAtTheCurrentRow() {
        QFETCH(QKeyCombination, keys);
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        auto* popup = fixture.Find<QMenu>("PopupMenu1");
        RightClickAt(table->viewport(), CellCentre(table, 4, 2));
        popup->hide();

        QTest::keyClick(table, keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(fixture.session.table.currentRow, 4);
        QCOMPARE(fixture.session.PopupCol, std::uint8_t{2});
        const QRect cell = table->visualRect(table->model()->index(3, 2));
        QCOMPARE(popup->pos(), table->viewport()->mapToGlobal(cell.bottomLeft()));
        popup->hide();
    }

    // On the log and RIT pages Tab goes from the page tabs to the page's one control and back.
    void tabGoesBetweenThePageTabsAndThePage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::newRow("log") << 0 << QStringLiteral("memo");
        QTest::newRow("RIT") << 1 << QStringLiteral("RTable");
    }
    void tabGoesBetweenThePageTabsAndThePage() {
        QFETCH(int, page);
        QFETCH(QString, control);
        WindowFixture fixture;
        fixture.Start();
        auto* pages = fixture.Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(page);
        pages->tabBar()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), control);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pages->tabBar());
        QCOMPARE(pages->currentIndex(), page);
    }

    void tabGoesThroughTheOptionsAsTheyRead() {
        WindowFixture fixture;
        fixture.Start();
        fixture.Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
        fixture.Find<QLineEdit>("Edit1")->setFocus();
        QStringList order;
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("LogDup"), QStringLiteral("AskExit"), QStringLiteral("FillFree"),
                              QStringLiteral("MinNumRing"), QStringLiteral("CheckZeros"), QStringLiteral("SearchFree"),
                              QStringLiteral("LogGAPS"), QStringLiteral("CheckFistRIT"), QStringLiteral("FilterTab"),
                              QStringLiteral("AddMask"), order.last()}));
        QVERIFY(order.last() != QStringLiteral("LogDup"));  // on to the pages' tabs, out of the page
    }

    // A file given at start or dropped: an image is analysed as if chosen in the dialog and kept as the last file;
    // a patch is checked.
    void aGivenFileIsAnalysedAndKeptAsTheLastFile() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        const auto image = WriteRitImage(fixture.work / "ff.bin", 12);
        MainWindow& window = fixture.Start();
        QVERIFY(window.OpenFile(QStringLiteral("ff.bin")));  // relative to the folder it was started in
        QCOMPARE(fixture.session.openDialogFileName, ToText(image));
        QCOMPARE(window.AnalysedImage(), ToText(image));
        QVERIFY(fixture.ui.fileTitles.empty());
        QCOMPARE(fixture.session.table.RowCount(), 13);
        window.close();
        QVERIFY(ReadFileBytes(fixture.work / "Tonvale.ini").find("\r\nAnalizePath:" + ToText(image) + "\r\n") !=
                std::string::npos);
    }

    void dropsOpenFilesAndAreRefusedWhileACommandRuns() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        const auto image = WriteRitImage(fixture.work / "ff.bin", 12);
        const auto patch = fixture.work / "some.vkp";
        WriteFileBytes(patch, "000000: 00\r\n");
        CancellingPatchDialogs dialogs;
        MainWindow& window = fixture.Start();
        window.SetPatchDialogs(&dialogs);

        QVERIFY(DropFile(window, image));
        QTRY_COMPARE(fixture.session.table.RowCount(), 13);
        QCOMPARE(fixture.session.openDialogFileName, ToText(image));

        QVERIFY(DropFile(window, patch));
        QTRY_COMPARE(dialogs.asked.size(), std::size_t{1});
        QCOMPARE(dialogs.asked[0].first, PatchTask::Check);
        QCOMPARE(dialogs.asked[0].second.patch, ToText(patch));
        QCOMPARE(dialogs.asked[0].second.image, ToText(image));

        bool dropTaken = true;
        bool openTaken = true;
        fixture.ui.files.push_back(ToText(image));
        fixture.ui.onPump = [&] {
            dropTaken = DropFile(window, patch);
            openTaken = window.OpenFile(ToQString(ToText(patch)));
            fixture.ui.onPump = nullptr;
        };
        fixture.ClickMenu("extract1");
        QVERIFY(fixture.ui.pumps > 0);
        QVERIFY(!dropTaken);
        QVERIFY(!openTaken);
        QTest::qWait(10);
        QCOMPARE(dialogs.asked.size(), std::size_t{1});
    }

    void placeInsideMovesJustEnoughToLieOnTheArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        const QRect screen(0, 0, 700, 500);
        QTest::newRow("fits") << QRect(233, 176, 497 - 40, 300) << screen << QPoint(233, 176);
        QTest::newRow("past the right edge") << QRect(233, 50, 497, 300) << screen << QPoint(203, 50);
        QTest::newRow("past both edges") << QRect(233, 176, 497, 430) << screen << QPoint(203, 70);
        QTest::newRow("larger than the area") << QRect(233, 176, 800, 600) << screen << QPoint(0, 0);
        QTest::newRow("above a panel's edge") << QRect(10, 5, 100, 100) << QRect(0, 30, 700, 470) << QPoint(10, 30);
    }
    void placeInsideMovesJustEnoughToLieOnTheArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        QCOMPARE(PlaceInside(frame, area), place);
    }

    void theExitPromptStaysOnTheScreen() {
        WindowFixture fixture;
        fixture.Start();
        auto* prompt = fixture.Find<ExitPrompt>("vkpExit");
        const QRect area = prompt->screen()->availableGeometry();
        prompt->Offer(QStringLiteral("ring_package.vkp"), area.bottomRight() - QPoint(40, 30));
        QTRY_VERIFY(prompt->isVisible());
        QTRY_VERIFY2(area.contains(prompt->frameGeometry()), qPrintable(QString::number(prompt->frameGeometry().x())));
        QCOMPARE(prompt->frameGeometry().bottomRight(), area.bottomRight());
    }

    void theFirstColumnStaysInView() {
        WindowFixture fixture;
        Analyse(fixture, 40);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        table->horizontalHeader()->resizeSection(6, 700);  // the user drags the last column wide
        for (const auto key : {Qt::Key_End, Qt::Key_Right}) QTest::keyClick(table, key, Qt::ControlModifier);
        QCOMPARE(table->horizontalScrollBar()->value(), 0);
        QCOMPARE(table->columnViewportPosition(0), 0);
        QCOMPARE(fixture.session.table.currentRow, 40);
        QVERIFY(table->visualRect(table->model()->index(39, 0)).intersects(table->viewport()->rect()));
    }

    // Text on a coloured row is the grid's own colour where that is dark, and black where a palette makes it light.
    void colouredRowsKeepDarkTextInADarkPalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("default palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void colouredRowsKeepDarkTextInADarkPalette() {
        QFETCH(bool, dark);
        WindowFixture fixture;
        Analyse(fixture, 12);
        ShowRitPage(fixture);
        auto* table = fixture.Find<RingTableView>("RTable");
        QPalette palette = table->palette();
        if (dark) {
            palette.setColor(QPalette::Text, QColor(230, 230, 230));
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            table->setPalette(palette);
        }
        const QImage shown = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(table->model()->index(2, 3));  // row 3 is not current and has a kind
        int darkest = 255;
        QRgb darkestPixel = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (const QColor c = shown.pixelColor(x, y); c.lightness() < darkest) {
                    darkest = c.lightness();
                    darkestPixel = c.rgb();
                }
        QCOMPARE(QColor(darkestPixel), dark ? QColor(Qt::black) : palette.color(QPalette::Text));
    }

    void anAnalysisThatFindsNothingEmptiesTheTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not supported") << QStringLiteral("not supported");
        QTest::newRow("no RIT") << QStringLiteral("no RIT");
    }
    void anAnalysisThatFindsNothingEmptiesTheTable() {
        QFETCH(QString, kind);
        WindowFixture fixture;
        Analyse(fixture, 12);
        const auto picture = fixture.session.meter.pixels;
        const auto other = fixture.work / "other.bin";
        if (kind == QLatin1String("no RIT"))
            ffgen::ImageBuilder().Signature().WriteTo(other);
        else
            WriteFileBytes(other, "too small");
        fixture.ui.files.push_back(ToText(other));
        fixture.ClickMenu("extract1");

        auto* table = fixture.Find<RingTableView>("RTable");
        QCOMPARE(table->model()->rowCount(), 1);
        for (int column = 0; column < Grid::kColumns; ++column)
            QCOMPARE(table->model()->index(0, column).data().toString(), QString());
        QCOMPARE(fixture.session.meter.pixels, picture);
        QVERIFY(fixture.MeterShowsPicture());
        fixture.Action("saveall1")->trigger();
        QVERIFY(fixture.ui.folderTitles.empty());  // nothing to save: no folder is asked for
    }

    void disabledItemsSayWhy() {
        WindowFixture fixture;  // no free.ini: "compress" is off
        fixture.session.options.MinNumRing = "10";
        fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 12)));
        fixture.Start();
        QVERIFY(!fixture.Action("compress1")->isEnabled());
        QVERIFY(fixture.Action("compress1")->toolTip().contains(QStringLiteral("free.ini")));
        QCOMPARE(MenuBarTip(fixture, "compress1"), fixture.Action("compress1")->toolTip());
        QCOMPARE(MenuBarTip(fixture, "extract1"), QString());

        const char* gated[] = {"extract1",    "quit1",      "patch1",         "checkpatch1", "oldbytes1",
                               "applypatch1", "undopatch1", "saveasfreeini1", "savethis1",   "saveall1"};
        QStringList stillEnabled;
        fixture.ui.onPump = [&] {
            fixture.Window().ShowSession();  // as the window's own pump does
            for (const char* name : gated)
                if (fixture.Action(name)->isEnabled() || fixture.Action(name)->toolTip() != kBusy)
                    stillEnabled.append(QString::fromLatin1(name));
            QTest::keyClick(&fixture.Window(), Qt::Key_S, Qt::ControlModifier);  // saving the log does nothing now
            fixture.ui.onPump = nullptr;
        };
        fixture.ClickMenu("extract1");
        QVERIFY(fixture.ui.pumps > 0);
        QVERIFY2(stillEnabled.isEmpty(), qPrintable(stillEnabled.join(u',')));
        QVERIFY(fixture.ui.saveProposals.empty());
        for (const char* name : gated) {
            QVERIFY2(fixture.Action(name)->isEnabled(), name);
            QVERIFY2(fixture.Action(name)->toolTip() != kBusy, name);  // an enabled item gives no reason
        }
        QVERIFY(fixture.Action("compress1")->isEnabled());
    }
};

}  // namespace

std::unique_ptr<QObject> MakeWindowMannersTest() {
    return std::make_unique<WindowMannersTest>();
}

}  // namespace tonvale::testing

#include "window_manners_test.moc"
