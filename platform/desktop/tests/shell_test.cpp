#include "desktop/shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>

#include "own_mounts.h"
#include "required_means.h"

#include <chrono>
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

TEST(ShellOpen, UsesTheOpener) {
    QUrl seen;
    desktop::setUrlOpener([&](const QUrl& u) { seen = u; return true; });
    EXPECT_TRUE(desktop::openUrl(QUrl("https://example.org/support")));
    EXPECT_EQ(seen.toString(), "https://example.org/support");
    desktop::setUrlOpener({});
}

}  // namespace
