// The patch menu: checking, applying and undoing a patch from the window, and the form that names the files.
#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/patch_dialog.h"
#include "core/image.h"
#include "patch/patch_apply.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tools/ffgen/ring_set.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

// Answers the window's patch forms: each answer gets the proposed files and gives the chosen ones (nothing:
// cancel). Records what was asked and the verdicts shown.
class ScriptedPatchDialogs final : public PatchDialogs {
public:
    std::deque<std::function<std::optional<PatchFiles>(PatchFiles)>> answers;
    std::vector<std::pair<PatchTask, PatchFiles>> asked;
    std::vector<std::pair<std::string, bool>> verdicts;

    std::optional<PatchFiles> ChooseFiles(PatchTask task, const PatchFiles& proposed) override {
        asked.emplace_back(task, proposed);
        if (answers.empty()) return std::nullopt;
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer(proposed);
    }
    void ShowVerdict(const std::string& verdict, bool safe) override { verdicts.emplace_back(verdict, safe); }
};

// An erased image of 8,000,000 bytes, free.ini for a RIT of three entries and a free block, and a set of three
// rings: what a packing run in the window needs.
struct PatchWork {
    PatchWork() {
        WriteFileBytes(image, std::string(8'000'000, '\xFF'));
        WriteFileBytes(fixture.work / "free.ini", "RIT:100000\r\nNUM:3\r\nSTR:85EE00\r\n300000-30FFFF ;65536\r\n");
        ffgen::RingSet("C65").Ring(0, 1, "srt", 100).Ring(1, 2, "mid", 200).Ring(2, 3, "wav", 300).WriteTo(rings);
        fixture.ui.files.push_back(ToText(rings / "C65_00_01.srt"));
        fixture.session.options.AskExit = false;
        fixture.Start();
        fixture.Window().SetPatchDialogs(&dialogs);
        fixture.ClickMenu("compress1");
    }

    // Chooses the item of the patch menu, the form answered with the proposed files changed by `choose`.
    void Run(const char* item, std::function<void(PatchFiles&)> choose) {
        dialogs.answers.emplace_back([choose = std::move(choose)](PatchFiles files) -> std::optional<PatchFiles> {
            choose(files);
            return files;
        });
        fixture.Action(item)->trigger();
    }

    WindowFixture fixture;
    ScriptedPatchDialogs dialogs;
    std::filesystem::path image = fixture.work / "ff.bin";
    std::filesystem::path rings = fixture.work / "rings";
    std::filesystem::path patch = fixture.work / "ring_package.vkp";
};

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    const std::string text = ReadFileBytes(path);
    return {text.begin(), text.end()};
}

