// Commands started from the window: the busy gating, the log, the error box, closing during a command and
// the dialogs of the Qt Ui.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "core/paths.h"

#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tools/ffgen/image_builder.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

// Runs `check` on the next modal dialog, once it is open.
template <class Dialog, class Check>
void OnNextDialog(Check check) {
    // Has to be called before the action that opens the dialog, because that action does not
    // return until the dialog closes. The zero timer then fires in the dialog's own event loop.
    // References captured by the check must stay valid until that time.
    QTimer::singleShot(0, [check] {
        QTRY_VERIFY(qobject_cast<Dialog*>(QApplication::activeModalWidget()) != nullptr);
        // The check has to close the dialog itself, by accept, reject or the like; otherwise the
        // call that opened it keeps waiting.
        check(*qobject_cast<Dialog*>(QApplication::activeModalWidget()));
    });
}

// Whether the log view shows its last line at the bottom of its viewport.
bool ShowsLastLine(QPlainTextEdit* memo) {
    // Two pixels inside the viewport's lower left corner, so the point hits the lowest visible
    // text.
    const QPoint bottom(2, memo->viewport()->height() - 2);
    // Blocks are numbered from 0: in a log of 101 lines the last one is block 100.
    return memo->cursorForPosition(bottom).blockNumber() == memo->document()->blockCount() - 1;
}

