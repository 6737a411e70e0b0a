// The transfer engine against the simulated instrument: command sequences per kind, the
// bytes and times of downloads, the questions before replacing, cancel, and what a broken
// link or a hostile catalog leaves on the PC.
#include "whole_files.h"
#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/list_names.h"
#include "instrument/transfer_engine.h"
#include "editors/editor_window.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "transfer_sim.h"
#include "call_filter.h"
#include "child_run.h"
#include "dynlib/dynlib.h"
#include "download_children.h"
#include "file_steps.h"
#include "ordinary_user.h"
#include "root_namespace.h"
#include "test_volumes.h"
#include "shell/startup.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/utilities.h"

#include <gdi/picture_io.h>
#include <profile/profile.h>

#include <desktop/shell.h>
#include <downloads/download_files.h>
#include <downloads/open_files.h>
#include <downloads/replace_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <ostream>
#include <vector>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDirIterator>
#include <QLocale>
#include <QProcess>
#include <QTimer>

namespace {

struct TransferKind {
    FileKind kind;
    const char* simKind;
    const char* name;       // file name on the instrument
    const char* catalog;    // catalog query
    const char* query;      // download command as sent
};

const TransferKind kTransferKinds[] = {
    {1, "antenna", "ANT1.ANTLST", "ROUT:PATH:CONF:CAT?", "ROUT:PATH:CONF?"},
    {2, "kfactor", "Table 1.KFCTAB", "ROUT:PATH:KFAC:CONF:CAT?", "ROUT:PATH:KFAC:CONF? \"Table 1.KFCTAB\""},
    {3, "memory", "Mem-1.MEMLST", "MEM:CONF:CAT?", "MEM:CONF?"},
    {4, "suppress", "Sup_1.SUPLST", "TRAC:SUPP:CONF:CAT?", "TRAC:SUPP:CONF?"},
    {6, "corrset", "Set(1).BIN", "SENS:CORR:ANT:CONF:CAT?", "SENS:CORR:ANT:CONF? \"Set(1).BIN\""},
};

QByteArray payload(int n) {
    QByteArray data;
    for (int i = 0; i < n; ++i) data.append(char((i * 37 + 11) & 0xFF));
    data.append("\n#3\"x;", 6);  // block bytes that look like framing must pass untouched
    return data;
}

class Recorder : public TransferProgress {
public:
    void setLabel(const QString& text) override { labels << text; }
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override {
        value = v;
        if (onValue) onValue(v);
    }
    QStringList labels;
    int maximum = -1;
    int value = 0;
    std::function<void(int)> onValue;
};

class TransferEngine : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        PcFolder = QDir::cleanPath(pc.path());
        list = TrfCreatePane(nullptr);
        TransferCancel = false;
    }
    void TearDown() override {
        filesteps::gDeed = nullptr;  // a test that stopped early leaves no deed to later ones
        trftest::disconnect();
        delete list;
        seam::deactivate();
    }
    void connect(trftest::Sim& sim) {
        ASSERT_GT(sim.port(), 0);
        ASSERT_EQ(trftest::connectTo(sim.port()), 0);
        sim.clearLog();
    }
    // The instrument and the program as the download of everyWriter needs them.
    void readyForEveryWriter(trftest::Sim& sim) {
        sim.put("kfactor", "T.KFCTAB", "the new list");
        connect(sim);
        ModFileInit(2);
    }
    void selectAll() {
        for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setSelected(true);
    }
    QStringList messages() {
        QStringList out;
        for (const auto& m : seam::messageLog()) out << m.text;
        return out;
    }
    QString pcFile(const QString& name, const QByteArray& data) { return writeBytes(pc.filePath(name), data); }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir pc;
    trftest::OwnTrash trash;
    QTreeWidget* list = nullptr;
};

TEST_F(TransferEngine, DownloadsEveryKindByteForByte) {
    for (const TransferKind& k : kTransferKinds) {
        trftest::Sim sim;
        const QByteArray data = payload(300 + k.kind);
        const QString src = sim.put(k.simKind, k.name, data);
        trftest::setTime(src, 2009, 3, 7, 14, 5, 9);
        connect(sim);
        ModFileInit(k.kind);
        TrfListInstrument(list, ModelInfo.KindMask, true);
        ASSERT_EQ(list->topLevelItemCount(), 1) << k.name;
        EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromLatin1(k.name));
        EXPECT_EQ(list->topLevelItem(0)->text(1), "07/03/09");
        EXPECT_EQ(list->topLevelItem(0)->text(2), "14:05:09");
        sim.clearLog();
        selectAll();
        Recorder progress;
        TrfDownload(list, &progress);
        EXPECT_EQ(read(pc.filePath(k.name)), data) << k.name;
        EXPECT_EQ(sim.received(), QStringList{k.query}) << k.name;
        EXPECT_EQ(progress.maximum, 1);
        EXPECT_EQ(progress.value, 1);
        EXPECT_EQ(progress.labels, QStringList{"Downloading " + QString::fromLatin1(k.name)});
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        trftest::disconnect();
    }
}

}  // namespace

namespace {

// Judges the definite-length block of one logged upload line with pyvisa's helpers:
// prints the command text around the block, or fails.
const char* kBlockJudge = R"PY(
import sys, re
from pyvisa import util
log, index, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
line = open(log, encoding="ascii").read().split("\n")[index]
raw = bytearray()
i = 0
while i < len(line):
    if line[i] == "\\":
        if line[i + 1] == "\\":
            raw.append(0x5C); i += 2
        else:
            raw.append(int(line[i + 2:i + 4], 16)); i += 4
    else:
        raw.append(ord(line[i])); i += 1
quoted, start = False, -1
for j, b in enumerate(raw):
    if b == 0x22:
        quoted = not quoted
    if b == 0x23 and not quoted:
        start = j
        break
assert start > 0, "no block"
offset, length = util.parse_ieee_block_header(raw[start:])
data = bytes(util.from_ieee_block(bytes(raw[start:]), datatype="B", container=bytearray))
want = open(path, "rb").read()
assert data == want, "block data differs"
assert len(data) == length
block = util.to_ieee_block(list(want), datatype="B")
assert bytes(raw[start:start + len(block)]) == block, "framing differs from pyvisa's"
sys.stdout.write(raw[:start].decode("latin-1") + "<block>" + raw[start + len(block):].decode("latin-1"))
)PY";

const char* kPutHeaders[] = {"", "ROUT:PATH:CONF", "ROUT:PATH:KFAC:CONF", "MEM:CONF", "TRACE:SUPP:CONF", "",
                             "SENS:CORR:ANT:CONF"};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The record of a file in the trash: the place it says the file had.
// Puts folder aside and a link to target in its place, as another user may between two steps
// of ours: "swapped", or why not.
QString swapForLink(const QString& folder, const QString& aside, const QString& target) {
    const bool moved = ::rename(QFile::encodeName(folder).constData(), QFile::encodeName(aside).constData()) == 0 &&
                       ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder).constData()) == 0;
    return moved ? QStringLiteral("swapped") : "failed: " + QString::fromLocal8Bit(std::strerror(errno));
}

QString trashedFrom(const QString& record) {
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly)) return "<no record>";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Path=")) return QUrl::fromPercentEncoding(line.mid(5));
    return "<no path>";
}

// Where a volume's trash is: the home trash for the test's own folders, else the top
// folder's own trash of this user.
QString trashOn(VolumeKind kind, const TestVolume& volume, const QString& data) {
    return kind == VolumeKind::Own ? data + "/Trash" : volume.root() + "/.Trash-" + QString::number(::geteuid());
}

// A record's place as the trash rules have it: absolute in the home trash, else relative
// to the top folder.
QString recordedPlace(VolumeKind kind, const TestVolume& volume, const QString& file) {
    return kind == VolumeKind::Own ? file : QDir(volume.root()).relativeFilePath(file);
}

class KilledReplacingDownload : public TransferEngine, public ::testing::WithParamInterface<VolumeKind> {};

// A replacing download killed before each of its steps in turn (every name given, rename,
// link and unlink, and every entry put in the journal), on a file system that makes files
// without a name and on ones that do not, with attributes or without, then the next start: the folder holds a list under its name at every step, of
// the old one's private mode; the old list is there, or in its volume's trash with its
// record once the new one stands; nothing of ours is left in the folder, the trash or the
// journal: not even a file made under a name at once and killed before its own entry, nor a
// trash record without its file.
TEST_P(KilledReplacingDownload, LeavesAListUnderItsNameAndNothingOfTheUsersLost) {
    if (!volumeHere(GetParam())) return;
    QTemporaryDir own;
    const QString shared = childrun::sharedFolder(own.path());
    const TestVolume volume(GetParam(), shared);
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QByteArray before = "the old list", after = payload(3000);
    std::string seen;
    bool finished = false, named = false;  // named: an earlier step gave the new list its name
    for (int step = 1; step <= 60 && !finished; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of:" + seen);
        const QString n = QString::number(step);
        const QString folder = volume.root() + "/pc" + n, data = shared + "/data" + n, report = shared + "/killed-at" + n;
        const QString listPath = folder + "/T.KFCTAB", trashPath = trashOn(GetParam(), volume, data);
        if (!childrun::inChild()) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeBytes(listPath, before);
            ASSERT_EQ(::chmod(QFile::encodeName(listPath).constData(), 0600), 0);
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));  // the fixture's own trash puts it back
        PcFolder = folder;
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                trftest::Sim sim;
                sim.put("kfactor", "T.KFCTAB", after);
                connect(sim);
                ModFileInit(2);
                TrfListInstrument(list, ModelInfo.KindMask, true);
                selectAll();
                seam::scriptMessages({seam::Press::Yes});
                filesteps::killBeforeStep(step, report.toStdString());
                TrfDownload(list, nullptr);
                filesteps::killBeforeStep(0, "");
                return messages().join('|').toStdString();
            },
            {60});
        // The child repeats the earlier runs' steps with empty answers up to its own run.
        if (childrun::inChild()) continue;
        const QByteArray killedAt = read(report);
        finished = run.ended;
        if (finished) {
            EXPECT_EQ(run.answer, (listPath + " Exists\n\nOverwrite?").toStdString());
            EXPECT_EQ(killedAt, QByteArray("<missing>"));
        } else {
            ASSERT_NE(killedAt, QByteArray("<missing>")) << "the child ended without being killed";
            seen += "\n  " + killedAt.trimmed().toStdString();
        }
        const bool replaced = finished || named;
        named = named || (killedAt.startsWith("rename ") && killedAt.trimmed().endsWith("/T.KFCTAB"));

        // The next start.
        const QString appFolder = AppInfo.AppFolder;
        const ModelInfoType models = ModelInfo;
        AppInfo.AppFolder = own.path() + "/";
        ModelInfo.PcPath[2] = folder;
        RegisterFileWindows(&modEntryPoints());
        PrjRemoveLeftovers();
        RegisterFileWindows(nullptr);
        ModelInfo = models;
        AppInfo.AppFolder = appFolder;

        // Where the volume gives no birth time, a file of ours is told from one that got its
        // inode since by what its writer recorded of it (its size) just before its data's
        // sync; without a record, it was empty. Killed before that record, a file already
        // whole is proven by nothing: it stays (the new list, or the trash's record before it
        // takes its name).
        if ((GetParam() == VolumeKind::Fuse || GetParam() == VolumeKind::FuseNoAttributes) &&
            killedAt.startsWith("symlinkat") && killedAt.contains("/lumivo/leftovers/s-")) {
            const QFileInfoList made = QDir(folder).entryInfoList({".download-*"}, QDir::Files | QDir::Hidden) +
                                       QDir(trashPath + "/info").entryInfoList({".download-*"}, QDir::Files | QDir::Hidden);
            EXPECT_LE(made.size(), 1);
            for (const QFileInfo& f : made) {
                EXPECT_GT(f.size(), 0);
                QFile::remove(f.filePath());
            }
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"T.KFCTAB"});
        EXPECT_EQ(journalEntries(), QStringList());
        EXPECT_EQ(read(listPath), replaced ? after : before);
        EXPECT_EQ(modeOf(listPath), mode_t(0600));
        const QStringList trashed = QDir(trashPath + "/files").entryList(QDir::Files | QDir::Hidden);
        const QStringList records = QDir(trashPath + "/info").entryList(QDir::Files | QDir::Hidden);
        if (replaced) {
            EXPECT_EQ(trashed, QStringList{"T.KFCTAB"});
            EXPECT_EQ(read(trashPath + "/files/T.KFCTAB"), before);
            EXPECT_EQ(records, QStringList{"T.KFCTAB.trashinfo"});
            EXPECT_EQ(trashedFrom(trashPath + "/info/T.KFCTAB.trashinfo"), recordedPlace(GetParam(), volume, listPath));
        } else {
            EXPECT_EQ(trashed, QStringList());
            EXPECT_EQ(records, QStringList());
        }
        if (GetParam() != VolumeKind::Own) QDir(trashPath).removeRecursively();
    }
    EXPECT_TRUE(finished) << "the download never ended:" << seen;
    std::cout << "[ steps ] " << volumeName(GetParam()) << ":" << seen << "\n";
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, KilledReplacingDownload, everyVolume(), volumeTestName);

// What an outside judge says of a file's access list (getfacl, numeric ids), or "" where the
// file system has none.
std::string aclOf(const QString& path) {
    QProcess getfacl;
    getfacl.start("getfacl", {"--omit-header", "--absolute-names", "--numeric", path});
    if (!getfacl.waitForFinished(30000) || getfacl.exitCode() != 0) return "";
    return getfacl.readAllStandardOutput().toStdString();
}

std::string attributeOf(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, size_t(n));
}

// Every way a file of the user is replaced (a list downloaded over it, a File-menu file, a
// picture, the settings), in a folder of the test's own file system, of a tmpfs and of a
// user-space mount: the new file is there and keeps the old one's access list (users and
// groups of its own, and its mask, which the group bits are not) and its other attributes;
// a download puts the old list in the trash of the folder's volume, with a record naming it,
// and says nothing but its question. Each leaves nothing in the journal once done.
class ReplaceOnEveryVolume : public TransferEngine, public ::testing::WithParamInterface<VolumeKind> {};

