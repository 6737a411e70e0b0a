// From the running program to the memory list editor: File > Open of a list file and of a
// memory list CSV file, and the Tools menu, reach the editor through the registration point.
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
        RegisterEditor(filekind::Memory, &edMemoryEditor());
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

}  // namespace
