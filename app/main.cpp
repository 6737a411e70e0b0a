// Lumivo: the main window is the start-up form; its Load runs the whole start-up.
#include "shell/main_window.h"

#include <shell/file_version.h>

#include <QApplication>

LUMIVO_FILE_VERSION(4, 3, 0, 0, 4, 3, 0, 0);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(lumivo);
    QApplication::setApplicationName("Lumivo");
    MfMain mainWindow;
    if (!mainWindow.load()) return 0;  // a library is missing or the splash failed
    return QApplication::exec();
}
