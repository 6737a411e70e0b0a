#pragma once
// Folders on file systems of their own, mounted by the test and taken off when it ends: a
// tmpfs (exchanges names, makes files without a name, keeps user attributes and access
// lists), a user-space mount by bindfs over a folder of the test (neither of those two,
// with its attributes passed through or with none), and an ext4 image of the test's own on a
// loop device, with a journal or without (which writes its metadata in no set order). A test that runs a part in a child
// (child_run.h) mounts in the parent only; the child finds the mount where the parent made it.
// Mounting needs root (and /dev/fuse and bindfs for the user-space one, a loop device for the
// image): ready() says whether the folder is there, why() why not. An ordinary user's test
// gets its tmpfs in a user namespace of its own (volumeHere); the user-space mounts and the
// images take root, and their tests' names end in AsRoot.
#include "child_run.h"
#include "root_namespace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

#include <ostream>
#include <string>

enum class VolumeKind { Own, Tmpfs, Fuse, FuseNoAttributes, Ext4, Ext4NoJournal };

inline const char* volumeName(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::Own: return "own";
    case VolumeKind::Tmpfs: return "tmpfs";
    case VolumeKind::Fuse: return "bindfs";
    case VolumeKind::FuseNoAttributes: return "bindfs-no-xattr";
    case VolumeKind::Ext4: return "ext4";
    case VolumeKind::Ext4NoJournal: return "ext4-no-journal";
    }
    return "?";
}

// Names the file system in a test's parameter.
inline void PrintTo(VolumeKind kind, std::ostream* out) { *out << volumeName(kind); }

// Every file system a test runs on, named in its tests' names.
inline auto everyVolume() {
    return ::testing::Values(VolumeKind::Own, VolumeKind::Tmpfs, VolumeKind::Fuse, VolumeKind::FuseNoAttributes);
}
inline bool volumeNeedsRoot(VolumeKind kind) { return kind != VolumeKind::Own && kind != VolumeKind::Tmpfs; }
inline std::string volumeTestName(const ::testing::TestParamInfo<VolumeKind>& info) {
    std::string name = volumeName(info.param);
    std::erase(name, '-');
    return volumeNeedsRoot(info.param) ? name + "AsRoot" : name;
}

// Whether a test on a volume of this kind runs on in this process. A tmpfs of an ordinary
// user's test is mounted in a user namespace of its own, where the test runs again (with the
// other users it may need); the other kinds are skipped for the user.
inline bool volumeHere(VolumeKind kind) {
    if (kind == VolumeKind::Own) return true;
    if (!volumeNeedsRoot(kind)) return rootns::runHere(rootns::Needs::Owners, "a tmpfs mounted for the test");
    if (::geteuid() == 0 || childrun::inChild()) return true;
    const bool image = kind == VolumeKind::Ext4 || kind == VolumeKind::Ext4NoJournal;
    rootns::skip(std::string("needs root: ") + (image ? "an ext4 image mounted on a loop device"
                                                      : "a user-space mount (bindfs on /dev/fuse)"));
    return false;
}

// The journal of the files of ours in the test's own state folder.
inline QString journalFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith('/')) state = qEnvironmentVariable("HOME") + QStringLiteral("/.local/state");
    return state + QStringLiteral("/lumivo/leftovers");
}
// Every name in the journal, and the entries that name files of ours: a file of a writer at
// work ("t-"), one about to be made ("n-") or a trash record ("r-").
inline QStringList journalNames() {
    return QDir(journalFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
inline QStringList journalEntries() {
    QStringList entries;
    for (const QString& name : journalNames())
        if (name.startsWith(QLatin1String("t-")) || name.startsWith(QLatin1String("n-")) || name.startsWith(QLatin1String("r-")))
            entries << name;
    return entries;
}

class TestVolume {
public:
    // place: a folder of the test; the volume's root is place/volume.
    TestVolume(VolumeKind kind, const QString& place) : root_(place + QStringLiteral("/volume")) {
        if (kind == VolumeKind::Own || childrun::inChild()) {
            if (kind == VolumeKind::Own) QDir().mkpath(root_);
            return;
        }
        if (::geteuid() != 0) {
            why_ = "mounting needs root";
            return;
        }
        QDir().mkpath(root_);
        const QByteArray point = QFile::encodeName(root_);
        if (kind == VolumeKind::Tmpfs) {
            if (::mount("lumivo-test", point.constData(), "tmpfs", 0, "mode=0755,size=64m") != 0) {
                why_ = "no tmpfs mount";
                return;
            }
        } else if (kind == VolumeKind::Ext4 || kind == VolumeKind::Ext4NoJournal) {
            const QString image = place + QStringLiteral("/image");
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) {
                why_ = "no room for an image";
                return;
            }
            file.close();
            QStringList make{QStringLiteral("-q"), QStringLiteral("-F")};
            if (kind == VolumeKind::Ext4NoJournal) make << QStringLiteral("-O") << QStringLiteral("^has_journal");
            if (QProcess::execute(QStringLiteral("mkfs.ext4"), make << image) != 0) {
                why_ = "mkfs.ext4 failed";
                return;
            }
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, root_}) != 0) {
                why_ = "no loop device to mount an image on";
                return;
            }
        } else {
            if (::access("/dev/fuse", R_OK | W_OK) != 0) {
                why_ = "no /dev/fuse";
                return;
            }
            const QString source = place + QStringLiteral("/bound");
            QDir().mkpath(source);
            QStringList arguments;
            if (kind == VolumeKind::FuseNoAttributes) arguments << QStringLiteral("--xattr-none");
            arguments << source << root_;
            QProcess bindfs;
            bindfs.start(QStringLiteral("bindfs"), arguments);
            // bindfs goes to the background once the mount answers.
            if (!bindfs.waitForFinished(60000) || bindfs.exitStatus() != QProcess::NormalExit || bindfs.exitCode() != 0) {
                why_ = "bindfs did not mount: " + bindfs.readAllStandardError().toStdString();
                return;
            }
        }
        mounted_ = true;
    }
    ~TestVolume() {
        if (mounted_) ::umount2(QFile::encodeName(root_).constData(), MNT_DETACH);
    }
    TestVolume(const TestVolume&) = delete;
    TestVolume& operator=(const TestVolume&) = delete;

    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const QString& root() const { return root_; }

private:
    QString root_;
    bool mounted_ = false;
    std::string why_;
};
