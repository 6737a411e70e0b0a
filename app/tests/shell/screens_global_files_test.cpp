/*
 * Tests the global file helpers against a fresh, empty temporary folder for each test.
 * GlbNumberedFileName must pick the lowest free name from 00 to 09 and create it.
 * GlbDeleteNumberedFiles must remove only exact, writable matches. GlbDeleteFile and
 * GlbCanCreateFile must answer with a bool and show no message. The fixture builds paths inside
 * the folder, creates files in it and lists what is left, so each test checks the folder's
 * contents directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/global_files.h"

namespace {

class GlobalFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void touch(const QString& name, const QByteArray& content = {}) {
        QFile f(at(name));
        // A fatal assertion in a void helper returns only from the helper, so the calling test
        // goes on and fails later at its own checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // QDir::Name without IgnoreCase sorts by case, which is why "Temp04.set" comes before every
    // lowercase name in the expected list.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
};

TEST_F(GlobalFiles, NumberedNameTakesTheLowestFreeNumberAndReservesIt) {
    touch("temp00.png");
    touch("temp01.png");
    ASSERT_TRUE(QDir(dir.path()).mkdir("temp02.png"));  // a folder takes the name as well
    // Numbers 00, 01 and 02 are taken, 02 by a folder, so the first free number is 03.
    EXPECT_EQ(GlbNumberedFileName(dir.path(), "temp", "png"), "temp03.png");
    EXPECT_TRUE(QFileInfo(at("temp03.png")).isFile()) << "the name is made, so no one else takes it";
    EXPECT_EQ(GlbNumberedFileName(dir.path(), "temp", "png"), "temp04.png");
    // Numbering is kept per extension: no .set file exists yet, so the count starts again at 00.
    EXPECT_EQ(GlbNumberedFileName(dir.path(), "temp", "set"), "temp00.set");
}

TEST_F(GlobalFiles, NumberedNameIsEmptyWhenAllTenExist) {
    for (int n = 0; n <= 9; ++n) touch(QString("temp0%1.png").arg(n));
    QString error;
    EXPECT_EQ(GlbNumberedFileName(dir.path(), "temp", "png", &error), "");
    // An empty name with an empty error means every number from 00 to 09 is taken, unlike a folder
    // that cannot be written, which fills the error.
    EXPECT_EQ(error, "");
}

TEST_F(GlobalFiles, NumberedNameInAFolderThatCannotBeWrittenSaysWhy) {
    QString error;
    EXPECT_EQ(GlbNumberedFileName(at("missing"), "temp", "png", &error), "");
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GlobalFiles, DeleteNumberedFilesLeavesOtherNamesAndReadOnlyFiles) {
    for (const char* name : {"temp00.set", "temp05.set", "temp09.set", "temp10.set", "temp1.set", "temp03.png",
                             "Temp04.set", "temp07.set"})
        touch(name);
    ASSERT_TRUE(QFile::setPermissions(at("temp07.set"), QFile::ReadOwner | QFile::ReadGroup));
    // Only temp00, temp05 and temp09 go. temp10 and temp1 do not have the two-digit 00 to 09 form,
    // Temp04 differs in case, temp03 has another extension, and temp07 is read-only.
    GlbDeleteNumberedFiles(dir.path(), "temp", "set");
    EXPECT_EQ(files(), (QStringList{"Temp04.set", "temp03.png", "temp07.set", "temp1.set", "temp10.set"}));
}

TEST_F(GlobalFiles, DeleteAndCreateAnswerWithoutMessages) {
    touch("plain.txt", "x");
    touch("locked.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(at("locked.txt"), QFile::ReadOwner));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_TRUE(GlbDeleteFile(at("plain.txt")));
    // The second delete fails because the file is already gone, so a false result covers both a
    // missing file and a refused delete.
    EXPECT_FALSE(GlbDeleteFile(at("plain.txt")));
    EXPECT_FALSE(GlbDeleteFile(at("locked.txt")));
    EXPECT_FALSE(GlbDeleteFile(at("folder")));

    EXPECT_FALSE(GlbCanCreateFile(at("missing/new.txt")));
    EXPECT_FALSE(GlbCanCreateFile(at("locked.txt")));
    EXPECT_TRUE(GlbCanCreateFile(at("new.txt")));
    EXPECT_EQ(QFileInfo(at("new.txt")).size(), 0);
    // The previous call created new.txt as an empty file (size 0 above), so asking again for the
    // same path now fails.
    EXPECT_FALSE(GlbCanCreateFile(at("new.txt")));
}

}  // namespace
