// The PC pane: filtering, rows, sorting, selection, new folders and renames.
#include "whole_files.h"
#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/list_names.h"
#include "shell/test_seam.h"
#include "dynlib/dynlib.h"
#include "oleaut/bstr.h"
#include "transfer_sim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// PcFolder is the temporary folder, and the pane has no parent, so TearDown deletes it. Kind 3
// makes the pane list memory lists.
class PcPane : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        PcFolder = QDir::cleanPath(dir.path());
        list = TrfCreatePane(nullptr);
        ModFileInit(3);
    }
    void TearDown() override {
        delete list;
        seam::deactivate();
    }
    // Writes a file with one byte by default and returns its path.
    QString file(const QString& name, const QByteArray& data = "x") { return writeBytes(dir.filePath(name), data); }
    void folder(const QString& name) { QDir(dir.path()).mkdir(name); }
    QStringList texts(int column = 0) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
        return out;
    }
    // Returns the first row whose name column matches, or nullptr.
    QTreeWidgetItem* row(const QString& text) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
        return nullptr;
    }
    // Joins messages with "|" and clears the log, so each call sees only messages since the last.
    std::string messages() {
        QStringList out;
        for (const auto& m : seam::messageLog()) out << m.text;
        seam::messageLog().clear();
        return out.join('|').toStdString();
    }
    // The folder's real files and folders sorted by name: the state on disk, not the pane.
    std::string entries() {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).join(',').toStdString();
    }
    QTemporaryDir dir;
    QTreeWidget* list = nullptr;
};

TEST_F(PcPane, ListsFoldersFirstAndOnlyValidFilesOfTheKind) {
    for (const char* n : {"b.memlst", "A.MEMLST", "abc.MEMLST.bak", "x.suplst", "bad*name.memlst", "dot.name.memlst",
                          "abcdefghijklmnopqrstuvwxyz1234567.memlst", "none.MemLst", ".memlst"})
        file(n);
    for (const char* n : {"zeta", "Alpha", "odd name.memlst", ".hidden"}) folder(n);
    TrfListPc(list, ModelInfo.KindMask, true);
    // Folders come first, including the hidden one and a folder ending in .memlst, since folders
    // are not filtered by kind. Files with another extension, a trailing .bak, a "*", an extra
    // dot, 33 characters or an empty name are dropped. none.MemLst stays.
    EXPECT_EQ(texts().join(',').toStdString(), ".hidden,Alpha,odd name.memlst,zeta,A.MEMLST,b.memlst,none.MemLst");
    QTreeWidgetItem* f = row("Alpha");
    EXPECT_TRUE(TrfListItemIsFolder(f));
    // A folder's key is its name with an "F" prefix. Column 3 holds "+" for folders and "-" for
    // files, so an ascending sort on it puts folders first.
    EXPECT_EQ(TrfItemKey(f).toStdString(), "FAlpha");
    EXPECT_EQ(f->text(3).toStdString(), "+Alpha");
    EXPECT_TRUE(f->text(1).isEmpty());
    QTreeWidgetItem* m = row("b.memlst");
    EXPECT_FALSE(TrfListItemIsFolder(m));
    EXPECT_EQ(m->text(3).toStdString(), "-b.memlst");
    // Clicking the name again reverses the order.
    TrfSortByColumn(list, 3);
    // The second sort on the same column reverses everything, so the folders move to the end.
    EXPECT_EQ(texts().join(',').toStdString(), "none.MemLst,b.memlst,A.MEMLST,zeta,odd name.memlst,Alpha,.hidden");
}

