// From the running program to the list editors: File > Open of a list file and of a memory
// list CSV file, and the Tools menu, reach an editor through the registration point; several
// files chosen at once are each opened or refused in their turn.
#include "editors/antenna_editor.h"
#include "editors/antenna_list_model.h"
#include "editors/correction_set_editor.h"
#include "editors/csv_recognition.h"
#include "editors/editor_entries.h"
#include "editors/memory_editor.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/file_convert.h"
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/shell_hooks.h"
#include "desktop/file_dialogs.h"
#include "editor_test_support.h"
#include "screens_in_main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

class EditorRoad : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        RegisterFileWindows(&modEntryPoints());
        RegisterEditor(filekind::Memory, edListEditor(filekind::Memory));
        RegisterEditor(filekind::CorrectionSet, edListEditor(filekind::CorrectionSet));
        RegisterEditors(&csvEntryPoints());
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        MenusDisabled = false;
        MemoryListModel m;
        ASSERT_TRUE(m.Clear());
        m.Name = "Road";
        m.Items[4].Used = true;
        m.Items[4].ItemNumber = 4;
        m.Items[4].Frequency = 145e6;
        ASSERT_TRUE(m.WriteFile(dir.filePath("Road.memlst")));
        ASSERT_TRUE(m.WriteFile(dir.filePath("Road.csv")));
    }
    void TearDown() override {
        FileSetDialogAnswer({});
        seam::setDialogResponder({});
        RegisterEditor(filekind::Memory, nullptr);
        RegisterEditor(filekind::CorrectionSet, nullptr);
        RegisterEditors(nullptr);
        RegisterFileWindows(nullptr);
        window.reset();
        EditorTest::TearDown();
    }
    // The editor a menu command opened: its caption, list name and the frequency of row 4.
    struct Seen {
        QString caption, name, frequency;
    };
    Seen openThrough(const char* action, const QString& file) {
        Seen seen;
        FileSetDialogAnswer([file](int, const QString&, const QString&, const QString&) { return file; });
        seam::setDialogResponder([&](QDialog* d) {
            auto* ed = qobject_cast<FmEditorMemory*>(d);
            if (!ed) return;
            seen = {ed->windowTitle(), ed->TbName->text(), ed->grid()->editCell(4, FmEditorMemory::ColFrequency)->text()};
            ed->BtClose->click();
        });
        window->action(action)->trigger();
        return seen;
    }

    QTemporaryDir dir;
    std::unique_ptr<MfMain> window;
};

TEST_F(EditorRoad, FileOpenOfAListFileAndACsvFileOpensTheEditor) {
    for (const char* name : {"Road.memlst", "Road.csv"}) {
        const Seen seen = openThrough("MnFileOpen", dir.filePath(name));
        EXPECT_TRUE(seen.caption.endsWith(name)) << seen.caption.toStdString();
        EXPECT_EQ(seen.name, "Road") << name;
        EXPECT_EQ(seen.frequency, "145.000000") << name;
        EXPECT_TRUE(EditorFilePath.isEmpty());
        EXPECT_EQ(EditorKind.Kind, filekind::Memory);
    }
    // The Tools menu opens it on a new list.
    const Seen fresh = openThrough("MnToolsMemoryListEditor", QString());
    EXPECT_EQ(fresh.caption, "Memory List Editor");
    EXPECT_EQ(fresh.frequency, "");
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(EditorRoad, FileOpenAndTheToolsMenuReachTheCorrectionSetEditor) {
    const QString file = dir.filePath("Mast.bin");
    libs::AnsiText path(file);
    const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample(path.arg()), 0);
    struct Shown {
        QString name, antenna, frequency;
        bool opened = false;
    };
    auto openThrough = [&](const char* action, const QString& chosen) {
        Shown shown;
        FileSetDialogAnswer([chosen](int, const QString&, const QString&, const QString&) { return chosen; });
        seam::setDialogResponder([&](QDialog* d) {
            auto* ed = qobject_cast<FmEditorCorrectionSet*>(d);
            if (!ed) return;
            shown = {ed->TbFileName->text(), ed->TbAntName->text(), ed->grid(0).Grid->text(0, 1), true};
            ed->BtClose->click();
        });
        window->action(action)->trigger();
        return shown;
    };
    const Shown opened = openThrough("MnFileOpen", file);
    EXPECT_TRUE(opened.opened);
    EXPECT_EQ(opened.name, "Mast");
    EXPECT_FALSE(opened.antenna.isEmpty());
    EXPECT_FALSE(opened.frequency.isEmpty());
    EXPECT_EQ(EditorKind.Kind, filekind::CorrectionSet);

    const Shown fresh = openThrough("MnToolsCorrectionSetEditor", QString());
    EXPECT_TRUE(fresh.opened);
    EXPECT_EQ(fresh.name, "");
    EXPECT_EQ(fresh.frequency, "");
    EXPECT_TRUE(takeMessages().empty());
}