TEST_P(ReplaceOnEveryVolume, KeepsTheAccessListAndAttributesAndTrashesTheOldList) {
    if (!volumeHere(GetParam())) return;
    QTemporaryDir own;
    const TestVolume volume(GetParam(), own.path());
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QString folder = volume.root() + "/pc";
    ASSERT_TRUE(QDir().mkpath(folder));
    PcFolder = folder;
    const QByteArray newList = payload(2000);
    trftest::Sim sim;
    sim.put("kfactor", "T.KFCTAB", newList);
    connect(sim);
    ModFileInit(2);
    const QByteArray picture = "picture bytes", text = "File-menu bytes";
    const struct {
        const char* name;
        std::function<bool(const QString&)> replace;
        QByteArray after;  // empty: judged by the settings' own reader
    } writers[] = {
        {"T.KFCTAB",
         [&](const QString&) {
             TrfListInstrument(list, ModelInfo.KindMask, true);
             selectAll();
             seam::messageLog().clear();
             seam::scriptMessages({seam::Press::Yes});
             TrfDownload(list, nullptr);
             return messages() == QStringList{folder + "/T.KFCTAB Exists\n\nOverwrite?"};
         },
         newList},
        {"page.txt", [&](const QString& path) { return FileWriteWhole(path, text); }, text},
        {"screen.png",
         [&](const QString& path) {
             return gdi::replaceFile(QFile::encodeName(path).toStdString(), reinterpret_cast<const uint8_t*>(picture.data()),
                                     size_t(picture.size()));
         },
         picture},
        {"Lumivo.ini",
         [&](const QString& path) { return profile::writeString(QFile::encodeName(path).toStdString(), "Window", "Toolbar", "1"); },
         {}},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = folder + "/" + w.name;
        writeBytes(path, "[Window]\r\nToolbar=0\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const bool attributes = ::lsetxattr(QFile::encodeName(path).constData(), "user.comment", "kept", 4, 0) == 0;
        const bool acl = QProcess::execute("setfacl", {"-m", "u:nobody:rw-,g:4242:r--,m::rw-", path}) == 0;
        if (GetParam() != VolumeKind::FuseNoAttributes) {
            EXPECT_TRUE(attributes) << "the file system keeps no attributes";
        }
        if (GetParam() == VolumeKind::Own || GetParam() == VolumeKind::Tmpfs) {
            EXPECT_TRUE(acl) << "setfacl failed";
        }
        const std::string aclBefore = aclOf(path);
        const std::string attributeBefore = attributeOf(path, "user.comment");
        const mode_t modeBefore = modeOf(path);

        EXPECT_TRUE(w.replace(path)) << messages().join('|').toStdString();
        if (w.after.isEmpty()) EXPECT_EQ(profile::getString(QFile::encodeName(path).toStdString(), "Window", "Toolbar", ""), "1");
        else EXPECT_EQ(read(path), w.after);
        EXPECT_EQ(aclOf(path), aclBefore);
        EXPECT_EQ(attributeOf(path, "user.comment"), attributeBefore);
        EXPECT_EQ(modeOf(path), modeBefore);
        EXPECT_TRUE(QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden).isEmpty());
        // A step done takes its entry along: nothing is left for a start to look at.
        EXPECT_EQ(journalEntries(), QStringList());
    }
    const QString trashPath = trashOn(GetParam(), volume, trash.filePath(""));
    EXPECT_EQ(read(trashPath + "/files/T.KFCTAB"), QByteArray("[Window]\r\nToolbar=0\r\n"));
    EXPECT_EQ(trashedFrom(trashPath + "/info/T.KFCTAB.trashinfo"), recordedPlace(GetParam(), volume, folder + "/T.KFCTAB"));
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, ReplaceOnEveryVolume, everyVolume(), volumeTestName);

// The trash of a volume other than the home's, as the trash rules choose it: a shared
// ".Trash" of the top folder counts only as a real folder with the sticky bit, the system's or
// the user's (then the user's own folder in it), else the user's ".Trash-<uid>"; the record
// names the file relative to the top folder. Where the user's ".Trash-<uid>" is another's,
// there is no trash, and the reason says so.
TEST_F(TransferEngine, AFileOnAnotherVolumeGoesToThatVolumesTrash) {
    if (!volumeHere(VolumeKind::Tmpfs)) return;
    QTemporaryDir own;
    const TestVolume volume(VolumeKind::Tmpfs, own.path());
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QString uid = QString::number(::geteuid()), top = volume.root();
    ASSERT_TRUE(QDir().mkpath(top + "/lists"));
    constexpr uid_t kOther = 61001;
    const struct {
        const char* shared;  // what ".Trash" is
        QString trash;       // empty: none, and why
        QString why = {};
    } cases[] = {
        {"none", top + "/.Trash-" + uid},
        {"sticky", top + "/.Trash/" + uid},
        {"not sticky", top + "/.Trash-" + uid},
        {"link to a sticky folder", top + "/.Trash-" + uid},
        {"sticky, another user's", top + "/.Trash-" + uid},
        {"none, and .Trash-<uid> another user's", {},
         top + "/lists/A.MEMLST has no trash on its volume (" + top + "): " + top + "/.Trash-" + uid +
             " belongs to another user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared);
        const std::string shared = c.shared;
        const QByteArray dotTrash = QFile::encodeName(top + "/.Trash");
        if (shared.starts_with("sticky") || shared == "not sticky") {
            ASSERT_EQ(::mkdir(dotTrash.constData(), 0777), 0);
            ASSERT_EQ(::chmod(dotTrash.constData(), shared == "not sticky" ? 0777 : 01777), 0);
            if (shared.ends_with("another user's")) {
                ASSERT_EQ(::chown(dotTrash.constData(), kOther, kOther), 0);
            }
        } else if (shared.starts_with("link")) {
            ASSERT_TRUE(QDir().mkpath(top + "/elsewhere"));
            ASSERT_EQ(::chmod(QFile::encodeName(top + "/elsewhere").constData(), 01777), 0);
            ASSERT_EQ(::symlink("elsewhere", dotTrash.constData()), 0);
        } else if (shared != "none") {
            ASSERT_TRUE(QDir().mkpath(top + "/.Trash-" + uid));
            ASSERT_EQ(::chown(QFile::encodeName(top + "/.Trash-" + uid).constData(), kOther, kOther), 0);
        }
        const QString file = writeBytes(top + "/lists/A.MEMLST", "a");
        QString why;
        if (c.trash.isEmpty()) {
            EXPECT_FALSE(desktop::moveToTrash(file, &why));
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(read(file), QByteArray("a"));
        } else {
            ASSERT_TRUE(desktop::moveToTrash(file, &why)) << why.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(read(c.trash + "/files/A.MEMLST"), QByteArray("a"));
            EXPECT_EQ(trashedFrom(c.trash + "/info/A.MEMLST.trashinfo"), "lists/A.MEMLST");
            EXPECT_EQ(modeOf(c.trash) & 077, mode_t(0)) << "the trash is not private";
        }
        for (const QString& made : {top + "/.Trash", top + "/.Trash-" + uid, top + "/elsewhere"}) {
            if (QFileInfo(made).isSymLink()) QFile::remove(made);
            else QDir(made).removeRecursively();
        }
    }
}

// Where the old list's volume has no trash to be made, the user decides: No keeps the old
// list and drops the new one, Yes replaces it without keeping it. The question names the
// user's file, never one of ours.
TEST_F(TransferEngine, AReplaceWithNoTrashToKeepTheOldListAsksFirst) {
    writeBytes(trash.filePath("Trash"), "a file where the trash would be");
    trftest::Sim sim;
    sim.put("kfactor", "T.KFCTAB", "new");
    connect(sim);
    ModFileInit(2);
    const QString listPath = pc.filePath("T.KFCTAB");
    pcFile("T.KFCTAB", "old");
    for (const seam::Press answer : {seam::Press::No, seam::Press::Yes}) {
        SCOPED_TRACE(int(answer));
        TrfListInstrument(list, ModelInfo.KindMask, true);
        selectAll();
        seam::messageLog().clear();
        seam::scriptMessages({seam::Press::Yes, answer});
        TrfDownload(list, nullptr);
        const QStringList said = messages();
        ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
        EXPECT_TRUE(said[1].contains(listPath)) << said[1].toStdString();
        EXPECT_TRUE(said[1].endsWith("without keeping the old file?")) << said[1].toStdString();
        EXPECT_FALSE(said[1].contains(".download-")) << said[1].toStdString();
        EXPECT_EQ(read(listPath), answer == seam::Press::Yes ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.KFCTAB"});
    }
}

// Run as root with HOME, or XDG_DATA_HOME, of another user (as sudo -E keeps them), a
// replacing download that keeps the old list in the trash and a PC delete use root's own
// home trash, under root's home from the user database, never a trash in that user's home:
// that home holds nothing new, and its owner's trash stays free for the owner's programs.
// The other user's home lies on the volume of root's (as /home and /root often share one): a
// tmpfs over root's home, in mounts of the child's own, so that root's real home stays as it is.
TEST_F(TransferEngine, RootsTrashIsNeverMadeInAnotherUsersHomeAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: another user's home, and root's own covered in mounts of its own";
    constexpr uid_t kOther = 65534;
    const passwd* root = ::getpwuid(0);
    ASSERT_TRUE(root && root->pw_dir && root->pw_dir[0] == '/');
    const std::string rootHome = root->pw_dir;
    const struct {
        const char* what;
        bool dataSet;      // XDG_DATA_HOME names the other user's data folder
        bool dataExists;   // the other user's ~/.local/share exists
    } cases[] = {
        {"HOME without a data folder", false, false},
        {"HOME with a data folder", false, true},
        {"XDG_DATA_HOME", true, true},
        {"XDG_DATA_HOME not made yet", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                // Mounts of this thread's own, where every step of the body runs.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", rootHome.c_str(), "tmpfs", 0, "mode=0700") != 0)
                    return std::string("no mounts of its own: ") + std::strerror(errno);
                const QString other = QFile::decodeName(rootHome.c_str()) + "/other", lists = other + "/lists";
                QStringList made{other, other + "/.local", lists};
                if (c.dataExists) made << other + "/.local/share";
                for (const QString& folder : made) {
                    QDir().mkpath(folder);
                    ::chmod(QFile::encodeName(folder).constData(), 0755);
                }
                writeBytes(lists + "/T.KFCTAB", "the old list");
                writeBytes(lists + "/A.KFCTAB", "a list deleted");
                QDirIterator all(other, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
                for (::chown(QFile::encodeName(other).constData(), kOther, kOther); all.hasNext();)
                    ::chown(QFile::encodeName(all.next()).constData(), kOther, kOther);
                qputenv("HOME", QFile::encodeName(other));
                if (c.dataSet) qputenv("XDG_DATA_HOME", QFile::encodeName(other + "/.local/share"));
                else qunsetenv("XDG_DATA_HOME");
                qunsetenv("XDG_STATE_HOME");
                trftest::Sim sim;
                sim.put("kfactor", "T.KFCTAB", "the new list");
                connect(sim);
                ModFileInit(2);
                PcFolder = lists;
                TrfListInstrument(list, ModelInfo.KindMask, true);
                selectAll();
                seam::scriptMessages({seam::Press::Yes});
                TrfDownload(list, nullptr);
                TrfListPc(list, ModelInfo.KindMask, true);
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    list->topLevelItem(i)->setSelected(TrfItemKey(list->topLevelItem(i)) == "A.KFCTAB");
                TrfDeletePc(list, nullptr);
                // What the other user's home holds, and root's own trash.
                QStringList seen;
                QDirIterator after(other, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDirIterator::Subdirectories);
                while (after.hasNext()) seen << QDir(other).relativeFilePath(after.next());
                seen.sort();
                const QString trash = QFile::decodeName(rootHome.c_str()) + "/.local/share/Trash";
                QStringList trashed = QDir(trash + "/files").entryList(QDir::Files);
                trashed.sort();
                return (seen.join(' ') + " | " + read(lists + "/T.KFCTAB") + " | " + trashed.join(' ') + " | " +
                        read(trash + "/files/T.KFCTAB") + " | " + messages().join('|'))
                    .toStdString();
            },
            {60});
        if (childrun::inChild()) continue;
        ASSERT_TRUE(run.ended);
        const QString data = c.dataExists ? ".local .local/share" : ".local";
        EXPECT_EQ(run.answer, (data + " lists lists/T.KFCTAB | the new list | A.KFCTAB T.KFCTAB | the old list | " +
                               QFile::decodeName(rootHome.c_str()) + "/other/lists/T.KFCTAB Exists\n\nOverwrite?")
                                  .toStdString());
    }
}

// Our mark as a writer of ours sets it, on the file at path (the inode it names is the file's).
void setMark(const QString& path, const std::string& deedAndRest) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    const size_t line = deedAndRest.find('\n');
    const std::string mark = deedAndRest.substr(0, line) + "\n" + std::to_string(st.st_ino) + "\n" +
                             (line == std::string::npos ? "" : deedAndRest.substr(line + 1));
    ASSERT_EQ(::lsetxattr(QFile::encodeName(path).constData(), "user.lumivo.leftover", mark.data(), mark.size(), 0), 0);
}

// The start's clean-up takes what the journal names and nothing else. A mark another user may
// set on a file of the runner's (anyone who may write a file may set its attributes) makes
// nothing a left-over: not a record's mark on the runner's group-writable record in a shared
// sticky folder, whose "file" is the runner's report; not one on a hard link of the runner's
// list named as a record, whose files folder is a link to the runner's private folder; nor a
// mark on a file of a download name. Empty files named like a download's or a record, a copy
// of a real left-over, a hard link of it in another folder, another user's file put in the
// place of one, and one reached only through a link now stay too; the real left-over of a
// killed download goes, with its entry. The folders are ones the start once cleaned.
TEST_F(TransferEngine, TheStartTakesOnlyWhatTheJournalNames) {
    if (!rootns::runHere(rootns::Needs::Owners, "files of another user")) return;
    constexpr uid_t kStranger = 61002;
    QTemporaryDir own;
    const QString shared = own.path() + "/shared", info = shared + "/info", files = shared + "/files";
    const QString privateFolder = own.path() + "/private", planted = shared + "/planted", pcFolder = shared + "/pc";
    for (const QString& f : {info, files, planted, pcFolder, own.path() + "/other"}) ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    for (const QString& f : {shared, info, files, pcFolder}) ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(privateFolder).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), kStranger, kStranger), 0);
    // (a) The runner's record and report in the shared sticky folder, the mark set by another.
    writeBytes(info + "/report.txt.trashinfo", "[Trash Info]\nPath=/somewhere/report.txt\n");
    writeBytes(files + "/report.txt", "the runner's report");
    ASSERT_EQ(::chmod(QFile::encodeName(info + "/report.txt.trashinfo").constData(), 0664), 0);
    setMark(info + "/report.txt.trashinfo", "record\n" + QFile::encodeName(files + "/report.txt").toStdString() + "\n/nowhere");
    // (b) In a folder the stranger owns: files is a link to the runner's private folder, and
    // the runner's list is hard-linked there as a record and marked.
    writeBytes(privateFolder + "/thesis.txt", "the runner's thesis");
    ASSERT_EQ(::chmod(QFile::encodeName(privateFolder + "/thesis.txt").constData(), 0664), 0);
    ASSERT_TRUE(QDir().mkpath(planted + "/info"));
    ASSERT_EQ(::symlink(QFile::encodeName(privateFolder).constData(), QFile::encodeName(planted + "/files").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(privateFolder + "/thesis.txt").constData(),
                     QFile::encodeName(planted + "/info/thesis.txt.trashinfo").constData()), 0);
    setMark(planted + "/info/thesis.txt.trashinfo", "record\n" + QFile::encodeName(privateFolder + "/thesis.txt").toStdString() + "\n/nowhere");
    // Empty files named like ours, a marked one of a download name, and a real left-over with
    // a copy and a hard link elsewhere.
    writeBytes(pcFolder + "/.download-empty1", "");
    writeBytes(pcFolder + "/notes.trashinfo", "");
    writeBytes(pcFolder + "/.download-abc123", "the runner's file");
    setMark(pcFolder + "/.download-abc123", "temporary\n");
    std::string killedLeftOver;
    {
        DownloadChild killed(QFile::encodeName(pcFolder + "/").toStdString(), 1 << 20, 4096);
        ASSERT_FALSE(killed.path().empty());
        killed.kill();
        killedLeftOver = killed.path();
    }
    ASSERT_EQ(QProcess::execute("cp", {"--preserve=all", QString::fromStdString(killedLeftOver), pcFolder + "/.download-cOpy01"}), 0);
    ASSERT_EQ(::link(killedLeftOver.c_str(), QFile::encodeName(own.path() + "/other/.download-lInk01").constData()), 0);
    // Killed downloads whose file another user replaced by one of theirs under its name, and
    // whose folder became a link to where the file now is: neither is the file the journal names.
    const auto killedIn = [](const QString& f) {
        DownloadChild killed(QFile::encodeName(f + "/").toStdString(), 1 << 16, 4096);
        EXPECT_FALSE(killed.path().empty());
        killed.kill();
        return QFile::decodeName(killed.path().c_str());
    };
    const QString replaced = killedIn(pcFolder);
    writeBytes(pcFolder + "/theirs", "the stranger's file");
    ASSERT_EQ(::chown(QFile::encodeName(pcFolder + "/theirs").constData(), kStranger, kStranger), 0);
    ASSERT_EQ(::rename(QFile::encodeName(pcFolder + "/theirs").constData(), QFile::encodeName(replaced).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(shared + "/moved"));
    const QString movedAway = killedIn(shared + "/moved");
    ASSERT_EQ(::rename(QFile::encodeName(shared + "/moved").constData(), QFile::encodeName(shared + "/moved.away").constData()), 0);
    ASSERT_EQ(::symlink("moved.away", QFile::encodeName(shared + "/moved").constData()), 0);
    const auto names = [](const QString& f) { return QDir(f).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); };
    const QStringList pcBefore = names(pcFolder);

    const ModelInfoType models = ModelInfo;
    for (int k = 0; k < 4; ++k) ModelInfo.PcPath[k] = QStringList{info, planted + "/info", pcFolder, own.path() + "/other"}[k];
    RegisterFileWindows(&modEntryPoints());
    PrjRemoveLeftovers();
    RegisterFileWindows(nullptr);
    ModelInfo = models;

    EXPECT_EQ(read(files + "/report.txt"), QByteArray("the runner's report"));
    EXPECT_EQ(names(info), QStringList{"report.txt.trashinfo"});
    EXPECT_EQ(read(privateFolder + "/thesis.txt"), QByteArray("the runner's thesis"));
    EXPECT_EQ(names(planted + "/info"), QStringList{"thesis.txt.trashinfo"});
    QStringList pcAfter = pcBefore;
    pcAfter.removeAll(QFileInfo(QString::fromStdString(killedLeftOver)).fileName());
    EXPECT_EQ(names(pcFolder), pcAfter);
    EXPECT_EQ(read(pcFolder + "/.download-cOpy01"), QByteArray(4096, 'd'));
    EXPECT_EQ(read(own.path() + "/other/.download-lInk01"), QByteArray(4096, 'd'));
    EXPECT_EQ(read(replaced), QByteArray("the stranger's file"));
    EXPECT_EQ(read(movedAway), QByteArray(4096, 'd'));
    EXPECT_EQ(journalEntries(), QStringList());
}