TEST_F(PcPane, RowsShowDayMonthYearAndSortByTheListedDateInAnyLocale) {
    const struct {
        const char* name;
        int y, mo, d, h, mi, s;
        const char* date;
        const char* time;
    } cases[] = {
        {"a.memlst", 2009, 3, 7, 14, 5, 9, "07/03/09", "14:05:09"},
        {"b.memlst", 2000, 12, 1, 0, 0, 0, "01/12/00", "00:00:00"},
        {"c.memlst", 2009, 7, 3, 8, 0, 1, "03/07/09", "08:00:01"},
        {"d.memlst", 2009, 3, 7, 9, 59, 59, "07/03/09", "09:59:59"},
    };
    // Sets each file's modification time to the case's date and time.
    for (const auto& c : cases) trftest::setTime(file(c.name), c.y, c.mo, c.d, c.h, c.mi, c.s);
    folder("Sub");
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        // Recreates the pane under each locale so no state from the previous pass remains.
        delete list;
        list = TrfCreatePane(nullptr);
        TrfListPc(list, ModelInfo.KindMask, false);
        for (const auto& c : cases) {
            EXPECT_EQ(row(c.name)->text(1).toStdString(), c.date);
            EXPECT_EQ(row(c.name)->text(2).toStdString(), c.time);
        }
        // The order is by time, not text. "07/03/09" at 09:59 comes before 14:05 of the same day.
        // "03/07/09" is July and comes last even though its text sorts lower.
        TrfSortByColumn(list, 1);
        // Chronological whatever order the locale reads dates in; the folder has no date.
        EXPECT_EQ(texts().join(',').toStdString(), "Sub,b.memlst,d.memlst,a.memlst,c.memlst");
        EXPECT_EQ(row("a.memlst")->text(1), locale.toString(QDate(2009, 3, 7), QLocale::ShortFormat));
        // Sorting the date column again gives newest first, with the dateless folder at the end.
        TrfSortByColumn(list, 1);
        EXPECT_EQ(texts().join(',').toStdString(), "c.memlst,a.memlst,d.memlst,b.memlst,Sub");
        // A refill keeps the date order for its new rows.
        TrfListPc(list, ModelInfo.KindMask, false);
        EXPECT_EQ(texts().join(',').toStdString(), "c.memlst,a.memlst,d.memlst,b.memlst,Sub");
    }
    QLocale::setDefault(saved);
}

TEST_F(PcPane, SelectionHelpers) {
    file("a.memlst");
    file("b.memlst");
    folder("F1");
    TrfListPc(list, ModelInfo.KindMask, true);
    EXPECT_FALSE(TrfAnySelected(list));
    row("F1")->setSelected(true);
    EXPECT_TRUE(TrfAnySelected(list));
    // A selected folder counts as selected but not as a selected file.
    EXPECT_EQ(TrfCountSelectedFiles(list), 0);
    EXPECT_EQ(TrfCountSelected(list), 1);
    // Select all selects only the files and drops the folder from the selection.
    TrfSelectAll(list);
    EXPECT_FALSE(row("F1")->isSelected());
    EXPECT_EQ(TrfCountSelectedFiles(list), 2);
    EXPECT_EQ(TrfCountSelected(list), 2);
}

TEST_F(PcPane, NewFolderNamesCountUp) {
    // "New Folder (2)" is taken in another letter case, and the plain file "New Folder (3)" also
    // counts as taken, so the first free number is 4.
    folder("New Folder");
    folder("new folder (2)");  // taken in any letter case
    file("New Folder (3)");
    TrfListPc(list, ModelInfo.KindMask, true);
    TrfNewPcFolder(list);
    EXPECT_TRUE(QFileInfo(dir.filePath("New Folder (4)")).isDir());
    QTreeWidgetItem* added = row("New Folder (4)");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->isSelected());
    // The new row is selected and keyed like any folder.
    EXPECT_EQ(TrfItemKey(added).toStdString(), "FNew Folder (4)");
    TrfNewPcFolder(list);
    EXPECT_TRUE(QFileInfo(dir.filePath("New Folder (5)")).isDir());
}

