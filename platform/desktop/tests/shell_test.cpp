#include "desktop/shell.h"

#include <QDateTime>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <downloads/folder_steps.h>
#include <downloads/journal.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "call_filter.h"
#include "own_mounts.h"
#include "root_namespace.h"
#include "required_means.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>
#include <thread>

namespace {

bool waitForFile(const QString& path) {
    for (int i = 0; i < 200; ++i) {
        if (QFile::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ShellStartHidden, ArgumentsReachTheProcessUnparsed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name full of shell syntax must arrive as one literal argument: no shell runs it.
    const QString target = dir.filePath("a b;touch pwned$(x)");
    long pid = desktop::startHidden({"touch", target.toStdString()});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitForFile(target));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned$(x)")));
}

TEST(ShellStartHidden, MissingProgramIsReported) {
    EXPECT_EQ(desktop::startHidden({"no-such-program-lumivo-test"}), -1);
    EXPECT_EQ(desktop::startHidden({}), -1);
}

// HOME and XDG_DATA_HOME as a test sets them, restored afterwards.
class TrashHome : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    void TearDown() override {
        QDir::setCurrent(previous_);
        for (const auto& [name, value, set] : saved_) {
            if (set) qputenv(name, value);
            else qunsetenv(name);
        }
    }
    QString file(const QString& name) {
        const QString p = work.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return p;
    }
    QTemporaryDir home;
    QTemporaryDir work;  // the program's working folder: nothing may appear here

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
    QString previous_;
};

TEST_F(TrashHome, AFileGoesToTheHomeTrashWithItsRecord) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DATA_HOME");
    const QString a = file("a b%.txt");
    const QString twin = a;
    QString why;
    ASSERT_TRUE(desktop::moveToTrash(a, &why)) << why.toStdString();
    EXPECT_TRUE(why.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a));
    const QString trash = home.filePath(".local/share/Trash");
    EXPECT_EQ(desktop::trashFolder().toStdString(), QDir::cleanPath(trash).toStdString());
    QFile moved(trash + "/files/a b%.txt");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("data"));
    QFile record(trash + "/info/a b%.txt.trashinfo");
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = record.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(QUrl::fromPercentEncoding(lines[1].mid(5)).toStdString(), a.toStdString());
    EXPECT_TRUE(lines[1].startsWith("Path=/") && !lines[1].contains(' '));
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate).isValid());
    for (const char* level : {".local", ".local/share", ".local/share/Trash", ".local/share/Trash/files"})
        EXPECT_EQ(QFileInfo(home.filePath(level)).permissions() & 0x0077, 0) << level;
    // A second file of the same name gets a free name in the trash.
    file("a b%.txt");
    ASSERT_TRUE(desktop::moveToTrash(twin));
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/a b%.2.txt"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/a b%.2.txt.trashinfo"));
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

// Where the file system makes no file without a name, the record is written under a hidden
// name and takes its own only while that is free: a record already there (another program's,
// without its file) stays as it was, and the move takes the next free name.
TEST_F(TrashHome, ARecordWrittenUnderAHiddenNameReplacesNoRecord) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(desktop::moveToTrash(file("first.txt")));  // makes the trash
    const QString trash = home.filePath(".local/share/Trash");
    QFile other(trash + "/info/list.txt.trashinfo");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another program's record");
    other.close();
    const QString list = file("list.txt");
    const std::string said = callfilter::inChild([&] {
        if (!callfilter::refuseNamelessFiles()) return std::string("no filter");
        QString why;
        return desktop::moveToTrash(list, &why) ? std::string("moved") : why.toStdString();
    });
    if (said == "no filter") SKIP_FOR_WANT_OF_MEANS() << "the system takes no call filter";
    EXPECT_EQ(said, "moved");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("another program's record"));
    EXPECT_FALSE(QFileInfo::exists(trash + "/files/list.txt"));
    QFile moved(trash + "/files/list.2.txt");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("data"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/list.2.txt.trashinfo"));
    EXPECT_FALSE(QFileInfo::exists(list));
}