class PatchMenuTest final : public QObject {
    Q_OBJECT

private slots:
    void checkLogsTheCheckAndShowsItsVerdict_data() {
        QTest::addColumn<bool>("withRings");
        QTest::addColumn<bool>("withOther");
        QTest::newRow("the patch alone") << false << false;
        QTest::newRow("with the ring folder") << true << false;
        QTest::newRow("with another patch over the same bytes") << false << true;
    }
    void checkLogsTheCheckAndShowsItsVerdict() {
        QFETCH(bool, withRings);
        QFETCH(bool, withOther);
        PatchWork work;
        const auto other = work.fixture.work / "other.vkp";
        std::filesystem::copy_file(work.patch, other);
        work.Run("checkpatch1", [&](PatchFiles& files) {
            files.image = ToText(work.image);
            if (withRings) files.rings = ToText(work.rings);
            if (withOther) files.others = {ToText(other)};
        });

        QCOMPARE(work.dialogs.asked.size(), std::size_t{1});
        QCOMPARE(work.dialogs.asked[0].first, PatchTask::Check);
        QCOMPARE(work.dialogs.asked[0].second.patch, ToText(work.patch));
        // What the command line prints for the same files, and whether it calls the patch safe (exit code 0).
        QProcess command;
        QStringList arguments = {QStringLiteral("check"), ToQString(ToText(work.image)), ToQString(ToText(work.patch)),
                                 QStringLiteral("--workdir"), ToQString(ToText(work.fixture.work.Path()))};
        if (withRings) arguments << QStringLiteral("--rings") << ToQString(ToText(work.rings));
        if (withOther) arguments << QStringLiteral("--with") << ToQString(ToText(other));
        command.start(TonvaleProgram(), arguments);
        QVERIFY(command.waitForFinished(60'000));
        QStringList printed = QString::fromUtf8(command.readAllStandardOutput()).split(QLatin1Char('\n'));
        QCOMPARE(printed.takeLast(), QString());  // the last line ends too
        QVERIFY(command.exitCode() == 0 || command.exitCode() == 1);

        QCOMPARE(work.fixture.Memo(), printed.join(QLatin1Char('\n')));
        if (withOther) QCOMPARE(command.exitCode(), 1);  // the two patches write the same bytes
        QCOMPARE(work.dialogs.verdicts, (std::vector{std::pair{ToUtf8(printed.constLast()), command.exitCode() == 0}}));
        QVERIFY(work.fixture.ui.errors.empty());
        QVERIFY(work.fixture.Action("extract1")->isEnabled());
    }

    void applyWritesThePatchedCopyAndLeavesTheImage() {
        PatchWork work;
        const auto before = Bytes(work.image);
        const auto copy = work.fixture.work / "copy.bin";
        work.Run("applypatch1", [&](PatchFiles& files) {
            files.image = ToText(work.image);
            files.output = ToText(copy);
        });
        const PatchedImage expected = ApplyPatch(before, ReadFileBytes(work.patch));
        QVERIFY(Bytes(copy) == expected.bytes);
        QVERIFY(Bytes(work.image) == before);
        QCOMPARE(work.fixture.session.log.Lines().back(),
                 "Applied " + std::to_string(expected.dataLines) + " data lines of " + ToText(work.patch) + ": " +
                     std::to_string(expected.bytesWritten) + " bytes written, " +
                     std::to_string(expected.bytesChanged) + " changed, into " + ToText(copy));
    }

    // The patch the window packs, given the image's bytes as old bytes in the window, is applied to a copy and taken
    // back out of it again, in the window and by the command line alike: the image comes back byte for byte.
    void aPackedPatchWithOldBytesAppliesAndUndoesToTheImage() {
        PatchWork work;
        const auto before = Bytes(work.image);
        const auto undoable = work.fixture.work / "undoable.vkp";
        const auto patched = work.fixture.work / "patched.bin";
        const auto undone = work.fixture.work / "undone.bin";
        work.Run("oldbytes1", [&](PatchFiles& files) {
            files.image = ToText(work.image);
            files.output = ToText(undoable);
        });
        QCOMPARE(work.fixture.session.log.Lines().back(), "Added the old bytes of " + ToText(work.image) + " to " +
                                                              ToText(work.patch) + " in " + ToText(undoable));
        work.Run("applypatch1", [&](PatchFiles& files) {
            files.image = ToText(work.image);
            files.patch = ToText(undoable);
            files.output = ToText(patched);
        });
        QVERIFY(Bytes(patched) != before);
        work.Run("undopatch1", [&](PatchFiles& files) {
            files.image = ToText(patched);
            files.patch = ToText(undoable);
            files.output = ToText(undone);
        });
        QVERIFY(work.fixture.ui.errors.empty());
        QVERIFY(Bytes(undone) == before);
        QVERIFY(Bytes(work.image) == before);

        // The command line adds the same old bytes, and undoes the window's patched copy as well.
        const auto cliUndoable = work.fixture.work / "cli.vkp";
        const auto cliUndone = work.fixture.work / "cli_undone.bin";
        const auto run = [](const QStringList& arguments) {
            QProcess command;
            command.start(TonvaleProgram(), arguments);
            return command.waitForFinished(60'000) ? command.exitCode() : -1;
        };
        QCOMPARE(run({QStringLiteral("add-old-bytes"), ToQString(ToText(work.image)), ToQString(ToText(work.patch)),
                      QStringLiteral("-o"), ToQString(ToText(cliUndoable))}),
                 0);
        QVERIFY(ReadFileBytes(cliUndoable) == ReadFileBytes(undoable));
        QCOMPARE(run({QStringLiteral("apply"), QStringLiteral("--undo"), ToQString(ToText(patched)),
                      ToQString(ToText(undoable)), QStringLiteral("-o"), ToQString(ToText(cliUndone))}),
                 0);
        QVERIFY(Bytes(cliUndone) == before);
    }

    // The image is never written: not as the output, nor through another name of it.
    void anOutputThatIsTheImageIsRefused_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("apply, the image's own name") << QStringLiteral("applypatch1") << false;
        QTest::newRow("apply, a link to the image") << QStringLiteral("applypatch1") << true;
        QTest::newRow("undo, the image's own name") << QStringLiteral("undopatch1") << false;
        QTest::newRow("old bytes, the image's own name") << QStringLiteral("oldbytes1") << false;
    }
    void anOutputThatIsTheImageIsRefused() {
        QFETCH(QString, item);
        QFETCH(bool, throughLink);
        PatchWork work;
        const auto before = Bytes(work.image);
        const auto link = work.fixture.work / "link.bin";
        if (throughLink) std::filesystem::create_hard_link(work.image, link);
        const auto logBefore = work.fixture.session.log.Lines();
        work.Run(item.toLatin1().constData(), [&](PatchFiles& files) {
            files.image = ToText(work.image);
            files.output = ToText(throughLink ? link : work.image);
        });
        QCOMPARE(work.fixture.ui.errors.size(), std::size_t{1});
        QVERIFY2(work.fixture.ui.errors[0].find("is the image itself") != std::string::npos,
                 work.fixture.ui.errors[0].c_str());
        QVERIFY(Bytes(work.image) == before);
        QCOMPARE(work.fixture.session.log.Lines(), logBefore);
        QVERIFY(work.fixture.Action("extract1")->isEnabled());
    }

    void cancellingTheFormDoesNothing() {
        PatchWork work;
        const auto logBefore = work.fixture.session.log.Lines();
        for (const char* item : {"checkpatch1", "oldbytes1", "applypatch1", "undopatch1"})
            work.fixture.Action(item)->trigger();
        QCOMPARE(work.dialogs.asked.size(), std::size_t{4});
        QCOMPARE(work.fixture.session.log.Lines(), logBefore);
        QVERIFY(work.dialogs.verdicts.empty());
        QVERIFY(work.fixture.ui.errors.empty());
    }

    // The form proposes the analysed image, the work folder's patch and an output beside the file it comes from.
    void theFormProposesWhatTheWindowKnows() {
        WindowFixture fixture;
        fixture.session.options.MinNumRing = "10";
        const auto image = WriteRitImage(fixture.work / "ff.bin", 12);
        fixture.ui.files.push_back(ToText(image));
        ScriptedPatchDialogs dialogs;
        fixture.Start();
        fixture.Window().SetPatchDialogs(&dialogs);
        fixture.ClickMenu("extract1");
        for (const char* item : {"checkpatch1", "oldbytes1", "applypatch1", "undopatch1"})
            fixture.Action(item)->trigger();

        const std::string work = ToText(fixture.work.Path());
        QCOMPARE(dialogs.asked.size(), std::size_t{4});
        for (const auto& [task, files] : dialogs.asked) {
            QCOMPARE(files.image, ToText(image));
            QCOMPARE(files.patch, JoinPath(work, "ring_package.vkp"));
        }
        QCOMPARE(dialogs.asked[0].second.output, std::string());
        QCOMPARE(dialogs.asked[1].second.output, JoinPath(work, "ring_package_undoable.vkp"));
        QCOMPARE(dialogs.asked[2].second.output, JoinPath(work, "ff_patched.bin"));
        QCOMPARE(dialogs.asked[3].second.output, JoinPath(work, "ff_undone.bin"));
    }

    void theCheckFormListsOtherPatchesAndRemovesTheChosen() {
        PatchFiles proposed;
        proposed.image = "ff.bin";
        proposed.patch = "p.vkp";
        proposed.others = {"a.vkp", "b.vkp", "c.vkp"};
        PatchFilesDialog form(PatchTask::Check, proposed, QStringLiteral("free.ini"), nullptr);
        QCOMPARE(form.Files().others, proposed.others);
        QListWidget* others = form.Others();
        others->item(0)->setSelected(true);
        others->item(2)->setSelected(true);
        const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
        const auto remove = std::find_if(buttons.begin(), buttons.end(),
                                         [](const QPushButton* b) { return b->text() == QStringLiteral("r&emove"); });
        QVERIFY(remove != buttons.end());
        (*remove)->click();
        QCOMPARE(form.Files().others, std::vector<std::string>{"b.vkp"});
        QVERIFY(PatchFilesDialog(PatchTask::Apply, proposed, QString(), nullptr).Others() == nullptr);
    }

    void theFormNeedsItsFilesAndRefusesTheImageAsOutput() {
        TempDir dir;
        const auto image = dir / "ff.bin";
        WriteFileBytes(image, "image");
        PatchFiles proposed;
        proposed.image = ToText(image);
        proposed.patch = "p.vkp";
        PatchFilesDialog form(PatchTask::Apply, proposed, QStringLiteral("free.ini"), nullptr);
        QPushButton* ok = form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        form.Field("output")->setText(ToQString(ToText(image)));
        QVERIFY(ok->isEnabled());

        QString refusal;
        QTimer::singleShot(0, [&refusal] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refusal = box->text();
                box->accept();
            }
        });
        form.open();
        form.accept();
        QVERIFY2(refusal.contains(QStringLiteral("is the image itself")), qPrintable(refusal));
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int{QDialog::Rejected});

        form.Field("output")->setText(ToQString(ToText(dir / "copy.bin")));
        form.accept();
        QCOMPARE(form.result(), int{QDialog::Accepted});
        QCOMPARE(form.Files().output, ToText(dir / "copy.bin"));
    }
};

}  // namespace

std::unique_ptr<QObject> MakePatchMenuTest() {
    return std::make_unique<PatchMenuTest>();
}

}  // namespace tonvale::testing

#include "patch_menu_test.moc"
