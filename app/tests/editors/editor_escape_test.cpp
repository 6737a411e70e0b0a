// Esc through the program's keyboard hook, offscreen with real key events sent to the window
// that has the keyboard: on an open drop-down of any editor it only folds the list up, in a
// cell being edited or an open menu it only ends that; the next Esc asks to save as before,
// in each of the five editors alike.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/memory_entry_dialog.h"
#include "editors/suppress_editor.h"
#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "instrument/list_names.h"
#include "shell/keyboard_hook.h"
#include "editor_test_support.h"
#include "editor_graph_rows.h"
#include "drop_down_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using seam::Press;

class EditorEscape : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        WinInitTable();
        PrjHookKeyboard();
    }
    void TearDown() override {
        PrjUnhookKeyboard();
        seam::setDialogResponder({});
        EditorFilePath.clear();
        EditorTest::TearDown();
    }
    // Shows a new list of the kind; script runs while it is shown. A window left open is
    // closed without saving.
    void run(FileKind kind, const std::function<void(ListEditorWindow*)>& script) {
        EXPECT_TRUE(RunShownEditor(kind, QString(), script)) << "the editor did not show";
    }
};

const std::pair<FileKind, const char*> kEscapeEditors[] = {{filekind::Memory, "memory"},
                                                     {filekind::Suppress, "suppress"},
                                                     {filekind::Antenna, "antenna"},
                                                     {filekind::Kfactor, "k-factor"},
                                                     {filekind::CorrectionSet, "correction set"}};

// Every drop-down of every editor, opened each way, with a change typed: Esc folds the list
// up and leaves the editor open without a question; the next Esc asks to save.
TEST_F(EditorEscape, EscOnAnOpenDropDownOnlyFoldsItUp) {
    for (const auto& [kind, name] : kEscapeEditors) {
        SCOPED_TRACE(name);
        int tried = 0;
        run(kind, [&](ListEditorWindow* ed) {
            QTest::keyClicks(ed->TbName, "X1");
            ASSERT_TRUE(EditorDataChanged);
            for (QComboBox* box : ed->findChildren<QComboBox*>()) {
                if (!box->isVisible() || !box->isEnabled()) continue;
                for (const auto& [how, gesture] : kDropOpenings) {
                    SCOPED_TRACE(box->objectName().toStdString() + " opened by " + gesture);
                    takeMessages();
                    const int index = box->currentIndex();
                    ASSERT_TRUE(OpenDropDown(box, how));
                    PressKeyAsWindowSystem(Qt::Key_Escape);
                    EXPECT_FALSE(box->view()->isVisible());
                    EXPECT_FALSE(QApplication::activePopupWidget());
                    EXPECT_TRUE(ed->isVisible());
                    EXPECT_TRUE(takeMessages().empty());
                    EXPECT_EQ(box->currentIndex(), index);
                    ++tried;
                    // The offscreen platform leaves the folded list active where a window
                    // system hands the activation back.
                    QApplication::setActiveWindow(ed);
                }
            }
            // The next Esc acts as before.
            seam::scriptMessages({Press::Cancel});
            PressKeyAsWindowSystem(Qt::Key_Escape);
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
            EXPECT_TRUE(ed->isVisible());
            QApplication::setActiveWindow(ed);  // back from the box
            seam::scriptMessages({Press::No});
            PressKeyAsWindowSystem(Qt::Key_Escape);
            EXPECT_FALSE(ed->isVisible());
        });
        EXPECT_GT(tried, 0) << "no drop-down found";
    }
}