// The journal is used only while it is the user's own folder, no link, that no one else may
// enter: else the start leaves everything and says why; once it is again, the start removes
// what a killed writer left, and drops the entries of files and folders that are gone.
TEST_F(TransferEngine, AJournalThatIsNotTheUsersOwnIsRefusedAndSaid) {
    if (!rootns::runHere(rootns::Needs::Owners, "a journal another user owns")) return;
    const auto leave = [&](const QString& folder) {
        DownloadChild killed(QFile::encodeName(folder + "/").toStdString(), 1 << 16, 4096);
        EXPECT_FALSE(killed.path().empty());
        killed.kill();
        return QFile::decodeName(killed.path().c_str());
    };
    QTemporaryDir gone;
    const QString left = leave(pc.path()), goneFile = leave(gone.path());
    struct stat goneFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(gone.path()).constData(), &goneFolder), 0);
    ASSERT_TRUE(gone.remove());
    ASSERT_EQ(journalEntries().size(), 2);
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith('/')) state = qEnvironmentVariable("HOME") + "/.local/state";
    const QString journal = state + "/lumivo/leftovers";
    const QByteArray path = QFile::encodeName(journal), aside = QFile::encodeName(journal + ".aside");
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
    } spoils[] = {
        {"others may enter it", [&] { ::chmod(path.constData(), 0770); }, [&] { ::chmod(path.constData(), 0700); }},
        {"another user owns it", [&] { ::chown(path.constData(), 61002, 61002); }, [&] { ::chown(path.constData(), ::geteuid(), ::getegid()); }},
        {"a link", [&] { ::rename(path.constData(), aside.constData()); ::symlink(aside.constData(), path.constData()); },
         [&] { ::unlink(path.constData()); ::rename(aside.constData(), path.constData()); }},
    };
    for (const auto& s : spoils) {
        SCOPED_TRACE(s.what);
        s.spoil();
        seam::messageLog().clear();
        PrjRemoveLeftovers();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(left));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].contains(journal)) << messages()[0].toStdString();
        s.mend();
    }
    seam::messageLog().clear();
    PrjRemoveLeftovers();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(journalEntries(), QStringList());
    // Nothing is left of the ended writers, nor of the folder that is gone.
    for (const QString& name : journalNames()) {
        EXPECT_TRUE(!name.startsWith("w_") || name.contains(QString("_%1_").arg(::getpid()))) << name.toStdString();
        EXPECT_NE(name, QString("p-%1-%2").arg(goneFolder.st_dev).arg(goneFolder.st_ino));
    }
}

