#pragma once
// Commands of the main window and the File menu that open windows of other subsystems
// (connections, file windows, list editors, screen windows). Each subsystem registers its
// entry point when it is linked in; until then the command does nothing.
#include <QString>

struct SubsystemLinks {
    void (*conShowConnectDialog)() = nullptr;              // Instrument > Connect, button 0
    void (*conAutoConnect)(bool connectedAtExit) = nullptr;  // start-up, no command-line file
    void (*modShowControlWindow)(int fileKind) = nullptr;  // file window of a list kind
    void (*modFileInit)(int fileKind) = nullptr;           // make a kind current
    void (*setEditorFilePath)(const QString& path) = nullptr;  // the next editor's file
    bool (*connectedAtExit)() = nullptr;                   // [connection] state of the last close
};

SubsystemLinks& Links();

void conShowConnectDialogLinked();
void conAutoConnectLinked();
void ModShowControlWindowLinked(int fileKind);
void ModFileInitLinked(int fileKind);
void SetEditorFilePathLinked(const QString& path);
