// Opening files by kind, the drop rule, the last-file record and the writability test.
#include "editors/csv_recognition.h"
#include "child_run.h"
#include "entry_spies.h"
#include "whole_files.h"
#include "fifo_swap.h"
#include "sync_order.h"
#include "full_disk.h"
#include "root_namespace.h"
#include "gdi/bitmap_file.h"
#include "gdi/metafile.h"
#include "oleaut/bstr.h"
#include "profile/profile.h"
#include "desktop/file_dialogs.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/library_bindings.h"
#include "shell/message_service.h"
#include "shell/startup.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

class FileMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        RegisterEditors(&csvEntryPoints());
        RememberedAnswer = 0;
    }
    void TearDown() override {
        RegisterEditors(nullptr);
        seam::deactivate();
    }
    QString write(const QString& name, const QByteArray& data) { return writeBytes(dir.filePath(name), data); }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : seam::messageLog()) out.push_back(m.text.toStdString());
        return out;
    }
    QTemporaryDir dir;
    EditorSpy editors;  // the kind and file the last list file opened its editor on
};

TEST_F(FileMenuTest, OpensByExtensionInAnyLetterCase) {
    struct Case {
        const char* name;
        FileKind editor;    // the kind whose editor opens on the file, 0 for none
        bool invalid;       // "Invalid file extension specified." is shown
    };
    const Case cases[] = {
        {"list.memlst", 3, false}, {"LIST.MEMLST", 3, false}, {"a.AntLst", 1, false},
        {"t.kfctab", 2, false},    {"s.SUPLST", 4, false},    {"set.bin", 6, false},
        {"notes.ini", 0, true},    {"noextension", 0, true},  {"scan.BMP", 0, false},
        {"notes.txt", 0, false},   {"dir.d/name", 0, true},
    };
    for (const Case& c : cases) {
        seam::messageLog().clear();
        editors.openedFile.clear();
        editors.openedKind = 0;
        bool first = true;
        const QString path = dir.filePath(c.name);
        EXPECT_FALSE(FileOpenByExtension(path, first, true)) << c.name;
        EXPECT_EQ(editors.openedFile == path, c.editor != 0) << c.name;
        EXPECT_EQ(editors.openedKind, c.editor) << c.name;
        // The refusal names the file: in a series of files chosen at once it says which one.
        const std::string named = "Invalid file extension specified.\n\nCould not open file " +
                                  QFileInfo(path).fileName().toStdString() + ".";
        EXPECT_EQ(!messages().empty() && messages().back() == named, c.invalid) << c.name;
    }
}

TEST_F(FileMenuTest, ANameFromOutsideIsOnlyAPath) {
    // Quotes, separators and command syntax in a name reach nothing but the editor path.
    const QString name = "we ird;touch pwned $(touch pwned2) `x` \"q\".MEMLST";
    const QString path = write(name, "x");
    QString commandLine = "\"" + path + "\"";
    EXPECT_FALSE(PrjOpenCommandLineFile(commandLine));  // a list file opens its editor: result False
    EXPECT_EQ(editors.openedFile, path);
    EXPECT_EQ(commandLine, path);
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned2"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
    // The letter case of the path is kept, so the file is found on a case-sensitive system.
    EXPECT_EQ(LastFile.Path, dir.path() + "/");
    EXPECT_EQ(LastFile.Name, name);
    EXPECT_EQ(LastFile.Ext, ".memlst");
}

TEST_F(FileMenuTest, CommandLineFileMustExist) {
    QString missing = "\"" + dir.filePath("gone.MEMLST") + "\"";
    EXPECT_FALSE(PrjOpenCommandLineFile(missing));
    EXPECT_TRUE(editors.openedFile.isEmpty());
    QString empty;
    EXPECT_FALSE(PrjOpenCommandLineFile(empty));
    // Blanks around an existing name: the exact name wins, else the trimmed one.
    const QString withBlank = write(" lead.MEMLST", "x");
    QString exact = withBlank;
    PrjOpenCommandLineFile(exact);
    EXPECT_EQ(editors.openedFile, withBlank);
    const QString plain = write("plain.MEMLST", "x");
    QString padded = "  " + plain + "  ";
    PrjOpenCommandLineFile(padded);
    EXPECT_EQ(editors.openedFile, plain);
}

