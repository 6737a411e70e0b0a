// A folder the settings remember (the file windows' last folders) on a file system that
// stops answering: a user-space mount whose server the test has stopped. The program starts
// and shows its main window all the same, the folder reads as missing, and a file window
// opened on it after the start does not wait on it either.
#include "instrument/file_kinds.h"
#include "instrument/file_window.h"
#include "instrument/folder_combos.h"
#include "instrument/list_names.h"
#include "shell/dialog_stack.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "instrument/file_listing.h"
#include "instrument/transfer_engine.h"
#include "shell/folder_answers.h"
#include "shell/main_window.h"
#include "shell/settings_file.h"
#include "shell/startup.h"
#include "shell/test_seam.h"

#include <dynlib/dynlib.h>

#include "file_window_end.h"
#include "root_namespace.h"
#include "stoppable_mount.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// Long enough for a start on a loaded machine (an ASan start there takes ten seconds and more,
// the splash five), short of the wait for ever it guards against.
constexpr auto kStartBound = 60s;

// Whether the test can mount; else it is skipped here, for want of root or of /dev/fuse.
bool canMount() {
    if (::geteuid() != 0) {
        rootns::skip("needs root (and /dev/fuse): a user-space file system mounted for the test");
        return false;
    }
    if (::access("/dev/fuse", R_OK | W_OK) == 0) return true;
    means::wantMeans("no /dev/fuse: a user-space file system mounted for the test");
    return false;
}

std::string settingsRemembering(const QString& dead, const QString& live) {
    const std::string d = dead.toStdString(), l = live.toStdString();
    return "[File]\r\nPcPathMl=" + d + "\r\nPcPathSl=" + d + "\r\nPcPathAl=" + d + "/..\r\nPcPathKf=" + l +
           "\r\n[connection]\r\nConnected=0\r\n";
}

// The program's own kind of folder: the program and its libraries (linked where the file
// system allows, else copied), its settings file, and nothing of the build's.
bool placeProgram(const QString& from, const QString& to) {
    for (const QString& name : QStringList{QStringLiteral("Lumivo")} + LibNames()) {
        const QByteArray source = QFile::encodeName(from + "/" + name), target = QFile::encodeName(to + "/" + name);
        if (::link(source.constData(), target.constData()) != 0 && !QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

// The real program, started with a file on its command line: it opens that file right after
// its main window has shown, and the open is what the test waits for.
TEST(RememberedFolder, TheProgramShowsItsWindowWhileAFolderItRemembersDoesNotAnswerAsRoot) {
    if (!canMount()) return;
    const QString built = QString::fromStdString(dynlib::programFolder());
    if (!QFileInfo::exists(built + "/Lumivo")) GTEST_SKIP() << "the program is not built beside the tests";
    StoppableMount mount;
    ASSERT_TRUE(mount.ready()) << mount.why();
    QTemporaryDir home, program, live;
    ASSERT_TRUE(placeProgram(built, program.path()));
    std::ofstream(program.filePath("Lumivo.ini").toStdString()) << settingsRemembering(mount.folder(), live.path());
    const QString opened = program.filePath("shown.none");
    QFile(opened).open(QIODevice::WriteOnly);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(opened).constData(), IN_OPEN), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(xdg));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(xdg), folder);
    }
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess lumivo;
    lumivo.setProcessEnvironment(env);
    lumivo.setWorkingDirectory(home.path());
    lumivo.setProcessChannelMode(QProcess::MergedChannels);
    mount.stop();
    QElapsedTimer clock;
    clock.start();
    lumivo.start(program.filePath("Lumivo"), {opened});
    ASSERT_TRUE(lumivo.waitForStarted(30000));
    bool shown = false;
    for (qint64 left; !shown && (left = std::chrono::milliseconds(kStartBound).count() - clock.elapsed()) > 0;) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, int(left)) == 1) {
            alignas(inotify_event) char events[4096];
            shown = ::read(watch, events, sizeof events) > 0;
        }
    }
    const qint64 took = clock.elapsed();
    ::close(watch);
    const bool running = lumivo.state() == QProcess::Running;
    lumivo.kill();
    lumivo.waitForFinished(30000);
    EXPECT_TRUE(shown) << "no main window within " << took << " ms; the program said: "
                       << lumivo.readAll().toStdString();
    EXPECT_TRUE(running) << "the program ended: " << lumivo.readAll().toStdString();
}

class RememberedFolderInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canMount()) return;
        ASSERT_TRUE(mount.ready()) << mount.why();
        ASSERT_TRUE(program.isValid());
        before = ModelInfo;
        folderBefore = PcFolder;
        seam::activate();
        DlgReset();
    }
    void TearDown() override {
        EndFileWindow();
        seam::deactivate();
        ModelInfo = before;
        PcFolder = folderBefore;
        RegisterFileWindows(nullptr);
        PrjSetSplashInterval(5000);
        IniSetAppFolder("");
    }
    StoppableMount mount;
    QTemporaryDir program, live;
    ModelInfoType before;
    QString folderBefore;
};

// The whole start-up in this process, the remembered folders read: the one that does not
// answer reads as missing (the program folder stands in, as for a folder that is gone), the
// one that answers stays, and the start is over while the mount still does not answer.
TEST_F(RememberedFolderInProgram, AFolderThatDoesNotAnswerReadsAsMissingAtTheStartAsRoot) {
    std::ofstream(program.filePath("Lumivo.ini").toStdString()) << settingsRemembering(mount.folder(), live.path());
    IniSetAppFolder(program.path() + "/");
    PrjSetSplashInterval(0);
    RegisterFileWindows(&modEntryPoints());
    mount.stop();
    {
        MountDeadline deadline(mount, kStartBound);
        QElapsedTimer clock;
        clock.start();
        MfMain w;
        ASSERT_TRUE(w.load());
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(deadline.passed()) << "the start waited on the folder for " << took << " ms";
        PrjUnload();
    }
    const std::string programFolder = IniAppFolder().toStdString();
    for (FileKind kind : {filekind::Memory, filekind::Suppress, filekind::Antenna})
        EXPECT_EQ(ModelInfo.PcPath[size_t(kind)].toStdString(), programFolder) << kind;
    EXPECT_EQ(ModelInfo.PcPath[size_t(filekind::Kfactor)].toStdString(), live.path().toStdString());
}

// The folder stops answering after the start: the file window opened on it starts in the
// current folder, as for a folder that is gone, and keeps that folder when it closes.
TEST_F(RememberedFolderInProgram, AFileWindowOnAFolderThatStoppedAnsweringOpensElsewhereAsRoot) {
    ModelInfo.PcPath[size_t(filekind::Memory)] = mount.folder();
    ASSERT_TRUE(FolderAnswers(mount.folder()));
    mount.stop();
    {
        MountDeadline deadline(mount, kStartBound);
        // Without an instrument the window says so and closes on its first activation.
        ModShowControlWindow(filekind::Memory);
        EXPECT_FALSE(deadline.passed()) << "the file window waited on the folder";
    }
    // The window got as far as asking the instrument, which comes after its PC folder.
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Communication error.");
    EXPECT_EQ(PcFolder.toStdString(), QDir::currentPath().toStdString());
    EXPECT_EQ(ModelInfo.PcPath[size_t(filekind::Memory)].toStdString(), QDir::currentPath().toStdString());
}

// The folder combo of a file window while a volume does not answer: the drive list shows it
// as a drive that is not ready, choosing that drive says so, and opening its mount point from
// the folder above leaves the window where it was; nothing waits on the volume.
TEST_F(RememberedFolderInProgram, TheFolderComboPassesByAVolumeThatDoesNotAnswerAsRoot) {
    const QString volume = QDir::cleanPath(mount.folder() + "/..");
    const QString above = QDir::cleanPath(volume + "/..");
    PcFolder = above;
    QComboBox box;
    ComboPrepare(&box);
    mount.stop();
    {
        MountDeadline deadline(mount, kStartBound);
        ComboPcFill(&box);
        EXPECT_FALSE(deadline.passed()) << "the drive list waited on the volume";
        const int drive = box.findData(volume, combo::KeyRole);
        ASSERT_GE(drive, 0) << "the volume is not listed";
        EXPECT_EQ(box.itemText(drive).toStdString(), (" (" + volume + ")").toStdString());
        EXPECT_GE(box.findData(above, combo::KeyRole), 0) << "the current folder is not listed";
        ComboPcChoose(&box, drive);
        EXPECT_FALSE(deadline.passed()) << "choosing the drive waited on it";
        EXPECT_EQ(PcFolder.toStdString(), above.toStdString());
        ComboPcOpen(&box, QFileInfo(volume).fileName());
        EXPECT_FALSE(deadline.passed()) << "opening the mount point waited on it";
        EXPECT_EQ(PcFolder.toStdString(), above.toStdString());
    }
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Drive not ready");
}

