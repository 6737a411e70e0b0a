// Esc in each of the five list editors through a real X server, the keys typed with the XTest
// extension (xdotool) as a user types them: with a name typed, Esc asks whether to save, also
// after Tab and after the table graph was viewed and closed by Esc; on an open drop-down list
// Esc folds the list up and asks nothing, and the next Esc asks. The same in the program's main
// window, whichever way the editor opened and whichever window Qt counts as active.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "shell/library_bindings.h"
#include "editors/memory_list_model.h"
#include "shell/file_menu.h"
#include "shell/startup.h"
#include "editors/editor_entries.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/kfactor_editor.h"
#include "editors/paged_grid.h"
#include "instrument/file_kinds.h"
#include "shell/dialog_stack.h"
#include "shell/keyboard_hook.h"
#include "shell/message_box.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "editors/editor_graph_rows.h"
#include "x_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Hands each editor and message box that shows to the test once the event loop runs.
class ShownWindows : public QObject {
public:
    std::function<void(ListEditorWindow*)> editorShown;
    std::function<void(FmMessage*)> boxShown;
    std::function<void(FmDatasetViewer*)> viewerShown;
    bool shiftSeen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
            shiftSeen = true;
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        if (auto* ed = qobject_cast<ListEditorWindow*>(watched); ed && editorShown) {
            QPointer<ListEditorWindow> guard(ed);
            QTimer::singleShot(0, ed, [this, guard] {
                if (guard) editorShown(guard);
            });
        }
        if (auto* viewer = qobject_cast<FmDatasetViewer*>(watched); viewer && viewerShown) {
            QPointer<FmDatasetViewer> guard(viewer);
            QTimer::singleShot(0, viewer, [this, guard] {
                if (guard) viewerShown(guard);
            });
        }
        if (auto* box = qobject_cast<FmMessage*>(watched); box && boxShown) {
            QPointer<FmMessage> guard(box);
            QTimer::singleShot(0, box, [this, guard] {
                if (guard) boxShown(guard);
            });
        }
        return false;
    }
};

class XEditorEscape : public ::testing::Test {
protected:
    void SetUp() override {
        seam::deactivate();  // the keys answer the boxes
        DlgReset();
        WinInitTable();
        YesToAll = NoToAll = DefaultToNo = RememberedAnswer = 0;
        MessageBoxState = MessageBoxType{};
        EdReadValueLimits();
        PrjHookKeyboard();
        qApp->installEventFilter(&shown);
    }
    void TearDown() override {
        qApp->removeEventFilter(&shown);
        PrjUnhookKeyboard();
        DlgReset();
    }
    ShownWindows shown;
};

const std::pair<FileKind, const char*> kXEditors[] = {{filekind::Memory, "memory"},
                                                      {filekind::Suppress, "suppress"},
                                                      {filekind::Antenna, "antenna"},
                                                      {filekind::Kfactor, "k-factor"},
                                                      {filekind::CorrectionSet, "correction set"}};

