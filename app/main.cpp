#include <QApplication>

#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    tonvale::ConfigureApplication();
    tonvale::Session session;
    tonvale::MainWindow window(session);
    QObject::connect(&window, &tonvale::MainWindow::programEnded, &application, [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