// A FIFO takes the named file's place at the moment it is opened: the start-up goes on at
// once (as for any file that cannot be read) instead of waiting in open() for a writer.
TEST_F(FileMenuTest, CommandLineFileSwappedForAFifoIsRefusedAtOnce) {
    const QString path = write("list.MEMLST", "x");
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const childrun::Outcome run = childrun::runInChild(
        [&] {
            fifoswap::arm(QFile::encodeName(path).constData(), QFile::encodeName(fifo).constData());
            QString commandLine = path;
            const bool result = PrjOpenCommandLineFile(commandLine);
            struct stat st {};
            const bool swapped = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
            return std::string(result ? "opened" : "refused") + (swapped ? ", swapped" : ", not swapped") +
                   (editors.openedFile.isEmpty() ? "" : ", editor shown");
        },
        {10, 0});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.answer, "refused, swapped");
}

// The file dialogs list a folder from the file system's names and kinds alone. A dialog that
// opened a listed file to sniff its type would meet a FIFO put in that file's place and wait
// for a writer for good. Each dialog is answered once its model knows the file's type.
TEST_F(FileMenuTest, FileDialogsListAFolderWithoutOpeningItsFiles) {
    const QString path = write("list.MEMLST", "x");  // a name no file type claims: only content could tell
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString filter = QStringLiteral("Memory List|*.MEMLST");
    const struct {
        const char* what;
        std::function<void()> show;
    } dialogs[] = {
        {"the editors' Open dialog", [&] { FileAskOpenName(txt::OpenFileTitle, dir.path(), filter); }},
        {"the support library's Save As dialog",
         [&] {
             const QByteArray folder = QFile::encodeName(dir.path()), types = filter.toLatin1();
             const auto fn = LUMIVO_BIND(Fennick, GenFileSaveDlg);
             ASSERT_TRUE(fn);
             oleaut::freeString(fn(nullptr, "Save As", types.constData(), 1, 0, "", 0, folder.constData(), ""));
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        const childrun::Outcome run = childrun::runInChild(
            [&] {
                fifoswap::arm(QFile::encodeName(path).constData(), QFile::encodeName(fifo).constData());
                QString type;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    QFileSystemModel* model = dialog ? desktop::fileDialogParts(*dialog).model : nullptr;
                    const QModelIndex file = model ? model->index(path) : QModelIndex();
                    if (!file.isValid()) return;
                    model->data(file, Qt::DecorationRole);
                    type = model->type(file);
                    if (!type.isEmpty()) dialog->reject();
                });
                poll.start(10);
                d.show();
                struct stat st {};
                const bool regular = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
                return std::string(type.isEmpty() ? "not listed" : "listed") + (regular ? ", never opened" : ", opened");
            },
            {20, 0});
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.answer, "listed, never opened");
    }
}

TEST_F(FileMenuTest, DropAcceptsPicturesAndTextsOnly) {
    const std::tuple<const char*, bool, bool> cases[] = {
        {"a.bmp", true, true},   {"a.PNG", true, true},     {"a.pcx", true, true},   {"a.wmf", true, true},
        {"a.csv", true, true},   {"a.txt", true, true},     {"a.MEMLST", false, true}, {"a.antlst", false, true},
        {"a.KFCTAB", false, true}, {"a.suplst", false, true}, {"a.BIN", false, false}, {"a.ini", false, false},
        {"a", false, false},
    };
    for (auto [name, plain, withLists] : cases) {
        EXPECT_EQ(FileIsDropKind(name, false), plain) << name;
        EXPECT_EQ(FileIsDropKind(name, true), withLists) << name;
    }
    // A picture and a list file dropped together: the list file is not opened.
    const QString mem = write("m.MEMLST", "x");
    FileOpenDropped({dir.filePath("p.bmp"), mem});
    EXPECT_TRUE(editors.openedFile.isEmpty());
    // A dropped CSV list file is recognised but opens no editor.
    const QString csv = write("m.csv", "Memory List Name;M\r\n");
    FileOpenDropped({csv});
    EXPECT_TRUE(editors.openedFile.isEmpty());
    EXPECT_EQ(editors.openedKind, 0);
}