// The memory entry dialog's drop-downs, each way opened: Esc folds the list up and the
// dialog stays; an open menu in an editor closes on Esc and the editor stays; the next Esc
// ends the dialog.
TEST_F(EditorEscape, EscFoldsUpTheEntryDialogsListsAndClosesAnOpenMenuOnly) {
    int tried = 0;
    bool entryShown = false;
    run(filekind::Memory, [&](ListEditorWindow* ed) {
        // An open menu: Esc closes it alone.
        QMenu menu(ed);
        menu.addAction(QStringLiteral("Paste"));
        menu.popup(ed->TbName->mapToGlobal(ed->TbName->rect().center()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu) || menu.isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        PressKeyAsWindowSystem(Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_TRUE(ed->isVisible());
        EXPECT_TRUE(takeMessages().empty());
        QApplication::setActiveWindow(ed);

        seam::setDialogResponder([&](QDialog* d) {
            auto* entry = qobject_cast<fmEditorMemoryListProp*>(d);
            if (!entry) return;
            entryShown = true;
            QApplication::setActiveWindow(entry);
            for (QComboBox* box : entry->findChildren<QComboBox*>()) {
                if (!box->isVisible() || !box->isEnabled()) continue;
                for (const auto& [how, gesture] : kDropOpenings) {
                    SCOPED_TRACE(box->objectName().toStdString() + " opened by " + gesture);
                    ASSERT_TRUE(OpenDropDown(box, how));
                    PressKeyAsWindowSystem(Qt::Key_Escape);
                    EXPECT_FALSE(box->view()->isVisible());
                    EXPECT_TRUE(entry->isVisible());
                    ++tried;
                    QApplication::setActiveWindow(entry);
                }
            }
            PressKeyAsWindowSystem(Qt::Key_Escape);
            EXPECT_FALSE(entry->isVisible());
        });
        ed->findChild<QPushButton*>(QStringLiteral("BtEdit"))->click();
        EXPECT_TRUE(ed->isVisible());
    });
    EXPECT_TRUE(entryShown);
    EXPECT_GE(tried, 4 * 4);
}

// Esc in the name box of each editor with a change typed asks to save, also after Tab and
// after the table graph was viewed and closed by Esc.
TEST_F(EditorEscape, EscAsksToSaveInEveryEditor) {
    enum class Before { Nothing, Tab, ViewedGraph };
    for (const auto& [kind, name] : kEscapeEditors) {
        for (const Before before : {Before::Nothing, Before::Tab, Before::ViewedGraph}) {
            const bool withGraph = kind == filekind::Kfactor || kind == filekind::CorrectionSet;
            if (before == Before::ViewedGraph && !withGraph) continue;
            const bool tab = before == Before::Tab;
            SCOPED_TRACE(std::string(name) + (tab ? " after Tab" : before == Before::ViewedGraph ? " after the graph" : ""));
            run(kind, [&](ListEditorWindow* ed) {
                if (before == Before::ViewedGraph) {
                    QPushButton* view = ViewButtonWithRows(ed);
                    ASSERT_TRUE(view);
                    int graphs = 0;
                    seam::setDialogResponder([&](QDialog* d) {
                        auto* graph = qobject_cast<FmDatasetViewer*>(d);
                        ASSERT_TRUE(graph);
                        QApplication::setActiveWindow(graph);
                        PressKeyAsWindowSystem(Qt::Key_Escape);
                        if (!graph->isVisible()) ++graphs;
                    });
                    view->click();
                    ASSERT_EQ(graphs, 1);
                }
                ed->TbName->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(ed->TbName, "X1");
                if (tab) PressKeyAsWindowSystem(Qt::Key_Tab);
                takeMessages();
                seam::scriptMessages({Press::No});
                // The closed graph leaves no window active, here as on an X server without a
                // window manager, which still brings the keys to the editor.
                if (before == Before::ViewedGraph) QTest::keyClick(ed->windowHandle(), Qt::Key_Escape);
                else PressKeyAsWindowSystem(Qt::Key_Escape);
                EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
                EXPECT_FALSE(ed->isVisible());
            });
        }
    }
}

// Esc asks in the editor the key came to also where Qt counts another window as active, as an
// X server without a window manager can leave it while the keys come to the editor.
TEST_F(EditorEscape, EscAsksInTheEditorTheKeyCameToWhicheverWindowIsActive) {
    QWidget elsewhere;
    elsewhere.show();
    for (const auto& [kind, name] : kEscapeEditors) {
        SCOPED_TRACE(name);
        run(kind, [&](ListEditorWindow* ed) {
            ed->TbName->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(ed->TbName, "X1");
            QApplication::setActiveWindow(&elsewhere);
            ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
            takeMessages();
            seam::scriptMessages({Press::No});
            QTest::keyClick(ed->windowHandle(), Qt::Key_Escape);
            EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Data has changed. Save to file?")));
            EXPECT_FALSE(ed->isVisible());
        });
    }
}

}  // namespace
