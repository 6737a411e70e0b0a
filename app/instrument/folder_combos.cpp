/*
 * Keeps the PC folder drop-down in step with the global PcFolder. It lists the mounted volumes
 * from the mount table and shows the current folder's levels, indented, under its drive. It moves
 * PcFolder up, into a subfolder or to another drive, adding or removing level rows as it goes. The
 * "Tag" property records whether the full drive list is present: "1" after ComboPcFill, "0" after
 * ComboPrepare, ComboPcShowCurrent or ComboInstrInit. Functions that need the full list fill it
 * first. Each row stores its folder path, indent and image in item-data roles, and IndentDelegate
 * draws the indent. The instrument combo shows only the instrument's current directory.
 */
#include "instrument/folder_combos.h"

#include "shell/link_calls.h"
#include "instrument/list_names.h"
#include "instrument/pane_icons.h"
#include "shell/folder_answers.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "text_ids.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStorageInfo>
#include <QStyledItemDelegate>

namespace {

// Pixels per indent level: a row with indent 2 is drawn 20 px to the right.
constexpr int kIndentPixels = 10;

// Drop-down rows indented by their level, as an image combo shows them.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(index.data(combo::IndentRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
};

void setTag(QComboBox* box, const char* tag) { box->setProperty("Tag", QString::fromLatin1(tag)); }

// Makes the path absolute and cleaned, so "/home/a/../b/" becomes "/home/b".
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

QString folderName(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    // The root "/" has an empty file name, so the whole path is shown instead.
    return name.isEmpty() ? folder : name;
}

int depthBelowRoot(const QString& folder) {
    int depth = 0;
    // Counts steps up to the drive root: /home/u on the "/" volume gives 2. The 4096 cap ends the
    // loop if the root is never reached.
    for (QString f = folder; !PcIsRootFolder(f) && depth < 4096; f = PcParentFolder(f)) ++depth;
    return depth;
}

// A mounted volume as the mount table names it, read without asking its file system, which
// may not answer.
struct Mount {
    QString root;
    QByteArray type;
};

// A mount point with the table's octal escapes ("\040" for a blank) undone.
QString mountPoint(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash needs three following characters; "\040" reads as octal 32, a blank. Values
        // above 255 and non-octal runs are copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

bool under(const QString& folder, const char* top) {
    const QLatin1String t(top);
    return folder == t || folder.startsWith(t + QLatin1Char('/'));
}

// The volumes a user would call drives, as the toolkit's own list has them: no special mounts
// (below /dev, /proc, /sys, /var/run, /var/lock) and no left-over initial root.
QList<Mount> mountTable() {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // If the table cannot be read, only "/" is offered, with no type.
    if (!table.open(QIODevice::ReadOnly)) return {{QStringLiteral("/"), QByteArray()}};
    QList<Mount> mounts;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // The mount point is field 4, and the file system type follows the "-" separator, which
        // comes after at least six fixed fields. Short lines, including the empty last one, are
        // skipped.
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size()) continue;
        const QString root = QDir::cleanPath(mountPoint(fields[4]));
        const QByteArray type = fields[dash + 1];
        if (type == "rootfs") continue;
        if (under(root, "/dev") || under(root, "/proc") || under(root, "/sys") || under(root, "/var/run") ||
            under(root, "/var/lock"))
            continue;
        mounts.append({root, type});
    }
    return mounts;
}

QString driveImage(const QByteArray& fileSystemType, const QString& root) {
    const QByteArray type = fileSystemType.toLower();
    // The image follows the type. FAT-like volumes count as removable only when mounted below
    // /media or /run/media; anything else is a hard drive.
    if (type == "iso9660" || type == "udf") return QStringLiteral("Cdrom");
    if (type.startsWith("nfs") || type.startsWith("cifs") || type.startsWith("smb") || type.contains("sshfs"))
        return QStringLiteral("NetDrive");
    if ((type == "vfat" || type == "exfat" || type == "msdos") &&
        (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))))
        return QStringLiteral("Floppy");
    return QStringLiteral("HardDrive");
}

// A folder the mount table does not show (a chroot, a bind mount) still names itself.
QString driveText(const QStorageInfo& volume, const QString& root) {
    const QString shown = volume.isValid() && !volume.rootPath().isEmpty() ? volume.rootPath() : root;
    const QString inBrackets = QStringLiteral(" (") + shown + QStringLiteral(")");
    // A ready volume named "Data" at /mnt/data reads "Data (/mnt/data)"; a volume that is not
    // ready reads " (/mnt/data)".
    return volume.isReady() ? volume.name() + inBrackets : inBrackets;
}

void insertItem(QComboBox* box, int at, const QString& key, const QString& text, const QString& image, int indent) {
    box->insertItem(at, PaneIcon(image), text);
    box->setItemData(at, key, combo::KeyRole);
    box->setItemData(at, indent, combo::IndentRole);
    box->setItemData(at, image, combo::ImageRole);
}

