/*
 * Answers --help and --version on its own; otherwise it sets up the application, builds the main
 * window over one Session and runs the event loop until the window reports that the program has
 * ended.
 */
#include <QApplication>
#include <cstring>
#include <iostream>

#include "app/application.h"
#include "app/main_window.h"

namespace {

constexpr const char* kHelp =
    "Usage: tonvale-gui [Qt options]\n"
    "The Tonvale window: analyses FullFlash images, extracts their rings and packs ring files into a patch.\n"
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
    // Declared before the window, which keeps a reference to it, so the session is destroyed after
    // the window.
    tonvale::Session session;
    tonvale::MainWindow window(session);
    // ConfigureApplication turns off quitting with the last window, so without this connection the
    // event loop would go on after the main window is closed.
    QObject::connect(&window, &tonvale::MainWindow::programEnded, &application, [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