TEST_F(PcPane, RenameFiles) {
    file("abc.MEMLST");
    file("other.memlst");
    folder("Taken");
    const struct {
        const char* from;
        const char* to;
        const char* message;
        bool cancel;
        const char* after;  // folder entries afterwards
    } cases[] = {
        {"abc.MEMLST", "ABC.MEMLST", "", false, "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "abc.SUPLST", "Could not rename the extension of a file", true, "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "bad*name.MEMLST", "bad*name.MEMLST is not a valid Memory list name", true,
         "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "OTHER.memlst", "OTHER.memlst already exists", true, "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "taken", "taken already exists", true, "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "   ", "You must type a name", true, "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "../abc.MEMLST", "../abc.MEMLST is not a valid Memory list name", true,
         "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", "\tnew.memlst", "\tnew.memlst is not a valid Memory list name", true,
         "Taken,abc.MEMLST,other.memlst"},
        {"abc.MEMLST", " new.memlst ", "", false, "Taken,new.memlst,other.memlst"},
    };
    for (const auto& c : cases) {
        // Relisting before each case gives rows that match the names after the previous rename.
        TrfListPc(list, ModelInfo.KindMask, false);
        QTreeWidgetItem* r = row(c.from);
        ASSERT_TRUE(r) << c.from;
        QString name = c.to;
        bool cancel = false;
        TrfRenamePc(list, r, name, cancel);
        EXPECT_EQ(messages(), c.message) << c.to;
        EXPECT_EQ(cancel, c.cancel) << c.to;
        EXPECT_EQ(entries(), c.after) << c.to;
    }
}

TEST_F(PcPane, RenamedMemoryListHoldsItsNewName) {
    using ErrFn = void (*)(int16_t*);
    using TextFn = void (*)(int16_t*, const char**);
    using NameFn = BSTR (*)(int16_t*);
    const std::string oldPath = dir.filePath("abc.MEMLST").toStdString();
    const char* p = oldPath.c_str();
    const char* n = "abc";
    int16_t err = 0;
    // Saves a memory list named "abc" to abc.MEMLST through the library, so the file is one the
    // rename can load.
    dynlib::bind<ErrFn>("libDorvane.so", "MemoryListClear")(&err);
    dynlib::bind<TextFn>("libDorvane.so", "MemoryListSetName")(&err, &n);
    dynlib::bind<TextFn>("libDorvane.so", "MemoryListSaveFile")(&err, &p);
    ASSERT_EQ(err, 0);
    TrfListPc(list, ModelInfo.KindMask, false);
    QTreeWidgetItem* r = row("abc.MEMLST");
    QString name = "Band 2.memlst";
    bool cancel = false;
    TrfRenamePc(list, r, name, cancel);
    EXPECT_FALSE(cancel);
    // A file row's key is its bare name, with no prefix.
    EXPECT_EQ(TrfItemKey(r).toStdString(), "Band 2.memlst");
    const std::string newPath = dir.filePath("Band 2.memlst").toStdString();
    const char* np = newPath.c_str();
    dynlib::bind<ErrFn>("libDorvane.so", "MemoryListClear")(&err);
    dynlib::bind<TextFn>("libDorvane.so", "MemoryListLoadFile")(&err, &np);
    ASSERT_EQ(err, 0);
    BSTR inside = dynlib::bind<NameFn>("libDorvane.so", "MemoryListGetName")(&err);
    const std::u16string_view v = oleaut::utf16View(inside);
    // The rename also writes the new name's stem, "Band 2", inside the file.
    EXPECT_EQ(QString::fromUtf16(v.data(), qsizetype(v.size())).toStdString(), "Band 2");
    oleaut::freeString(inside);
}