void setImage(QComboBox* box, int index, const QString& image) {
    // findKey gives -1 for a missing key, which is ignored here.
    if (index < 0) return;
    box->setItemIcon(index, PaneIcon(image));
    box->setItemData(index, image, combo::ImageRole);
}

int findKey(const QComboBox* box, const QString& key) { return box->findData(key, combo::KeyRole); }

// The levels of the current folder, top level first, right after its drive's item.
void insertCurrentLevels(QComboBox* box, int driveIndex) {
    if (PcIsRootFolder(PcFolder)) return;
    int indent = depthBelowRoot(PcFolder) + 1;
    QString image = QStringLiteral("OpenFolder");
    for (QString f = PcFolder; !PcIsRootFolder(f); f = PcParentFolder(f)) {
        // Each level is inserted at driveIndex+1 while walking upward, so higher levels push
        // deeper ones down. For /home/u, "u" goes in with indent 3 and the open image, then "home"
        // with indent 2 and the closed image above it.
        insertItem(box, driveIndex + 1, f, folderName(f), image, indent--);
        image = QStringLiteral("ClosedFolder");
    }
}

void removeKey(QComboBox* box, const QString& key) {
    const int i = findKey(box, key);
    if (i >= 0) box->removeItem(i);
}

}  // namespace

QString PcDriveRoot(const QString& folder) {
    const QStorageInfo volume(folder);
    const QString root = volume.isValid() ? QDir::cleanPath(volume.rootPath()) : QString();
    // When the volume is invalid or has no root, "/" is used.
    return root.isEmpty() ? QStringLiteral("/") : root;
}

bool PcIsRootFolder(const QString& folder) {
    const QString f = cleanFolder(folder);
    // A mount point counts as a root too, since it is the root path of its own volume.
    return f == QLatin1String("/") || f == PcDriveRoot(f);
}

QString PcParentFolder(const QString& folder) {
    // The parent of a root is the root itself, so upward loops stop there.
    if (PcIsRootFolder(folder)) return cleanFolder(folder);
    return QDir::cleanPath(cleanFolder(folder) + QStringLiteral("/.."));
}

void ComboPrepare(QComboBox* box) {
    box->setItemDelegate(new IndentDelegate(box));
    setTag(box, "0");
}

QString ComboTag(const QComboBox* box) { return box->property("Tag").toString(); }

void ComboPcShowCurrent(QComboBox* box) {
    // Leaves a single row and resets the tag, so the next function that needs the full list
    // rebuilds it.
    setTag(box, "0");
    box->clear();
    if (PcIsRootFolder(PcFolder)) {
        const QStorageInfo volume(PcFolder);
        insertItem(box, 0, PcFolder, driveText(volume, PcFolder), QStringLiteral("HardDrive"), 1);
    } else {
        insertItem(box, 0, PcFolder, folderName(PcFolder), QStringLiteral("OpenFolder"), depthBelowRoot(PcFolder) + 1);
    }
    box->setCurrentIndex(0);
    box->setToolTip(PcFolder);
    box->update();
}

void ComboPcFill(QComboBox* box) {
    if (ComboTag(box) == QLatin1String("1")) return;
    // StatusSetBusy returns the previous state, which is restored at the end.
    const bool wasBusy = StatusSetBusy(true);
    StatusShowBusy(QString());
    box->clear();
    const QString currentRoot = PcDriveRoot(PcFolder);
    const QList<Mount> mounts = mountTable();
    QStringList roots;
    for (const Mount& mount : mounts) roots << mount.root;
    // All roots are passed to FolderAskAhead before any single root is checked.
    FolderAskAhead(roots);
    for (const Mount& mount : mounts) {
        const QString& root = mount.root;
        // A mount point listed twice (stacked mounts) keeps only its first row.
        if (findKey(box, root) >= 0) continue;
        QString text = QStringLiteral(" (") + root + QStringLiteral(")");  // a drive that is not ready
        if (FolderAnswers(root)) {
            const QStorageInfo volume(root);
            // A file system of no size is a pseudo one.
            if (volume.bytesTotal() == 0 && root != QLatin1String("/")) continue;
            text = driveText(volume, root);
        }
        insertItem(box, box->count(), root, text, driveImage(mount.type, root), 1);
        if (root == currentRoot) insertCurrentLevels(box, box->count() - 1);
    }
    if (findKey(box, currentRoot) < 0) {
        // A folder on a volume the list does not name still gets its drive and levels.
        insertItem(box, box->count(), currentRoot, driveText(QStorageInfo(currentRoot), currentRoot), QStringLiteral("HardDrive"), 1);
        insertCurrentLevels(box, box->count() - 1);
    }
    // The tag must be set first, or ComboPcSelectCurrent would call ComboPcFill again.
    setTag(box, "1");
    ComboPcSelectCurrent(box);
    StatusSetBusy(wasBusy);
    StatusReady();
}