// A replacing download keeps what the old file was: its mode, its owner and group (the tests
// run as root, as a user's own program may), a link that named it stays a link to it, and a
// read-only list is refused with the message of the editors, the old bytes kept.
TEST_F(TransferEngine, AReplacingDownloadKeepsTheOldFilesNature) {
    if (!rootns::runHere(rootns::Needs::Owners, "a list another user owns")) return;
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath("kept.KFCTAB");
    const struct {
        const char* name;
        mode_t mode;
        bool linked;     // the name is a link to a list kept elsewhere
        uid_t owner;     // 0: the test's own
        bool replaced;   // else refused, "... is read only"
    } cases[] = {
        {"PRIVATE.KFCTAB", 0600, false, 0, true},
        {"READONLY.KFCTAB", 0444, false, 0, false},
        {"LINKED.KFCTAB", 0640, true, 0, true},
        {"THEIRS.KFCTAB", 0640, false, 61001, true},
    };
    trftest::Sim sim;
    for (const auto& c : cases) sim.put("kfactor", c.name, QByteArray("new ") + c.name);
    connect(sim);
    ModFileInit(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString named = pc.filePath(c.name);
        const QString real = c.linked ? kept : named;
        writeBytes(real, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        if (c.owner) {
            ASSERT_EQ(::chown(QFile::encodeName(real).constData(), c.owner, 61000), 0);
        }
        if (c.linked) {
            ASSERT_TRUE(QFile::link(real, named));
        }
        TrfListInstrument(list, ModelInfo.KindMask, true);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(TrfItemKey(list->topLevelItem(i)) == c.name);
        seam::messageLog().clear();
        seam::scriptMessages({seam::Press::Yes});
        TrfDownload(list, nullptr);
        EXPECT_EQ(QFileInfo(named).isSymLink(), c.linked);
        if (c.linked) {
            EXPECT_EQ(QFileInfo(named).symLinkTarget(), real);
        }
        EXPECT_EQ(read(real), c.replaced ? QByteArray("new ") + c.name : QByteArray("old"));
        EXPECT_EQ(modeOf(real), c.mode);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner ? c.owner : ::geteuid());
        if (c.owner) {
            EXPECT_EQ(st.st_gid, gid_t(61000));
        }
        const QStringList said = messages();
        if (c.replaced) {
            EXPECT_EQ(said.size(), 1) << said.join('|').toStdString();  // the question alone
            EXPECT_EQ(read(trash.filePath(QStringLiteral("Trash/files/") + QFileInfo(real).fileName())), "old");
            EXPECT_EQ(trashedFrom(trash.filePath(QStringLiteral("Trash/info/") + QFileInfo(real).fileName() + ".trashinfo")),
                      real);
        } else {
            EXPECT_EQ(said.value(1), named + " is read only");
        }
        EXPECT_TRUE(QDir(pc.path()).entryList({".download-*"}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(elsewhere.path()).entryList({".download-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// A list in a folder two users share through their group: its owner's download replaces it
// and it stays theirs, with its mode; the other member's download cannot give a file to its
// owner and leaves it as it was, saying so. Each runs as an ordinary user, as the program does.
TEST_F(TransferEngine, AListSharedInAGroupStaysItsOwners) {
    if (!rootns::runHere(rootns::Needs::Owners, "files of other users, and children run as them")) return;
    constexpr uid_t kOwner = 61001, kMember = 61002;
    constexpr gid_t kGroup = 61000;
    QTemporaryDir own;
    const QString shared = childrun::sharedFolder(own.path());
    const QString folder = shared + "/group", listPath = folder + "/G.KFCTAB";
    const struct {
        uid_t who;
        bool replaced;
    } cases[] = {{kMember, false}, {kOwner, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        if (!childrun::inChild()) {
            ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOwner, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
            writeBytes(listPath, "old");
            ASSERT_EQ(::chown(QFile::encodeName(listPath).constData(), kOwner, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(listPath).constData(), 0660), 0);
        }
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                EXPECT_EQ(::geteuid(), c.who);
                PcFolder = folder;
                trftest::Sim sim;
                sim.put("kfactor", "G.KFCTAB", "new");
                connect(sim);
                ModFileInit(2);
                TrfListInstrument(list, ModelInfo.KindMask, true);
                selectAll();
                seam::scriptMessages({seam::Press::Yes});
                TrfDownload(list, nullptr);
                return messages().join('|').toStdString();
            },
            {60, 0, false, {c.who, kGroup, kGroup}});
        EXPECT_TRUE(run.ended);
        const std::string asked = (listPath + " Exists\n\nOverwrite?").toStdString();
        EXPECT_EQ(run.answer, c.replaced ? asked : asked + "|Could not overwrite file G.KFCTAB");
        EXPECT_EQ(read(listPath), c.replaced ? QByteArray("new") : QByteArray("old"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(listPath).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0660));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"G.KFCTAB"});
        if (!childrun::inChild()) QFile::remove(listPath);
    }
}

// Every writer, as the tests run it (a download's name is one the instrument holds).
struct Writer {
    const char* name;
    std::function<bool(const QString&)> replace;  // false: it said it failed
    bool nameless = false;  // writes a new file without a name where the file system allows
};

using TextFn = void (*)(int16_t*, const char**);

std::vector<Writer> everyWriter(QTreeWidget* list) {
    return {
        {"T.KFCTAB",
         [list](const QString& path) {
             TrfListInstrument(list, ModelInfo.KindMask, true);
             for (int i = 0; i < list->topLevelItemCount(); ++i)
                 list->topLevelItem(i)->setSelected(TrfItemKey(list->topLevelItem(i)) == QFileInfo(path).fileName());
             seam::messageLog().clear();
             seam::scriptMessages({seam::Press::Yes, seam::Press::Yes});
             // A file of the name is asked about; anything more says the download failed.
             const qsizetype asked = QFileInfo::exists(path) ? 1 : 0;
             TrfDownload(list, nullptr);
             return qsizetype(seam::messageLog().size()) <= asked;
         }},
        {"page.txt", [](const QString& path) { return FileWriteWhole(path, "File-menu bytes"); }, true},
        {"screen.png",
         [](const QString& path) {
             return gdi::replaceFile(QFile::encodeName(path).toStdString(), reinterpret_cast<const uint8_t*>("picture"), 7);
         },
         true},
        {"Lumivo.ini",
         [](const QString& path) { return profile::writeString(QFile::encodeName(path).toStdString(), "Window", "Toolbar", "1"); },
         true},
        {"saved.MEMLST",
         [](const QString& path) {
             const QByteArray file = QFile::encodeName(path);
             const char* p = file.constData();
             int16_t error = 0;
             dynlib::bind<TextFn>("libDorvane.so", "MemoryListSaveFile")(&error, &p);
             return error == 0;
         }},
    };
}

// Root replaces a user's list, through every writer, in a folder that user may write, while
// the user swaps the new file's name for a link to a file only root may read: once the new
// file has its name (before the old file's attributes are given to it) and just before it
// takes the list's name (its sync). Root neither gives its mode to that file nor writes
// through the link, and the list's name is no link to it afterwards. So too for a user who
// replaces a list of their own in a folder another may write, with the link to the user's
// private file (the user's own process makes the swap there, to the same effect in a folder
// without the sticky bit). A user-space mount answers its own user only: there root makes
// the swap, and no user runs.
class ALinkPutInPlaceOfTheNewFile : public TransferEngine, public ::testing::WithParamInterface<VolumeKind> {};

TEST_P(ALinkPutInPlaceOfTheNewFile, IsNeverFollowed) {
    if (!volumeHere(GetParam()) || !rootns::runHere(rootns::Needs::Owners, "another user's swap")) return;
    constexpr uid_t kUser = 61001;
    constexpr gid_t kGroup = 61000;
    QTemporaryDir ownFolder;
    const QString own = childrun::sharedFolder(ownFolder.path());
    if (!childrun::inChild()) {
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    }
    const TestVolume volume(GetParam(), own);
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const bool fuse = GetParam() == VolumeKind::Fuse || GetParam() == VolumeKind::FuseNoAttributes;
    const QString folder = volume.root() + "/shared", privateFolder = own + "/private", secret = privateFolder + "/secret";
    if (!childrun::inChild()) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(privateFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(privateFolder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kUser, kGroup), 0);
    }
    const struct {
        const char* what;
        const char* call;  // the step or sync of the new file the swap comes before
        const char* with;  // what it is of ("": anything)
    } moments[] = {
        {"before the old file's attributes are given", "fsetxattr", "user.comment"},
        {"before the new file's sync", "fdatasync", ""},
    };
    int swaps = 0;
    for (const bool asUser : {false, true}) {
        if (asUser && fuse) continue;
        for (const auto& m : moments) {
            if (GetParam() == VolumeKind::FuseNoAttributes && std::strcmp(m.call, "fsetxattr") == 0) continue;
            for (size_t n = 0; n < everyWriter(list).size(); ++n) {
                const Writer w = everyWriter(list)[n];
                SCOPED_TRACE(std::string(asUser ? "as the user, " : "as root, ") + m.what + ", " + w.name);
                const QString path = folder + "/" + w.name;
                const uid_t secretOwner = asUser ? kUser : 0;
                if (!childrun::inChild()) {
                    QFile::remove(path);  // a link an earlier case left, should a writer have named it so
                    writeBytes(path, "[Window]\r\nToolbar=0\r\n");
                    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUser, kGroup), 0);
                    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
                    if (GetParam() != VolumeKind::FuseNoAttributes) {
                        ASSERT_EQ(::lsetxattr(QFile::encodeName(path).constData(), "user.comment", "kept", 4, 0), 0);
                    }
                    writeBytes(secret, "private");
                    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
                    ASSERT_EQ(::chown(QFile::encodeName(privateFolder).constData(), secretOwner, secretOwner ? kGroup : 0), 0);
                    ASSERT_EQ(::chown(QFile::encodeName(secret).constData(), secretOwner, secretOwner ? kGroup : 0), 0);
                }
                const auto run = [&, w] {
                    PcFolder = folder;
                    trftest::Sim sim;
                    readyForEveryWriter(sim);
                    std::string swapped;
                    // The file a sync or an attribute is for is told by its folder: a file made
                    // without a name keeps its first path for the system. The folder then holds
                    // one new file.
                    filesteps::gDeed = [&](const char* call, const char* from, const char* with) {
                        if (!swapped.empty() || std::strcmp(call, m.call) != 0 || (m.with[0] && std::strcmp(with, m.with) != 0) ||
                            QFileInfo(QFile::decodeName(from)).absolutePath() != QFileInfo(folder).canonicalFilePath())
                            return 0;
                        const QStringList made = QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden);
                        // A file written without a name gets one only once it is on the disk,
                        // just before the rename: there is no name to swap at this moment.
                        if (made.isEmpty() && w.nameless) {
                            swapped = "unnamed";
                            return 0;
                        }
                        if (made.size() != 1) {
                            swapped = "failed: new files " + made.join(' ').toStdString();
                            return 0;
                        }
                        swapped = QFile::encodeName(folder + "/" + made[0]).toStdString();
                        // As the user who may write the folder.
                        const bool root = ::geteuid() == 0;
                        if (root && !fuse) {
                            ::setfsgid(kGroup);
                            ::setfsuid(kUser);
                        }
                        const bool moved = ::rename(swapped.c_str(), QFile::encodeName(folder + "/moved-away").constData()) == 0 &&
                                           ::symlink(QFile::encodeName(secret).constData(), swapped.c_str()) == 0;
                        if (root) {
                            ::setfsuid(0);
                            ::setfsgid(0);
                        }
                        if (!moved) swapped = "failed: " + std::string(std::strerror(errno));
                        return 0;
                    };
                    everyWriter(list)[n].replace(path);
                    filesteps::gDeed = nullptr;
                    trftest::disconnect();
                    return swapped;
                };
                // A child repeats the test's steps up to its own run: root's runs are not its to make.
                const QStringList journalBefore = journalEntries();
                const std::string swapped = asUser                  ? childrun::runInChild(run, {60, 0, false, {kUser, kGroup}}).answer
                                            : childrun::inChild() ? std::string()
                                                                  : run();
                if (childrun::inChild()) continue;
                // The new file the user took away under another name keeps its entry in the
                // journal (where the file system has no attributes): it goes with the file below.
                for (const QString& entry : journalEntries())
                    if (!journalBefore.contains(entry)) QFile::remove(journalFolder() + "/" + entry);
                EXPECT_FALSE(swapped.empty()) << "the moment never came";
                EXPECT_FALSE(swapped.starts_with("failed")) << swapped;
                if (!swapped.empty() && swapped != "unnamed") ++swaps;
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
                EXPECT_EQ(st.st_uid, secretOwner);
                EXPECT_EQ(read(secret), QByteArray("private"));
                EXPECT_FALSE(QFileInfo(path).isSymLink());
                EXPECT_TRUE(QFileInfo(path).isFile());
                for (const QString& left :
                     QDir(folder).entryList({".download-*", "moved-away"}, QDir::AllEntries | QDir::Hidden | QDir::System))
                    QFile::remove(folder + "/" + left);
            }
        }
    }
    // The writers that fill a named file (the download, the list save) met the swap.
    if (!childrun::inChild()) {
        EXPECT_GE(swaps, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, ALinkPutInPlaceOfTheNewFile, everyVolume(), volumeTestName);

// A symbolic link on the path of a save, or under the file's own name, is followed where it is
// the saving user's own or the system's; one of another user only where it leads to what that
// user owns. Root's save and user A's, through every writer, along each road: refused ones
// leave the file the link leads to as it was and say which link and why; followed ones save
// there.
TEST_F(TransferEngine, ALinkOfAnotherUserLeadsASaveOnlyToWhatThatUserOwnsAsRoot) {
    if (::geteuid() != 0 && !childrun::inChild()) GTEST_SKIP() << "needs root: links and files of three users";
    constexpr uid_t kA = 61001, kB = 61002;
    constexpr gid_t kGroup = 61000;
    QTemporaryDir ownFolder;
    const QString base = childrun::sharedFolder(ownFolder.path());
    const QString rootOnly = base + "/root-only", folderB = base + "/b", ownB = base + "/b-own", drop = base + "/drop",
                  privateA = base + "/a-private", group = base + "/group";
    if (!childrun::inChild()) {
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        const struct {
            QString folder;
            uid_t owner;
            mode_t mode;
        } folders[] = {{rootOnly, 0, 0700}, {folderB, kB, 0755},  {ownB, kB, 0755},
                       {drop, kB, 0777},    {privateA, kA, 0700}, {group, 0, 02775}};
        for (const auto& f : folders) {
            ASSERT_TRUE(QDir().mkpath(f.folder));
            ASSERT_EQ(::chown(QFile::encodeName(f.folder).constData(), f.owner, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(f.folder).constData(), f.mode), 0);
        }
    }
    const struct {
        const char* what;
        uid_t saver;
        QString link, linkedTo;  // the link (owned by B) and its text
        QString at;              // the folder the save reaches when followed
        bool name;               // the link stands for the file's own name (else for its folder)
        bool followed;
    } roads[] = {
        {"root's save into B's folder through B's link to root's file", 0, folderB + "/%1", rootOnly + "/%1", rootOnly, true,
         false},
        {"A's save into B's drop folder through B's link to A's private file", kA, drop + "/%1", privateA + "/%1", privateA,
         true, false},
        {"root's save through B's link of a folder to root's", 0, folderB + "/via", rootOnly, rootOnly, false, false},
        {"root's save through B's link to B's own file", 0, folderB + "/%1", ownB + "/%1", ownB, true, true},
        {"A's save through a colleague's link in a shared group folder", kA, group + "/current", group + "/run42",
         group + "/run42", false, true},
    };
    for (const auto& road : roads) {
        for (size_t n = 0; n < everyWriter(list).size(); ++n) {
            const Writer w = everyWriter(list)[n];
            SCOPED_TRACE(std::string(road.what) + ", " + w.name);
            const QString link = road.name ? QString(road.link).arg(w.name) : road.link, file = road.at + "/" + w.name;
            const QString path = road.name ? link : link + "/" + w.name;
            // A file of the link's own target is there to be replaced, but for the group's
            // new run, where A makes it.
            const bool existing = road.at != group + "/run42";
            const uid_t fileOwner = road.at == rootOnly ? 0 : road.at == privateA ? kA : kB;
            if (!childrun::inChild()) {
                QFile::remove(link);
                QFile::remove(file);
                if (road.at == group + "/run42") {
                    ASSERT_TRUE(QDir().mkpath(road.at));
                    ASSERT_EQ(::chown(QFile::encodeName(road.at).constData(), kB, kGroup), 0);
                    ASSERT_EQ(::chmod(QFile::encodeName(road.at).constData(), 02775), 0);
                }
                if (existing) {
                    writeBytes(file, "[Window]\r\nToolbar=0\r\n");
                    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), fileOwner, kGroup), 0);
                    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
                }
                const QString text = road.name ? QString(road.linkedTo).arg(w.name) : road.linkedTo;
                ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
                ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kB, kGroup), 0);
            }
            const auto run = [&, w] {
                PcFolder = QFileInfo(path).absolutePath();
                trftest::Sim sim;
                readyForEveryWriter(sim);
                const bool said = everyWriter(list)[n].replace(path);
                trftest::disconnect();
                return std::string(said ? "done" : "failed") + "|" + downloads::failureNote(EACCES) + "|" +
                       messages().join('|').toStdString();
            };
            const std::string outcome = road.saver != 0        ? childrun::runInChild(run, {60, 0, false, {kA, kGroup}}).answer
                                        : childrun::inChild() ? std::string()
                                                              : run();
            if (childrun::inChild()) continue;
            const QByteArray now = QFileInfo::exists(file) ? read(file) : QByteArray("<none>");
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            if (road.followed) {
                EXPECT_TRUE(outcome.starts_with("done|")) << outcome;
                EXPECT_NE(now, QByteArray("<none>"));
                EXPECT_NE(now, QByteArray("[Window]\r\nToolbar=0\r\n"));
            } else {
                EXPECT_EQ(now, QByteArray("[Window]\r\nToolbar=0\r\n"));
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
                EXPECT_EQ(st.st_uid, fileOwner);
                EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
                // Said, with the link named: the note the writer left, and the download's
                // message.
                const std::string named = QFile::encodeName(QFileInfo(link).absoluteFilePath()).toStdString();
                // The list library keeps its note to itself (its codes cannot carry it): the
                // editor's save says it, below.
                const bool noted = std::strcmp(w.name, "saved.MEMLST") != 0;
                EXPECT_TRUE(outcome.starts_with(noted ? "failed|the link " + named + " is user 61002's" : "failed|"))
                    << outcome;
                if (std::strcmp(w.name, "T.KFCTAB") == 0) {
                    EXPECT_NE(outcome.find("|Could not overwrite file T.KFCTAB\n\nthe link " + named), std::string::npos)
                        << outcome;
                }
                if (!noted && road.saver == 0) {
                    seam::messageLog().clear();
                    EXPECT_FALSE(EdSaveLibraryListFile(path, 3, -1));
                    const QStringList said = messages();
                    EXPECT_EQ(said.size(), 1);
                    EXPECT_TRUE(said.value(0).startsWith("Error writing to file " + path + "\n\nthe link " + QFileInfo(link).absoluteFilePath()))
                        << said.join('|').toStdString();
                    EXPECT_EQ(read(file), QByteArray("[Window]\r\nToolbar=0\r\n"));
                }
            }
            EXPECT_EQ(QDir(road.at).entryList({".download-*"}, QDir::Files | QDir::Hidden), QStringList());
            QFile::remove(link);
        }
    }
}

// An upload reads its file as a save finds it: root's upload from B's folder through B's link
// to a file only root may read sends nothing and says which link and why; through B's link to
// B's own file it sends that file.
TEST_F(TransferEngine, AnUploadReadsThroughAnotherUsersLinkOnlyWhatThatUserOwnsAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: links and files of another user";
    constexpr uid_t kB = 61002;
    const QString base = QDir::cleanPath(pc.path()), folderB = base + "/b", rootOnly = base + "/root-only",
                  ownB = base + "/b-own";
    for (const QString& f : {folderB, rootOnly, ownB}) {
        ASSERT_TRUE(QDir().mkpath(f));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
    for (const QString& f : {folderB, ownB}) {
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), kB, kB), 0);
    }
    const struct {
        const char* what;
        QString target;
        uid_t owner;  // the target's
        bool sent;
    } cases[] = {
        {"to a root-only file", rootOnly + "/U.KFCTAB", 0, false},
        {"to B's own file", ownB + "/U.KFCTAB", kB, true},
    };
    trftest::Sim sim;
    connect(sim);
    ModFileInit(2);
    PcFolder = folderB;
    const QString link = folderB + "/U.KFCTAB";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(c.target, "the list");
        ASSERT_EQ(::chown(QFile::encodeName(c.target).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(c.target).constData(), 0600), 0);
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(c.target).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kB, kB), 0);
        sim.clearLog();
        seam::messageLog().clear();
        list->clear();
        TrfAddFileItem(list, "U.KFCTAB", 2020, 1, 1, 0, 0, 0);
        selectAll();
        seam::scriptMessages({seam::Press::Yes});
        TrfUpload(list, nullptr);
        EXPECT_EQ(sim.get("kfactor", "U.KFCTAB"), c.sent ? QByteArray("the list") : QByteArray());
        if (c.sent) {
            EXPECT_EQ(messages(), QStringList());
        } else {
            EXPECT_EQ(messages(), QStringList{"Could not open file " + link + ".\n\nthe link " + link +
                                              " is user 61002's and leads to root's: a link of another user is "
                                              "followed only to what that user owns"});
        }
    }
}