TEST_F(FileMenuTest, LastFileAndMultiSelection) {
    FileSetLastFile("/Data/Scans/Scan1.BMP");
    EXPECT_EQ(LastFile.Path.toStdString(), "/Data/Scans/");
    EXPECT_EQ(LastFile.Name.toStdString(), "Scan1.BMP");
    EXPECT_EQ(LastFile.Ext.toStdString(), ".bmp");
    FileSetLastFile("");
    EXPECT_EQ(LastFile.Name.toStdString(), "Scan1.BMP");  // unchanged
    const QString multi = QString("/dir") + QChar(u'\0') + "a.bmp" + QChar(u'\0') + "b.bmp";
    EXPECT_EQ(FileSplitMultiSelect(multi), QStringList({"/dir/a.bmp", "/dir/b.bmp"}));
    EXPECT_EQ(FileSplitMultiSelect("/dir/a.bmp"), QStringList({"/dir/a.bmp"}));
    FileSetLastFile(multi);
    EXPECT_EQ(LastFile.Name.toStdString(), "a.bmp");
    EXPECT_EQ(FileConvertTarget("/in/scan1.bmp", "/out", ".png").toStdString(), "/out/scan1.png");
    EXPECT_EQ(FileConvertTarget("/in/scan1.bmp", "/out/", ".png").toStdString(), "/out/scan1.png");
}