// The folder the File menu's dialogs start in (the last file's) stops answering: File >
// Open, File > Convert Files and File > Save As start in the program folder instead, and none
// waits on the folder before its dialog shows.
TEST_F(RememberedFolderInProgram, TheFileDialogsStartElsewhereWhenTheLastFoldersVolumeStopsAsRoot) {
    IniSetAppFolder(program.path() + "/");
    const SplitPathType lastBefore = LastFile;
    FileSetLastFile(mount.folder() + "/screen.png");
    ASSERT_TRUE(FolderAnswers(mount.folder()));
    mount.stop();
    QStringList startedIn;
    FileSetDialogAnswer([&](int, const QString& folder, const QString&, const QString&) {
        startedIn << folder;
        return QString();
    });
    {
        MountDeadline deadline(mount, kStartBound);
        FileOpenDialog(false);
        FileOpenDialog(true);
        FileSaveWindowAs(0);
        EXPECT_FALSE(deadline.passed()) << "a dialog waited on the folder";
    }
    FileSetDialogAnswer(nullptr);
    LastFile = lastBefore;
    const QString programFolder = QDir::cleanPath(program.path());
    EXPECT_EQ(startedIn, QStringList({programFolder, programFolder, programFolder}));
}

// The Memory List Control's PC folder stops answering: Refresh and a download say "Drive not
// ready" and wait on it no longer than the bound.
TEST_F(RememberedFolderInProgram, RefreshAndDownloadInAFolderThatStoppedSayDriveNotReadyAsRoot) {
    PcFolder = mount.folder();
    QTreeWidget pcList, instrumentList;
    ASSERT_TRUE(FolderAnswers(mount.folder()));
    mount.stop();
    {
        MountDeadline deadline(mount, kStartBound);
        TrfListPc(&pcList, ModelInfo.KindMask, false);
        EXPECT_FALSE(deadline.passed()) << "the listing waited on the folder";
        TrfDownload(&instrumentList, nullptr);
        EXPECT_FALSE(deadline.passed()) << "the download waited on the folder";
    }
    QStringList said;
    for (const auto& m : seam::messageLog()) said << m.text;
    EXPECT_EQ(said, QStringList({"Drive not ready", "Drive not ready"}));
    EXPECT_EQ(pcList.topLevelItemCount(), 0);
}

// An answer holds only for the questions asked while it was sought: a folder removed right
// after it answered reads as missing on the next question, never as the answer before.
TEST(FolderAnswer, AFolderRemovedAfterItAnsweredReadsAsMissing) {
    QTemporaryDir place;
    const QString folder = place.filePath(QStringLiteral("gone"));
    // On a busy machine a question may outlast its bound and read as missing, and the next
    // one joins it while it is open: the folder there is asked again until it answers. Only
    // a hang ends that.
    auto answersInTheEnd = [&] {
        for (const QDeadlineTimer hang(120000); !hang.hasExpired();) {
            if (FolderAnswers(folder)) return true;
            QThread::msleep(10);
        }
        return false;
    };
    for (int round = 0; round < 2000; ++round) {
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(answersInTheEnd()) << "round " << round;
        ASSERT_TRUE(QDir().rmdir(folder));
        ASSERT_FALSE(FolderAnswers(folder)) << "round " << round << ": the answer before the removal";
    }
}

// A remembered folder that answers at the start and stops in the middle of the start's
// clean-up (its listing): the start is over and the window shows all the same.
TEST(RememberedFolderScan, AFolderThatStopsDuringTheStartsCleanUpDoesNotHoldTheStartAsRoot) {
    if (!canMount()) return;
    StoppableMount mount(true);
    ASSERT_TRUE(mount.ready()) << mount.why();
    QTemporaryDir program;
    const ModelInfoType before = ModelInfo;
    seam::activate();
    DlgReset();
    std::ofstream(program.filePath("Lumivo.ini").toStdString())
        << "[File]\r\nPcPathMl=" << mount.folder().toStdString() << "\r\n[connection]\r\nConnected=0\r\n";
    IniSetAppFolder(program.path() + "/");
    PrjSetSplashInterval(0);
    RegisterFileWindows(&modEntryPoints());
    {
        MountDeadline deadline(mount, kStartBound);
        MfMain w;
        ASSERT_TRUE(w.load());
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(deadline.passed()) << "the start waited on the clean-up of the folder";
        EXPECT_EQ(ModelInfo.PcPath[size_t(filekind::Memory)].toStdString(), mount.folder().toStdString());
        PrjUnload();
    }
    mount.forceOff();
    EXPECT_TRUE(PrjLeftoversRemoved(kStartBound)) << "the clean-up did not end once the mount was off";
    seam::deactivate();
    ModelInfo = before;
    RegisterFileWindows(nullptr);
    PrjSetSplashInterval(5000);
    IniSetAppFolder("");
}

}  // namespace
