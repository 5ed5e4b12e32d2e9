// The window's main road (analyse, save the log as free.ini, save all, compress) against the command line's
// program on the same image and the same ring set: the same files, byte for byte.
#include <QAction>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "core/paths.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tools/ffgen/realistic_image.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

// Runs the command line's program with these words; its exit code, and its output when the run fails.
int RunTonvale(const QStringList& words) {
    QProcess process;
    process.start(TonvaleProgram(), words);
    if (!process.waitForFinished(60'000)) return -1;
    if (process.exitCode() > 1) qWarning("%s", process.readAllStandardError().constData());
    return process.exitCode();
}

// The file names of a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(ToText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class WindowRoadTest final : public QObject {
    Q_OBJECT

private slots:
    void sameFilesAsTheCommandLine() {
        TempDir inputs;
        const std::filesystem::path image = inputs / "C65.bin";
        ffgen::RealisticImage().WriteTo(image);

        WindowFixture fixture;
        const std::filesystem::path window = fixture.work.Path();
        fixture.ui.files.push_back(ToText(image));
        fixture.ui.saveFiles.push_back(ToText(window / "free.ini"));
        fixture.ui.folders.push_back(ToText(window / "rings"));
        std::filesystem::create_directory(window / "rings");
        fixture.Start();
        fixture.ClickMenu("extract1");
        fixture.Action("saveasfreeini1")->trigger();
        fixture.Action("saveall1")->trigger();
        const std::vector<std::string> rings = Names(window / "rings");
        QVERIFY(rings.size() > 100);
        // Both pack the window's own folder of rings, so that both list the same folder.
        const std::filesystem::path firstRing = window / "rings" / rings.front();
        fixture.ui.files.push_back(ToText(firstRing));
        fixture.ClickMenu("compress1");
        QVERIFY(fixture.ui.errors.empty());
        QCOMPARE(fixture.ui.offeredPatches.size(), std::size_t{1});

        TempDir line;
        std::filesystem::create_directory(line / "rings");
        const QString lineDir = ToQString(ToText(line.Path()));
        QCOMPARE(RunTonvale({QStringLiteral("analyze"), ToQString(ToText(image)), QStringLiteral("--save-log"),
                             ToQString(ToText(line / "free.ini"))}),
                 0);
        QCOMPARE(RunTonvale({QStringLiteral("extract"), ToQString(ToText(image)), QStringLiteral("--to"),
                             ToQString(ToText(line / "rings"))}),
                 0);
        QCOMPARE(
            RunTonvale({QStringLiteral("pack"), ToQString(ToText(firstRing)), QStringLiteral("--workdir"), lineDir}),
            0);

        QCOMPARE(Names(line / "rings"), rings);
        for (const std::string& ring : rings)
            QVERIFY2(ReadFileBytes(line / "rings" / ring) == ReadFileBytes(window / "rings" / ring), ring.c_str());
        QVERIFY(ReadFileBytes(window / "free.ini").find("RIT:") != std::string::npos);
        // The patches name the folder of rings both packed.
        for (const char* file : {"free.ini", "ring_package.vkp"})
            QVERIFY2(ReadFileBytes(window / file) == ReadFileBytes(line / file), file);
    }
};

}  // namespace

std::unique_ptr<QObject> MakeWindowRoadTest() {
    return std::make_unique<WindowRoadTest>();
}

}  // namespace tonvale::testing

#include "window_road_test.moc"