TEST_F(FileMenuTest, WritabilityTestKeepsAnExistingFile) {
    const QString target = write("keep.png", "old picture");
    const QDateTime before = QFileInfo(target).lastModified();
    EXPECT_TRUE(FileTestWritable(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old picture"));
    EXPECT_EQ(QFileInfo(target).lastModified(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no probe left behind
    EXPECT_TRUE(FileTestWritable(dir.filePath("new.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.png")));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(FileTestWritable(dir.filePath("no/such/folder/x.png")));
    EXPECT_FALSE(FileTestWritable(dir.path()));  // a folder is no file
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(FileMenuTest, WholeWritesReplaceOnlyWhenComplete) {
    const QString target = write("out.csv", "old");
    QString error;
    EXPECT_TRUE(FileWriteWhole(target, "new content", &error));
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("new content"));
    EXPECT_FALSE(FileWriteWhole(dir.filePath("missing/out.csv"), "x", &error));
    EXPECT_TRUE(error.contains("missing/out.csv"));
}

// The written file reaches the disk before it takes the target's name, new or replacing.
TEST_F(FileMenuTest, WholeWritesAreOnTheDiskBeforeTheyTakeTheName) {
    const QString target = dir.filePath("list.csv");
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        syncorder::SyncLog log;
        ASSERT_TRUE(FileWriteWhole(target, replacing ? "the second content, longer" : "first"));
        EXPECT_EQ(log.whyNotSyncedBeforeRename(QFile::encodeName(target).toStdString()), "");
    }
}

// A replaced file keeps its permissions and a new one gets the usual ones; a link is
// followed to the file it names and stays a link; a folder is refused. No temporary file is
// left beside them.
TEST_F(FileMenuTest, WholeWritesKeepWhatTheTargetIs) {
    const mode_t mask = ::umask(022);
    const QString kept = write("kept.csv", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    const QString named = write("named.csv", "old");
    const QString link = dir.filePath("link.csv");
    ASSERT_TRUE(QFile::link(named, link));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    const QString fresh = dir.filePath("fresh.csv");
    const struct {
        QString written, read;
        mode_t mode;
    } cases[] = {{kept, kept, 0640}, {fresh, fresh, 0644}, {link, named, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        ASSERT_TRUE(FileWriteWhole(c.written, "new"));
        QFile f(c.read);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("new"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.read).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    ::umask(mask);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QString error;
    EXPECT_FALSE(FileWriteWhole(dir.filePath("folder.csv"), "new", &error));
    EXPECT_TRUE(error.contains("folder.csv"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"folder.csv", "fresh.csv", "kept.csv", "link.csv", "named.csv"}));
}

// On a full disk every whole-file writer keeps the old file and says it failed: small files
// that only fill a buffer until the end, and larger ones that fail on the way.
TEST_F(FileMenuTest, WritersOnAFullDiskKeepTheOldFile) {
    if (!rootns::runHere(rootns::Needs::Mounts, "a small tmpfs to fill")) return;
    fulldisk::SmallDisk disk;
    ASSERT_TRUE(disk.ready()) << disk.why();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const struct {
        const char* what;
        std::function<bool(const QString&)> write;
    } writers[] = {
        {"small file", [](const QString& p) { return FileWriteWhole(p, QByteArray(9930, 'n')); }},
        {"large file", [](const QString& p) { return FileWriteWhole(p, QByteArray(100000, 'n')); }},
        {"bitmap", [&](const QString& p) { return gdi::saveBitmap(picture, p); }},
        {"metafile", [&](const QString& p) { return gdi::saveMetafile(picture, p); }},
        {"settings", [](const QString& p) {
             const std::string file = QFile::encodeName(p).toStdString();
             return profile::writeString(file, "Lumivo", "WinState", std::string(9000, '1'));
         }},
    };
    std::vector<QString> targets;
    for (const auto& w : writers) {
        targets.push_back(QString::fromStdString(disk.path(std::string(w.what) + ".old")));
        QFile f(targets.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[old]\nkept=1\n");
    }
    ASSERT_NO_FATAL_FAILURE(disk.fill());
    for (size_t i = 0; i < std::size(writers); ++i) {
        SCOPED_TRACE(writers[i].what);
        EXPECT_FALSE(writers[i].write(targets[i]));
        QFile f(targets[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("[old]\nkept=1\n"));
    }
    // Nothing left behind but the old files and the filler.
    EXPECT_EQ(QDir(QFileInfo(targets[0]).path()).entryList(QDir::Files | QDir::Hidden).size(), std::size(writers) + 1);
}

TEST_F(FileMenuTest, SaveWindowByExtension) {
    QString jpg = dir.filePath("a.jpg");
    EXPECT_FALSE(FileSaveWindow(jpg, 1, false));
    QString csv = dir.filePath("a.csv");
    EXPECT_FALSE(FileSaveWindow(csv, 1, false));  // text types only in a conversion
    EXPECT_EQ(messages(), std::vector<std::string>({"Invalid file extension specified.", "Invalid file extension specified."}));
    seam::messageLog().clear();
    EXPECT_TRUE(FileSaveWindow(csv, 1, true));
    EXPECT_EQ(messages(), std::vector<std::string>({"Error saving CSV file."}));
    EXPECT_FALSE(QFileInfo::exists(csv));
    // TXT writes nothing either, and says so with the path.
    seam::messageLog().clear();
    QString txt = dir.filePath("a.txt");
    EXPECT_TRUE(FileSaveWindow(txt, 1, true));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("a.txt"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(txt));
}

// Every file dialog of the program finds the parts of the toolkit's dialog that its choice
// rests on (a toolkit update that builds them otherwise fails here, not in a user's hands),
// knows the type that stands through the public filter texts, and shows each type's
// patterns once.
TEST_F(FileMenuTest, FileDialogsFindTheirPartsAndShowEachPatternOnce) {
    struct Seen {
        bool parts = false, open = true;
        int row = -2;
        QStringList types;
    };
    auto inspect = [](const std::function<void()>& show) {
        Seen seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll.stop();
            const desktop::FileDialogParts parts = desktop::fileDialogParts(*dialog);
            seen.parts = parts.complete();
            if (auto* open = dynamic_cast<desktop::OpenFileDialog*>(dialog)) seen.open = open->complete();
            seen.row = desktop::selectedFilterRow(*dialog);
            if (parts.types)
                for (int i = 0; i < parts.types->count(); ++i) seen.types << parts.types->itemText(i);
            dialog->reject();
        });
        poll.start(10);
        QTimer::singleShot(10000, &poll, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        show();
        return seen;
    };
    FileSetDialogAnswer({});
    LastFile = SplitPathType{};
    LastFile.Path = dir.path() + "/";
    const Seen fileOpen = inspect([] { FileOpenDialog(false); });
    EXPECT_TRUE(fileOpen.parts && fileOpen.open);
    EXPECT_EQ(fileOpen.row, 0);
    EXPECT_EQ(fileOpen.types, QStringList({"All Files (*)", "Graphics Files (*.BMP)", "Graphics Files (*.PNG)",
                                           "Graphics Files (*.PCX)", "Windows Metafiles (*.WMF)"}));
    const Seen editors = inspect([&] {
        FileAskOpenName(txt::OpenFileTitle, dir.path(), "MEMLST and CSV Files|*.csv;*.memlst|CSV Files (*.csv)|*.csv|"
                                                        "Memory List Files (*.MEMLST)|*.memlst");
    });
    EXPECT_TRUE(editors.parts && editors.open);
    EXPECT_EQ(editors.row, 0);
    EXPECT_EQ(editors.types,
              QStringList({"MEMLST and CSV Files (*.csv *.memlst)", "CSV Files (*.csv)", "Memory List Files (*.MEMLST)"}));
    const Seen saveAs = inspect([&] {
        const QByteArray folder = QFile::encodeName(dir.path());
        const auto fn = LUMIVO_BIND(Fennick, GenFileSaveDlg);
        ASSERT_TRUE(fn);
        oleaut::freeString(fn(nullptr, "Save As", "Graphics Files (*.BMP)|*.bmp|Graphics Files (*.PNG)|*.png|", 2, 0, "", 0,
                              folder.constData(), ""));
    });
    EXPECT_TRUE(saveAs.parts);
    EXPECT_EQ(saveAs.row, 1);
    EXPECT_EQ(saveAs.types, QStringList({"Graphics Files (*.BMP)", "Graphics Files (*.PNG)"}));
}

// Save As shows the support library's dialog: a name typed without extension gets the
// chosen type's, so it is accepted as the picture it is.
TEST_F(FileMenuTest, SaveAsAddsTheChosenTypesExtension) {
    // A picture side whose PNG writer succeeds: Save As counts only a written file.
    struct WritesPng : PictureEntries {
        bool savePicture(const QString&, PictureFormat format, int16_t) override { return format == PicturePng; }
    } screens;
    RegisterPictures(&screens);
    LastFile = SplitPathType{};
    FileSetLastFile(dir.filePath("old.png"));
    QString typed;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        driver.stop();
        QLineEdit* edit = desktop::fileDialogParts(*dlg).nameBox;
        ASSERT_NE(edit, nullptr) << "the dialog's name box is not found";
        edit->setText("picture");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    driver.start(20);
    // A stuck dialog fails, never hangs. Tied to the driver, so that it ends with this test and
    // never closes a later test's dialog.
    QTimer::singleShot(10000, &driver, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_TRUE(FileSaveWindowAs(1));
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(LastFile.Name.toStdString(), "picture.png");
    EXPECT_EQ(LastFile.Path.toStdString(), QDir::cleanPath(dir.path()).toStdString() + "/");
    RegisterPictures(nullptr);
}

// Each picture extension, in any letter case, reaches the reader and the writer of its own
// format; Save As offers the formats in their order.
TEST_F(FileMenuTest, PicturesReachTheirOwnFormat) {
    struct Recording : PictureEntries {
        bool loadPicture(const QString& path, PictureFormat format) override {
            loads.emplace_back(path, format);
            return true;
        }
        bool savePicture(const QString& path, PictureFormat format, int16_t index) override {
            saves.emplace_back(path, format, index);
            return true;
        }
        std::vector<std::pair<QString, PictureFormat>> loads;
        std::vector<std::tuple<QString, PictureFormat, int16_t>> saves;
    } screens;
    RegisterPictures(&screens);
    const std::pair<const char*, PictureFormat> cases[] = {
        {"scan.BMP", PictureBmp}, {"a.png", PicturePng}, {"a.Pcx", PicturePcx}, {"a.wmf", PictureWmf}};
    for (auto [name, format] : cases) {
        screens.loads.clear();
        screens.saves.clear();
        const QString path = dir.filePath(name);
        bool first = true;
        EXPECT_TRUE(FileOpenByExtension(path, first, true)) << name;
        ASSERT_EQ(screens.loads.size(), 1u) << name;
        EXPECT_EQ(screens.loads[0], std::pair(path, format)) << name;
        QString target = path;
        EXPECT_TRUE(FileSaveWindow(target, 3, false)) << name;
        EXPECT_EQ(target, path) << name;
        ASSERT_EQ(screens.saves.size(), 1u) << name;
        EXPECT_EQ(screens.saves[0], std::tuple(path, format, int16_t(3))) << name;
    }
    EXPECT_TRUE(messages().empty());
    QString offered;
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString& filter) {
        offered = filter;
        return QString();
    });
    EXPECT_FALSE(FileSaveWindowAs(1));
    EXPECT_EQ(offered.toStdString(), "Graphics Files (*.BMP)|*.bmp|Graphics Files (*.PCX)|*.pcx|"
                                     "Graphics Files (*.PNG)|*.png|Windows Metafiles (*.WMF)|*.wmf|");
    FileSetDialogAnswer({});
    RegisterPictures(nullptr);
}

// A place that cannot be written is reported once and is no success: the last file stays.
TEST_F(FileMenuTest, SaveAsToAFolderThatIsNotThereFails) {
    LastFile = SplitPathType{};
    FileSetLastFile(dir.filePath("old.png"));
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) {
        return dir.filePath("missing/picture.png");
    });
    EXPECT_FALSE(FileSaveWindowAs(1));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(LastFile.Name.toStdString(), "old.png");
    FileSetDialogAnswer({});
}

TEST_F(FileMenuTest, CreateFolderNamesTheLastLevel) {
    EXPECT_TRUE(FileCreateFolder(dir.filePath("new1"), true));
    EXPECT_TRUE(FileFolderExists(dir.filePath("new1/")));
    EXPECT_FALSE(FileFolderExists(dir.filePath("nothing")));
    EXPECT_FALSE(FileCreateFolder(dir.filePath("x1/new2"), true));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("new2"), std::string::npos);
    EXPECT_EQ(messages()[0].find("x1"), std::string::npos);
    EXPECT_FALSE(FileCreateFolder(dir.filePath("x1/new3"), false));
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(FileMenuTest, OpenDialogSeriesOpensEveryFileChosen) {
    const QString a = write("a.MEMLST", "x");
    const QString b = write("b.SUPLST", "x");
    QStringList asked;
    FileSetDialogAnswer([&](int titleId, const QString& folder, const QString&, const QString& filter) {
        asked << QString::number(titleId) << folder << filter;
        return dir.path() + QChar(u'\0') + "a.MEMLST" + QChar(u'\0') + "b.SUPLST";
    });
    LastFile = SplitPathType{};
    FileMenuOpen();
    // A list file reports no picture opened; the series goes on to the next file.
    EXPECT_EQ(editors.openedFile, b);
    EXPECT_EQ(LastFile.Name.toStdString(), "b.SUPLST");
    EXPECT_EQ(LastFile.Path, dir.path() + "/");
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(LangGetString(asked[0].toInt()).toStdString(), "File Open");
    EXPECT_EQ(asked[2].toStdString(), "All Files|*|Graphics Files (*.BMP)|*.bmp|"
                                      "Graphics Files (*.PNG)|*.png|Graphics Files (*.PCX)|*.pcx|"
                                      "Windows Metafiles (*.WMF)|*.wmf|");

    // Cancelled: nothing opens and the last file stays.
    editors.openedFile.clear();
    FileSetDialogAnswer([](int, const QString&, const QString&, const QString&) { return QString(); });
    FileMenuOpen();
    EXPECT_TRUE(editors.openedFile.isEmpty());
    EXPECT_EQ(LastFile.Name.toStdString(), "b.SUPLST");

    // Longer than the dialog's text limit: reported, nothing opened.
    FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return a + QString(3000, ' '); });
    FileMenuOpen();
    EXPECT_TRUE(editors.openedFile.isEmpty());
    EXPECT_EQ(messages(), std::vector<std::string>({"Too many files selected."}));
    FileSetDialogAnswer({});
}

TEST_F(FileMenuTest, PcTimeAndReadOnly) {
    const QString f = write("t.MEMLST", "x");
    const QDateTime when(QDate(2017, 3, 15), QTime(16, 40, 38));
    FileSetPcTime(f, when, true);
    EXPECT_EQ(QFileInfo(f).lastModified(), when);
    EXPECT_FALSE(QFileInfo(f).permissions() & QFileDevice::WriteOwner);
    // Already read-only: the time stays, and so does the flag.
    FileSetPcTime(f, when.addDays(1), true);
    EXPECT_EQ(QFileInfo(f).lastModified(), when);
    QFile::setPermissions(f, QFileInfo(f).permissions() | QFileDevice::WriteOwner);
}

}  // namespace
