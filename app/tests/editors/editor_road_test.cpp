// From the running program to the list editors: File > Open of a list file and of a memory
// list CSV file, and the Tools menu, reach an editor through the registration point.
#include "editors/correction_set_editor.h"
#include "editors/csv_recognition.h"
#include "editors/editor_entries.h"
#include "editors/memory_editor.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/shell_hooks.h"
#include "editor_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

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

}  // namespace