// The name typed by the X server's keys, then Esc (after Tab too): the question comes, and
// its No closes the editor; with a drop-down list open first, Esc only folds it up.
TEST_F(XEditorEscape, EscAsksToSaveAndFoldsUpAnOpenListFirst) {
    enum class Before { Nothing, Tab, OpenList, ViewedGraph };
    const std::pair<Before, const char*> roads[] = {{Before::Nothing, "Esc"},
                                                    {Before::Tab, "Tab, Esc"},
                                                    {Before::OpenList, "Alt+Down on the file type, Esc, Esc"},
                                                    {Before::ViewedGraph, "View, Esc on the graph, name typed, Esc"}};
    for (const auto& [kind, name] : kXEditors) {
        for (const auto& [before, road] : roads) {
            if (before == Before::ViewedGraph && kind != filekind::Kfactor && kind != filekind::CorrectionSet) continue;
            SCOPED_TRACE(std::string(name) + ": " + road);
            QPointer<ListEditorWindow> editor;
            QStringList questions;
            bool listFolded = false, openAfterFold = false;
            int graphsClosed = 0;
            // The graph closed by Esc; the X server gives a new window the keyboard only when
            // the program asks for it, as a window manager would.
            shown.viewerShown = [&](FmDatasetViewer* viewer) {
                ASSERT_TRUE(xactivate(viewer)) << "the graph did not become the active window";
                xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
                if (QTest::qWaitFor([&] { return !viewer->isVisible(); }, 10000)) ++graphsClosed;
            };
            shown.editorShown = [&](ListEditorWindow* ed) {
                if (editor) return;
                editor = ed;
                ASSERT_TRUE(xactivate(ed)) << "the editor did not become the active window";
                if (before == Before::ViewedGraph) {
                    QPushButton* view = ViewButtonWithRows(ed);
                    ASSERT_TRUE(view);
                    xclick(view);
                    // Once closed, the graph leaves no window active here; the keys still
                    // come to the editor.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return graphsClosed == 1; }, 10000));
                }
                ed->TbName->setFocus(Qt::OtherFocusReason);
                xkeys({QStringLiteral("type"), QStringLiteral("X1")});
                ASSERT_TRUE(QTest::qWaitFor([&] { return ed->TbName->text().endsWith(QLatin1String("X1")); }, 10000));
                if (before == Before::Tab) xkeys({QStringLiteral("key"), QStringLiteral("Tab")});
                if (before == Before::OpenList) {
                    ed->CbExt->setFocus(Qt::OtherFocusReason);
                    xkeys({QStringLiteral("key"), QStringLiteral("alt+Down")});
                    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->CbExt->view()->isVisible(); }, 10000));
                    xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
                    listFolded = QTest::qWaitFor([&] { return !ed->CbExt->view()->isVisible(); }, 10000);
                    // What a wrongly taken Esc would do has been done once a key sent after it
                    // has come.
                    shown.shiftSeen = false;
                    xkeys({QStringLiteral("key"), QStringLiteral("Shift_L")});
                    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.shiftSeen; }, 10000));
                    openAfterFold = ed->isVisible() && questions.isEmpty();
                }
                xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
            };
            shown.boxShown = [&](FmMessage* box) {
                questions << box->LbMsg->text();
                box->BtNo->click();
            };
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [&] {
                ADD_FAILURE() << "the editor was still open after 20 s";
                EditorDataChanged = false;
                if (auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget())) box->BtCancel->click();
                if (editor) DlgUnload(editor, 0);
            });
            watchdog.start(20000);
            edListEditor(kind)->open(kind, QString());
            watchdog.stop();
            EXPECT_EQ(questions, QStringList{QStringLiteral("Data has changed. Save to file?")});
            if (before == Before::ViewedGraph) {
                EXPECT_EQ(graphsClosed, 1);
            }
            if (before == Before::OpenList) {
                EXPECT_TRUE(listFolded);
                EXPECT_TRUE(openAfterFold) << "Esc on the open list closed the editor or asked";
            }
            EXPECT_EQ(DialogCount, 0);
        }
    }
}