TEST_F(PcPane, RenameFoldersStaysInTheFolder) {
    folder("Data");
    folder("Other");
    file("x.memlst");
    QTemporaryDir outside;
    const struct {
        const char* to;
        const char* message;
        const char* after;
    } cases[] = {
        {"DATA", "DATA already exists", "Data,Other,x.memlst"},
        {"other", "other already exists", "Data,Other,x.memlst"},
        {"X.MEMLST", "X.MEMLST already exists", "Data,Other,x.memlst"},
        {"..", ".. is not a valid Memory list name", "Data,Other,x.memlst"},
        {".", ". is not a valid Memory list name", "Data,Other,x.memlst"},
        {"a/b", "a/b is not a valid Memory list name", "Data,Other,x.memlst"},
        {"..\\evil", "..\\evil is not a valid Memory list name", "Data,Other,x.memlst"},
        {"Renamed", "", "Other,Renamed,x.memlst"},
    };
    // A name that climbs into a sibling temporary folder; refusing it must leave that folder
    // empty.
    const QString escape = "../" + QFileInfo(outside.path()).fileName() + "/moved";
    TrfListPc(list, ModelInfo.KindMask, false);
    QString name = escape;
    bool cancel = false;
    TrfRenamePc(list, row("Data"), name, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // Drops the escape attempt's messages so the first case sees only its own.
    messages();
    for (const auto& c : cases) {
        TrfListPc(list, ModelInfo.KindMask, false);
        QTreeWidgetItem* r = row("Data");
        QString to = c.to;
        cancel = false;
        TrfRenamePc(list, r, to, cancel);
        EXPECT_EQ(messages(), c.message) << c.to;
        EXPECT_EQ(entries(), c.after) << c.to;
        // After a rename goes through, the row's key follows the new name, with the folder's "F"
        // prefix.
        if (!cancel) {
            EXPECT_EQ(TrfItemKey(r).toStdString(), "FRenamed");
        }
    }
}

// Names that differ only in letter case are different entries: the one acted on is the
// row's own; letter case counts only when asking whether a new name is taken.
TEST_F(PcPane, RenameActsOnTheEntryOfTheRowsExactName) {
    const struct {
        QStringList files, folders;
        const char* from;
        const char* to;
        const char* after;
    } cases[] = {
        {{"a.memlst", "A.memlst"}, {}, "a.memlst", "c.memlst", "A.memlst,c.memlst"},
        {{"a.memlst", "A.memlst"}, {}, "A.memlst", "c.memlst", "a.memlst,c.memlst"},
        {{}, {"x", "X"}, "X", "Y", "Y,x"},
        {{}, {"x", "X"}, "x", "y", "X,y"},
        {{"a.memlst"}, {"A.MEMLST"}, "a.memlst", "b.memlst", "A.MEMLST,b.memlst"},
    };
    for (const auto& c : cases) {
        QTemporaryDir fresh;
        // Each case gets a fresh folder holding only its entries, and PcFolder points there until
        // it is restored at the end.
        PcFolder = QDir::cleanPath(fresh.path());
        for (const QString& f : c.files) {
            QFile out(fresh.filePath(f));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        for (const QString& d : c.folders) QDir(fresh.path()).mkdir(d);
        TrfListPc(list, ModelInfo.KindMask, false);
        QTreeWidgetItem* r = nullptr;
        // The row is picked by its exact name and by whether the case holds folders or files, so
        // the expected entry is the one renamed.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == c.from && TrfListItemIsFolder(list->topLevelItem(i)) == c.files.isEmpty())
                r = list->topLevelItem(i);
        ASSERT_TRUE(r) << c.from;
        QString to = c.to;
        bool cancel = false;
        TrfRenamePc(list, r, to, cancel);
        // On failure, the messages show why the rename was refused.
        EXPECT_FALSE(cancel) << c.from << " " << messages();
        EXPECT_EQ(QDir(fresh.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).join(',').toStdString(),
                  c.after)
            << c.from << " -> " << c.to;
    }
    // Restores the fixture's folder as PcFolder.
    PcFolder = QDir::cleanPath(dir.path());
}

}  // namespace