// A file system that keeps no modes (a FAT volume in user space) refuses every fchmod, even of
// the mode a file has. No writer refuses to replace a file there for it: the new file is given
// a mode only where it differs, and where even that is refused it keeps the one it was made
// with, which is the old file's owner's alone.
TEST_F(TransferEngine, AFileSystemThatKeepsNoModesRefusesNoReplace) {
    const struct {
        int error;
        mode_t mode;  // the old file's
    } cases[] = {{ENOSYS, 0600}, {ENOSYS, 0644}, {EOPNOTSUPP, 0600}, {EPERM, 0600}, {EPERM, 0664}};
    const QString folder = QDir::cleanPath(pc.path());
    for (const auto& c : cases) {
        for (size_t n = 0; n < everyWriter(list).size(); ++n) {
            const Writer w = everyWriter(list)[n];
            SCOPED_TRACE(std::string(std::strerror(c.error)) + ", mode " + std::to_string(c.mode) + ", " + w.name);
            const QString path = folder + "/" + w.name;
            writeBytes(path, "[Window]\r\nToolbar=0\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
            trftest::Sim sim;
            readyForEveryWriter(sim);
            int refused = 0;
            filesteps::gDeed = [&](const char* call, const char*, const char*) {
                if (std::strcmp(call, "fchmod") != 0) return 0;
                ++refused;
                return c.error;
            };
            EXPECT_TRUE(everyWriter(list)[n].replace(path)) << messages().join('|').toStdString();
            filesteps::gDeed = nullptr;
            trftest::disconnect();
            EXPECT_NE(read(path), QByteArray("[Window]\r\nToolbar=0\r\n"));
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
            // A mode that is already right is not given again.
            if (c.mode == 0600) {
                EXPECT_EQ(refused, 0);
            }
            EXPECT_EQ(QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

// A folder on the path of a list is put aside for a link to a private folder (one only root
// may enter, or the user's own 0700 one) while a writer is between two of its steps: by the
// user who owns the folders, while root replaces that user's list, and by the user's own
// process (to the same effect as another user in a group folder without the sticky bit) while
// the user saves. The file of the list's name in the private folder stays as it was, and a
// writer that met the swap before its last step says it failed; one that met it at the rename
// itself (past its last look) has put the list where it began. A list saved new, swapped before
// its sync, is neither in the private folder nor, said done, in the folder put aside.
TEST_F(TransferEngine, AFolderOnThePathSwappedForALinkMeanwhileSendsNoWriterElsewhere) {
    if (!rootns::runHere(rootns::Needs::Owners, "another user's swaps")) return;
    constexpr uid_t kUser = 61001;
    constexpr gid_t kGroup = 61000;
    QTemporaryDir ownFolder;
    const QString own = childrun::sharedFolder(ownFolder.path());
    const QString top = own + "/shared/top", folder = top + "/sub", privateTop = own + "/private/top";
    if (!childrun::inChild()) {
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(privateTop + "/sub"));
        for (const QString& f : {own + "/shared", top, folder}) {
            ASSERT_EQ(::chown(QFile::encodeName(f).constData(), kUser, kGroup), 0);
        }
    }
    const struct {
        const char* what;
        const char* call;  // the step or sync of the writer in the folder the swap comes before
        bool last;         // the rename itself: past the writer's last look
    } moments[] = {{"before the new file's sync", "fdatasync", false}, {"at the rename", "rename", true}};
    const struct {
        const char* what;
        QString swapped, linkedTo;
    } levels[] = {{"the list's folder", folder, privateTop + "/sub"}, {"the folder above it", top, privateTop}};
    for (const bool asUser : {false, true}) {
        const uid_t secretOwner = asUser ? kUser : 0;
        for (const auto& m : moments) {
            for (const auto& level : levels) {
                // The user's own runs: one moment and level tell it, each a process of its own.
                if (asUser && (m.last || &level != &levels[0])) continue;
                // A list replaced, and one saved new (the moment before its sync only: the
                // new file's last step is no rename).
                for (const bool existing : {true, false}) {
                if (!existing && m.last) continue;
                for (size_t n = 0; n < everyWriter(list).size(); ++n) {
                    const Writer w = everyWriter(list)[n];
                    SCOPED_TRACE(std::string(asUser ? "as the user, " : "as root, ") + m.what + ", " + level.what + ", " + w.name +
                                 (existing ? ", replacing" : ", new"));
                    const QString path = folder + "/" + w.name, secret = privateTop + "/sub/" + w.name;
                    const QString movedAway = QFileInfo(level.swapped).absolutePath() + "/moved-away";
                    // Where the list's folder is while the swap stands.
                    const QString putAside = level.swapped == folder ? movedAway : movedAway + "/sub";
                    if (!childrun::inChild()) {
                        QFile::remove(path);
                        QFile::remove(secret);
                        if (existing) {
                            writeBytes(path, "[Window]\r\nToolbar=0\r\n");
                            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUser, kGroup), 0);
                            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
                            writeBytes(secret, "private");
                            ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
                        }
                        ASSERT_EQ(::chmod(QFile::encodeName(own + "/private").constData(), 0700), 0);
                        for (const QString& f : {own + "/private", privateTop, privateTop + "/sub"}) {
                            ASSERT_EQ(::chown(QFile::encodeName(f).constData(), secretOwner, secretOwner ? kGroup : 0), 0);
                        }
                        if (existing) {
                            ASSERT_EQ(::chown(QFile::encodeName(secret).constData(), secretOwner, secretOwner ? kGroup : 0), 0);
                        }
                    }
                    const auto run = [&, w] {
                        PcFolder = folder;
                        trftest::Sim sim;
                        readyForEveryWriter(sim);
                        std::string swapped;
                        const QString inFolder = QFileInfo(folder).canonicalFilePath();
                        filesteps::gDeed = [&](const char* call, const char* from, const char*) {
                            if (!swapped.empty() || std::strcmp(call, m.call) != 0 ||
                                QFileInfo(QFile::decodeName(from)).absolutePath() != inFolder)
                                return 0;
                            // As the user who owns the folders.
                            const bool root = ::geteuid() == 0;
                            if (root) {
                                ::setfsgid(kGroup);
                                ::setfsuid(kUser);
                            }
                            const bool moved = ::rename(QFile::encodeName(level.swapped).constData(),
                                                        QFile::encodeName(movedAway).constData()) == 0 &&
                                               ::symlink(QFile::encodeName(level.linkedTo).constData(),
                                                         QFile::encodeName(level.swapped).constData()) == 0;
                            if (root) {
                                ::setfsuid(0);
                                ::setfsgid(0);
                            }
                            swapped = moved ? "swapped" : "failed: " + std::string(std::strerror(errno));
                            return 0;
                        };
                        const bool said = everyWriter(list)[n].replace(path);
                        filesteps::gDeed = nullptr;
                        trftest::disconnect();
                        return swapped + (said ? " and done" : " and failed");
                    };
                    const std::string outcome = asUser                ? childrun::runInChild(run, {60, 0, false, {kUser, kGroup}}).answer
                                                : childrun::inChild() ? std::string()
                                                                      : run();
                    if (childrun::inChild()) continue;
                    EXPECT_TRUE(outcome.starts_with("swapped")) << outcome;
                    if (!m.last) {
                        EXPECT_EQ(outcome, "swapped and failed");
                    }
                    if (existing) {
                        struct stat st {};
                        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
                        EXPECT_EQ(read(secret), QByteArray("private"));
                        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
                        EXPECT_EQ(st.st_uid, secretOwner);
                        EXPECT_EQ(QDir(privateTop + "/sub").entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                                  QStringList());
                    } else {
                        // Neither in the private folder nor, said done, in the folder put aside.
                        EXPECT_FALSE(QFileInfo::exists(secret));
                        EXPECT_FALSE(QFileInfo::exists(putAside + "/" + w.name));
                    }
                    // The folders as they were, for the next writer.
                    QFile::remove(level.swapped);
                    ::rename(QFile::encodeName(movedAway).constData(), QFile::encodeName(level.swapped).constData());
                    for (const QString& left : QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden | QDir::System))
                        QFile::remove(folder + "/" + left);
                }
                }
            }
        }
    }
}

// A file that another program saves under the name while a writer makes a new file of it
// (just before the new file takes the name) is an existing file: no writer puts the new one
// in its place, on file systems that make files without a name and exchange names and on ones
// that do neither; the File-menu writer says the file exists.
class ANameThatComesMeanwhile : public TransferEngine, public ::testing::WithParamInterface<VolumeKind> {};

TEST_P(ANameThatComesMeanwhile, IsAnExistingFileNoWriterReplaces) {
    if (!volumeHere(GetParam())) return;
    QTemporaryDir own;
    const TestVolume volume(GetParam(), own.path());
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QString folder = volume.root() + "/pc";
    ASSERT_TRUE(QDir().mkpath(folder));
    PcFolder = folder;
    trftest::Sim sim;
    readyForEveryWriter(sim);
    for (const Writer& w : everyWriter(list)) {
        SCOPED_TRACE(w.name);
        const QString path = folder + "/" + w.name;
        bool came = false;
        filesteps::gDeed = [&](const char* call, const char*, const char* to) {
            const std::string c = call;
            if (came || (c != "linkat" && c != "link" && c != "rename" && c != "renameat2") ||
                QFileInfo(QFile::decodeName(to)).fileName() != w.name)
                return 0;
            came = true;
            writeBytes(path, "came meanwhile");
            return 0;
        };
        w.replace(path);
        filesteps::gDeed = nullptr;
        EXPECT_TRUE(came) << "the new file never took its name";
        EXPECT_EQ(read(path), QByteArray("came meanwhile"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{w.name});
        EXPECT_EQ(journalEntries(), QStringList());
        QFile::remove(path);
    }
    // The File-menu writer's own words.
    const QString page = folder + "/page.txt";
    filesteps::gDeed = [&](const char* call, const char*, const char* to) {
        if (QFileInfo(QFile::decodeName(to)).fileName() == "page.txt" && !QFileInfo::exists(page) && std::strcmp(call, "unlink") != 0)
            writeBytes(page, "came meanwhile");
        return 0;
    };
    QString why;
    EXPECT_FALSE(FileWriteWhole(page, "File-menu bytes", &why));
    filesteps::gDeed = nullptr;
    EXPECT_EQ(why, page + ": " + QString::fromLocal8Bit(std::strerror(EEXIST)));
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, ANameThatComesMeanwhile, everyVolume(), volumeTestName);

// A file replaced in a folder whose default access list lets another user read what is made
// there keeps what the file had: one with no access list of its own gets none (user nobody
// still cannot read a private list), one with its own keeps exactly that, through every writer
// on every file system that keeps access lists.
class AReplacedFileInAFolderWithADefaultAccessList : public TransferEngine, public ::testing::WithParamInterface<VolumeKind> {};

TEST_P(AReplacedFileInAFolderWithADefaultAccessList, KeepsItsOwnAccessListAndTakesNoneOfTheFolders) {
    if (!volumeHere(GetParam())) return;
    QTemporaryDir own;
    const TestVolume volume(GetParam(), own.path());
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QString folder = volume.root() + "/pc";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(QProcess::execute("setfacl", {"-m", "d:u:nobody:rw-,d:m::rw-", folder}), 0) << "no default access list";
    PcFolder = folder;
    trftest::Sim sim;
    readyForEveryWriter(sim);
    for (const bool ownList : {false, true}) {
        for (const Writer& w : everyWriter(list)) {
            SCOPED_TRACE(std::string(w.name) + (ownList ? ", with its own access list" : ", with none"));
            const QString path = writeBytes(folder + "/" + w.name, "[Window]\r\nToolbar=0\r\n");
            ASSERT_EQ(QProcess::execute("setfacl", {"-b", path}), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            if (ownList) {
                ASSERT_EQ(QProcess::execute("setfacl", {"-m", "g:4242:r--,m::r--", path}), 0);
            }
            const std::string before = aclOf(path);
            ASSERT_NE(before, "");
            EXPECT_TRUE(w.replace(path)) << messages().join('|').toStdString();
            EXPECT_EQ(aclOf(path), before);
            EXPECT_EQ(modeOf(path), mode_t(0640));
            EXPECT_EQ(QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "cat", path}) == 0,
                      false)
                << "nobody reads the list";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, AReplacedFileInAFolderWithADefaultAccessList,
                         ::testing::Values(VolumeKind::Own, VolumeKind::Tmpfs),
                         [](const auto& info) { return std::string(volumeName(info.param)); });

// Where the trash's file system gives the old list no second name (as one without hard links),
// the trash keeps a copy of it as it was: its bytes, its mode, and its owner and group, which
// the tests (run as root, as under sudo) may give; the new list takes the name.
TEST_F(TransferEngine, WithoutHardLinksTheTrashKeepsACopyOfTheOldListAsItWas) {
    if (!rootns::runHere(rootns::Needs::Owners, "a list another user owns")) return;
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;  // 0: the test's own
        gid_t group;
    } cases[] = {
        {"OWN.KFCTAB", 0640, 0, 0},
        {"THEIRS.KFCTAB", 0604, 61001, 61000},
    };
    trftest::Sim sim;
    for (const auto& c : cases) sim.put("kfactor", c.name, QByteArray("new ") + c.name);
    connect(sim);
    ModFileInit(2);
    const QString files = trash.filePath("Trash/files/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pcFile(c.name, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        if (c.owner) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, c.group), 0);
        }
        struct stat old {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
        bool refused = false;
        // The old list's second name is refused; the copy, a file of ours, gets its name, and
        // only once whole (a kill before leaves no empty copy under it).
        QByteArray copyAtItsName = "never named";
        filesteps::gDeed = [&](const char* call, const char* from, const char* to) {
            if (std::strcmp(call, "linkat") == 0 && QFile::decodeName(to).startsWith(files) &&
                !std::string_view(from).starts_with("/proc/self/fd/")) {
                refused = true;
                return EPERM;
            }
            if (QFile::decodeName(to) == files + c.name) copyAtItsName = read(QFile::decodeName(from));
            return 0;
        };
        TrfListInstrument(list, ModelInfo.KindMask, true);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(TrfItemKey(list->topLevelItem(i)) == c.name);
        seam::messageLog().clear();
        seam::scriptMessages({seam::Press::Yes});
        TrfDownload(list, nullptr);
        filesteps::gDeed = nullptr;
        EXPECT_TRUE(refused) << "the trash never asked for a second name";
        EXPECT_EQ(copyAtItsName, QByteArray("old"));
        EXPECT_EQ(messages().size(), 1) << messages().join('|').toStdString();  // the question alone
        EXPECT_EQ(read(path), QByteArray("new ") + c.name);
        struct stat kept {};
        ASSERT_EQ(::lstat(QFile::encodeName(files + c.name).constData(), &kept), 0);
        EXPECT_TRUE(S_ISREG(kept.st_mode));
        EXPECT_EQ(read(files + c.name), QByteArray("old"));
        EXPECT_EQ(kept.st_mode & 07777, c.mode);
        EXPECT_EQ(kept.st_uid, old.st_uid);
        EXPECT_EQ(kept.st_gid, old.st_gid);
        EXPECT_EQ(trashedFrom(trash.filePath(QStringLiteral("Trash/info/") + c.name + ".trashinfo")), path);
    }
}

// A move to the trash killed between its record and the file's move leaves a record with no
// file: the next start removes it, and no record that is not ours.
TEST_F(TransferEngine, TheStartRemovesATrashRecordWhoseFileNeverCame) {
    QTemporaryDir own;
    const QString shared = childrun::sharedFolder(own.path());
    const QString folder = shared + "/pc", data = shared + "/data", report = shared + "/killed-at";
    const QString info = data + "/Trash/info";
    if (!childrun::inChild()) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(info));
        writeBytes(folder + "/a.MEMLST", "a");
        // The user's own record without a file (another program's, or one the user keeps).
        writeBytes(info + "/b.MEMLST.trashinfo", "[Trash Info]\nPath=/nowhere/b.MEMLST\n");
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    PcFolder = folder;
    const childrun::Outcome run = childrun::runInChild(
        [&] {
            ModFileInit(3);
            TrfListPc(list, ModelInfo.KindMask, true);
            selectAll();
            filesteps::killBeforeStep(1, report.toStdString(), "rename");
            TrfDeletePc(list, nullptr);
            return std::string("not killed");
        },
        {60});
    EXPECT_FALSE(run.ended);
    EXPECT_TRUE(read(report).startsWith("rename " + QFile::encodeName(folder) + "/a.MEMLST")) << read(report).toStdString();
    EXPECT_EQ(QDir(info).entryList(QDir::Files), QStringList({"a.MEMLST.trashinfo", "b.MEMLST.trashinfo"}));

    const QString appFolder = AppInfo.AppFolder;
    AppInfo.AppFolder = own.path() + "/";
    PrjRemoveLeftovers();
    AppInfo.AppFolder = appFolder;
    EXPECT_EQ(QDir(info).entryList(QDir::Files), QStringList{"b.MEMLST.trashinfo"});
    EXPECT_EQ(read(folder + "/a.MEMLST"), QByteArray("a"));

    // Deleted again, the file gets its own name in the trash.
    ModFileInit(3);
    TrfListPc(list, ModelInfo.KindMask, true);
    selectAll();
    TrfDeletePc(list, nullptr);
    EXPECT_EQ(QDir(data + "/Trash/files").entryList(QDir::Files), QStringList{"a.MEMLST"});
    EXPECT_EQ(trashedFrom(info + "/a.MEMLST.trashinfo"), folder + "/a.MEMLST");
}

}  // namespace

