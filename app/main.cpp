// Lumivo: the main window is the start-up form; its Load runs the whole start-up.
#include "instrument/connecting_dialog.h"
#include "instrument/connections.h"
#include "instrument/file_kinds.h"
#include "shell/main_window.h"
#include "shell/startup.h"

#include <desktop/file_version.h>

#include <QApplication>

LUMIVO_FILE_VERSION(4, 3, 0, 0, 4, 3, 0, 0);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(lumivo);
    QApplication::setApplicationName("Lumivo");
    // The subsystems that own windows and settings sections hook themselves in.
    conRegisterLinks();
    modRegisterLinks();
    IniSectionHooks sections;
    sections.readFolders = ModReadFolders;
    sections.writeFolders = ModWriteFolders;
    sections.readConnection = conReadIni;
    sections.writeConnection = conWriteIni;
    PrjSetSectionHooks(sections);

    MfMain mainWindow;
    if (!mainWindow.load()) return 0;  // a library is missing or the splash failed
    return QApplication::exec();
}
