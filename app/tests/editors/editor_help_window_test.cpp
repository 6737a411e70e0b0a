// The help window beside the editors: an editor opened while help is the active window, and
// the help the editor then asks for, leave the editor's questions and dialogs free to show.
// Run in a child process: a cycle of window owners hangs the window system's modality check.
#include "editors/editor_entries.h"
#include "editors/memory_editor.h"
#include "editors/memory_entry_dialog.h"
#include "shell/help.h"
#include "shell/keyboard_hook.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "child_run.h"
#include "editor_test_support.h"
#include "text_ids.h"

#include <desktop/shell.h>
#include <dynlib/dynlib.h>
#include <help/help.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using seam::Press;

// The shell's help as the program registers it: the topic in the help beside the program.
class ProgramHelp : public HelpEntries {
public:
    ProgramHelp() { RegisterHelp(this); }
    ~ProgramHelp() override { RegisterHelp(nullptr); }
    void showHelp(QWidget* owner, int id) override { HelpShowContext(owner, id); }
};

QWidget* helpViewer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpViewer" && w->isVisible()) return w;
    return nullptr;
}

// True when window reaches itself again through its transient parents.
bool inOwnerCycle(QWindow* window) {
    int steps = 0;
    for (QWindow* w = window ? window->transientParent() : nullptr; w && steps < 16; w = w->transientParent(), ++steps)
        if (w == window) return true;
    return false;
}

class EditorBesideHelp : public EditorTest {
protected:
    void TearDown() override {
        seam::setDialogResponder({});
        desktop::setUrlOpener({});
        help::setHelpFile({});
        RegisterEditor(filekind::Memory, nullptr);
        if (PrjKeyboardHooked()) PrjUnhookKeyboard();
        EditorTest::TearDown();
    }
};

// Help > Contents, Tools > Memory List Editor with the help window active, 145.5 typed into
// memory 1, F1 (the help window comes forward), then Edit and Close: the entry dialog and the
// question to save must show.
TEST_F(EditorBesideHelp, EditAndCloseStillShowWithTheHelpOpenedBeforeAndFromTheEditor) {
    const childrun::Outcome out = childrun::runInChild(
        [&] {
            help::setHelpFile(QString::fromStdString(dynlib::programFolder()) + "/" + kHelpFileName);
            desktop::setUrlOpener([](const QUrl&) { return false; });  // no desktop browser: our viewer
            ProgramHelp helpSide;
            PrjHookKeyboard();
            RegisterEditor(filekind::Memory, edListEditor(filekind::Memory));
            MfMain window;
            MnInit();
            window.MDIForm_Init();
            MenusDisabled = false;
            window.show();
            QApplication::setActiveWindow(&window);

            std::string seen;
            window.action("MnHelpContents")->trigger();
            QWidget* viewer = helpViewer();
            if (!viewer) return std::string("no help window");
            QApplication::setActiveWindow(viewer);
            if (QApplication::activeWindow() != viewer) return std::string("help not active");

            seam::setDialogResponder([&](QDialog* d) {
                if (auto* entry = qobject_cast<fmEditorMemoryListProp*>(d)) {
                    seen += "entry;";
                    QTest::mouseClick(entry->BtCancel, Qt::LeftButton);
                    return;
                }
                auto* ed = qobject_cast<FmEditorMemory*>(d);
                if (!ed) return;
                seen += "editor;";
                QApplication::setActiveWindow(ed);
                QLineEdit* frequency = ed->grid()->editCell(1, FmEditorMemory::ColFrequency);
                QTest::mouseClick(frequency, Qt::LeftButton);
                QTest::keyClicks(frequency, "145.5");
                QTest::keyClick(frequency, Qt::Key_F1);
                if (helpViewer() == viewer) seen += "help;";
                if (inOwnerCycle(viewer->windowHandle())) seen += "cycle;";
                QApplication::setActiveWindow(ed);
                QTest::mouseClick(ed->BtEdit, Qt::LeftButton);
                QApplication::setActiveWindow(ed);
                seam::scriptMessages({Press::No});
                QTest::mouseClick(ed->BtClose, Qt::LeftButton);
                for (const seam::ShownMessage& m : seam::messageLog())
                    seen += "message " + std::to_string(m.helpId) + ";";
                if (ed->isVisible()) seen += "still open;";
            });
            window.action("MnToolsMemoryListEditor")->trigger();
            if (viewer) viewer->close();
            return seen;
        },
        {30, 0});
    ASSERT_TRUE(out.ended) << "the program hung";
    EXPECT_EQ(out.answer, "editor;help;entry;message " + std::to_string(txt::MsgDataChanged) + ";");
}

}  // namespace
