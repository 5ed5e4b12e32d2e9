// The window's start-up on files that POSIX systems make hostile: FIFOs, devices, read errors, a deleted
// current folder.
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

class HostileStartFilesTest final : public QObject {
    Q_OBJECT

private slots:
    // A start-up step that fails shows one error box naming the file, ends the start-up steps, and leaves a
    // window that works; neither a blocking read nor a read error escapes as an abort.
    void aFailingStartUpShowsOneErrorBox_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("message");  // "@" stands for the work folder
        const QString kept = QStringLiteral("\nThe file is left as it is: the settings of this run will not be saved.");
        QTest::newRow("settings that fail when read")
            << "settings: /proc/self/mem" << QStringLiteral("@/Tonvale.ini: Input/output error") + kept;
        QTest::newRow("settings in a FIFO")
            << "settings: fifo" << QStringLiteral("@/Tonvale.ini: is a FIFO (a named pipe), not a regular file") + kept;
        QTest::newRow("settings over the size read") << "settings: large"
                                                     << QStringLiteral(
                                                            "@/Tonvale.ini: holds more than 1048576 bytes, "
                                                            "more than any file of its kind; it was not read") +
                                                            kept;
        QTest::newRow("free.ini in a FIFO") << "free.ini: fifo"
                                            << "@/free.ini: is a FIFO (a named pipe), not a regular file";
        QTest::newRow("free.ini a link to /dev/zero") << "free.ini: /dev/zero"
                                                      << "@/free.ini: is a device, not a regular file";
        QTest::newRow("free.ini that fails when read") << "free.ini: /proc/self/mem"
                                                       << "@/free.ini: Input/output error";
        QTest::newRow("a deleted current folder") << "deleted"
                                                  << "the current directory: No such file or directory";
    }
    void aFailingStartUpShowsOneErrorBox() {
        QFETCH(QString, setting);
        QFETCH(QString, message);
        WindowFixture fixture;
        const std::filesystem::path work = fixture.work.Path();
        const std::string kind = setting.section(QStringLiteral(": "), 1).toStdString();
        const std::filesystem::path file =
            work / (setting.startsWith(QStringLiteral("settings")) ? "Tonvale.ini" : "free.ini");
        const std::string large = "LogDup:1\r\n" + std::string(std::size_t{1} << 20, ' ');
        if (kind == "fifo")
            QCOMPARE(mkfifo(file.c_str(), 0600), 0);
        else if (kind == "large")
            WriteFileBytes(file, large);
        else if (!kind.empty())
            std::filesystem::create_symlink(kind, file);
        std::filesystem::current_path(work);
        if (setting == QStringLiteral("deleted")) {
            std::filesystem::create_directory(work / "gone");
            std::filesystem::current_path(work / "gone");
            std::filesystem::remove(work / "gone");
        }

        QStringList boxes;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.append(box->text());
                box->accept();
            }
        });
        closer.start(10);
        MainWindow window(fixture.session);
        window.show();
        QTest::qWait(100);  // a second box would be open by now
        closer.stop();

        QCOMPARE(boxes, QStringList{message.replace(QLatin1Char('@'), ToQString(ToText(work)))});
        QVERIFY(window.isVisible());
        QVERIFY(fixture.session.BlockList.empty());

        // A settings file that could not be read stays as it is, whatever this run's options were.
        if (!setting.startsWith(QStringLiteral("settings"))) return;
        const auto type = std::filesystem::symlink_status(file).type();
        fixture.session.options.FillFree = true;
        window.close();
        QVERIFY(window.Closed());
        QCOMPARE(std::filesystem::symlink_status(file).type(), type);
        if (kind == "large") QVERIFY(ReadFileBytes(file) == large);
    }
};

}  // namespace

std::unique_ptr<QObject> MakeHostileStartFilesTest() {
    return std::make_unique<HostileStartFilesTest>();
}

}  // namespace tonvale::testing

#include "hostile_start_files_posix_test.moc"
