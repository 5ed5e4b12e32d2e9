/*
 * Answers --help and --version on the console, or else sets up the application, one session and
 * the main window and runs the event loop until the window reports the program's end.
 */
#include <QApplication>
#include <QTimer>
#include <cstring>
#include <iostream>

#include "app/application.h"
#include "app/main_window.h"

namespace {

constexpr const char* kHelp =
    "Usage: tonvale-gui [Qt options] [FILE]\n"
    "The Tonvale window: analyses FullFlash images, extracts their rings and packs ring files into a patch, and\n"
    "checks, applies and undoes patches.\n"
    "\n"
    "FILE, when given, is opened at start: an image is analysed as if chosen in the analysis dialog, a patch\n"
    "(.vkp) is checked. A file dropped on the window is opened so too.\n"
    "\n"
    "The folder it is started in is its work directory: it keeps its settings there (Tonvale.ini), reads the\n"
    "free blocks from free.ini there and writes the patch ring_package.vkp there.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "Any other option is one of Qt's (-platform, -style ...).\n";

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before the window's toolkit starts, so that they work without a display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kHelp;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tonvale-gui " TONVALE_VERSION "\n";
        return 0;
    }
    QApplication application(argc, argv);
    tonvale::ConfigureApplication();
    // Declared before the window, which works on it, so that it is destroyed after it.
    tonvale::Session session;
    tonvale::MainWindow window(session);
    // Quitting on the last closed window is switched off, so this signal is what ends the event
    // loop.
    QObject::connect(&window, &tonvale::MainWindow::programEnded, &application, [] { QCoreApplication::exit(0); });
    window.show();
    // Qt has taken its own options out of the arguments by now: what is left after the program is the file.
    const QStringList arguments = QCoreApplication::arguments();
    // The zero timer opens the file once the event loop runs, with the window already shown;
    // arguments after the first file are ignored.
    if (arguments.size() > 1)
        QTimer::singleShot(0, &window, [&window, file = arguments.at(1)] { window.OpenFile(file); });
    return QApplication::exec();
}