// Commands run synchronously from ClickMenu, so what happens during one is observed from the pump
// hook or from a dialog check, and what it leaves behind is checked after the click returns.
class CommandFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void menuIsGatedWhileACommandPumps() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 40)));
        // The real pump is needed here so that the window is updated while the command is still
        // running.
        fixture.ui.realPump = true;
        MainWindow& window = fixture.Start();
        QAction* saveAll = fixture.Action("saveall1");
        auto* progress = fixture.Find<QProgressBar>("ProgressBar1");

        bool shown = false;  // the window showed the running command
        // Starts true and can only be cleared, so it would hold even if nothing had been checked;
        // the flag above proves that a check took place.
        bool gated = true;
        fixture.ui.onPump = [&] {
            // A pump shows the Session once the interval has passed since the command began.
            if (fixture.ui.pumps == 1) QThread::msleep(QtUi::kPumpIntervalMs + 5);
            // While the bar still stands at 0, the window has not yet shown the running command,
            // and there is nothing to judge.
            if (progress->value() == 0) return;
            // Each pump adds its findings with &=, so a single enabled action at any moment leaves
            // the flag false.
            for (const char* name : {"compress1", "extract1", "quit1"}) gated &= !fixture.Action(name)->isEnabled();
            gated &= !saveAll->isEnabled() && window.CommandRunning();
            if (!shown) fixture.ClickMenu("extract1");  // disabled: no second analysis starts inside this one
            shown = true;
        };
        fixture.ClickMenu("extract1");

        QVERIFY(shown);
        QVERIFY(gated);
        // One request for a file means that the click made inside the pump did not begin another
        // analysis.
        QCOMPARE(fixture.ui.fileTitles.size(), std::size_t{1});
        QVERIFY(!window.CommandRunning());
        // Idle again: the work directory is set, so "compress" is enabled although free.ini was missing.
        for (const char* name : {"compress1", "extract1", "quit1", "saveall1", "savethis1"})
            QVERIFY2(fixture.Action(name)->isEnabled(), name);
        QCOMPARE(progress->value(), 0);
    }

    void freeIniWithoutRitKeepsCompressDisabledAfterLaterCommands() {
        WindowFixture fixture;
        // Written before the window starts, because the settings are read then. It has a NUM line
        // and a block but no RIT line, which is what keeps "compress" disabled.
        WriteFileBytes(fixture.work / "free.ini", "NUM:10\r\n200000-20FFFF\r\n");
        fixture.session.options.MinNumRing = "10";
        // An analysis that ends normally, then one that ends in an error: both return to idle.
        fixture.ui.files = {ToText(WriteRitImage(fixture.work / "ff.bin", 40)), ToText(fixture.work / "missing.bin")};
        fixture.Start();
        QVERIFY(!fixture.Action("compress1")->isEnabled());
        QVERIFY(fixture.session.WorkDir.empty());

        // Run 0 uses the valid image and run 1 the missing one. After each, the file titles number
        // run + 1, which shows that the command really started.
        for (int run = 0; run < 2; ++run) {
            fixture.ClickMenu("extract1");
            QCOMPARE(fixture.ui.fileTitles.size(), std::size_t(run + 1));
            QVERIFY(fixture.Action("extract1")->isEnabled() && fixture.Action("quit1")->isEnabled());
            QVERIFY(!fixture.Action("compress1")->isEnabled());
            QVERIFY(fixture.session.WorkDir.empty());
        }
        // The one error belongs to the second run, so the first ended normally.
        QCOMPARE(fixture.ui.errors.size(), std::size_t{1});
        // More than the title row and one ring: the failed second analysis did not empty the table
        // either.
        QVERIFY(fixture.session.table.RowCount() > 2);  // the first analysis read the RIT
    }

    void logScrollsToShowNewLines() {
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        auto* memo = fixture.Find<QPlainTextEdit>("memo");
        Log& log = fixture.session.log;
        const auto addLines = [&](int count) {
            for (int i = 0; i < count; ++i) log.Add("line " + std::to_string(i));
            // Adding to the log does not update the view by itself; ShowSession passes the lines
            // on, and the wait lets pending events run before the scroll position is judged.
            window.ShowSession();
            QTest::qWait(0);
        };
        log.Replace(";first");
        // A hundred lines are meant to outgrow the viewport, since in a log that fits, the last
        // line would show without any scrolling.
        addLines(100);
        QVERIFY(ShowsLastLine(memo));

        memo->verticalScrollBar()->setValue(0);  // the user scrolled up to read
        addLines(1);
        // New lines bring the view back to the end even though the user had scrolled away from it.
        QVERIFY(ShowsLastLine(memo));

        // Lines added while another page is in front are in view when the log page comes back.
        auto* pages = fixture.Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(1);
        addLines(3);
        pages->setCurrentIndex(0);
        // The page has to be laid out again before the position of its last line can be read.
        QTest::qWait(0);
        QVERIFY(ShowsLastLine(memo));
        QCOMPARE(memo->toPlainText(), Joined(log.Lines()));
    }

    void pumpShowsTheSessionOnlyEveryInterval() {
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        auto* progress = fixture.Find<QProgressBar>("ProgressBar1");
        QtUi& ui = window.OwnUi();
        // Starts the interval, so the first pumps of a command are held back just like those after
        // an update.
        ui.CommandStarting();
        fixture.session.progress.position = 50;
        // The test counts on a thousand pumps taking less than one interval; they must all pass
        // without touching the bar.
        for (int i = 0; i < 1000; ++i) ui.Pump();
        QCOMPARE(progress->value(), 0);  // too soon after the command began
        // Five milliseconds more than the interval, so the next pump is certainly due.
        QThread::msleep(QtUi::kPumpIntervalMs + 5);
        // The first of these pumps shows 50 and starts the interval anew; the rest have nothing
        // more to do.
        for (int i = 0; i < 1000; ++i) ui.Pump();
        QCOMPARE(progress->value(), 50);
        fixture.session.progress.position = 60;
        for (int i = 0; i < 1000; ++i) ui.Pump();
        // The Session already stands at 60, but the bar keeps 50 until another interval has
        // passed.
        QCOMPARE(progress->value(), 50);  // too soon after the last pump that showed it
    }

    void unsupportedImageLogsTwoLines() {
        WindowFixture fixture;
        // An image with nothing added to the builder, so the analysis finds no supported firmware
        // in it.
        ffgen::ImageBuilder(8'000'000).WriteTo(fixture.work / "plain.bin");
        fixture.ui.files.push_back(ToText(fixture.work / "plain.bin"));
        fixture.Start();
        fixture.ClickMenu("extract1");
        // The whole log is compared, so any further line would fail as well as a missing one.
        QCOMPARE(fixture.Memo(), QStringLiteral(";\n;FF is NOT SUPPORTED ..."));
        QCOMPARE(fixture.ui.fileTitles, std::vector<std::string>{"Select FF for analize"});
        // Filters count from 1: number 2 is the second in the dialog's list, the one for full
        // flashes.
        QCOMPARE(fixture.ui.fileFilters, std::vector<int>{2});
        // An unsupported image is an ordinary end of the command, and the menu comes back as after
        // a success.
        QVERIFY(fixture.Action("extract1")->isEnabled());
    }

    void errorEndsCommandInAnErrorBox() {
        WindowFixture fixture;
        fixture.ui.files.push_back(ToText(fixture.work / "missing.bin"));
        // The error is still recorded, but a real message box opens too, which the check below
        // reads and closes.
        fixture.ui.realErrors = true;
        MainWindow& window = fixture.Start();
        QString shown;
        QString title;
        // Arranged before the click, as the box holds up the command until it is closed. The
        // captured strings are local to this test and outlive the box, because the click returns
        // after it.
        OnNextDialog<QMessageBox>([&](QMessageBox& box) {
            shown = box.text();
            title = box.windowTitle();
            QCOMPARE(box.icon(), QMessageBox::Critical);
            box.accept();
        });
        fixture.ClickMenu("extract1");

        QCOMPARE(fixture.ui.errors.size(), std::size_t{1});
        // The box must show the recorded message in full, and the next line makes sure that it
        // names the file concerned.
        QCOMPARE(shown, ToQString(fixture.ui.errors.front()));
        QVERIFY(shown.contains(QStringLiteral("missing.bin")));
        QCOMPARE(title, QStringLiteral("Tonvale by Orm."));
        // The command counts as finished after an error too; if it did not, the menu would stay
        // disabled.
        QVERIFY(!window.CommandRunning());
        QVERIFY(fixture.Action("extract1")->isEnabled());
        QVERIFY(fixture.Action("quit1")->isEnabled());
    }

    void closingDuringCommandSavesAtOnceAndEndsAfterIt() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", 40)));
        fixture.ui.realPump = true;
        MainWindow& window = fixture.Start();
        // Created before the command, so that an end signalled too early is counted as well.
        QSignalSpy ended(&window, &MainWindow::programEnded);
        const auto settings = fixture.work / "Tonvale.ini";

        bool savedAtOnce = false;
        bool endedEarly = false;
        fixture.ui.onPump = [&] {
            // Closes once, in the first pump, while the analysis has work left.
            if (fixture.ui.pumps == 1) {
                window.close();  // the close box stays live while a command pumps
                // Read directly after close returns, so the settings must be written by the
                // closing itself and not by the end of the command.
                savedAtOnce = std::filesystem::exists(settings);
            }
            // Looked at in every pump: the end of the program has to wait until the command that
            // is still on the stack has returned.
            endedEarly |= ended.count() > 0;
        };
        fixture.ClickMenu("extract1");

        QVERIFY(savedAtOnce);
        QVERIFY(!endedEarly);
        // Exactly one signal: the close during the command and the command's return must not both
        // announce the end.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window.isVisible());
        // The saved settings hold the path of the image chosen for the command during which the
        // window was closed.
        QVERIFY(ReadFileBytes(settings).find("AnalizePath:" + ToText(fixture.work / "ff.bin")) != std::string::npos);
    }

    void menuShowsBusyBehindTheRingFileDialog() {
        WindowFixture fixture;
        // With the RIT line present, "compress" is enabled from the start, which the test needs to
        // be able to choose it.
        WriteFileBytes(fixture.work / "free.ini", "RIT:100000\r\nNUM:3\r\n200000-20FFFF ;65536\r\n");
        MainWindow& window = fixture.Start();
        window.SetUi(nullptr);  // the window's own dialogs
        QVERIFY(fixture.Action("compress1")->isEnabled());
        // Starts false and turns true inside the dialog, so the test also fails if the dialog does
        // not open at all.
        bool busy = false;
        OnNextDialog<QFileDialog>([&](QFileDialog& dialog) {
            busy = true;
            for (const char* name : {"compress1", "extract1", "quit1"}) busy &= !fixture.Action(name)->isEnabled();
            // Cancelling ends the command without a ring, and the menu must still return to idle.
            dialog.reject();
        });
        fixture.ClickMenu("compress1");

        QVERIFY(busy);
        for (const char* name : {"compress1", "extract1", "quit1"}) QVERIFY2(fixture.Action(name)->isEnabled(), name);
    }

    void openDialogOffersBothFiltersAndExistingFiles() {
        WindowFixture fixture;
        const auto image = fixture.work / "ff.bin";
        ffgen::ImageBuilder(8'000'000).WriteTo(image);
        // The remembered file decides the folder the dialog opens in and the file selected there.
        fixture.session.openDialogFileName = ToText(image);
        MainWindow& window = fixture.Start();
        QtUi& ui = window.OwnUi();

        OnNextDialog<QFileDialog>([&](QFileDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Select FF for analize"));
            QCOMPARE(dialog.nameFilters(), (QStringList{QStringLiteral("Rings (*.srt , *.mid , *.wav)"),
                                                        QStringLiteral("FullFlashes (*.bin , *.fls)")}));
            // The second filter is active because ChooseFile is given 2 below.
            QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("FullFlashes (*.bin , *.fls)"));
            QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
            QVERIFY(dialog.filter().testFlag(QDir::Hidden));
            // Qt's own form of the path: "/" between its parts on every system.
            QCOMPARE(dialog.directory().absolutePath(), QDir(ToQString(ToText(fixture.work.Path()))).absolutePath());
            // QFileDialog makes accept protected, while QDialog has it public. The cast gets past
            // that, and since accept is virtual, the file dialog's own version still runs.
            static_cast<QDialog&>(dialog).accept();  // the current file is selected already
        });
        // Returns after the check above has accepted the dialog, with the path in the form the
        // program uses.
        QCOMPARE(ui.ChooseFile("Select FF for analize", 2), std::optional(ToText(image)));

        OnNextDialog<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
        // Cancelling gives no value, which is different from an empty path.
        QCOMPARE(ui.ChooseFile("Select any ring of needed mask", 1), std::nullopt);
    }

    void saveDialogOffersTheProposedFile() {
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        const std::string proposed = JoinPath(ToText(fixture.work.Path()), "free.ini");
        OnNextDialog<QFileDialog>([&](QFileDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Save as free.ini"));
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
            // Qt's own form of the path: "/" between its parts on every system.
            QCOMPARE(dialog.directory().absolutePath(), QDir(ToQString(ToText(fixture.work.Path()))).absolutePath());
            // The proposal uses the system's separators and the dialog reports "/", so the
            // expected path is converted before comparing.
            QCOMPARE(dialog.selectedFiles(), QStringList{QDir::fromNativeSeparators(ToQString(proposed))});
            // The option is negative: as long as it is off, the dialog asks before an existing
            // file is replaced.
            QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
            static_cast<QDialog&>(dialog).accept();
        });
        // The result equals the proposal in the program's own form, with the system's separators
        // again.
        QCOMPARE(window.OwnUi().ChooseSaveFile("Save as free.ini", proposed), std::optional(proposed));

        // A name typed without an extension still gives an .ini file.
        OnNextDialog<QFileDialog>([](QFileDialog& dialog) {
            dialog.selectFile(QStringLiteral("blocks"));
            static_cast<QDialog&>(dialog).accept();
        });
        // The typed name "blocks" comes back as "blocks.ini" in the proposed file's folder.
        QCOMPARE(window.OwnUi().ChooseSaveFile("Save as free.ini", proposed),
                 std::optional(JoinPath(ToText(fixture.work.Path()), "blocks.ini")));
    }

    // Sizes, types and dates show whole, and all columns beside each other, in every dialog.
    void fileDialogsShowTheirColumnsWhole() {
        WindowFixture fixture;
        std::filesystem::create_directory(fixture.work / "rings");
        // A long name and, after resizing, a length of 16 * 1024 * 1024 = 16777216 bytes give the
        // name and size columns demanding content without writing that data.
        WriteFileBytes(fixture.work / "C65_firmware_full_flash_v50.bin", "");
        std::filesystem::resize_file(fixture.work / "C65_firmware_full_flash_v50.bin", 16 * 1024 * 1024);
        MainWindow& window = fixture.Start();
        const QString here = ToQString(ToText(fixture.work.Path()));
        std::unique_ptr<QFileDialog> dialogs[] = {
            MakeOpenDialog(&window, QStringLiteral("open"), 2,
                           here + QStringLiteral("/C65_firmware_full_flash_v50.bin")),
            MakeFolderDialog(&window, QStringLiteral("folder")),
            MakeSaveDialog(&window, QStringLiteral("save"), here + QStringLiteral("/free.ini")),
        };
        for (const auto& dialog : dialogs) {
            dialog->setDirectory(here);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // The list is found by the object name that Qt's own dialog gives it; a native system
            // dialog would have no such child.
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list != nullptr);
            const QHeaderView* header = list->header();
            // A cell's text stands between margins the style gives; the name column also shows an icon.
            const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            const auto whole = [list, header, margins] {
                const QAbstractItemModel* model = list->model();
                const int rows = model->rowCount(list->rootIndex());
                // The file model fills in the background. Without this line an empty list would
                // pass, as there would be no text to be cut off.
                if (rows == 0) return false;  // not listed yet
                for (int column = 0; column < header->count(); ++column) {
                    // A column whose right edge lies beyond the viewport could be seen only by
                    // scrolling sideways.
                    if (header->sectionViewportPosition(column) + header->sectionSize(column) >
                        list->viewport()->width())
                        return false;
                    // The condition on the column skips the names, whose icon this width does not
                    // allow for. The other columns are measured in every row.
                    for (int row = 0; column > 0 && row < rows; ++row) {
                        const QString text = model->index(row, column, list->rootIndex()).data().toString();
                        // A text 60 wide with margins of 6 needs a column of 66 or more; in one of
                        // 65 it would be cut.
                        if (list->fontMetrics().horizontalAdvance(text) + margins > header->sectionSize(column))
                            return false;
                    }
                }
                return true;
            };
            // Tried again until it holds, since listing the files and fitting the columns both
            // take place after the dialog has appeared.
            QTRY_VERIFY2(whole(), qPrintable(dialog->windowTitle()));
        }
    }

    void folderDialogCanMakeAFolder() {
        WindowFixture fixture;
        MainWindow& window = fixture.Start();
        const auto dialog = MakeFolderDialog(&window, QStringLiteral("Choose dir to extract rings to"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));  // a read-only dialog hides the new-folder button
        dialog->setDirectory(ToQString(ToText(fixture.work.Path())));
        // A child counts as visible only once its window is shown, so this has to come before the
        // button is checked.
        dialog->show();
        auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
        QVERIFY(newFolder != nullptr);
        QVERIFY(newFolder->isVisible());
        QVERIFY(newFolder->isEnabled());
    }
};

}  // namespace

// Hands out the class, which is local to this source, as a plain QObject that the caller owns.
std::unique_ptr<QObject> MakeCommandFlowTest() {
    return std::make_unique<CommandFlowTest>();
}

}  // namespace tonvale::testing

#include "command_flow_test.moc"
