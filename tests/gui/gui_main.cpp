// Runs the window's Qt Test suites: all of them, or the one named by the first argument; the arguments after
// it go to Qt Test (a slot's name runs that slot alone, -functions lists them). --suites lists the suites.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include <QApplication>
#include <QTest>

#include "app/application.h"
#include "tests/gui/gui_suites.h"

namespace {

// A runtime folder that does not exist yet, for this run alone; Qt makes it with the permissions it wants.
std::filesystem::path FreshRuntimeDir() {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("tonvale-gui-runtime-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
            std::to_string(random()));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--suites") == 0) {
        for (const auto& suite : tonvale::testing::GuiSuites()) std::cout << suite.name << '\n';
        return 0;
    }
    const std::filesystem::path runtimeDir = FreshRuntimeDir();
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir.string()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform on Windows draws with the fonts of one folder (QT_QPA_FONTDIR). Wine hands no
    // variable named QT_... on to its programs, so the runner takes that folder under a name of its own too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && !qEnvironmentVariableIsEmpty("TONVALE_TEST_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", qgetenv("TONVALE_TEST_FONTDIR"));
    // Qt Test writes its report to a standard output that is not a console window (a runner's pipe, as under
    // ctest) only when told to; otherwise Windows builds hand it to the debugger alone.
    if (qEnvironmentVariableIsEmpty("QT_FORCE_STDERR_LOGGING")) qputenv("QT_FORCE_STDERR_LOGGING", "1");

    const bool oneSuite = argc > 1 && argv[1][0] != '-';
    const std::string only = oneSuite ? argv[1] : "";
    QStringList testArgs = {QString::fromLocal8Bit(argv[0])};
    for (int i = oneSuite ? 2 : 1; i < argc; ++i) testArgs.append(QString::fromLocal8Bit(argv[i]));

    QApplication application(argc, argv);
    tonvale::ConfigureApplication();
    int failed = 0;
    bool ran = false;
    for (const auto& suite : tonvale::testing::GuiSuites()) {
        if (oneSuite && only != suite.name) continue;
        ran = true;
        const std::unique_ptr<QObject> test = suite.make();
        failed += QTest::qExec(test.get(), testArgs);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    return ran && failed == 0 ? 0 : 1;
}
