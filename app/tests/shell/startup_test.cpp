// The library check at start-up, the whole start-up against the simulated instrument, and the
// close request that writes the settings whole.
#include "instrument/connect_dialog.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connection_sim.h"
#include "instrument/connections.h"
#include "instrument/file_kinds.h"
#include "shell/app_info.h"
#include "shell/entry_points.h"
#include "shell/link_calls.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/message_service.h"
#include "shell/settings_file.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"

#include <dynlib/dynlib.h>
#include <profile/profile.h>

#include "child_run.h"
#include "download_children.h"
#include "file_steps.h"
#include "file_bytes.h"
#include "ini_judge.h"
#include "test_volumes.h"
#include "root_namespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QAction>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        binDir = QString::fromStdString(dynlib::programFolder());
        ASSERT_TRUE(dir.isValid());
        // The process keeps the first copy of a library it binds by name. Bind the built ones
        // before the folder moves: a copy bound from the sandbox would outlive it and stand
        // beside the one its neighbours link, and later tests would draw through the wrong one.
        for (const QString& lib : LibNames()) dynlib::load(lib.toStdString());
        seam::activate();
    }
    void TearDown() override {
        seam::deactivate();
        dynlib::setProgramFolder("");
        IniSetAppFolder("");
        // A whole start-up leaves the program marked as started: the tests after this one
        // begin from the state they set up themselves.
        AppInfo.StartupDone = 0;
    }
    // A program folder with every library that this test's children use too: the one its own
    // process made (own.path() + "/program").
    QString placeSharedLibraries(const QTemporaryDir& own) { return placeSharedLibraries(childrun::sharedFolder(own.path()) + "/program"); }
    QString placeSharedLibraries(const QString& folder) {
        if (!childrun::inChild()) {
            EXPECT_TRUE(QDir().mkpath(folder));
            for (const QString& lib : LibNames()) {
                const QString from = binDir + "/" + lib;
                QFile::copy(QFileInfo::exists(from) ? from : binDir + "/libDorvane.so", folder + "/" + lib);
            }
        }
        dynlib::setProgramFolder(folder.toStdString());
        IniSetAppFolder(folder + "/");
        return folder;
    }
    // The program folder holds every library of the system except those named.
    void placeLibrariesExcept(const QStringList& missing) {
        for (const QString& lib : LibNames()) {
            if (missing.contains(lib)) continue;
            const QString from = binDir + "/" + lib;
            if (QFileInfo::exists(from)) {
                ASSERT_TRUE(QFile::copy(from, dir.filePath(lib))) << lib.toStdString();
            } else {
                // A library not built yet stands in as an empty one with its VbLoad.
                QFile::copy(binDir + "/libDorvane.so", dir.filePath(lib));
            }
        }
        dynlib::setProgramFolder(dir.path().toStdString());
        IniSetAppFolder(dir.path() + "/");
    }
    // A start, View > Toolbar and a close that writes the settings: what the close said.
    std::vector<std::string> toggleToolbarAndClose() {
        ToolbarVisible = true;
        MfMain w;
        EXPECT_TRUE(PrjStartup(&w));
        w.action("MnViewToolbar")->trigger();
        seam::messageLog().clear();
        EXPECT_TRUE(PrjQueryClose());
        return texts();
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& m : seam::messageLog()) out.push_back(m.text.toStdString());
        return out;
    }
    QString binDir;
    QTemporaryDir dir;
};