TEST_F(TransferEngine, UploadsEveryKindAsOneDefiniteLengthBlock) {
    for (const TransferKind& k : kTransferKinds) {
        trftest::Sim sim;
        connect(sim);
        ModFileInit(k.kind);
        const QByteArray data = payload(500 + k.kind);
        const QString local = pcFile(k.name, data);
        TrfAddFileItem(list, k.name, 2020, 1, 2, 3, 4, 5);
        selectAll();
        // Single lists always count as present: the one-list question comes first.
        if (k.kind == 1 || k.kind == 3 || k.kind == 4) seam::scriptMessages({seam::Press::Yes});
        Recorder progress;
        TrfUpload(list, &progress);
        list->clear();
        const QStringList lines = sim.received();
        const bool named = k.kind == 2 || k.kind == 6;
        ASSERT_EQ(lines.size(), named ? 2 : 1) << lines.join('|').toStdString();
        if (named) {
            EXPECT_EQ(lines[0], QString::fromLatin1(k.catalog)) << k.name;
        }
        QString errors;
        const QByteArray framed = trftest::runPython(
            kBlockJudge, {sim.logPath(), QString::number(lines.size() - 1), local}, &errors);
        const QString quotedName = named ? QStringLiteral(" \"") + k.name + "\", " : QStringLiteral(" ");
        EXPECT_EQ(framed.toStdString(),
                  (QString::fromLatin1(kPutHeaders[k.kind]) + quotedName + "<block>;*WAI;:SYST:ERR:CODE?").toStdString())
            << errors.toStdString();
        const QString stored = named ? QString::fromLatin1(k.name) : sim.names(k.simKind).value(0);
        EXPECT_EQ(sim.get(k.simKind, stored), data) << k.name;
        EXPECT_EQ(progress.value, 1);
        const QStringList asked = messages();
        if (named) EXPECT_TRUE(asked.isEmpty());
        else ASSERT_EQ(asked.size(), 1);
        seam::messageLog().clear();
        trftest::disconnect();
    }
}

TEST_F(TransferEngine, ReplacingANamedListDeletesTheInstrumentsCopyFirst) {
    // Three tables on both sides; Yes to all at the first question replaces the other two
    // without asking; each replacement is catalog look-up, delete, then the new block.
    trftest::Sim sim;
    for (const char* n : {"A.KFCTAB", "B.KFCTAB", "C.KFCTAB"}) {
        sim.put("kfactor", n, "old");
        pcFile(n, QByteArray("new ") + n);
        TrfAddFileItem(list, n, 2020, 1, 1, 0, 0, 0);
    }
    connect(sim);
    ModFileInit(2);
    selectAll();
    seam::scriptMessages({seam::Press::YesToAll});
    TrfUpload(list, nullptr);
    EXPECT_EQ(messages(), QStringList{"A.KFCTAB Exists\n\nOverwrite?"});
    QStringList commands;
    for (const QString& line : sim.received()) commands << line.section(QLatin1Char('#'), 0, 0);
    QStringList want;
    for (const char* n : {"A.KFCTAB", "B.KFCTAB", "C.KFCTAB"})
        want << "ROUT:PATH:KFAC:CONF:CAT?" << QString("ROUT:PATH:KFAC:DEL \"%1\"").arg(n) << "SYST:ERR:CODE?"
             << QString("ROUT:PATH:KFAC:CONF \"%1\", ").arg(n);
    EXPECT_EQ(commands.join('|').toStdString(), want.join('|').toStdString());
    for (const char* n : {"A.KFCTAB", "B.KFCTAB", "C.KFCTAB"}) EXPECT_EQ(sim.get("kfactor", n), QByteArray("new ") + n);
    EXPECT_EQ(YesToAll, 0);  // a following series asks again

    // Cancel and No skip only their own row.
    sim.clearLog();
    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::Cancel, seam::Press::No, seam::Press::Yes});
    for (const char* n : {"A.KFCTAB", "B.KFCTAB", "C.KFCTAB"}) pcFile(n, QByteArray("newer ") + n);
    TrfUpload(list, nullptr);
    EXPECT_EQ(messages().size(), 3);
    EXPECT_EQ(sim.get("kfactor", "A.KFCTAB"), QByteArray("new A.KFCTAB"));
    EXPECT_EQ(sim.get("kfactor", "B.KFCTAB"), QByteArray("new B.KFCTAB"));
    EXPECT_EQ(sim.get("kfactor", "C.KFCTAB"), QByteArray("newer C.KFCTAB"));
}

TEST_F(TransferEngine, TheInstrumentHoldsOneListOfThreeKinds) {
    const struct {
        FileKind kind;
        const char* file;
        const char* question;
    } cases[] = {
        {1, "A.ANTLST", "Only 1 antenna list can exist on the instrument.\nDo you want to overwrite the antenna list by A.ANTLST?"},
        {3, "M.MEMLST", "Only 1 memory list can exist on the instrument.\nDo you want to overwrite the memory list by M.MEMLST?"},
        {4, "S.SUPLST", "Only 1 suppress list can exist on the instrument.\nDo you want to overwrite the suppress list by S.SUPLST?"},
    };
    trftest::Sim sim;  // holds no list at all: the question still comes
    connect(sim);
    for (const auto& c : cases) {
        ModFileInit(c.kind);
        list->clear();
        pcFile(c.file, "x");
        TrfAddFileItem(list, c.file, 2020, 1, 1, 0, 0, 0);
        selectAll();
        seam::messageLog().clear();
        seam::scriptMessages({seam::Press::No});
        Recorder progress;
        TrfUpload(list, &progress);
        EXPECT_EQ(messages(), QStringList{c.question});
        EXPECT_EQ(progress.value, 1);  // No counts the row as done
        EXPECT_TRUE(sim.received().isEmpty()) << c.file;
        // Deleting such a list on the instrument is refused for every row, nothing sent.
        seam::messageLog().clear();
        TrfDeleteInstrument(list, nullptr);
        EXPECT_EQ(messages(), QStringList{QString("Instrument can't delete %1").arg(c.file)});
        EXPECT_TRUE(sim.received().isEmpty());
    }
}

TEST_F(TransferEngine, DeletesNamedListsOnTheInstrument) {
    trftest::Sim sim;
    sim.put("kfactor", "T1.KFCTAB", "a");
    sim.put("corrset", "C1.BIN", "b");
    connect(sim);
    const struct {
        FileKind kind;
        const char* name;
        const char* command;
        const char* simKind;
    } cases[] = {{2, "T1.KFCTAB", "ROUT:PATH:KFAC:DEL \"T1.KFCTAB\"|SYST:ERR:CODE?", "kfactor"},
                 {6, "C1.BIN", "SENS:CORR:ANT:CONF:DEL \"C1.BIN\"|SYST:ERR:CODE?", "corrset"}};
    for (const auto& c : cases) {
        ModFileInit(c.kind);
        list->clear();
        TrfAddFileItem(list, c.name, 2020, 1, 1, 0, 0, 0);
        TrfAddFileItem(list, "Gone.KFCTAB", 2020, 1, 1, 0, 0, 0);
        selectAll();
        sim.clearLog();
        seam::messageLog().clear();
        TrfDeleteInstrument(list, nullptr);
        EXPECT_EQ(sim.received().mid(0, 2).join('|').toStdString(), c.command);
        EXPECT_TRUE(sim.names(c.simKind).isEmpty());
        // The instrument refuses the missing one: reported, the series went on.
        EXPECT_EQ(messages(), QStringList{"Instrument can't delete Gone.KFCTAB"});
    }
}

TEST_F(TransferEngine, DownloadedTablesCarryTheCatalogTimeInEveryLocale) {
    trftest::Sim sim;
    const QString t = sim.put("kfactor", "T1.KFCTAB", "table");
    trftest::setTime(t, 2009, 3, 7, 14, 5, 9);
    const QString m = sim.put("memory", "M.MEMLST", "memory");
    trftest::setTime(m, 2009, 3, 7, 14, 5, 9);
    connect(sim);
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(locale);
        for (FileKind kind : {FileKind(2), FileKind(3)}) {
            ModFileInit(kind);
            TrfListInstrument(list, ModelInfo.KindMask, true);
            ASSERT_EQ(list->topLevelItemCount(), 1);
            selectAll();
            const QString local = pc.filePath(list->topLevelItem(0)->text(0));
            QFile::remove(local);
            TrfDownload(list, nullptr);
            const QDateTime when = QFileInfo(local).lastModified();
            if (kind == 2) EXPECT_EQ(when, QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9))) << locale.name().toStdString();
            else EXPECT_GT(when.date().year(), 2020);  // a memory list keeps the download time
        }
    }
    QLocale::setDefault(saved);
}

// The catalog's time goes to the downloaded table before it takes its name: a link to a
// private file that is renamed over the new name as soon as it has it (by another user of a
// folder both may write, or by anything of the user's own) does not get the instrument's time,
// whether the download makes a new file or replaces one. The file that had the name at that
// moment already had the time.
TEST_F(TransferEngine, ADownloadsTimeGoesToItsOwnFileNotToALinkRenamedOverItsName) {
    trftest::Sim sim;
    const QString onInstrument = sim.put("kfactor", "T.KFCTAB", "table");
    trftest::setTime(onInstrument, 2001, 1, 1, 0, 0, 0);
    connect(sim);
    ModFileInit(2);
    const QString folder = QDir::cleanPath(pc.path()), local = folder + "/T.KFCTAB";
    QTemporaryDir privateFolder;
    const QString secret = privateFolder.filePath("secret"), link = folder + "/swap";
    const QDateTime instrumentTime(QDate(2001, 1, 1), QTime(0, 0));
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a table" : "a new table");
        QFile::remove(local);
        if (replacing) writeBytes(local, "old table");
        writeBytes(secret, "private");
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        trftest::setTime(secret, 2015, 6, 1, 12, 0, 0);
        const QString secretTime = QFileInfo(secret).lastModified().toString(Qt::ISODate);
        ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(link).constData()), 0);
        // The step after the one that gives the table its name: the swap comes then.
        bool named = false;
        QString swapped;
        filesteps::gDeed = [&](const char*, const char*, const char* to) {
            if (!swapped.isEmpty()) return 0;
            if (!named) {
                named = QFileInfo(QFile::decodeName(to)).absoluteFilePath() == QFileInfo(local).absoluteFilePath();
                return 0;
            }
            const QFileInfo had(local);
            swapped = !had.isFile() || had.isSymLink() ? QStringLiteral("no file under the name")
                                                       : had.lastModified().toString(Qt::ISODate);
            if (::rename(QFile::encodeName(link).constData(), QFile::encodeName(local).constData()) != 0)
                swapped = "failed: " + QString::fromLocal8Bit(std::strerror(errno));
            return 0;
        };
        TrfListInstrument(list, ModelInfo.KindMask, true);
        selectAll();
        seam::scriptMessages({seam::Press::Yes, seam::Press::Yes});
        TrfDownload(list, nullptr);
        filesteps::gDeed = nullptr;
        // The file that took the name had the instrument's time already.
        EXPECT_EQ(swapped, instrumentTime.toString(Qt::ISODate));
        EXPECT_EQ(QFileInfo(secret).lastModified().toString(Qt::ISODate), secretTime);
        EXPECT_EQ(read(secret), QByteArray("private"));
        QFile::remove(local);
        QFile::remove(link);
    }
}

