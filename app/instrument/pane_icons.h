#pragma once
// The small pictures of the file window's panes and folder combos, by the keys the rows
// and combo items name ("File", "ClosedFolder", "OpenFolder", "HardDrive", "Floppy",
// "Cdrom", "NetDrive"), and the window pictures of the list kinds.
#include <QIcon>
#include <QString>

#include <cstdint>

QIcon PaneIcon(const QString& key);
// The window picture of kinds 1 to 4; a null icon for every other kind.
QIcon PaneKindIcon(int16_t kind);
