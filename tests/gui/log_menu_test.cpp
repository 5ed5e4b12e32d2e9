// The log's context menu: the text box's own items and saving the log as free.ini.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "core/paths.h"
#include "packer/free_ini.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"

namespace tonvale::testing {
namespace {

// Opens the log's context menu as a right-click into the log does.
QMenu* OpenLogMenu(WindowFixture& fixture) {
    QWidget* viewport = fixture.Find<QPlainTextEdit>("memo")->viewport();
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    auto* menu = fixture.Find<QMenu>("LogMenu");
    if (menu != nullptr && !QTest::qWaitFor([menu] { return menu->isVisible(); })) return nullptr;
    return menu;
}

// Opens the log's context menu and clicks its item of that name.
void ClickLogMenuItem(WindowFixture& fixture, const char* name) {
    QMenu* menu = OpenLogMenu(fixture);
    QVERIFY(menu != nullptr);
    const QList<QAction*> items = menu->actions();
    const auto found = std::find_if(items.begin(), items.end(), [name](const QAction* action) {
        return action->objectName() == QLatin1String(name);
    });
    QAction* item = found != items.end() ? *found : nullptr;
    QVERIFY2(item != nullptr && item->isEnabled(), name);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void ClickSaveItem(WindowFixture& fixture) {
    ClickLogMenuItem(fixture, "saveasfreeini1");
}

// Starts the window and analyses an image with a RIT of 30 rings, so that the log holds a whole report.
void StartAndAnalyse(WindowFixture& fixture) {
    fixture.session.options.MinNumRing = "10";
    fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 30)));
    fixture.Start();
    fixture.ClickMenu("extract1");
}

// The bytes a log of these lines is saved as.
std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
}

class LogMenuTest final : public QObject {
    Q_OBJECT

private slots:
    void menuHoldsCopySelectAllAndSave() {
        WindowFixture fixture;
        fixture.Start();
        QMenu* menu = OpenLogMenu(fixture);
        QVERIFY(menu != nullptr);
        QStringList names;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) names.append(action->objectName());
        QVERIFY2(names.contains(QStringLiteral("edit-copy")), qPrintable(names.join(u',')));
        QVERIFY(names.contains(QStringLiteral("select-all")));
        QCOMPARE(names.constLast(), QStringLiteral("saveasfreeini1"));
        QCOMPARE(fixture.Action("saveasfreeini1")->text(), QStringLiteral("Save as &free.ini..."));
        QVERIFY(fixture.Action("saveasfreeini1")->isEnabled());
    }

    void selectAllThenCopyPutsTheWholeLogOnTheClipboard() {
        WindowFixture fixture;
        StartAndAnalyse(fixture);
        QGuiApplication::clipboard()->clear();

        ClickLogMenuItem(fixture, "select-all");
        ClickLogMenuItem(fixture, "edit-copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), Joined(fixture.session.log.Lines()));
    }

    // A free.ini that names no RIT empties the work folder: the save then offers the current folder's free.ini.
    void saveOffersTheCurrentFolderWithoutAWorkFolder() {
        WindowFixture fixture;
        WriteFileBytes(fixture.work / "free.ini", "NUM:10\r\n100000-100FFF\r\n");
        fixture.Start();
        QVERIFY(fixture.session.WorkDir.empty());
        fixture.ui.saveFiles.push_back(std::nullopt);
        ClickSaveItem(fixture);
        QCOMPARE(fixture.ui.saveProposals, std::vector<std::string>{JoinPath(CurrentDirText(), "free.ini")});
        QCOMPARE(std::filesystem::path(fixture.ui.saveProposals.front()).parent_path(), fixture.work.Path());
    }

    // The saved log is a free-blocks file: after an analysis it reads back with its RIT and blocks.
    void saveWritesTheLogWithCrLfWhereTheUserChose() {
        WindowFixture fixture;
        StartAndAnalyse(fixture);
        const auto chosen = fixture.work / "saved" / "free.ini";
        std::filesystem::create_directory(chosen.parent_path());
        fixture.ui.saveFiles.push_back(ToText(chosen));

        ClickSaveItem(fixture);
        QCOMPARE(fixture.ui.saveProposals, std::vector<std::string>{JoinPath(fixture.session.WorkDir, "free.ini")});
        QCOMPARE(ReadFileBytes(chosen), CrLfText(fixture.session.log.Lines()));
        Log readBack;
        const FreeIniRead read = ReadFreeIni(ToText(chosen.parent_path()), readBack);
        QVERIFY(read.found);
        QCOMPARE(read.values.RIT, 0x10000);
        QVERIFY(fixture.ui.errors.empty());
    }

    void cancelWritesNothingAndAFailedWriteIsShown() {
        WindowFixture fixture;
        fixture.Start();
        fixture.ui.saveFiles.push_back(std::nullopt);
        ClickSaveItem(fixture);
        QVERIFY(!std::filesystem::exists(fixture.work / "free.ini"));
        QVERIFY(fixture.ui.errors.empty());

        const auto unwritable = fixture.work / "no such folder" / "free.ini";
        fixture.ui.saveFiles.push_back(ToText(unwritable));
        ClickSaveItem(fixture);
        QCOMPARE(fixture.ui.errors.size(), std::size_t{1});
        QVERIFY2(fixture.ui.errors.front().find("no such folder") != std::string::npos,
                 fixture.ui.errors.front().c_str());
        QVERIFY(!std::filesystem::exists(unwritable));
        QVERIFY(fixture.Window().isVisible());
    }
};

}  // namespace

std::unique_ptr<QObject> MakeLogMenuTest() {
    return std::make_unique<LogMenuTest>();
}

}  // namespace tonvale::testing

#include "log_menu_test.moc"