// A list replaced under a twin's name (the same name in another letter case) then takes its own
// name in the folder it went to: the list's folder put aside for a link to a private folder
// just before, the private folder's file of the twin's name keeps its name.
TEST_F(TransferEngine, ATwinTakesTheListsNameInTheFolderTheListWentTo) {
    trftest::Sim sim;
    sim.put("memory", "M.MEMLST", "from instrument");
    connect(sim);
    const QString base = QDir::cleanPath(pc.path()), folder = base + "/sub", movedAway = base + "/moved-away";
    QTemporaryDir privateFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString secret = privateFolder.filePath("m.memlst");
    writeBytes(secret, "private");
    writeBytes(folder + "/m.memlst", "old memory");
    PcFolder = folder;
    ModFileInit(3);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    QString swapped;
    filesteps::gDeed = [&](const char* call, const char* from, const char* to) {
        if (!swapped.isEmpty() || std::strcmp(call, "rename") != 0 || QFileInfo(QFile::decodeName(from)).fileName() != "m.memlst" ||
            QFileInfo(QFile::decodeName(to)).fileName() != "M.MEMLST")
            return 0;
        swapped = swapForLink(folder, movedAway, privateFolder.path());
        return 0;
    };
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    filesteps::gDeed = nullptr;
    EXPECT_EQ(swapped, "swapped");
    EXPECT_EQ(QDir(privateFolder.path()).entryList(QDir::Files), QStringList{"m.memlst"});
    EXPECT_EQ(read(secret), QByteArray("private"));
    EXPECT_EQ(QDir(movedAway).entryList(QDir::Files), QStringList{"M.MEMLST"});
    EXPECT_EQ(read(movedAway + "/M.MEMLST"), QByteArray("from instrument"));
}

// A twin that is a link (the same name in another letter case, leading to the list elsewhere)
// takes the list's name as the link it is, in the folder the user saw: that folder put aside
// for a link to a private folder just as the new list takes the place of the old, the private
// folder's files of both names keep theirs.
TEST_F(TransferEngine, ATwinThatIsALinkTakesTheListsNameInTheFolderTheUserSaw) {
    trftest::Sim sim;
    sim.put("memory", "M.MEMLST", "from instrument");
    connect(sim);
    const QString base = QDir::cleanPath(pc.path()), folder = base + "/sub", elsewhere = base + "/elsewhere",
                  movedAway = base + "/moved-away";
    QTemporaryDir privateFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writeBytes(elsewhere + "/kept.memlst", "old memory");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + "/kept.memlst").constData(), QFile::encodeName(folder + "/m.memlst").constData()), 0);
    writeBytes(privateFolder.filePath("m.memlst"), "private twin");
    writeBytes(privateFolder.filePath("M.MEMLST"), "private list");
    PcFolder = folder;
    ModFileInit(3);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    QString swapped;
    const QString target = QFileInfo(elsewhere).canonicalFilePath() + "/kept.memlst";
    filesteps::gDeed = [&](const char* call, const char*, const char* to) {
        const std::string c = call;
        if (!swapped.isEmpty() || (c != "rename" && c != "renameat2" && c != "exchange") || QFile::decodeName(to) != target) return 0;
        swapped = swapForLink(folder, movedAway, privateFolder.path());
        return 0;
    };
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    filesteps::gDeed = nullptr;
    EXPECT_EQ(swapped, "swapped");
    QStringList privateFiles = QDir(privateFolder.path()).entryList(QDir::Files);
    privateFiles.sort();
    EXPECT_EQ(privateFiles, QStringList({"M.MEMLST", "m.memlst"}));
    EXPECT_EQ(read(privateFolder.filePath("m.memlst")), QByteArray("private twin"));
    EXPECT_EQ(read(privateFolder.filePath("M.MEMLST")), QByteArray("private list"));
    EXPECT_EQ(QDir(movedAway).entryList(QDir::Files | QDir::System), QStringList{"M.MEMLST"});
    EXPECT_EQ(QFileInfo(movedAway + "/M.MEMLST").symLinkTarget(), elsewhere + "/kept.memlst");
    EXPECT_EQ(read(elsewhere + "/kept.memlst"), QByteArray("from instrument"));
}

// A delete to the trash takes the row from the folder the user sees, opened once: that folder
// put aside for a link to a private folder holding the same name just before the trash's
// record takes its name, the private folder's file or folder keeps its place, and the row the
// user chose is what the trash gets.
TEST_F(TransferEngine, APcDeleteToTheTrashTakesTheRowFromTheFolderTheUserSaw) {
    const QString base = QDir::cleanPath(pc.path());
    const struct {
        const char* name;
        bool folder;
    } rows[] = {{"VICTIM.MEMLST", false}, {"Lists", true}};
    ModFileInit(3);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString folder = base + "/sub-" + r.name, movedAway = base + "/moved-away-" + r.name;
        QTemporaryDir privateFolder;
        ASSERT_TRUE(QDir().mkpath(folder));
        // The same name in both folders: what the user chose, and what is private.
        for (const auto& [where, text] : {std::pair{folder, QByteArray("chosen")}, {privateFolder.path(), QByteArray("private")}}) {
            if (r.folder) {
                ASSERT_TRUE(QDir().mkpath(where + "/" + r.name));
                writeBytes(where + "/" + r.name + "/inside.MEMLST", text);
            } else {
                writeBytes(where + "/" + r.name, text);
            }
        }
        PcFolder = folder;
        TrfListPc(list, ModelInfo.KindMask, true);
        int chosen = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            const bool it = (r.folder ? row->text(0) : TrfItemKey(row)) == r.name;
            row->setSelected(it);
            chosen += it;
        }
        ASSERT_EQ(chosen, 1);
        QString swapped;
        filesteps::gDeed = [&](const char*, const char*, const char* to) {
            if (!swapped.isEmpty() || !QFile::decodeName(to).endsWith(".trashinfo")) return 0;
            swapped = swapForLink(folder, movedAway, privateFolder.path());
            return 0;
        };
        seam::messageLog().clear();
        TrfDeletePc(list, nullptr);
        filesteps::gDeed = nullptr;
        EXPECT_EQ(swapped, "swapped");
        EXPECT_EQ(messages(), QStringList());
        const QString inside = r.folder ? QStringLiteral("/inside.MEMLST") : QString();
        EXPECT_EQ(read(privateFolder.filePath(r.name) + inside), QByteArray("private"));
        EXPECT_FALSE(QFileInfo::exists(movedAway + "/" + r.name));
        EXPECT_EQ(read(trash.filePath("Trash/files/") + r.name + inside), QByteArray("chosen"));
        EXPECT_TRUE(QFileInfo::exists(trash.filePath("Trash/info/") + r.name + ".trashinfo"));
    }
}

// As root in the folder of another user, who puts it aside for their link to a private folder
// of root's holding a file of the same name just before the trash's record takes its name:
// root's file stays in its folder, and the trash gets the file root chose.
TEST_F(TransferEngine, RootsPcDeleteInAnotherUsersFolderTrashesOnlyTheFileChosen) {
    if (!rootns::runHere(rootns::Needs::Owners, "a folder of another user")) return;
    constexpr uid_t kUser = 61001;
    constexpr gid_t kGroup = 61001;
    QTemporaryDir own;
    const QString base = QDir::cleanPath(own.path()), theirs = base + "/theirs", folder = theirs + "/pc",
                  aside = theirs + "/aside", roots = base + "/private";
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(roots));
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0700), 0);
    writeBytes(folder + "/VICTIM.MEMLST", "chosen");
    writeBytes(roots + "/VICTIM.MEMLST", "root's own");
    ASSERT_EQ(::chmod(QFile::encodeName(roots + "/VICTIM.MEMLST").constData(), 0600), 0);
    for (const QString& f : {theirs, folder, folder + "/VICTIM.MEMLST"})
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), kUser, kGroup), 0);
    PcFolder = folder;
    ModFileInit(3);
    TrfListPc(list, ModelInfo.KindMask, true);
    selectAll();
    QString swapped;
    filesteps::gDeed = [&](const char*, const char*, const char* to) {
        if (!swapped.isEmpty() || !QFile::decodeName(to).endsWith(".trashinfo")) return 0;
        // As the other user.
        ::setfsgid(kGroup);
        ::setfsuid(kUser);
        swapped = swapForLink(folder, aside, roots);
        ::setfsuid(0);
        ::setfsgid(0);
        return 0;
    };
    TrfDeletePc(list, nullptr);
    filesteps::gDeed = nullptr;
    EXPECT_EQ(swapped, "swapped");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(read(roots + "/VICTIM.MEMLST"), QByteArray("root's own"));
    EXPECT_FALSE(QFileInfo::exists(aside + "/VICTIM.MEMLST"));
    EXPECT_EQ(read(trash.filePath("Trash/files/VICTIM.MEMLST")), QByteArray("chosen"));
}

// A download whose file of ours cannot be made on the PC (here: its naming refused, as a
// read-only volume refuses it) says so, for a new list and a replaced one alike, and is no
// time-out of the instrument: the link stays up for the next row.
TEST_F(TransferEngine, ADownloadWhoseFileCannotBeMadeSaysSoAndIsNoTimeOut) {
    trftest::Sim sim;
    sim.put("kfactor", "T.KFCTAB", "table");
    connect(sim);
    ModFileInit(2);
    const QString local = pc.filePath("T.KFCTAB");
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing" : "new");
        QFile::remove(local);
        if (replacing) writeBytes(local, "old");
        TrfListInstrument(list, ModelInfo.KindMask, true);
        selectAll();
        seam::messageLog().clear();
        seam::scriptMessages({seam::Press::Yes});
        filesteps::gDeed = [](const char* call, const char*, const char*) { return std::strcmp(call, "linkat") == 0 ? EROFS : 0; };
        TrfDownload(list, nullptr);
        filesteps::gDeed = nullptr;
        const QString said = replacing ? "Could not overwrite file T.KFCTAB" : "Error writing to file " + local;
        EXPECT_EQ(messages().isEmpty() ? QString() : messages().last(), said);
        EXPECT_EQ(messages().size(), replacing ? 2 : 1);
        EXPECT_EQ(read(local), replacing ? QByteArray("old") : QByteArray("<missing>"));
        EXPECT_EQ(ombrix::scpiGetConnected(), 0);
    }
}

TEST_F(TransferEngine, DownloadAsksBeforeReplacingAPcFileInAnyLetterCase) {
    trftest::Sim sim;
    sim.put("memory", "M.MEMLST", "from instrument");
    sim.put("kfactor", "T.KFCTAB", "table");
    connect(sim);
    const QString oldMemory = pcFile("m.memlst", "old memory");
    ModFileInit(3);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    seam::scriptMessages({seam::Press::No});
    TrfDownload(list, nullptr);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, pc.filePath("M.MEMLST") + " Exists\n\nOverwrite?");
    EXPECT_EQ(seam::messageLog()[0].style & 7, 4);  // Yes and No only for a single list
    EXPECT_EQ(read(oldMemory), QByteArray("old memory"));
    EXPECT_FALSE(QFileInfo::exists(pc.filePath("M.MEMLST")));

    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    EXPECT_FALSE(QFileInfo::exists(oldMemory));  // moved to the trash, not deleted
    EXPECT_EQ(read(pc.filePath("M.MEMLST")), QByteArray("from instrument"));
    EXPECT_EQ(QDir(trash.filePath("Trash/files")).entryList(QDir::Files), QStringList{"m.memlst"});

    // Tables ask with all five buttons.
    pcFile("T.KFCTAB", "old");
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::NoToAll});
    TrfDownload(list, nullptr);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].style & 7, 2);
    EXPECT_EQ(NoToAll, 0);
}

