// The window as it starts: its controls, the options and the settings file, closing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "views/qt/ring_table_view.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

class WindowStartTest final : public QObject {
    Q_OBJECT

private slots:
    void startsIdleWithDesignTexts() {
        WindowFixture fixture;  // no free.ini: "compress" stays disabled
        MainWindow& window = fixture.Start();

        QCOMPARE(window.windowTitle(), QStringLiteral("Tonvale v0.2 by Orm."));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tonvale by Orm."));
        // A window of its own, which task bars list, with a close box only.
        QCOMPARE(window.windowType(), Qt::Window);
        QCOMPARE(window.windowIconText(), QStringLiteral("Tonvale by Orm."));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.centralWidget()->size(), QSize(497, 389));
        QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(233, 176));

        QVERIFY(!fixture.Action("compress1")->isEnabled());
        QVERIFY(fixture.Action("extract1")->isEnabled());
        QVERIFY(fixture.Action("quit1")->isEnabled());
        for (const auto& [name, text] : {std::pair{"Lstart", "000000"}, std::pair{"Lend", "000000"},
                                         std::pair{"Label6", "~000000"}, std::pair{"Label7", "[00]"}})
            QCOMPARE(fixture.Find<QLabel>(name)->text(), QString::fromLatin1(text));
        QVERIFY(fixture.session.meter.pixels.empty());
        QCOMPARE(fixture.Find<QTabWidget>("PageControl1")->currentIndex(), 0);
        QCOMPARE(fixture.Memo(), Joined(fixture.session.log.Lines()));
        QVERIFY(fixture.Memo().startsWith(QStringLiteral("File with free blocks ")));

        auto* table = fixture.Find<RingTableView>("RTable");
        QCOMPARE(table->model()->rowCount(), 1);
        QStringList header;
        for (int column = 0; column < 7; ++column)
            header.append(table->model()->headerData(column, Qt::Horizontal).toString());
        QCOMPARE(header, (QStringList{QString(QChar(0x2116)), QStringLiteral("id"), QStringLiteral("type"),
                                      QStringLiteral("RIT"), QStringLiteral("link"), QStringLiteral("offset"),
                                      QStringLiteral("size")}));
    }

    // Places are x, y, width and height relative to the control's parent, not to the window. That
    // is why both "memo" and "RTable" may start at 0, 0 and why controls in different group boxes
    // have similar coordinates.
    void controlsStandInPlace_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // The object name serves twice, as the row's title in the test report and as the key for
        // the lookup.
        const auto row = [](const char* name, QRect place) {
            QTest::newRow(name) << QString::fromLatin1(name) << place;
        };
        row("PageControl1", {0, 0, 496, 381});
        row("ProgressBar1", {0, 380, 496, 21});
        row("memo", {0, 0, 416, 351});
        row("Meter", {465, 0, 20, 352});
        row("RTable", {0, 0, 486, 351});
        row("logo", {10, 5, 64, 64});
        row("Label5", {55, 2, 426, 48});
        row("Edit1", {75, 55, 131, 19});
        row("GroupBox2", {247, 100, 239, 251});
        row("GroupBox1", {2, 100, 239, 251});
        row("MinNumRing", {10, 27, 41, 19});
        row("FreeLen", {66, 90, 41, 19});
        row("CheckZeros", {8, 58, 169, 20});
        row("SearchFree", {8, 75, 169, 17});
        row("LogGAPS", {8, 111, 169, 17});
        row("CheckFistRIT", {8, 128, 169, 17});
        row("FilterTab", {8, 145, 153, 17});
        row("AddMask", {8, 162, 169, 17});
        row("LogDup", {8, 16, 169, 17});
        row("AskExit", {8, 33, 169, 17});
        row("FillFree", {8, 50, 169, 17});
    }
    void controlsStandInPlace() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        WindowFixture fixture;
        fixture.Start();
        // Looking for a plain QWidget finds the control whatever its class is, so one test body
        // serves edits, check boxes, pages and the meter alike.
        auto* control = fixture.Window().findChild<QWidget*>(name);
        // A failed QVERIFY returns from the slot, which keeps the next line from using a null
        // pointer.
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), place);
    }

    // Hex letters are wider than digits in most faces: every text a meter label can show must fit whole, with
    // the label still anchored at the edge its text is aligned to, and inside the strip between the log and
    // the meter, where nothing covers it and it covers nothing.
    void meterLabelsHoldTheirWidestTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("anchor");  // left edge; right edge + 1 when negative
        // An anchor of -461 asks for right() + 1 == 461, so the label's last pixel column is 460
        // however wide the label is. The positive 417 of Label6 is compared with x() directly.
        QTest::newRow("Lstart") << QStringLiteral("Lstart") << QString() << 6 << QString() << -461;
        QTest::newRow("Lend") << QStringLiteral("Lend") << QString() << 6 << QString() << -461;
        QTest::newRow("Label6") << QStringLiteral("Label6") << QStringLiteral("~") << 6 << QString() << 417;
        QTest::newRow("Label7") << QStringLiteral("Label7") << QStringLiteral("[") << 2 << QStringLiteral("]") << -461;
    }
    void meterLabelsHoldTheirWidestTexts() {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(int, digits);
        QFETCH(QString, suffix);
        QFETCH(int, anchor);
        WindowFixture fixture;
        fixture.Start();
        auto* label = fixture.Find<QLabel>(name.toLatin1().constData());
        // QRect::right() is x + width - 1. The memo at x 0 with width 416 ends in column 415, so
        // the strip begins at 416; the meter at 465 makes 464 its last column.
        const int stripLeft = fixture.Find<QPlainTextEdit>("memo")->geometry().right() + 1;
        const int stripRight = fixture.Find<QWidget>("Meter")->x() - 1;
        // The label is captured by reference and its geometry read anew on each call, so the same
        // check serves before and after the label has been given a longer text.
        const auto holds = [&](const QString& text) {
            const bool anchored = anchor < 0 ? label->geometry().right() + 1 == -anchor : label->x() == anchor;
            return label->fontMetrics().horizontalAdvance(text) <= label->width() && anchored &&
                   label->x() >= stripLeft && label->geometry().right() <= stripRight;
        };
        const int top = label->y();
        // In a proportional font the widest digit is not known beforehand, so each is tried in all
        // places at once: for Label6 and 'A' the text is "~AAAAAA", for Label7 "[AA]".
        for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
            const QString text = prefix + QString(digits, digit) + suffix;
            QVERIFY2(holds(text), qPrintable(text));
        }
        QCOMPARE(label->y(), top);

        // An address of an image over 16 MiB has seven digits: the labels make room for them too.
        const std::string longer = (prefix + QString(digits + 1, QLatin1Char('D')) + suffix).toStdString();
        // All four fields get the same text although one label is looked at per row; this spares a
        // mapping from label name to field. For Label7 the text is "[DDD]", one digit more than
        // usual.
        for (std::string* text : {&fixture.session.meter.Lstart, &fixture.session.meter.Lend,
                                  &fixture.session.meter.Label6, &fixture.session.meter.Label7})
            *text = longer;
        // The fields were written behind the window's back, so the session has to be shown again
        // before the label is read.
        fixture.Window().ShowSession();
        QCOMPARE(label->text(), QString::fromStdString(longer));
        QVERIFY(holds(label->text()));
    }

    void optionsShowTheirDefaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("hint");
        const auto row = [](const char* name, const char* caption, bool checked, const char* hint) {
            // Captions and hints are compared letter for letter, so a text changed in the window
            // must be changed in this table too, spelling included.
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption) << checked
                                << QString::fromLatin1(hint);
        };
        row("CheckZeros", "Check GAPs for free space", true, "Data between rings will be searched to 0xFF");
        row("SearchFree", "Search FF for free blocks", false, "");
        row("LogGAPS", "Log GAPs", false, "Logs data blocks between rings");
        row("CheckFistRIT", "Log only first RIT", true, "Logs only first founded RIT");
        row("FilterTab", "Filter table", false, "Only usefull info in table (like a smelter)");
        row("AddMask", "Add FF name as mask", true, "Extracted files will be named as FF name");
        row("LogDup", "Log duplicates", false, "Displays allrings and their duplicates");
        row("AskExit", "Ask to execute and exit", true, "Displays question when patch is generated");
        row("FillFree", "Fill free space by 0xFF", false, "Space left in blocks after packing will be filled by 0xFF");
    }
    void optionsShowTheirDefaults() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, checked);
        QFETCH(QString, hint);
        WindowFixture fixture;
        fixture.Start();
        auto* box = fixture.Window().findChild<QCheckBox*>(name);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(box->toolTip(), hint);
    }

    void editBoxesStartWithTheirTexts() {
        WindowFixture fixture;
        fixture.Start();
        QCOMPARE(fixture.Find<QLineEdit>("MinNumRing")->text(), QStringLiteral("100"));
        QCOMPARE(fixture.Find<QLineEdit>("FreeLen")->text(), QStringLiteral("16160"));
        // The length box follows the "SearchFree" option, which starts unchecked.
        QVERIFY(!fixture.Find<QLineEdit>("FreeLen")->isEnabled());
        auto* address = fixture.Find<QLineEdit>("Edit1");
        QVERIFY(address->isReadOnly());
        QVERIFY(!address->text().isEmpty());
    }

    // Covers the way from the settings file to the widgets and then from the widgets back to the
    // session's options.
    void settingsFileSetsOptionsAsClicksDo() {
        WindowFixture fixture;
        // The file must exist before Start, since the settings are read while the window starts.
        // "SrchFree:1" has to do what ticking the box does, including enabling the length box.
        WriteFileBytes(fixture.work / "Tonvale.ini", "SrchFree:1\r\nFreeLen:1234567\r\nLogDup:1\r\n");
        fixture.Start();
        auto* freeLen = fixture.Find<QLineEdit>("FreeLen");
        QVERIFY(freeLen->isEnabled());
        QCOMPARE(freeLen->text(), QStringLiteral("1234567"));  // longer than typing allows, kept whole
        QVERIFY(fixture.Find<QCheckBox>("LogDup")->isChecked());

        freeLen->setFocus();
        // Moves the cursor to the end without selecting anything; with a selection the typed 8
        // would replace text and the length limit would not be tested.
        freeLen->end(false);
        QTest::keyClick(freeLen, Qt::Key_8);  // no more typing past six characters
        QCOMPARE(freeLen->text(), QStringLiteral("1234567"));
        freeLen->selectAll();
        // Emptying the box first brings it back under the limit: of the eight characters typed
        // next, the first six are taken and "78" is dropped.
        QTest::keyClick(freeLen, Qt::Key_Backspace);
        QTest::keyClicks(freeLen, QStringLiteral("12345678"));
        QCOMPARE(freeLen->text(), QStringLiteral("123456"));
        QCOMPARE(fixture.session.options.FreeLen, std::string("123456"));

        auto* searchFree = fixture.Find<QCheckBox>("SearchFree");
        // A check box reacts to clicks on its indicator and caption, not on its whole width, so
        // the click goes 6 pixels in from the left edge instead of to the centre.
        QTest::mouseClick(searchFree, Qt::LeftButton, {}, QPoint(6, searchFree->height() / 2));
        QVERIFY(!searchFree->isChecked());
        QVERIFY(!freeLen->isEnabled());
        QVERIFY(!fixture.session.options.SearchFree);
    }

    void quitSavesSettingsAndEnds() {
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        // The spy must be connected before the menu click, or the signal would be missed.
        QSignalSpy ended(&window, &MainWindow::programEnded);
        auto* minNumRing = fixture.Find<QLineEdit>("MinNumRing");
        // With the old text selected, the typed digits replace the default "100" instead of being
        // added to it.
        minNumRing->selectAll();
        QTest::keyClicks(minNumRing, QStringLiteral("42"));
        auto* fillFree = fixture.Find<QCheckBox>("FillFree");
        QTest::mouseClick(fillFree, Qt::LeftButton, {}, QPoint(6, fillFree->height() / 2));

        fixture.ClickMenu("quit1");
        QVERIFY(!window.isVisible());
        QCOMPARE(ended.count(), 1);
        const std::string saved = ReadFileBytes(fixture.work / "Tonvale.ini");
        // Including the line end in the search pins the whole value: "RITmin:420" would not match.
        // On failure the saved file is printed.
        QVERIFY2(saved.find("RITmin:42\r\n") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("FillFree:1\r\n") != std::string::npos, saved.c_str());
    }

    void ritPageGivesTableTheFocus() {
        WindowFixture fixture;
        fixture.Start();
        auto* pages = fixture.Find<QTabWidget>("PageControl1");
        QTabBar* tabs = pages->tabBar();
        // A real click on the tab is used, not setCurrentIndex, so that the test takes the same
        // path as a user.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(fixture.session.activePage, Page::Rit);
        // Focus may arrive only after further events have been handled, hence the polling.
        QTRY_VERIFY(fixture.Find<RingTableView>("RTable")->hasFocus());
    }
};

}  // namespace

// The class lives in an unnamed namespace, so this function is how other files obtain the test
// object; the caller owns it.
std::unique_ptr<QObject> MakeWindowStartTest() {
    return std::make_unique<WindowStartTest>();
}

}  // namespace tonvale::testing

#include "window_start_test.moc"