// Several files chosen at once in File > Open, good and refused in each order, with the real
// screen windows beside the editors. What the user meets is logged in order: each editor as it
// shows (closed at once), each message, and each picture window found open by then.
class SeveralFilesOpened : public EditorRoad {
protected:
    void SetUp() override {
        EditorRoad::SetUp();
        screens.emplace(*window, 1200, 900);
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(dir.filePath("Scan.png")));
        ASSERT_TRUE(image.save(dir.filePath("Sweep.bmp")));
        writeBytes(dir.filePath("Broken.png"), "not a picture at all");
        writeBytes(dir.filePath("Cut.png"), bytesOf(dir.filePath("Scan.png")).left(69));  // the header passes
        const QByteArray list = bytesOf(dir.filePath("Road.memlst"));
        writeBytes(dir.filePath("Cut.memlst"), list.left(list.size() / 2));
        libs::AnsiText set(dir.filePath("Mast.bin"));
        const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
        ASSERT_TRUE(sample);
        ASSERT_EQ(sample(set.arg()), 0);
        writeBytes(dir.filePath("Junk.bin"), "\x01\x02junk\xff");
        // A memory list under the suppress list's extension, and one whose entries count one
        // more than a list holds: the rows member (100) as a collection (18) of objects (17).
        RegisterEditor(filekind::Suppress, edListEditor(filekind::Suppress));
        RegisterEditor(filekind::Antenna, edListEditor(filekind::Antenna));
        pcFolders = ModelInfo.PcPath;
        writeBytes(dir.filePath("Other.suplst"), list);
        QByteArray full = list;
        const qsizetype rows = full.indexOf(QByteArray("\x64\x12", 2));
        ASSERT_TRUE(rows > 0 && full.size() > rows + 6 && full[rows + 6] == '\x11');
        qToLittleEndian<quint32>(1025, full.data() + rows + 2);
        writeBytes(dir.filePath("Full.memlst"), full);
    }
    void TearDown() override {
        RegisterEditor(filekind::Suppress, nullptr);
        RegisterEditor(filekind::Antenna, nullptr);
        ModelInfo.PcPath = pcFolders;
        screens.reset();
        EditorRoad::TearDown();
    }
    // The names chosen together, in the dialog's form: the folder, then each name after a NUL.
    std::vector<std::string> open(const QStringList& names) {
        const QString chosen = dir.path() + QChar(u'\0') + names.join(QChar(u'\0'));
        FileSetDialogAnswer([chosen](int, const QString&, const QString&, const QString&) { return chosen; });
        return fileOpen();
    }
    // The same through the real dialog once it lists the folder: each step moves the type
    // list that many entries down, then types a text into the name box over what stands there
    // and presses Enter, or clicks the names listed (Ctrl held from the second) and presses
    // Enter in the list. A step after which the dialog stays open logs what it lists by then;
    // the steps run out with the dialog open, it is cancelled.
    struct Step {
        int typeDown = 0;
        QString typed;
        QStringList clicked = {};
    };
    std::vector<std::string> typeIn(const std::vector<Step>& steps) {
        LastFile.Path = dir.path() + "/";
        LastFile.Name = "Scan.png";
        return drive(steps, [this] { return fileOpen(); });
    }
    // The steps above in the dialog that open shows, whatever shows it.
    std::vector<std::string> drive(const std::vector<Step>& steps, const std::function<std::vector<std::string>()>& open) {
        FileSetDialogAnswer({});
        std::vector<std::string> inDialog;
        size_t next = 0;
        const QDeadlineTimer deadline(20000);
        QTimer driver;
        QPointer<QFileDialog> dialog;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!dialog) {
                dialog = qobject_cast<QFileDialog*>(modal);
                if (!dialog) return;
                QObject::connect(dialog, &QDialog::finished, &driver, &QTimer::stop);
            }
            if (deadline.hasExpired()) {
                inDialog.push_back("stuck");
                driver.stop();
                if (modal) QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
                return;
            }
            if (modal != dialog) return;
            if (!dialog->isActiveWindow()) {
                // Keys go to the window a user would be typing into; the box of an inactive
                // one takes back the names the list selects as they are typed.
                dialog->activateWindow();
                return;
            }
            // A toolkit that built its dialog otherwise fails here, never passes unseen.
            const desktop::FileDialogParts parts = desktop::fileDialogParts(*dialog);
            if (!parts.complete()) {
                inDialog.push_back("the name box, type list or folder list of the dialog is not found");
                driver.stop();
                dialog->reject();
                return;
            }
            auto* model = parts.model;
            const QModelIndex folder = model->index(dialog->directory().path());
            const QDir on(dialog->directory());
            const QStringList shown = on.entryList(model->nameFilters(), QDir::Files, QDir::Name);
            const qsizetype folders = on.entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size();
            if (model->rowCount(folder) != shown.size() + folders) return;  // still listing
            if (next > 0 || next == steps.size()) inDialog.push_back("listed: " + shown.join(", ").toStdString());
            if (next == steps.size()) {
                dialog->reject();
                return;
            }
            const Step& step = steps[next++];
            for (int i = 0; i < step.typeDown; ++i) QTest::keyClick(parts.types, Qt::Key_Down);
            QLineEdit* nameBox = parts.nameBox;
            if (!step.clicked.isEmpty()) {
                QAbstractItemView* view = parts.list;
                ASSERT_TRUE(view->isVisible());
                view->setFocus();
                for (const QString& name : step.clicked) {
                    // Scrolled to as a user would before clicking it.
                    const QModelIndex row = model->index(dialog->directory().filePath(name));
                    view->scrollTo(row);
                    const QRect at = view->visualRect(row);
                    ASSERT_TRUE(!at.isEmpty() && view->viewport()->rect().contains(at.center()))
                        << name.toStdString() << " is not listed in sight";
                    QTest::mouseClick(view->viewport(), Qt::LeftButton,
                                      name == step.clicked.front() ? Qt::NoModifier : Qt::ControlModifier, at.center());
                }
                QTest::keyClick(view, Qt::Key_Return);
                return;
            }
            if (step.typed.isEmpty()) return;
            nameBox->setFocus();
            QTest::keyClick(nameBox, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(nameBox, step.typed);
            QTest::keyClick(nameBox, Qt::Key_Return);
        });
        driver.start(5);
        // The dialog's own messages come while a step's Enter is still being handled.
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!dialog || !box || box->parentWidget() != dialog) return;
            inDialog.push_back("dialog's message: " + box->text().toStdString());
            box->accept();
        });
        boxes.start(5);
        std::vector<std::string> seen = open();
        driver.stop();
        boxes.stop();
        inDialog.insert(inDialog.end(), seen.begin(), seen.end());
        return inDialog;
    }
    // The names as the dialog writes several: each in quotes, a space between.
    static QString quoted(const QStringList& names) {
        if (names.size() == 1) return names.front();
        return "\"" + names.join("\" \"") + "\"";
    }
    // File > Open: what the user meets is logged in order: each editor as it shows (closed at
    // once), each message, and each picture window found open by then.
    std::vector<std::string> fileOpen() {
        std::vector<std::string> seen;
        QStringList pictures;
        auto catchUp = [&] {
            for (const QString& m : messageTexts()) seen.push_back("message: " + m.toStdString());
            for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
                const QString title = WinForm(i)->windowTitle();
                if (pictures.contains(title)) continue;
                pictures << title;
                seen.push_back("picture: " + title.toStdString());
            }
        };
        seam::setDialogResponder([&](QDialog* d) {
            auto* ed = qobject_cast<ListEditorWindow*>(d);
            if (!ed) return;
            catchUp();
            seen.push_back("editor: " + ed->windowTitle().toStdString() + ", showing " + ed->TbName->text().toStdString());
            ed->BtClose->click();
        });
        takeMessages();
        window->action("MnFileOpen")->trigger();
        catchUp();
        return seen;
    }
    void freshScreens() {
        screens.reset();
        screens.emplace(*window, 1200, 900);
    }
    std::optional<ScreensInMainWindow> screens;
    decltype(ModelInfo.PcPath) pcFolders;  // the editors' Open starts in these; put back after
};

