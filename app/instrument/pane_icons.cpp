/*
 * Maps the pane keys to the current style's standard icons by a linear scan; an unknown key gives
 * a null icon. Kind icons come from the application's resources by the kind's picture number.
 */
#include "instrument/pane_icons.h"

#include "shell/list_kinds.h"

#include <QApplication>
#include <QStyle>

QIcon PaneIcon(const QString& key) {
    struct Entry {
        const char* key;
        QStyle::StandardPixmap pixmap;
    };
    static constexpr Entry kEntries[] = {
        {"File", QStyle::SP_FileIcon},          {"ClosedFolder", QStyle::SP_DirClosedIcon},
        {"OpenFolder", QStyle::SP_DirOpenIcon}, {"HardDrive", QStyle::SP_DriveHDIcon},
        {"Floppy", QStyle::SP_DriveFDIcon},     {"Cdrom", QStyle::SP_DriveCDIcon},
        {"NetDrive", QStyle::SP_DriveNetIcon},
    };
    for (const Entry& e : kEntries)
        if (key == QLatin1String(e.key)) return QApplication::style()->standardIcon(e.pixmap);
    return QIcon();
}

QIcon PaneKindIcon(int16_t kind) {
    // The toolbar picture of the kind's file window, where it has one.
    const ListKind* k = ListOf(kind);
    // A missing kind or a negative picture number means the kind has no window picture.
    if (!k || k->windowPicture < 0) return QIcon();
    // The number is padded to two digits: picture 3 gives ":/lumivo/tool03.png".
    return QIcon(QStringLiteral(":/lumivo/tool%1.png").arg(k->windowPicture, 2, 10, QLatin1Char('0')));
}
