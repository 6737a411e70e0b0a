/*
 * Forwards shell commands through the one shared link table, calling each subsystem's registered
 * entry point; an unset entry makes the command do nothing.
 */
#include "shell/subsystem_links.h"

SubsystemLinks& Links() {
    static SubsystemLinks links;
    return links;
}

void conShowConnectDialogLinked() {
    if (Links().conShowConnectDialog) Links().conShowConnectDialog();
}

void conAutoConnectLinked() {
    if (!Links().conAutoConnect) return;
    // Without a connectedAtExit entry, auto-connect is told the last close was disconnected.
    const bool was = Links().connectedAtExit ? Links().connectedAtExit() : false;
    Links().conAutoConnect(was);
}

void ModShowControlWindowLinked(int fileKind) {
    if (Links().modShowControlWindow) Links().modShowControlWindow(fileKind);
}

void ModFileInitLinked(int fileKind) {
    if (Links().modFileInit) Links().modFileInit(fileKind);
}

void SetEditorFilePathLinked(const QString& path) {
    if (Links().setEditorFilePath) Links().setEditorFilePath(path);
}