const std::string road = "editor: Memory List Editor - Road.memlst, showing Road",
                  roadCsv = "editor: Memory List Editor - Road.csv, showing Road",
                  mast = "editor: CorrectionSet Editor, showing Mast";
const std::string cut = "message: File I/O Serialisation ReadError\n\nError reading from stream\n\nCould not open file Cut.memlst.",
                  other = "message: File I/O Serialisation Type mismatch\n\nFile holds a list of another kind\n\n"
                          "Could not open file Other.suplst.",
                  full = "message: File I/O Serialisation ReadError\n\nFile holds more entries than the list can take\n\n"
                         "Could not open file Full.memlst.",
                  junk = "message: Undefined Error in reading file Junk.bin.",
                  broken = "message: Error loading Graphics File (.PNG).\n\nCould not open file Broken.png.",
                  cutPng = "message: Error loading Graphics File (.PNG).\n\nCould not open file Cut.png.",
                  noKind = "message: Invalid file extension specified.\n\nCould not open file notes.ini.";

struct Series {
    const char* what;
    QStringList names;
    std::vector<std::string> seen;
};
const Series kSeries[] = {
    {"two good lists", {"Road.memlst", "Mast.bin"}, {road, mast}},
    {"two good pictures", {"Scan.png", "Sweep.bmp"}, {"picture: Scan.png", "picture: Sweep.bmp"}},
    {"a refused list, then a good one", {"Cut.memlst", "Mast.bin"}, {cut, mast}},
    {"a good list, then a refused one", {"Road.memlst", "Junk.bin"}, {road, junk}},
    {"two refused lists", {"Junk.bin", "Cut.memlst"}, {junk, cut}},
    {"a refused picture, then a good list", {"Broken.png", "Road.memlst"}, {broken, road}},
    {"a good list, then a refused picture", {"Road.memlst", "Broken.png"}, {road, broken}},
    {"a picture cut past its header, then a list", {"Cut.png", "Mast.bin"}, {cutPng, mast}},
    {"a list, then a picture cut past its header", {"Mast.bin", "Cut.png"}, {mast, cutPng}},
    {"a picture, then a list", {"Scan.png", "Road.memlst"}, {"picture: Scan.png", road}},
    {"a list, then a picture", {"Mast.bin", "Scan.png"}, {mast, "picture: Scan.png"}},
    {"a CSV list, then a picture", {"Road.csv", "Scan.png"}, {roadCsv, "picture: Scan.png"}},
    {"a picture, then a CSV list", {"Sweep.bmp", "Road.csv"}, {"picture: Sweep.bmp", roadCsv}},
    {"a list, a refused list, a picture", {"Road.memlst", "Cut.memlst", "Sweep.bmp"}, {road, cut, "picture: Sweep.bmp"}},
    {"a name of no kind between two lists", {"Road.memlst", "notes.ini", "Mast.bin"}, {road, noKind, mast}},
    {"one list alone", {"Mast.bin"}, {mast}},
    {"another kind's list file, then a good list", {"Other.suplst", "Road.memlst"}, {other, road}},
    {"a memory list of 1025 entries alone", {"Full.memlst"}, {full}},
    {"nine of every kind",
     {"Scan.png", "Road.csv", "Cut.memlst", "notes.ini", "Sweep.bmp", "Mast.bin", "Broken.png", "Road.memlst", "Junk.bin"},
     {"picture: Scan.png", roadCsv, cut, noKind, "picture: Sweep.bmp", mast, broken, road, junk}},
};

