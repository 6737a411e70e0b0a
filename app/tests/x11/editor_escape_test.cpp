// Esc in each of the five list editors through a real X server, the keys typed with the XTest
// extension (xdotool) as a user types them: with a name typed, Esc asks whether to save, also
// after Tab and after the table graph was viewed and closed by Esc; on an open drop-down list
// Esc folds the list up and asks nothing, and the next Esc asks.
#include "editors/correction_set_editor.h"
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
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

void xkeys(const QStringList& args) {
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << "xdotool (package xdotool) "
                                                                      << args.join(' ').toStdString();
}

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
    static bool activate(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 10000);
    }

    ShownWindows shown;
};

const std::pair<FileKind, const char*> kXEditors[] = {{filekind::Memory, "memory"},
                                                      {filekind::Suppress, "suppress"},
                                                      {filekind::Antenna, "antenna"},
                                                      {filekind::Kfactor, "k-factor"},
                                                      {filekind::CorrectionSet, "correction set"}};

void xclick(QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    xkeys({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xkeys({QStringLiteral("click"), QStringLiteral("1")});
}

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
                ASSERT_TRUE(activate(viewer)) << "the graph did not become the active window";
                xkeys({QStringLiteral("key"), QStringLiteral("Escape")});
                if (QTest::qWaitFor([&] { return !viewer->isVisible(); }, 10000)) ++graphsClosed;
            };
            shown.editorShown = [&](ListEditorWindow* ed) {
                if (editor) return;
                editor = ed;
                ASSERT_TRUE(activate(ed)) << "the editor did not become the active window";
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

}  // namespace