TEST_F(StartupTest, MissingDrawingLibraryEndsWithoutSettings) {
    placeLibrariesExcept({"libTrazel.so"});
    MfMain w;
    EXPECT_FALSE(w.load());
    EXPECT_EQ(texts(), std::vector<std::string>({"LIBTRAZEL.SO  library not found."}));
    EXPECT_EQ(seam::messageLog().front().title.toStdString(), "Lumivo");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Lumivo.ini")));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StartupTest, EveryLibraryIsTestedBeforeTheEnd) {
    placeLibrariesExcept({"libOmbrix.so", "libDorvane.so", "libTrazel.so"});
    EXPECT_FALSE(LibCheckAll(LibNames()));
    EXPECT_EQ(texts(), std::vector<std::string>({"LIBOMBRIX.SO  library not found.", "LIBDORVANE.SO  library not found.",
                                                 "LIBTRAZEL.SO  library not found."}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Lumivo.ini")));
}

TEST_F(StartupTest, MissingSupportLibraryGetsThePlainBox) {
    placeLibrariesExcept({"libFennick.so"});
    EXPECT_FALSE(LibCheckAll(LibNames()));
    const auto t = texts();
    ASSERT_GE(t.size(), 1u);
    EXPECT_EQ(t[0], LangLibraryMissingText("libFennick.so").toStdString());
    // The string and drawing libraries link the support library: in a fresh process they
    // fail too (the string library with its own plain box); where the support library is
    // loaded already they pass.
    if (t.size() > 1) {
        EXPECT_EQ(t[1], LangLibraryMissingText("libVoxlin.so").toStdString());
    }
}

// Once the string library has failed, the later reports cannot come from its table.
TEST_F(StartupTest, AfterTheStringLibraryFailedEveryReportIsPlain) {
    placeLibrariesExcept({"libVoxlin.so", "libTrazel.so"});
    EXPECT_FALSE(LibCheckAll(LibNames()));
    EXPECT_EQ(texts(), std::vector<std::string>({LangLibraryMissingText("libVoxlin.so").toStdString(),
                                                 LangLibraryMissingText("libTrazel.so").toStdString()}));
}

TEST_F(StartupTest, AFileThatIsNoLibraryFailsTheCheck) {
    placeLibrariesExcept({"libOmbrix.so"});
    QFile junk(dir.filePath("libOmbrix.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_FALSE(LibCheckLoad("libOmbrix.so"));
    EXPECT_TRUE(LibCheckLoad("libDorvane.so"));
    EXPECT_EQ(texts(), std::vector<std::string>({"LIBOMBRIX.SO  library not found."}));
}

// The windows' side that answers the close question with Cancel.
class RefusingWindows : public WindowEntries {
public:
    RefusingWindows() { RegisterWindows(this); }
    ~RefusingWindows() override { RegisterWindows(nullptr); }
    bool closeAllAsk() override {
        ++asked;
        return false;
    }
    int asked = 0;
};

// The settings are written whatever the answer: a cancelled close keeps the program running,
// and what the user set up to then is not lost if it ends another way.
TEST_F(StartupTest, CancelledCloseStillWritesTheSettings) {
    placeLibrariesExcept({});
    MfMain w;
    const QString ini = dir.filePath("Lumivo.ini");
    RefusingWindows windows;
    EXPECT_FALSE(PrjQueryClose());
    EXPECT_EQ(windows.asked, 1);
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(PrjIsIdle());
}

TEST_F(StartupTest, CloseWritesSettingsOnlyWhenIdle) {
    placeLibrariesExcept({});
    MfMain w;
    const QString ini = dir.filePath("Lumivo.ini");
    StatusBeginAction();  // an action runs: the close is refused silently
    EXPECT_FALSE(PrjQueryClose());
    EXPECT_FALSE(QFileInfo::exists(ini));
    StatusEndAction();
    EXPECT_TRUE(PrjQueryClose());
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(texts().empty());
}

// A settings file too large to read whole is read as far as it goes, and the close leaves it
// as it is; what is no file at all gives the defaults.
TEST_F(StartupTest, StartsWhateverTheSettingsFileIsAndKeepsWhatItCannotReadWhole) {
    placeLibrariesExcept({});
    const std::string ini = dir.filePath("Lumivo.ini").toStdString();
    const struct {
        std::function<void()> make;
        bool toolbar;  // as read: the file says 0, the default is 1
    } hostile[] = {
        {[&] { std::ofstream(ini) << "[Window]\nToolbar=0\n" << std::string(1 << 20, '\n'); }, false},
        {[&] { std::ofstream(ini) << "[Window]\nToolbar=0\n" << std::string(50 << 20, 'x'); }, false},
        {[&] { ::mkfifo(ini.c_str(), 0600); }, true},
        {[&] { std::filesystem::create_symlink("/dev/zero", ini); }, true},
    };
    for (const auto& c : hostile) {
        std::filesystem::remove(ini);
        c.make();
        const auto kind = std::filesystem::symlink_status(ini).type();
        const auto size = kind == std::filesystem::file_type::regular ? std::filesystem::file_size(ini) : 0;
        ToolbarVisible = !c.toolbar;
        AppInfo.WinState = 0;
        MfMain w;
        EXPECT_TRUE(PrjStartup(&w));
        EXPECT_EQ(ToolbarVisible, c.toolbar);
        EXPECT_EQ(AppInfo.WinState, 2);
        seam::messageLog().clear();
        EXPECT_TRUE(PrjQueryClose());  // the settings are saved here, and must not replace the file
        // The user is told that this run's settings are lost.
        EXPECT_THAT(texts(), ::testing::ElementsAre(::testing::StartsWith("The settings could not be saved: " + ini)));
        EXPECT_EQ(std::filesystem::symlink_status(ini).type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(ini), size);
        }
    }
    std::filesystem::remove(ini);
}

// The whole start-up in a program folder that an earlier run left temporary pictures and
// settings in: the numbered temporary files go, and the link comes up as it was at the last
// close, or the Connect dialog opens.
TEST_F(StartupTest, WholeStartUpClearsTheTemporaryFilesAndReconnectsAsLeft) {
    placeLibrariesExcept({});
    contest::QuickLink link;
    ASSERT_GT(link.sim.port(), 0) << link.sim.errors();
    PrjSetSplashInterval(0);
    RegisterConnection(&conEntryPoints());
    const QString entry = QStringLiteral("Sim:127.0.0.1:%1").arg(link.sim.port());
    const QStringList leftOver = {"temp00.png", "temp03.png", "temp09.png", "temp00.set", "temp07.set"};
    const QStringList kept = {"temp10.png", "temp0.png", "temp01.bmp", "other.png"};
    const struct {
        const char* connected;
        bool linkUp;
        QStringList dialogs;  // the dialogs of the connection, in the order they opened
    } cases[] = {
        {"1", true, {"FmConnecting"}},
        {"0", false, {"FmConnect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Connected=") + c.connected);
        for (const QString& name : leftOver + kept) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left over");
        }
        std::ofstream(dir.filePath("Lumivo.ini").toStdString())
            << "[connection]\r\nConnected=" << c.connected << "\r\nipAddressLan0=" << ConPresetLan
            << "\r\nipAddressLan1=" << entry.toStdString() << "\r\nipAddressUsb0=" << ConPresetUsb
            << "\r\nipAddressSelected=" << entry.toStdString() << "\r\n";
        link.sim.clearLog();
        QStringList dialogs;
        seam::setDialogResponder([&](QDialog* d) {
            if (qobject_cast<FmConnecting*>(d)) dialogs << "FmConnecting";
            if (auto* f = qobject_cast<FmConnect*>(d)) {
                dialogs << "FmConnect";
                f->BtCancel->click();
            }
        });
        {
            MfMain w;
            ASSERT_TRUE(w.load());
            EXPECT_TRUE(w.isVisible());
            for (const QString& name : leftOver) EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
            for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
            EXPECT_EQ(dialogs.join(", ").toStdString(), c.dialogs.join(", ").toStdString());
            EXPECT_EQ(ombrix::scpiGetConnected() == 0, c.linkUp);
            EXPECT_EQ(link.sim.received().size(), c.linkUp ? 1 : 0) << link.sim.received().join(" | ").toStdString();
            seam::setDialogResponder(nullptr);
            PrjUnload();
        }
        EXPECT_NE(ombrix::scpiGetConnected(), 0);
        for (const QString& name : kept) QFile::remove(dir.filePath(name));
    }
    RegisterConnection(nullptr);
    PrjSetSplashInterval(5000);
    Connections = ConnectionsType{};
    ConnectedAtExit = false;
}

// Downloads killed in an earlier run left their hidden files (files of the user named alike
// stay), each holding the length it had reserved, in the program folder (a screen fetch) and
// in the folders of lists. The start removes them all from the journal, but not the file of a
// download of another process that is still running, beside one of them.
TEST_F(StartupTest, StartRemovesWhatKilledDownloadsLeft) {
    placeLibrariesExcept({});
    PrjSetSplashInterval(0);
    RegisterFileWindows(&modEntryPoints());
    const ModelInfoType before = ModelInfo;
    QTemporaryDir memory, kfactor;
    std::ofstream(dir.filePath("Lumivo.ini").toStdString())
        << "[File]\r\nPcPathMl=" << memory.path().toStdString() << "\r\nPcPathKf=" << kfactor.path().toStdString()
        << "\r\n[connection]\r\nConnected=0\r\n";
    constexpr uint64_t kReserved = 8 << 20;
    const auto folderOf = [](const QTemporaryDir& d) { return QFile::encodeName(d.path() + "/").toStdString(); };
    const auto downloadsIn = [](const QString& folder) {
        return QDir(folder).entryList({".download-*"}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    const auto spaceHeldIn = [](const QString& folder) {
        qint64 held = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            struct stat st {};
            if (::lstat(QFile::encodeName(f.filePath()).constData(), &st) == 0) held += qint64(st.st_blocks) * 512;
        }
        return held;
    };
    const qint64 heldBefore = spaceHeldIn(dir.path()) + spaceHeldIn(memory.path());
    DownloadChild running(folderOf(kfactor), 1 << 20, 1 << 20);
    ASSERT_FALSE(running.path().empty());
    for (const std::string& folder : {folderOf(dir), folderOf(memory), folderOf(kfactor)}) {
        DownloadChild killed(folder, kReserved, 1 << 20);
        ASSERT_FALSE(killed.path().empty());
        killed.kill();
    }
    ASSERT_GE(spaceHeldIn(memory.path()), kReserved);
    // Files of the user named like left-overs are no left-overs.
    QStringList users;
    for (const std::string& name : kUserFilesNamedLikeLeftovers) {
        users << QString::fromStdString(name);
        for (const QTemporaryDir* d : {&dir, &memory}) std::ofstream(d->filePath(users.last()).toStdString()) << "mine";
    }
    users.sort();
    {
        MfMain w;
        ASSERT_TRUE(w.load());
        ASSERT_TRUE(PrjLeftoversRemoved(std::chrono::minutes(1)));
        EXPECT_EQ(downloadsIn(dir.path()), users);
        EXPECT_EQ(downloadsIn(memory.path()), users);
        for (const QString& name : users)
            for (const QTemporaryDir* d : {&dir, &memory}) EXPECT_EQ(testfiles::bytesOf(d->filePath(name).toStdString()), "mine");
        EXPECT_LT(spaceHeldIn(dir.path()) + spaceHeldIn(memory.path()), heldBefore + kReserved) << "space is still held";
        EXPECT_EQ(downloadsIn(kfactor.path()), QStringList{QFileInfo(QString::fromStdString(running.path())).fileName()})
            << "a running download of another process lost its file";
        EXPECT_TRUE(running.finish(QFile::encodeName(kfactor.filePath("T.KFCTAB")).toStdString()));
        PrjUnload();
    }
    RegisterFileWindows(nullptr);
    ModelInfo = before;
    PrjSetSplashInterval(5000);
}

// What the close saves is in force at the next start, whatever the file held: a file near the
// size that is read gives up as few of the lines nothing reads as keep it within that size,
// and the close says so; it keeps every line's own end; a file that cannot take the settings
// stays as it was while the close says why. Each file goes through a start, View > Toolbar,
// a close, and a second start.
TEST_F(StartupTest, SettingsSavedAtTheCloseAreInForceAtTheNextStart) {
    placeLibrariesExcept({});
    const QString ini = dir.filePath("Lumivo.ini");
    const size_t limit = profile::kMaxFileSize;
    const std::string mine = "; mine\r\n\r\n; and mine\n\r\n";
    const struct {
        const char* what;
        std::string before;
        bool saved;         // else left as it was, and the close says why
        bool keepsContent;  // the file still begins with what it held
        std::string kept;   // what it begins with after the close
        int dropped;        // lines the close says it left out
    } cases[] = {
        {"a short comment and an LF line", "; mine\r\n; LF only\n", true, true, "", 0},
        {"a long comment just under the limit", ";" + std::string(limit - 73, 'c') + "\r\n", true, false, "", 1},
        {"comments and blank lines before a long comment near the limit",
         mine + ";" + std::string(limit - 60 - mine.size(), 'c') + "\r\n", true, false, mine, 1},
        {"LF lines beside a CR LF one", "; mine\r\n" + std::string(limit - 5000, '\n'), true, true, "", 0},
        {"another program's entry up to the limit", "[Mine]\r\nKey=" + std::string(limit - 20, 'v') + "\r\n", false,
         true, "", 0},
        {"a file past the limit", "[Window]\r\nToolbar=1\r\n" + std::string(limit, '\n'), false, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ini.toStdString(), std::ios::binary) << c.before;
        {
            ToolbarVisible = true;
            MfMain w;
            ASSERT_TRUE(PrjStartup(&w));
            ASSERT_TRUE(ToolbarVisible);
            w.action("MnViewToolbar")->trigger();
            ASSERT_FALSE(ToolbarVisible);
            seam::messageLog().clear();
            EXPECT_TRUE(PrjQueryClose());
        }
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        const QByteArray before = QByteArray::fromStdString(c.before);
        EXPECT_EQ(after.startsWith(before), c.keepsContent) << after.size() << " bytes";
        EXPECT_TRUE(after.startsWith(QByteArray::fromStdString(c.kept)));
        if (c.saved) {
            EXPECT_LE(size_t(after.size()), limit);
            if (c.dropped == 0) {
                EXPECT_TRUE(texts().empty());
            } else {
                EXPECT_EQ(texts(), std::vector<std::string>({QStringLiteral(
                    "The settings were saved without %1 of the lines in %2 that no setting reads (comments, blank "
                    "lines), to keep the file within the %3 bytes that are read of it.")
                    .arg(c.dropped).arg(ini).arg(limit).toStdString()}));
            }
            EXPECT_EQ(inijudge::valueOf(inijudge::readBack(ini), "Window", "Toolbar"), "0");
        } else {
            EXPECT_TRUE(after == before);
            EXPECT_THAT(texts(), ::testing::ElementsAre(::testing::StartsWith(
                                     "The settings could not be saved: " + ini.toStdString())));
        }
        // The second start: the toolbar as the first close left it.
        ToolbarVisible = true;
        MfMain w;
        ASSERT_TRUE(PrjStartup(&w));
        MnApplyToolbar();
        EXPECT_EQ(w.PbToolbar->isVisibleTo(&w), !c.saved);
        EXPECT_EQ(w.action("MnViewToolbar")->isChecked(), !c.saved);
    }
}

// The close writes the settings through a link to the file it names, keeps a private file
// private, and leaves a file the user made read-only as it was, saying so. Run as an ordinary
// user, as the program is: root writes a read-only file all the same.
TEST_F(StartupTest, SettingsFileKeepsItsLinkAndPermissionsOverAStartAndAClose) {
    const childrun::Outcome run = childrun::runInChild(
        [&] {
            EXPECT_NE(::geteuid(), 0u);
            placeLibrariesExcept({});
            namespace fs = std::filesystem;
            const fs::path ini = dir.filePath("Lumivo.ini").toStdString();
            QTemporaryDir other;
            const fs::path elsewhere = other.path().toStdString();
            const std::string before = "; mine\r\n[Window]\r\nToolbar=1\r\n";
            const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
            const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
            const struct {
                const char* what;
                fs::path real;       // the file the settings are in
                bool linked;         // Lumivo.ini is a link to it
                fs::perms mode;      // its permissions, before and after
                bool saved;
            } cases[] = {
                {"a link to a file in another folder", elsewhere / "settings.ini", true,
                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true},
                {"a private file", ini, false, privateMode, true},
                {"a read-only file", ini, false, readOnly, false},
                {"a file only its group may write", ini, false, readOnly | fs::perms::group_write, false},
                {"a link to a read-only file", elsewhere / "settings.ini", true, readOnly, false},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                std::error_code ec;
                fs::remove(ini, ec);
                fs::remove(c.real, ec);
                std::ofstream(c.real, std::ios::binary) << before;
                fs::permissions(c.real, c.mode);
                // The user cannot write the read-only file: the test runs as one.
                EXPECT_EQ(::access(c.real.c_str(), W_OK) == 0, c.saved);
                const fs::path link = fs::relative(c.real, ini.parent_path());
                if (c.linked) fs::create_symlink(link, ini);
                toggleToolbarAndClose();
                EXPECT_EQ(fs::is_symlink(ini), c.linked);
                if (c.linked) {
                    EXPECT_EQ(fs::read_symlink(ini), link);
                }
                EXPECT_EQ(fs::status(c.real).permissions(), c.mode);
                if (c.saved) {
                    EXPECT_TRUE(texts().empty());
                    EXPECT_EQ(inijudge::valueOf(inijudge::readBack(QString::fromStdString(c.real)), "Window", "Toolbar"),
                              "0");
                } else {
                    EXPECT_EQ(testfiles::bytesOf(c.real), before);
                    EXPECT_EQ(texts(), std::vector<std::string>({"The settings could not be saved: " + ini.string() +
                                                                 " is read only"}));
                }
                // Nothing is left beside either file.
                for (const fs::path& folder : {ini.parent_path(), elsewhere})
                    for (const auto& e : fs::directory_iterator(folder))
                        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
            }
            return std::string("ran");
        },
        {60, 0, true});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.answer, "ran");
}

// A settings file shared by two users through their group (0660, the owner's, in a folder of
// the group): whoever of them, or root, saves it, it stays the owner's with its mode; a member
// who cannot give it to its owner leaves it as it was and says so at the close.
TEST_F(StartupTest, AGroupSharedSettingsFileStaysItsOwners) {
    if (!rootns::runHere(rootns::Needs::Owners, "files of other users, and children run as them")) return;
    constexpr uid_t kOwner = 61001, kMember = 61002;
    constexpr gid_t kGroup = 61000;
    QTemporaryDir own;
    const QString program = placeSharedLibraries(own);
    const QString ini = program + "/Lumivo.ini";
    const std::string before = "; ours\r\n[Window]\r\nToolbar=1\r\n";
    const struct {
        uid_t who;  // 0: root
        bool saved;
    } cases[] = {{kMember, false}, {kOwner, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        if (!childrun::inChild()) {
            ASSERT_EQ(::chmod(QFile::encodeName(own.path()).constData(), 0755), 0);
            ASSERT_EQ(::chown(QFile::encodeName(program).constData(), kOwner, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 02770), 0);
            std::ofstream(ini.toStdString(), std::ios::binary | std::ios::trunc) << before;
            ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), kOwner, kGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0660), 0);
        }
        std::vector<std::string> said;
        if (c.who == 0) {
            said = toggleToolbarAndClose();
        } else {
            const childrun::Outcome run = childrun::runInChild(
                [&] {
                    EXPECT_EQ(::geteuid(), c.who);
                    std::string all;
                    for (const std::string& t : toggleToolbarAndClose()) all += t + "\n";
                    return all;
                },
                {60, 0, false, {c.who, kGroup, kGroup}});
            EXPECT_TRUE(run.ended);
            if (!run.answer.empty()) said.push_back(run.answer.substr(0, run.answer.size() - 1));
        }
        if (c.saved) {
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_EQ(inijudge::valueOf(inijudge::readBack(ini), "Window", "Toolbar"), "0");
        } else {
            EXPECT_EQ(said, std::vector<std::string>({"The settings could not be saved: " + ini.toStdString() +
                                                     " belongs to another user or group, and a file saved by this "
                                                     "user could not keep them."}));
            EXPECT_EQ(testfiles::bytesOf(ini.toStdString()), before);
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0660));
        EXPECT_EQ(QDir(program).entryList({".download-*", "*.tmp*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A settings write killed before its file takes the name leaves its file of ours beside the
// settings: the next start removes it, and nothing of the user's, whatever the name.
TEST_F(StartupTest, TheStartRemovesWhatAKilledSettingsWriteLeft) {
    QTemporaryDir own;
    const QString program = placeSharedLibraries(own);
    PrjSetSplashInterval(0);
    const QString ini = program + "/Lumivo.ini";
    const QString report = childrun::sharedFolder(own.path()) + "/killed-at";
    const std::string before = "; ours\r\n[connection]\r\nConnected=0\r\n[Window]\r\nToolbar=1\r\n";
    const QStringList users = {".download-config", "Lumivo.ini.tmp123456"};
    if (!childrun::inChild()) {
        std::ofstream(ini.toStdString(), std::ios::binary) << before;
        for (const QString& name : users) std::ofstream(QDir(program).filePath(name).toStdString()) << "mine";
    }
    const childrun::Outcome run = childrun::runInChild(
        [&] {
            MfMain w;
            EXPECT_TRUE(PrjStartup(&w));
            w.action("MnViewToolbar")->trigger();
            filesteps::killBeforeStep(1, report.toStdString(), "rename");
            PrjQueryClose();
            return std::string("not killed");
        },
        {60});
    EXPECT_FALSE(run.ended);
    EXPECT_TRUE(testfiles::bytesOf(report.toStdString()).starts_with("rename " + program.toStdString() + "/.download-"))
        << testfiles::bytesOf(report.toStdString());
    const auto ours = [&] {
        QStringList names = QDir(program).entryList({".download-*", "Lumivo.ini.*"}, QDir::Files | QDir::Hidden);
        for (const QString& name : users) names.removeAll(name);
        return names;
    };
    EXPECT_EQ(ours().size(), 1) << "the killed write left nothing";
    {
        MfMain w;
        ASSERT_TRUE(w.load());
        ASSERT_TRUE(PrjLeftoversRemoved(std::chrono::minutes(1)));
        EXPECT_EQ(ours(), QStringList());
        for (const QString& name : users) EXPECT_EQ(testfiles::bytesOf(QDir(program).filePath(name).toStdString()), "mine");
        EXPECT_EQ(testfiles::bytesOf(ini.toStdString()), before);
        PrjUnload();
    }
    PrjSetSplashInterval(5000);
}

class KilledSettingsWrite : public StartupTest, public ::testing::WithParamInterface<VolumeKind> {};

// The close's settings write killed before each of its steps in turn (every name given,
// rename, unlink and entry put in the journal), with the program folder on a file system that
// makes files without a name and on ones that do not, with attributes or without,
// then the next start: a whole settings file stands under its name (the old one until the
// new one took the name), and nothing of ours is left in the folder or the journal, not even
// a file made under a name at once and killed before its own entry.
TEST_P(KilledSettingsWrite, LeavesWholeSettingsUnderTheirName) {
    if (!volumeHere(GetParam())) return;
    QTemporaryDir own;
    const TestVolume volume(GetParam(), childrun::sharedFolder(own.path()));
    if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
    const QString program = placeSharedLibraries(volume.root() + "/program");
    PrjSetSplashInterval(0);
    const QString ini = program + "/Lumivo.ini";
    const std::string before = "; ours\r\n[connection]\r\nConnected=0\r\n[Window]\r\nToolbar=1\r\n";
    const QStringList users = {".download-config", "Lumivo.ini.tmp123456"};
    std::string seen;
    bool finished = false, named = false;  // named: an earlier step gave the new file its name
    for (int step = 1; step <= 30 && !finished; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step) + " of:" + seen);
        const QString report = childrun::sharedFolder(own.path()) + "/killed-at" + QString::number(step);
        if (!childrun::inChild()) {
            std::ofstream(ini.toStdString(), std::ios::binary | std::ios::trunc) << before;
            for (const QString& name : users) std::ofstream(QDir(program).filePath(name).toStdString()) << "mine";
        }
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                MfMain w;
                EXPECT_TRUE(PrjStartup(&w));
                EXPECT_TRUE(PrjLeftoversRemoved(std::chrono::minutes(1)));
                w.action("MnViewToolbar")->trigger();
                filesteps::killBeforeStep(step, report.toStdString());
                PrjQueryClose();
                filesteps::killBeforeStep(0, "");
                return std::string("not killed");
            },
            {60});
        if (childrun::inChild()) continue;
        const std::string killedAt = testfiles::bytesOf(report.toStdString());
        finished = run.ended;
        if (!finished) {
            ASSERT_FALSE(killedAt.empty()) << "the child ended without being killed";
            seen += "\n  " + killedAt.substr(0, killedAt.find('\n'));
        }
        const bool replaced = finished || named;
        named = named || (killedAt.starts_with("rename ") && killedAt.find("/Lumivo.ini\n") != std::string::npos);

        MfMain w;
        ASSERT_TRUE(w.load());
        ASSERT_TRUE(PrjLeftoversRemoved(std::chrono::minutes(1)));
        QStringList ours = QDir(program).entryList({".download-*", "Lumivo.ini*"}, QDir::Files | QDir::Hidden);
        for (const QString& name : users) ours.removeAll(name);
        // Where the volume gives no birth time, a file of ours is told from one that got its
        // inode since by what its writer recorded of it (its size) just before its data's
        // sync; without a record, it was empty. Killed before that record, a file already
        // whole is proven by nothing: it stays.
        if ((GetParam() == VolumeKind::Fuse || GetParam() == VolumeKind::FuseNoAttributes) &&
            killedAt.starts_with("symlinkat") && killedAt.find("/lumivo/leftovers/s-") != std::string::npos) {
            const QStringList made = ours.filter(QRegularExpression("^\\.download-"));
            EXPECT_LE(made.size(), 1);
            for (const QString& name : made) {
                EXPECT_GT(QFileInfo(QDir(program).filePath(name)).size(), 0);
                QFile::remove(QDir(program).filePath(name));
                ours.removeAll(name);
            }
        }
        EXPECT_EQ(ours, QStringList{"Lumivo.ini"});
        EXPECT_EQ(journalEntries(), QStringList());
        for (const QString& name : users) EXPECT_EQ(testfiles::bytesOf(QDir(program).filePath(name).toStdString()), "mine");
        if (replaced)
            EXPECT_EQ(inijudge::valueOf(inijudge::readBack(ini), "Window", "Toolbar"), "0");
        else
            EXPECT_EQ(testfiles::bytesOf(ini.toStdString()), before);
        PrjUnload();
    }
    EXPECT_TRUE(finished) << "the settings write never ended:" << seen;
    std::cout << "[ steps ] " << volumeName(GetParam()) << ":" << seen << "\n";
    PrjSetSplashInterval(5000);
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, KilledSettingsWrite, everyVolume(), volumeTestName);

}  // namespace