TEST_F(SeveralFilesOpened, EachFileIsOpenedOrRefusedInTheOrderChosen) {
    for (const Series& c : kSeries) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(open(c.names), c.seen);
        EXPECT_EQ(LastFile.Name, c.names.back());
        freshScreens();
    }
}

// The same names typed into the real dialog's name box: All Files lists every file, and each
// name typed is opened or refused whatever the dialog lists, a picture among them included.
TEST_F(SeveralFilesOpened, EveryNameTypedIntoTheDialogIsOpenedOrRefused) {
    writeBytes(dir.filePath("notes.ini"), "[x]\n");
    const std::string all = "listed: Broken.png, Cut.memlst, Cut.png, Full.memlst, Junk.bin, Mast.bin, Other.suplst, "
                            "Road.csv, Road.memlst, Scan.png, Sweep.bmp, notes.ini";
    for (const Series& c : kSeries) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(typeIn({{0, quoted(c.names)}}), c.seen);
        freshScreens();
    }
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"as it opens", {}, {all}},
        {"a pattern typed lists the folder by it, in any letter case",
         {{0, "*.MEMLST"}, {0, quoted({"Cut.memlst", "Scan.png"})}},
         {"listed: Cut.memlst, Full.memlst, Road.memlst", cut, "picture: Scan.png"}},
        {"two patterns", {{0, "*.bin;*.csv"}}, {"listed: Junk.bin, Mast.bin, Road.csv"}},
        {"the PNG type chosen, a list and a CSV file typed beside a picture",
         {{2, ""}, {0, quoted({"Road.memlst", "Scan.png", "Road.csv"})}},
         {"listed: Broken.png, Cut.png, Scan.png", road, "picture: Scan.png", roadCsv}},
        {"a list and a picture clicked", {{0, "", {"Road.memlst", "Scan.png"}}}, {road, "picture: Scan.png"}},
        {"a pattern typed, then the names it lists clicked",
         {{0, "*.memlst"}, {0, "", {"Road.memlst", "Cut.memlst"}}},
         {"listed: Cut.memlst, Full.memlst, Road.memlst", road, cut}},
        {"a name that is not there is the dialog's to refuse",
         {{0, quoted({"Gone.memlst", "Scan.png"})}},
         {"dialog's message: Gone.memlst\nFile not found.\nPlease verify the correct file name was given.", all}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(typeIn(c.steps), c.seen);
        freshScreens();
    }
}