TEST_F(TransferEngine, ReplacingDownloadTrashesTheExactNameOnlyOnceTheNewFileIsComplete) {
    trftest::Sim sim({QStringLiteral("--fault"), QStringLiteral("ROUT:PATH:KFAC:CONF?=close-mid-block@once")});
    sim.put("kfactor", "T.KFCTAB", payload(50000));
    connect(sim);
    const QString upper = pcFile("T.KFCTAB", "upper");
    const QString lower = pcFile("t.kfctab", "lower");
    const QStringList before = QDir(pc.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();

    // The instrument closes the link in the middle of the block: both PC files stay as they were.
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    EXPECT_EQ(read(upper), QByteArray("upper"));
    EXPECT_EQ(read(lower), QByteArray("lower"));
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    EXPECT_TRUE(QDir(trash.filePath("Trash/files")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ombrix::scpiGetConnected(), 1);

    // Again with the link back: the file of the exact name is replaced, its twin is not touched.
    trftest::disconnect();
    connect(sim);
    seam::messageLog().clear();
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, upper + " Exists\n\nOverwrite?");
    EXPECT_EQ(read(upper), payload(50000));
    EXPECT_EQ(read(lower), QByteArray("lower"));
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    EXPECT_EQ(QDir(trash.filePath("Trash/files")).entryList(QDir::Files), QStringList{"T.KFCTAB"});
    EXPECT_EQ(read(trash.filePath("Trash/files/T.KFCTAB")), QByteArray("upper"));
}

TEST_F(TransferEngine, CancelStopsAfterTheFileInHand) {
    trftest::Sim sim;
    QStringList names;
    for (int i = 1; i <= 4; ++i) {
        names << QString("T%1.KFCTAB").arg(i);
        sim.put("kfactor", names.last(), payload(20000 + i));
    }
    connect(sim);
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    selectAll();
    Recorder progress;
    progress.onValue = [](int v) {
        if (v == 2) TransferCancel = true;  // pressed while the second file was in hand
    };
    TrfDownload(list, &progress);
    EXPECT_EQ(progress.value, 2);
    QStringList here = QDir(pc.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(here.size(), 2) << here.join(',').toStdString();
    for (const QString& n : here) EXPECT_EQ(read(pc.filePath(n)), sim.get("kfactor", n)) << n.toStdString();
}

TEST_F(TransferEngine, AnInstrumentThatClosesMidBlockLeavesNoPartialFile) {
    trftest::Sim sim({QStringLiteral("--fault"), QStringLiteral("ROUT:PATH:KFAC:CONF?=close-mid-block")});
    sim.put("kfactor", "T1.KFCTAB", payload(50000));
    sim.put("kfactor", "T2.KFCTAB", payload(100));
    connect(sim);
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    selectAll();
    TrfDownload(list, nullptr);
    EXPECT_TRUE(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(pc.path()).entryList(QDir::Files | QDir::Hidden).join(',').toStdString();
    // The link is gone: reported once, disconnected, the series ended.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(ombrix::scpiGetConnected(), 1);
}

// A download killed in an earlier run left its hidden file in the folder, holding the length
// it had reserved. A download into the folder touches nothing else there; the start removes
// the killed one's file from the journal, and no file of the user named alike.
TEST_F(TransferEngine, TheStartRemovesWhatAKilledDownloadLeftInItsFolder) {
    std::string killedPath;
    {
        DownloadChild killed(QFile::encodeName(pc.path() + "/").toStdString(), 8 << 20, 1 << 20);
        ASSERT_FALSE(killed.path().empty());
        killed.kill();
        killedPath = killed.path();
    }
    const QString killedName = QFileInfo(QFile::decodeName(killedPath.c_str())).fileName();
    QStringList users;
    for (const std::string& name : kUserFilesNamedLikeLeftovers) {
        pcFile(QString::fromStdString(name), QByteArray("mine: ") + name.c_str());
        users << QString::fromStdString(name);
    }
    trftest::Sim sim;
    sim.put("kfactor", "T.KFCTAB", payload(100));
    connect(sim);
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    TrfDownload(list, nullptr);
    QStringList expected = users;
    expected << "T.KFCTAB" << killedName;
    expected.sort();
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(read(pc.filePath("T.KFCTAB")), payload(100));

    PrjRemoveLeftovers();
    expected.removeAll(killedName);
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(journalEntries(), QStringList());
    for (const std::string& name : kUserFilesNamedLikeLeftovers)
        EXPECT_EQ(read(pc.filePath(QString::fromStdString(name))), QByteArray("mine: ") + name.c_str());
}

// Where files cannot be made without a name, a file of ours is made under its name at once. A
// writer killed after that but before the file's own entry leaves it to the start, known by
// the name the journal held before the file was made: removed while it is as it was made
// (empty, the user's); a file under that name that holds data is no longer only ours, and
// stays. The journal keeps nothing of it either way.
TEST_F(TransferEngine, AFileMadeAtOnceAndKilledBeforeItsEntryGoesOnlyAsItWasMadeAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a volume that makes no file without a name (bindfs)";
    QTemporaryDir own;
    const QString shared = childrun::sharedFolder(own.path());
    const TestVolume volume(VolumeKind::Fuse, shared);
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const struct {
        const char* what;
        QByteArray data;  // written to it after the kill
        bool removed;
    } cases[] = {
        {"as it was made", "", true},
        {"holding data", "the user's", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = volume.root() + "/pc" + QString::number(++n), report = shared + "/killed-at" + QString::number(n);
        if (!childrun::inChild()) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                // The first link is the name's entry, the second the file's own.
                filesteps::killBeforeStep(2, report.toStdString(), "linkat");
                std::string path;
                const int fd = downloads::createDownloadFile(QFile::encodeName(folder + "/").toStdString(), path);
                return "not killed: " + std::to_string(fd);
            },
            {60});
        if (childrun::inChild()) continue;
        EXPECT_FALSE(run.ended) << run.answer;
        EXPECT_TRUE(read(report).contains("/lumivo/leftovers/t-")) << read(report).toStdString();
        const QStringList made = QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(made.size(), 1) << "no file made under its name at once";
        const QString file = folder + "/" + made[0];
        if (!c.data.isEmpty()) writeBytes(file, c.data);
        downloads::removeLeftovers();
        EXPECT_EQ(QFileInfo::exists(file), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(read(file), c.data);
        }
        EXPECT_EQ(journalEntries(), QStringList());
    }
}

// A replacing download keeps the new file under a download name until the old one is in the
// trash: a clean-up meanwhile, as another process's start makes it, does not take it.
TEST_F(TransferEngine, ANewFileWaitingForItsNameIsNoLeftOver) {
    trftest::Sim sim;
    const QByteArray data = payload(5000);
    sim.put("kfactor", "T.KFCTAB", data);
    connect(sim);
    pcFile("T.KFCTAB", "old");
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    selectAll();
    bool removing = false;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        for (const QFileInfo& f : QDir(pc.path()).entryInfoList({".download-*"}, QDir::Files | QDir::Hidden)) {
            if (f.size() != data.size()) continue;
            downloads::removeLeftovers();
            removing = true;
        }
    });
    other.start(0);
    seam::scriptMessages({seam::Press::Yes});
    TrfDownload(list, nullptr);
    other.stop();
    EXPECT_TRUE(removing) << "the new file never waited under a download name";
    EXPECT_EQ(read(pc.filePath("T.KFCTAB")), data);
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.KFCTAB"});
}

// A replacing save writes its new file without a name and names it (hidden) only once its
// data is on the disk, and its journal entry on the disk no later than the name. On a volume
// that writes its metadata in order (an ext4 with a journal) the entry put just before the
// name is so without a sync; on one that does not (an ext4 without, which shares its magic
// number) the entry is put first and the journal synced beside the data.
TEST_F(TransferEngine, AFilesJournalEntryIsOnTheDiskBeforeItTakesANameAsRoot) {
    if (!volumeHere(VolumeKind::Ext4)) return;
    const struct Restore {
        QByteArray state = qgetenv("XDG_STATE_HOME");
        ~Restore() {
            if (state.isNull()) qunsetenv("XDG_STATE_HOME");
            else qputenv("XDG_STATE_HOME", state);
        }
    } restore;
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "ext4 with a journal" : "ext4 without a journal");
        QTemporaryDir own;
        const TestVolume volume(journal ? VolumeKind::Ext4 : VolumeKind::Ext4NoJournal, own.path());
        if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
        qputenv("XDG_STATE_HOME", QFile::encodeName(volume.root() + "/state"));
        const QString list = volume.root() + "/T.KFCTAB";
        writeBytes(list, "the old list");
        // The journal's syncs and the hidden name's link, in their order. Where the journal
        // is synced, its sync runs beside the data's: the data's waits here until the
        // journal's has begun, which a journal synced only after the data never does.
        std::vector<std::string> steps;
        std::mutex lock;
        std::condition_variable journalSyncing;
        filesteps::gDeed = [&](const char* call, const char* from, const char* to) {
            std::unique_lock hold(lock);
            if (std::strcmp(call, "fsync") == 0 && std::string_view(from).ends_with("/lumivo/leftovers")) {
                steps.push_back("journal synced");
                journalSyncing.notify_all();
            }
            if (std::strcmp(call, "fdatasync") == 0) {
                if (!journal)
                    journalSyncing.wait_for(hold, std::chrono::seconds(10),
                                            [&] { return std::ranges::count(steps, "journal synced") > 0; });
                steps.push_back("data synced");
            }
            if (std::strcmp(call, "linkat") == 0 && std::string_view(to).find("/lumivo/leftovers/t-") != std::string_view::npos)
                steps.push_back("entry put");
            else if (std::strcmp(call, "linkat") == 0 && std::string_view(to).find("/.download-") != std::string_view::npos)
                steps.push_back("named");
            return 0;
        };
        int error = 0;
        const downloads::Replaced replaced = downloads::replaceWhole(QFile::encodeName(list).toStdString(), payload(3000).toStdString(), &error);
        filesteps::gDeed = nullptr;
        EXPECT_EQ(replaced, downloads::Replaced::Done) << std::strerror(error);
        EXPECT_EQ(read(list), payload(3000));
        const std::vector<std::string> expected =
            journal ? std::vector<std::string>{"data synced", "entry put", "named"}
                    : std::vector<std::string>{"entry put", "journal synced", "data synced", "named"};
        EXPECT_EQ(steps, expected);
    }
}

// On a file system without files that have no name (a call filter refuses them here, as
// FUSE and FAT volumes do), a file of ours is named at once, empty: its journal entry is put
// and on the disk before the file is handed out to be written, on every road that names it
// so (a replacing save's spare, a download's new file). Else a power cut after its data
// reached the disk could leave a file of ours that no journal names.
TEST_F(TransferEngine, AFileNamedAtOnceHasItsJournalEntryOnTheDiskBeforeItIsWritten) {
    const struct {
        const char* what;
        std::function<int(const std::string& folder)> make;  // the file's descriptor, or -1
    } roads[] = {
        {"a replacing save's spare",
         [](const std::string& folder) {
             std::ofstream(folder + "T.KFCTAB") << "the old list";
             static downloads::FileReplacement save;  // lives on in the child, which only exits
             return save.open(folder + "T.KFCTAB", true) == downloads::Replaced::Done ? save.fd() : -1;
         }},
        {"a download's new file",
         [](const std::string& folder) {
             std::string path;
             return downloads::createDownloadFile(folder, path);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        QTemporaryDir own;
        const std::string folder = QFile::encodeName(own.path()).toStdString() + "/";
        int told[2];
        ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(told[0]);
            if (!callfilter::refuseNamelessFiles()) ::_exit(2);
            // The entry's link and the journal's syncs, in their order.
            std::string steps;
            filesteps::gDeed = [&](const char* call, const char* from, const char* to) {
                if (std::strcmp(call, "fsync") == 0 && std::string_view(from).ends_with("/lumivo/leftovers")) steps += "journal synced;";
                if (std::strcmp(call, "linkat") == 0 && std::string_view(to).find("/lumivo/leftovers/n-") != std::string_view::npos)
                    steps += "name put;";
                if (std::strcmp(call, "linkat") == 0 && std::string_view(to).find("/lumivo/leftovers/t-") != std::string_view::npos)
                    steps += "entry put;";
                return 0;
            };
            const int fd = road.make(folder);
            filesteps::gDeed = nullptr;
            if (fd < 0) steps = "no file made";
            (void)!::write(told[1], steps.data(), steps.size());
            ::_exit(0);
        }
        ::close(told[1]);
        std::string steps;
        char buffer[256];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) steps.append(buffer, size_t(n));
        ::close(told[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // What the child left, and its entries, go as a start takes them.
        downloads::removeLeftovers();
        EXPECT_EQ(journalEntries(), QStringList());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no call filter in the child";
        // The name it is made under first, then its own entry: each on the disk before the next step.
        EXPECT_EQ(steps, "name put;journal synced;entry put;journal synced;");
    }
}

TEST_F(TransferEngine, HostileCatalogNamesAreNeitherListedNorWritten) {
    trftest::Sim sim;
    const char* hostile[] = {"a\"b.KFCTAB", "..KFCTAB", "a\\b.KFCTAB", "a\x01" "b.KFCTAB", "a..b.KFCTAB",
                             "abcdefghijklmnopqrstuvwxyz1234567.KFCTAB"};
    for (const char* n : hostile) sim.put("kfactor", QString::fromLatin1(n), "x");
    sim.put("kfactor", "Good one.kfctab", "good");
    sim.put("kfactor", "none.KFCTAB", "none");
    sim.put("kfactor", "other.MEMLST", "other kind");
    connect(sim);
    ModFileInit(2);
    TrfListInstrument(list, ModelInfo.KindMask, true);
    QStringList listed;
    for (int i = 0; i < list->topLevelItemCount(); ++i) listed << list->topLevelItem(i)->text(0);
    EXPECT_EQ(listed, QStringList({"Good one.kfctab", "none.KFCTAB"}));

    // A row that names a place outside the folder is never fetched nor written.
    QTemporaryDir outside;
    const QString escape = "../" + QFileInfo(outside.path()).fileName() + "/x.KFCTAB";
    list->clear();
    TrfAddFileItem(list, escape, 2020, 1, 1, 0, 0, 0);
    TrfAddFileItem(list, "a\"b.KFCTAB", 2020, 1, 1, 0, 0, 0);
    selectAll();
    sim.clearLog();
    TrfDownload(list, nullptr);
    TrfUpload(list, nullptr);
    TrfDeleteInstrument(list, nullptr);
    EXPECT_TRUE(sim.received().isEmpty()) << sim.received().join('|').toStdString();
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_TRUE(QDir(pc.path()).isEmpty());
}

TEST_F(TransferEngine, PcDeleteGoesToTheTrashAndKeepsReadOnlyFiles) {
    pcFile("a.MEMLST", "a");
    const QString ro = pcFile("b.MEMLST", "b");
    QFile(ro).setPermissions(QFileDevice::ReadOwner);
    pcFile("c.MEMLST", "c");
    QDir(pc.path()).mkdir("Sub..old");  // a legal local name, though no catalog name
    ModFileInit(3);
    TrfListPc(list, ModelInfo.KindMask, true);
    selectAll();
    TrfDeletePc(list, nullptr);
    EXPECT_EQ(messages(), QStringList{"b.MEMLST is read only"});
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"b.MEMLST"});
    QStringList trashed = QDir(trash.filePath("Trash/files")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    trashed.sort();
    EXPECT_EQ(trashed, QStringList({"Sub..old", "a.MEMLST", "c.MEMLST"}));
    QFile(ro).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A row whose file vanished ends the series there.
    delete list;
    list = TrfCreatePane(nullptr);
    pcFile("d.MEMLST", "d");
    pcFile("e.MEMLST", "e");
    TrfListPc(list, ModelInfo.KindMask, true);
    selectAll();
    QFile::remove(pc.filePath("b.MEMLST"));
    seam::messageLog().clear();
    TrfDeletePc(list, nullptr);
    EXPECT_EQ(QDir(pc.path()).entryList(QDir::Files, QDir::Name), QStringList({"d.MEMLST", "e.MEMLST"}));
}

TEST_F(TransferEngine, UploadFailuresPerStep) {
    // A refused block: reported with the name, the next row follows.
    {
        trftest::Sim sim({"--fault", "ROUT:PATH:KFAC:CONF=error:-256@once"});
        connect(sim);
        ModFileInit(2);
        for (const char* n : {"A.KFCTAB", "B.KFCTAB"}) {
            pcFile(n, n);
            TrfAddFileItem(list, n, 2020, 1, 1, 0, 0, 0);
        }
        selectAll();
        TrfUpload(list, nullptr);
        EXPECT_EQ(messages().join('|').toStdString(), "Instrument does not accept A.KFCTAB");
        EXPECT_EQ(sim.get("kfactor", "B.KFCTAB"), QByteArray("B.KFCTAB"));
        trftest::disconnect();
    }
    // The link breaks during a send: reported, disconnected, the series ends there.
    {
        trftest::Sim sim({"--fault", "ROUT:PATH:KFAC:CONF=close@once"});
        connect(sim);
        seam::messageLog().clear();
        TrfUpload(list, nullptr);
        EXPECT_EQ(messages().size(), 1);
        EXPECT_EQ(ombrix::scpiGetConnected(), 1);
        EXPECT_TRUE(sim.names("kfactor").isEmpty());
        EXPECT_EQ(sim.received().filter("CONF \"B").size(), 0);
    }
}
