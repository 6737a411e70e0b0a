// CSV list files are recognised by the list-name header their first line starts with.
#include "editors/csv_recognition.h"
#include "entry_spies.h"
#include "whole_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeCsv(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    return writeBytes(dir.filePath(name), bytes);
}

TEST(CsvListKind, FirstLineDecidesTheKind) {
    QTemporaryDir dir;
    const std::pair<const char*, int> cases[] = {
        {"Antenna List Name;MyAnt\r\nrest\r\n", 1},
        {"ANTENNA LIST NAME;x\r\n", 1},
        {"K-Factor Table Name;Tab 1\r\n1;2\r\n", 2},
        {"k-factor table name", 2},
        {"Memory List Name;Mem\r\n", 3},
        {"memory list name", 3},
        {"Suppress List Name", 4},
        {"Suppress List Name;S\r\n", 4},
        {"Memory List\r\n", 7},              // only the beginning of a header
        {" Memory List Name;x\r\n", 7},      // a blank before the header
        {"Frequency;Level\r\nMemory List Name\r\n", 7},  // header on a later line only
        {"", 7},
        {"\xC4nderung\r\n", 7},              // Windows-1252 text that is no list
    };
    int n = 0;
    for (auto [text, kind] : cases) {
        const QString path = writeCsv(dir, QString("f%1.csv").arg(n++), text);
        EXPECT_EQ(CsvListKind(path), kind) << text;
    }
    EXPECT_EQ(CsvListKind(dir.filePath("missing.csv")), 7);
}

TEST(CsvOpenListFile, EditorOnlyWhenAskedAndAlwaysFalse) {
    QTemporaryDir dir;
    const QString path = writeCsv(dir, "mem list.csv", "Memory List Name;Mem\r\n");
    EditorSpy editors;
    const QString& editorPath = editors.openedFile;
    const FileKind& fileKind = editors.openedKind;
    EXPECT_FALSE(CsvOpenListFile(path, false));  // a drop: recognised, nothing opened
    EXPECT_TRUE(editorPath.isEmpty());
    EXPECT_FALSE(CsvOpenListFile(path, true));
    EXPECT_EQ(editorPath, path);
    EXPECT_EQ(fileKind, 3);
    editors.openedFile.clear();
    EXPECT_FALSE(CsvOpenText(path));  // a .txt is only recognised
    EXPECT_TRUE(editorPath.isEmpty());
}

}  // namespace