// The files picked in File > Open's real dialog are the files opened, clicked or typed: a
// name without extension beside its twin with one, names with a question mark or quotes,
// names typed with a folder part of their own (x.png of the folder on show is no picture, so
// that opening it in place of sub/x.png shows), a folder typed with or without a slash.
TEST_F(SeveralFilesOpened, EachFilePickedIsTheFileOpened) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    for (const char* name : {"Roof.bmp", "what?.png", "say \"hi\".png", "y.png", "sub/x.png"})
        ASSERT_TRUE(image.save(dir.filePath(name))) << name;
    ASSERT_TRUE(image.save(dir.filePath("Roof"), "BMP"));
    writeBytes(dir.filePath("x.png"), "not a picture at all");
    writeBytes(dir.filePath("hi"), "a name the quoted one holds");
    const std::string wrongX = "message: Error loading Graphics File (.PNG).\n\nCould not open file x.png.";
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"a file without extension clicked beside its twin",
         {{0, "", {"Roof"}}},
         {"message: Invalid file extension specified.\n\nCould not open file Roof."}},
        {"the twin clicked", {{0, "", {"Roof.bmp"}}}, {"picture: Roof.bmp"}},
        {"the one without extension typed", {{0, "Roof"}}, {"message: Invalid file extension specified.\n\nCould not open file Roof."}},
        {"a name typed without extension that names nothing gets the default one", {{0, "Sweep"}}, {"picture: Sweep.bmp"}},
        {"a name with a question mark clicked", {{0, "", {"what?.png"}}}, {"picture: what?.png"}},
        {"a name with a question mark typed", {{0, "what?.png"}}, {"picture: what?.png"}},
        {"a pattern that names no file still lists the folder by it", {{0, "wh*.png"}}, {"listed: what?.png"}},
        {"a name with quotes clicked", {{0, "", {"say \"hi\".png"}}}, {"picture: say \"hi\".png"}},
        {"a name with quotes clicked beside another",
         {{0, "", {"say \"hi\".png", "y.png"}}},
         {"picture: say \"hi\".png", "picture: y.png"}},
        {"a name with quotes typed", {{0, "say \"hi\".png"}}, {"picture: say \"hi\".png"}},
        {"names typed, the second with a folder part", {{0, "\"y.png\" \"sub/x.png\""}}, {"picture: y.png", "picture: x.png"}},
        {"names typed, the first with a folder part", {{0, "\"sub/x.png\" \"y.png\""}}, {"picture: x.png", "picture: y.png"}},
        {"names typed, one through the folder above", {{0, "\"sub/../y.png\" \"sub/x.png\""}}, {"picture: y.png", "picture: x.png"}},
        {"a name typed with an absolute path", {{0, dir.filePath("sub/x.png")}}, {"picture: x.png"}},
        {"a folder typed without a slash is entered", {{0, "sub"}}, {"listed: x.png"}},
        {"a folder typed with a slash is entered", {{0, "sub/"}}, {"listed: x.png"}},
        {"a folder typed, then a name in it", {{0, "sub"}, {0, "x.png"}}, {"listed: x.png", "picture: x.png"}},
        {"a name that names nothing is refused by that name",
         {{0, "Gone"}},
         {"dialog's message: Gone\nFile not found.\nPlease verify the correct file name was given.",
          "listed: Broken.png, Cut.memlst, Cut.png, Full.memlst, Junk.bin, Mast.bin, Other.suplst, Road.csv, Road.memlst, "
          "Roof, Roof.bmp, Scan.png, Sweep.bmp, hi, say \"hi\".png, what?.png, x.png, y.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> seen = typeIn(c.steps);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), wrongX), 0);
        freshScreens();
    }
}