// Each way the program opens an editor, each field a user types into, a drop-down clicked open
// and folded by Esc first: Esc asks, also where Qt counts another window as active or none while
// the X server brings the keys to the editor (as runs without a window manager leave it: the
// window that opened the editor stays Qt's active one, or none once a dialog above closed).
TEST_F(XEditorEscape, EscAsksInEveryEditorHoweverItOpenedWhicheverWindowQtCountsActive) {
    enum class Way { ToolsMenu, Toolbar, FileOpen, CommandLine, Nested };
    struct Case {
        FileKind kind;
        Way way;
        const char* field;
        bool dropDownFirst;
        const char* name;
    };
    const Case cases[] = {
        {filekind::Memory, Way::ToolsMenu, "TbName", false, "memory, Tools menu, list name"},
        {filekind::Suppress, Way::ToolsMenu, "TbName", false, "suppress, Tools menu, list name"},
        {filekind::Antenna, Way::ToolsMenu, "TbName", false, "antenna, Tools menu, list name"},
        {filekind::Kfactor, Way::ToolsMenu, "TbName", false, "k-factor, Tools menu, list name"},
        {filekind::CorrectionSet, Way::ToolsMenu, "TbManufacturerName", false,
         "correction set, Tools menu, Manufacturer Name"},
        {filekind::CorrectionSet, Way::ToolsMenu, "TbFileName", true, "correction set, Tools menu, file type clicked open"},
        {filekind::Memory, Way::Toolbar, "TbName", true, "memory, toolbar, file type clicked open"},
        {filekind::Kfactor, Way::Toolbar, "TbName", false, "k-factor, toolbar, list name"},
        {filekind::CorrectionSet, Way::Toolbar, "TbFileName", false, "correction set, toolbar, set name"},
        {filekind::Memory, Way::FileOpen, "TbName", false, "memory, File > Open, list name"},
        {filekind::CorrectionSet, Way::FileOpen, "TbFileName", false, "correction set, File > Open, set name"},
        {filekind::CorrectionSet, Way::FileOpen, "TbAntName", false, "correction set, File > Open, Antenna Name"},
        {filekind::Memory, Way::CommandLine, "TbName", false, "memory, command line, list name"},
        {filekind::CorrectionSet, Way::CommandLine, "TbAntName", false, "correction set, command line, Antenna Name"},
        {filekind::Kfactor, Way::Nested, "TbName", false, "k-factor, New in the antenna editor, list name"},
        {filekind::CorrectionSet, Way::Nested, "TbManufacturerName", false,
         "correction set, New in the antenna editor, Manufacturer Name"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memoryFile = dir.filePath("Road.memlst");
    {
        MemoryListModel m;
        ASSERT_TRUE(m.Clear());
        m.Name = "Road";
        ASSERT_TRUE(m.WriteFile(memoryFile));
    }
    const QString setFile = dir.filePath("Mast.bin");
    const auto sample = LUMIVO_BIND(Dorvane, AntCorrCreateSampleBin);
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample(libs::AnsiText(setFile).arg()), 0);

    XMainWindow main;
    for (const Case& c : cases) {
        for (const bool noneActive : {false, true}) {
            // Left out: with the antenna editor made Qt's active window again over the nested
            // editor, the typed name does not reach the nested editor either.
            if (c.way == Way::Nested && !noneActive) continue;
            SCOPED_TRACE(std::string(c.name) + (noneActive ? ", no window active" : ", the opener active"));
            ASSERT_TRUE(xactivate(main.get()));
            const QString file = c.kind == filekind::Memory ? memoryFile : setFile;
            QPointer<ListEditorWindow> opener, editor;
            bool seen = false, listFolded = true;
            QStringList questions;
            shown.editorShown = [&](ListEditorWindow* ed) {
                if (c.way == Way::Nested && !opener) {
                    opener = ed;
                    ASSERT_TRUE(xactivate(ed));
                    auto* antenna = qobject_cast<FmEditorAntenna*>(ed);
                    ASSERT_TRUE(antenna);
                    xclick(c.kind == filekind::Kfactor ? antenna->BtNewKfactor : antenna->BtNewCorrectionSet);
                    return;
                }
                if (editor) return;
                editor = ed;
                seen = true;
                ASSERT_TRUE(xactivate(ed)) << "the editor did not become the active window";
                QWidget* openedBy = opener ? static_cast<QWidget*>(opener.data()) : main.get();
                QApplication::setActiveWindow(noneActive ? nullptr : openedBy);
                auto* field = ed->findChild<QLineEdit*>(QLatin1String(c.field));
                ASSERT_TRUE(field);
                xclick(field);
                xkeys({QStringLiteral("type"), QStringLiteral("X1")});
                ASSERT_TRUE(QTest::qWaitFor([&] { return field->text().endsWith(QLatin1String("X1")); }, 10000));
                if (c.dropDownFirst) {
                    xclick(ed->CbExt);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->CbExt->view()->isVisible(); }, 10000));
                    xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
                    listFolded = QTest::qWaitFor([&] { return !ed->CbExt->view()->isVisible(); }, 10000);
                    shown.shiftSeen = false;
                    xkeys({QStringLiteral("key"), QStringLiteral("Shift_L")});
                    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.shiftSeen; }, 10000));
                    EXPECT_TRUE(ed->isVisible() && questions.isEmpty()) << "Esc on the open list closed the editor or asked";
                }
                xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
            };
            shown.boxShown = [&](FmMessage* box) {
                questions << box->LbMsg->text();
                box->BtNo->click();
            };
            // Left open by a failed case: closed without a question, the opener after it.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [&] {
                ADD_FAILURE() << "the editor was still open after 20 s";
                EditorDataChanged = false;
                if (auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget())) box->BtCancel->click();
                if (editor) DlgUnload(editor, 0);
            });
            QTimer closeOpener;
            QObject::connect(&closeOpener, &QTimer::timeout, [&] {
                if (!seen || editor || !opener || !opener->isVisible()) return;
                EditorDataChanged = false;
                DlgUnload(opener, 0);
            });
            watchdog.start(20000);
            closeOpener.start(50);
            FileSetDialogAnswer([&](int, const QString&, const QString&, const QString&) { return file; });
            switch (c.way) {
            case Way::ToolsMenu: main.choose(EditorMenuItem(*ListOf(c.kind)).c_str()); break;
            case Way::Toolbar: main.clickEditorTool(c.kind); break;
            case Way::FileOpen: main.choose("MnFileOpen"); break;
            case Way::CommandLine: {
                QString commandLine = file;
                PrjOpenCommandLineFile(commandLine);
                break;
            }
            case Way::Nested: main.choose(EditorMenuItem(*ListOf(filekind::Antenna)).c_str()); break;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return seen && DialogCount == 0; }, 30000)) << "the editor did not show or close";
            FileSetDialogAnswer({});
            EXPECT_EQ(questions, QStringList{QStringLiteral("Data has changed. Save to file?")});
            EXPECT_TRUE(listFolded);
        }
    }
}

}  // namespace