void ComboPcSelectCurrent(QComboBox* box) {
    if (ComboTag(box) != QLatin1String("1")) ComboPcFill(box);
    // The blocker keeps the index changes below from emitting signals.
    const QSignalBlocker block(box);
    if (PcIsRootFolder(PcFolder)) {
        box->setCurrentIndex(findKey(box, PcDriveRoot(PcFolder)));
    } else {
        const int i = findKey(box, PcFolder);
        box->setCurrentIndex(i);
        setImage(box, i, QStringLiteral("OpenFolder"));
    }
    box->setToolTip(PcFolder);
    box->update();
}

void ComboPcUp(QComboBox* box) {
    if (ComboTag(box) != QLatin1String("1")) ComboPcFill(box);
    // The current level's row is removed before moving up; the parent's row then gets the open
    // image in ComboPcSelectCurrent.
    removeKey(box, PcFolder);
    PcFolder = PcParentFolder(PcFolder);
    ComboPcSelectCurrent(box);
}

void ComboPcOpen(QComboBox* box, const QString& name) {
    if (ComboTag(box) != QLatin1String("1")) ComboPcFill(box);
    // Only a direct child name is accepted: no separator, ".", ".." or empty name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    const QString folder = cleanFolder(PcFolder + QLatin1Char('/') + name);
    // A subfolder that does not answer (the mount point of a share gone away) is not opened.
    if (!FolderAnswers(folder)) return;
    if (PcIsRootFolder(folder)) {
        // A mount point below the current folder is a drive of its own.
        PcFolder = folder;
        ComboPcSelectCurrent(box);
        return;
    }
    // The new row goes right below the current drive or level with one more indent, and the old
    // current level gets the closed image. If the current row is missing, the row goes in at 0
    // with indent 2.
    if (PcIsRootFolder(PcFolder)) {
        const int drive = findKey(box, PcDriveRoot(PcFolder));
        insertItem(box, drive + 1, folder, folderName(folder), QStringLiteral("OpenFolder"), 2);
    } else {
        const int current = findKey(box, PcFolder);
        setImage(box, current, QStringLiteral("ClosedFolder"));
        const int indent = current >= 0 ? box->itemData(current, combo::IndentRole).toInt() + 1 : 2;
        insertItem(box, current + 1, folder, folderName(folder), QStringLiteral("OpenFolder"), indent);
    }
    PcFolder = folder;
    ComboPcSelectCurrent(box);
}

void ComboPcChoose(QComboBox* box, int index) {
    if (index < 0 || index >= box->count()) return;
    const QString key = box->itemData(index, combo::KeyRole).toString();
    const QString previous = PcFolder;
    while (!PcIsRootFolder(PcFolder) && key != PcFolder) PcFolder = PcParentFolder(PcFolder);
    // At a root that is neither the chosen key nor that key's drive, the key names another drive,
    // and it is accepted only if it answers and is its own volume's root.
    if (PcIsRootFolder(PcFolder) && PcDriveRoot(PcFolder) != key && PcFolder != key) {
        // A drive whose file system does not answer is not ready either.
        const auto ready = [&key] {
            if (!FolderAnswers(key)) return false;
            const QStorageInfo volume(key);
            return volume.isValid() && volume.isReady() && QDir::cleanPath(volume.rootPath()) == key;
        };
        if (ready()) {
            PcFolder = key;
        } else {
            MsgShow(txt::MsgDriveNotReady);
            PcFolder = previous;
            ComboPcSelectCurrent(box);
            return;
        }
    }
    // Removes the rows of the levels left behind: from /home/u/docs to /home, the rows of
    // /home/u/docs and /home/u go.
    for (QString f = previous; !PcIsRootFolder(f) && f != PcFolder; f = PcParentFolder(f)) removeKey(box, f);
    ComboPcSelectCurrent(box);
}

bool ComboInstrInit(QComboBox* box) {
    setTag(box, "0");
    box->clear();
    int16_t status = 1;
    // status starts at 1, so it counts as failure unless the call sets it to 0.
    const QString directory = ombrix::scpiGetCurrentDirectory(status);
    if (status == 0) {
        const bool root = ComboIsRoot(directory);
        // The last backslash-separated part is shown: "\A\B" shows "B". The root shows as itself.
        const QString last = directory.mid(directory.lastIndexOf(QLatin1Char('\\')) + 1);
        insertItem(box, 0, directory, root ? directory : last, root ? QStringLiteral("HardDrive") : QStringLiteral("OpenFolder"),
                   1);
        box->setCurrentIndex(0);
        box->setToolTip(directory);
        return true;
    }
    ombrix::scpiDisconnect();
    MsgShow(txt::MsgCommunicationError);
    // After a failed query the combo keeps one blank row with an empty key, and false is returned.
    insertItem(box, 0, QString(), QStringLiteral(" "), QStringLiteral("HardDrive"), 1);
    box->setCurrentIndex(0);
    return false;
}

// The instrument's root is a single backslash.
bool ComboIsRoot(const QString& instrumentPath) { return instrumentPath == QLatin1String("\\"); }
