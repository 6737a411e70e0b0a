// Lumivo: the main window is the start-up form; its Load runs the whole start-up.
#include "editors/csv_recognition.h"
#include "editors/editor_entries.h"
#include "instrument/connecting_dialog.h"
#include "instrument/file_kinds.h"
#include "screens/screen_services.h"
#include "shell/entry_points.h"
#include "shell/main_window.h"

#include <desktop/file_version.h>

#include <QApplication>

LUMIVO_FILE_VERSION(4, 3, 0, 0, 4, 3, 0, 0);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(lumivo);
    QApplication::setApplicationName("Lumivo");
    // Every side the shell calls into is registered here, and only here.
    RegisterConnection(&conEntryPoints());
    RegisterFileWindows(&modEntryPoints());
    ScRegisterEntryPoints(true);
    RegisterEditors(&csvEntryPoints());
    EdRegisterListEditors();

    MfMain mainWindow;
    if (!mainWindow.load()) return 0;  // a library is missing or the splash failed
    return QApplication::exec();
}