TEST_F(TrashHome, WithoutATrashNothingIsDeletedAndTheReasonIsGiven) {
    // XDG_DATA_HOME wins over HOME; a file where the trash folder belongs blocks it.
    qputenv("HOME", QFile::encodeName(home.filePath("unused")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QFile blocker(home.filePath("Trash"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString a = file("keep.txt");
    QString why;
    EXPECT_FALSE(desktop::moveToTrash(a, &why));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(why.contains("Trash")) << why.toStdString();
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
    EXPECT_FALSE(QFileInfo::exists(home.filePath("unused")));
}

// Where neither XDG_DATA_HOME nor HOME names a folder, or what they name is not the user's own,
// the home trash is the one under the user's home from the user database (a tmpfs over it
// here, in mounts of the test's own).
TEST_F(TrashHome, WithoutAHomeOfItsOwnTheTrashIsUnderTheUsersHomeFromTheUserDatabase) {
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_TRUE(user && user->pw_dir && user->pw_dir[0] == '/');
    const std::string own = user->pw_dir;
    const struct {
        const char* what;
        const char* home;  // "": unset
        const char* data;
    } cases[] = {
        {"neither named", "", ""},
        {"relative folders", "home", "data"},
        {"HOME another user's", "@", ""},
        {"XDG_DATA_HOME another user's", "", "@/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = ownmounts::inOwnMounts([&] {
            if (::mount("tmpfs", own.c_str(), "tmpfs", 0, "mode=0700") != 0) return ownmounts::kNone;
            // Another user's folder ("@"): one of the system's for a user, one given away for root.
            std::string other = "/usr";
            if (::geteuid() == 0) {
                other = own + "/other";
                for (const std::string& folder : {other, other + "/share"})
                    if (::mkdir(folder.c_str(), 0777) != 0 || ::chown(folder.c_str(), 65534, 65534) != 0) return 6;
            }
            for (const auto& [name, value] : {std::pair{"HOME", c.home}, {"XDG_DATA_HOME", c.data}}) {
                if (value[0]) qputenv(name, QByteArray::fromStdString(value[0] == '@' ? other + (value + 1) : std::string(value)));
                else qunsetenv(name);
            }
            const QString work = QFile::decodeName(own.c_str()) + "/work", file = work + "/a.txt";
            if (!QDir().mkpath(work) || !QFile(file).open(QIODevice::WriteOnly)) return 2;
            QString why;
            if (!desktop::moveToTrash(file, &why)) return 3;
            const QString trash = QFile::decodeName(own.c_str()) + "/.local/share/Trash";
            if (desktop::trashFolder() != trash) return 4;
            return QFileInfo::exists(trash + "/files/a.txt") && QFileInfo::exists(trash + "/info/a.txt.trashinfo") ? 0 : 5;
        });
        if (result == ownmounts::kNone) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here (a tmpfs over " << own << ")";
        EXPECT_EQ(result, 0) << "2: no file, 3: no trash, 4: another trash folder, 5: not in the trash, 6: no other's folder";
    }
}

// The program's own folders (the home trash, the journal) are the effective user's own at
// every level below the home, made and used through descriptors; another user's folder in
// their place is refused and said, and a home that is not there (a missing folder in a shared
// sticky folder, another user's home not made yet, or what another user put in its place) is
// never made: the user database's home stands in. Run as root with another user's folders in a
// shared sticky folder, all inside a tmpfs over root's home from the user database, in mounts
// of the test's own; the user database there names the other user's home.
TEST_F(TrashHome, TheProgramsOwnFoldersAreTheUsersOwnAtEveryLevel) {
    if (!rootns::runHere(rootns::Needs::Owners, "folders of another user")) return;
    constexpr uid_t kOther = 61001;
    const passwd* root = ::getpwuid(0);
    ASSERT_TRUE(root && root->pw_dir && root->pw_dir[0] == '/');
    const std::string rootHome = root->pw_dir;
    enum class Expect { Refused, UserDatabaseHome, MadeThere };
    const struct {
        const char* what;
        const char* variable;  // the variable set to the place: HOME, XDG_DATA_HOME or XDG_STATE_HOME
        const char* place;     // below root's home
        std::function<bool(const std::string& top)> before;  // what the other user made there
        Expect expect;
    } cases[] = {
        {"the trash in a shared folder, where the other user made it", "XDG_DATA_HOME", "/shared",
         [](const std::string& top) {
             for (const char* level : {"/shared/Trash", "/shared/Trash/files", "/shared/Trash/info"})
                 if (::mkdir((top + level).c_str(), 0777) != 0 || ::chown((top + level).c_str(), kOther, kOther) != 0 ||
                     ::chmod((top + level).c_str(), 0777) != 0)
                     return false;
             return true;
         },
         Expect::Refused},
        {"the journal in a shared folder, where the other user made its first level", "XDG_STATE_HOME", "/shared",
         [](const std::string& top) {
             const std::string level = top + "/shared/lumivo";
             return ::mkdir(level.c_str(), 0777) == 0 && ::chown(level.c_str(), kOther, kOther) == 0 &&
                    ::chmod(level.c_str(), 0777) == 0;
         },
         Expect::Refused},
        {"a home not there in a shared folder", "HOME", "/shared/home", [](const std::string&) { return true; },
         Expect::UserDatabaseHome},
        {"the other user's folder in place of the home", "HOME", "/shared/home",
         [](const std::string& top) {
             const std::string level = top + "/shared/home";
             return ::mkdir(level.c_str(), 0777) == 0 && ::chown(level.c_str(), kOther, kOther) == 0;
         },
         Expect::UserDatabaseHome},
        {"the other user's link in place of the home, to a folder of root's", "HOME", "/shared/home",
         [](const std::string& top) {
             const std::string level = top + "/shared/home";
             return ::mkdir((top + "/roots").c_str(), 0700) == 0 && ::symlink((top + "/roots").c_str(), level.c_str()) == 0 &&
                    ::lchown(level.c_str(), kOther, kOther) == 0;
         },
         Expect::UserDatabaseHome},
        {"the other user's home, not made yet", "HOME", "/homes/other", [](const std::string&) { return true; },
         Expect::UserDatabaseHome},
        {"the other user's home, not made yet, named as the data folder", "XDG_DATA_HOME", "/homes/other",
         [](const std::string&) { return true; }, Expect::UserDatabaseHome},
        // As the desktop's rules have it, but root's own.
        {"a data folder not there in a shared folder", "XDG_DATA_HOME", "/shared/data", [](const std::string&) { return true; },
         Expect::MadeThere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = ownmounts::inOwnMounts([&] {
            if (::mount("tmpfs", rootHome.c_str(), "tmpfs", 0, "mode=0700") != 0) return ownmounts::kNone;
            const std::string top = rootHome;
            // The shared sticky folder and the folder of homes are root's, as /tmp and /home are.
            if (::mkdir((top + "/shared").c_str(), 0777) != 0 || ::chmod((top + "/shared").c_str(), 01777) != 0 ||
                ::mkdir((top + "/homes").c_str(), 0755) != 0 || ::mkdir((top + "/work").c_str(), 0700) != 0)
                return 10;
            // The user database names the other user's home.
            {
                QFile passwd("/etc/passwd"), copy(QFile::decodeName((top + "/passwd").c_str()));
                if (!passwd.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) return 11;
                copy.write(passwd.readAll() + "other:x:61001:61001::" + QByteArray::fromStdString(top) + "/homes/other:/bin/sh\n");
                copy.close();
                if (::mount(copy.fileName().toLocal8Bit().constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return 12;
            }
            if (!c.before(top)) return 13;
            for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) qunsetenv(name);
            qputenv("HOME", QByteArray::fromStdString(top + "/homes/unused"));
            qputenv(c.variable, QByteArray::fromStdString(top + c.place));
            const auto listing = [&] {
                QStringList seen;
                for (const char* folder : {"/shared", "/homes"}) {
                    QDirIterator all(QFile::decodeName((top + folder).c_str()), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDirIterator::Subdirectories);
                    while (all.hasNext()) seen << all.next();
                }
                seen.sort();
                return seen;
            };
            const QStringList before = listing();
            const QString work = QFile::decodeName((top + "/work").c_str()), file = work + "/a.txt";
            {
                QFile made(file);
                if (!made.open(QIODevice::WriteOnly) || made.write("private") != 7) return 14;
            }
            // A download's old list kept in the trash, and a delete to the trash.
            QString keptWhy, why;
            bool kept = false;
            if (const int folder = downloads::openFolder(QFile::encodeName(work).toStdString() + "/"); folder >= 0) {
                desktop::TrashKeeping keeping;
                kept = keeping.keep(file, folder, "a.txt", {}, &keptWhy);
                ::close(folder);
            }
            const bool trashed = desktop::moveToTrash(file, &why);
            std::string journalWhy;
            int journal = -1;
            {
                std::lock_guard hold(downloads::journal().lock);
                journal = downloads::journalFd(true, &journalWhy, true);
            }
            if (c.expect == Expect::MadeThere) {
                struct stat made{};
                if (!trashed || ::lstat((top + c.place).c_str(), &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != 0 ||
                    (made.st_mode & 0777) != 0700)
                    return 40;
                return QFileInfo::exists(QFile::decodeName((top + c.place + "/Trash/files/a.txt").c_str())) ? 0 : 41;
            }
            // Nothing the other user made holds anything of root's, and nothing new is there.
            if (listing() != before) return 20;
            const std::string state = std::string(c.variable) == "XDG_STATE_HOME" ? "state" : "data";
            if (c.expect == Expect::Refused) {
                if (state == "data") {
                    if (trashed || kept || !QFileInfo::exists(file)) return 21;
                    if (why != QString::fromStdString(top) + "/shared/Trash belongs to another user.") {
                        std::fprintf(stderr, "why: %s\n", qPrintable(why));
                        return 22;
                    }
                } else {
                    if (journal >= 0) return 23;
                    if (journalWhy.find("another user owns it (" + top + "/shared/lumivo)") == std::string::npos) {
                        std::fprintf(stderr, "why: %s\n", journalWhy.c_str());
                        return 24;
                    }
                }
                return 0;
            }
            // Root's own, under root's home from the user database.
            if (!trashed) {
                std::fprintf(stderr, "why: %s\n", qPrintable(why));
                return 30;
            }
            if (!QFileInfo::exists(QFile::decodeName((top + "/.local/share/Trash/files/a.txt").c_str()))) return 31;
            if (journal < 0 || !QFileInfo(QFile::decodeName((top + "/.local/state/lumivo/leftovers").c_str())).isDir()) return 32;
            return 0;
        });
        if (result == ownmounts::kNone) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here (a tmpfs over " << rootHome << ")";
        EXPECT_EQ(result, 0) << "1x: not made ready; 20: something new in the shared folders; 21-24: not refused, or not "
                                "said; 30-32: not under root's home from the user database; 40-41: not made root's own and used";
    }
}

TEST(ShellOpen, UsesTheOpener) {
    QUrl seen;
    desktop::setUrlOpener([&](const QUrl& u) { seen = u; return true; });
    EXPECT_TRUE(desktop::openUrl(QUrl("https://example.org/support")));
    EXPECT_EQ(seen.toString(), "https://example.org/support");
    desktop::setUrlOpener({});
}

}  // namespace