// The editors' Open in the real dialog: the file clicked is the list the editor shows, though
// its name holds a name in quotes that another file of the folder bears.
TEST_F(SeveralFilesOpened, TheEditorsOpenShowsTheFileClicked) {
    MemoryListModel memory;
    ASSERT_TRUE(memory.Clear());
    memory.Name = "Clicked";
    ASSERT_TRUE(memory.WriteFile(dir.filePath("Set \"v3\".MEMLST")));
    memory.Name = "Quoted";
    ASSERT_TRUE(memory.WriteFile(dir.filePath("v3")));
    AntennaListModel antennas;
    antennas.Name = "Clicked";
    ASSERT_TRUE(antennas.WriteAntennaNKFile(dir.filePath("Mast \"v2\".ANTLST")));
    antennas.Name = "Quoted";
    ASSERT_TRUE(antennas.WriteAntennaNKFile(dir.filePath("v2")));
    const struct {
        FileKind kind;
        const char* clicked;
    } cases[] = {{filekind::Memory, "Set \"v3\".MEMLST"}, {filekind::Antenna, "Mast \"v2\".ANTLST"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        ModelInfo.PcPath[size_t(c.kind)] = dir.path();
        const std::vector<std::string> seen = drive({{0, "", {c.clicked}}}, [&] {
            std::vector<std::string> shown;
            bool opened = false;
            seam::setDialogResponder([&](QDialog* d) {
                auto* ed = qobject_cast<ListEditorWindow*>(d);
                if (!ed || opened) return;
                opened = true;
                ed->BtOpen->click();
                for (const QString& m : messageTexts()) shown.push_back("message: " + m.toStdString());
                shown.push_back("editor: " + ed->windowTitle().toStdString() + ", showing " + ed->TbName->text().toStdString());
                ed->BtClose->click();
            });
            EdShowEditor(c.kind);
            return shown;
        });
        const std::string title = c.kind == filekind::Memory ? "Memory List Editor - " : "Antenna List Editor - ";
        EXPECT_EQ(seen, std::vector<std::string>{"editor: " + title + c.clicked + ", showing Clicked"});
    }
}

// File > Convert's Open hands the conversion the paths picked, each with its own folder part.
TEST_F(SeveralFilesOpened, ConvertsOpenHandsOnThePathsPicked) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    writeBytes(dir.filePath("y.png"), "y");
    writeBytes(dir.filePath("x.png"), "x");
    writeBytes(dir.filePath("sub/x.png"), "sub's x");
    LastFile.Path = dir.path() + "/";
    LastFile.Name.clear();
    const std::vector<std::string> seen = drive({{0, "\"y.png\" \"sub/x.png\""}}, [&] {
        std::vector<std::string> handed;
        seam::setDialogResponder([&](QDialog* d) {
            auto* convert = qobject_cast<FmFileConvert*>(d);
            if (!convert) return;
            for (const QString& path : FileSplitMultiSelect(LastOpenExt)) handed.push_back("source: " + path.toStdString());
            convert->BtCancel->click();
        });
        window->action("MnFilePrConvert")->trigger();
        return handed;
    });
    EXPECT_EQ(seen, std::vector<std::string>({"source: " + dir.filePath("y.png").toStdString(),
                                              "source: " + dir.filePath("sub/x.png").toStdString()}));
}

}  // namespace
