#include "desktop/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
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

TEST(ShellFiles, DeleteAndReadOnlyBit) {
    QTemporaryDir dir;
    const QString f = dir.filePath("x.png");
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    EXPECT_FALSE(desktop::isReadOnly(f));
    EXPECT_TRUE(desktop::setReadOnly(f, true));
    EXPECT_TRUE(desktop::isReadOnly(f));
    EXPECT_TRUE(desktop::setReadOnly(f, false));
    EXPECT_TRUE(desktop::deleteFile(f));
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_FALSE(desktop::deleteFile(f));
    EXPECT_FALSE(desktop::setReadOnly(f, true));
}

TEST(ShellOpen, UsesTheOpenerAndRefusesMissingDocuments) {
    QUrl seen;
    desktop::setUrlOpener([&](const QUrl& u) { seen = u; return true; });
    EXPECT_TRUE(desktop::openUrl(QUrl("https://example.org/support")));
    EXPECT_EQ(seen.toString(), "https://example.org/support");
    EXPECT_FALSE(desktop::openDocument("/no/such/file.html"));
    desktop::setUrlOpener({});
}

}  // namespace
