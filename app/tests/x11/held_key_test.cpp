// A key held down through a real X server, whose own auto-repeat arrives as new presses: in
// each of the five list editors with a typed value, Esc held down asks whether to save, and
// the key's repeats answer nothing in that question, before or after the key is released; a
// new press of Esc then answers it. The key is held with the XTest extension (xdotool).
#include "editors/editor_entries.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "instrument/file_kinds.h"
#include "shell/dialog_stack.h"
#include "shell/keyboard_hook.h"
#include "shell/message_box.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "screens/window_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Keys of the X server's keyboard, as a user presses them.
void xdotool(const QStringList& args) {
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << "xdotool (package xdotool) "
                                                                      << args.join(' ').toStdString();
}

// Watches the windows that show and the keys the X server sends, before anything else of the
// program sees them.
class Watch : public QObject {
public:
    std::function<void(ListEditorWindow*)> editorShown;
    std::function<void(FmMessage*)> boxShown;
    int escapesAtBox = 0;   // Esc presses sent while a message box was the modal window
    int unmarkedAtBox = 0;  // of them, those that Qt did not mark as repeats
    bool shiftSeen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto* ed = qobject_cast<ListEditorWindow*>(watched); ed && editorShown) {
                QPointer<ListEditorWindow> guard(ed);
                QTimer::singleShot(0, ed, [this, guard] {
                    if (guard) editorShown(guard);
                });
            }
            if (auto* box = qobject_cast<FmMessage*>(watched); box && boxShown) {
                escapesAtBox = unmarkedAtBox = 0;
                QPointer<FmMessage> guard(box);
                QTimer::singleShot(0, box, [this, guard] {
                    if (guard) boxShown(guard);
                });
            }
        }
        // A key event reaches the window first, then its widgets: counted once, at the window.
        if (event->type() == QEvent::KeyPress && !watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && qobject_cast<FmMessage*>(QApplication::activeModalWidget())) {
                ++escapesAtBox;
                if (!key->isAutoRepeat()) ++unmarkedAtBox;
            }
            if (key->key() == Qt::Key_Shift) shiftSeen = true;
        }
        return false;
    }
};

class HeldKey : public ::testing::Test {
protected:
    void SetUp() override {
        seam::deactivate();  // the keys answer the boxes
        DlgReset();
        WinInitTable();
        YesToAll = NoToAll = DefaultToNo = RememberedAnswer = 0;
        MessageBoxState = MessageBoxType{};
        EdReadValueLimits();
        PrjHookKeyboard();
        qApp->installEventFilter(&watch);  // after the hook: it sees every key first
    }
    void TearDown() override {
        release();
        qApp->removeEventFilter(&watch);
        DlgReset();
    }
    void release() {
        if (!held) return;
        held = false;
        watch.shiftSeen = false;
        // Shift after the release: once it has arrived, so has the release before it.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Escape"), QStringLiteral("key"), QStringLiteral("Shift_L")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.shiftSeen; }, 10000)) << "the release did not arrive";
    }
    static bool activate(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 10000);
    }

    Watch watch;
    bool held = false;
};

TEST_F(HeldKey, EscapeHeldIntoTheQuestionToSaveAnswersNothingInIt) {
    const std::pair<FileKind, const char*> editors[] = {{filekind::Antenna, "antenna"},
                                                        {filekind::Kfactor, "k-factor"},
                                                        {filekind::Memory, "memory"},
                                                        {filekind::Suppress, "suppress"},
                                                        {filekind::CorrectionSet, "correction set"}};
    for (auto [kind, name] : editors) {
        SCOPED_TRACE(name);
        QPointer<ListEditorWindow> editor;
        int boxes = 0, escapesWhileHeld = 0, unmarkedWhileHeld = 0;
        bool typed = false, openWhileHeld = false, openAfterRelease = false, editorOpenAfterRelease = false;
        int16_t answerToNewPress = -1;
        watch.editorShown = [&](ListEditorWindow* ed) {
            if (editor) return;
            editor = ed;
            ASSERT_TRUE(activate(ed)) << "the editor did not become the active window";
            ed->TbName->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(ed->TbName, QStringLiteral("Held"));
            typed = EditorDataChanged;
            held = true;
            xdotool({QStringLiteral("keydown"), QStringLiteral("Escape")});
        };
        watch.boxShown = [&](FmMessage* box) {
            if (++boxes > 1) {
                // A repeat asked again: the test has failed already; end it.
                release();
                box->BtCancel->click();
                return;
            }
            // A window manager gives a new dialog the keyboard: Xvfb has none.
            EXPECT_TRUE(activate(box));
            // Qt marks a repeat when the server's new press has already arrived as it reads the
            // release before it; the others look like new presses. Held until a few of those
            // came (or long enough that they would have).
            (void)QTest::qWaitFor(
                [&] { return watch.unmarkedAtBox > 3 || watch.escapesAtBox >= 80 || !box->isVisible(); }, 15000);
            escapesWhileHeld = watch.escapesAtBox;
            unmarkedWhileHeld = watch.unmarkedAtBox;
            openWhileHeld = box->isVisible() && box->answer() == AnswerNone;
            release();
            openAfterRelease = box->isVisible() && box->answer() == AnswerNone;
            editorOpenAfterRelease = editor && editor->isVisible();
            if (box->isVisible()) {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                (void)QTest::qWaitFor([&] { return !box->isVisible(); }, 10000);
                answerToNewPress = box->answer();
            }
            if (box->isVisible()) box->BtCancel->click();
            // The question answered Cancel: the editor stays, and closes unchanged.
            QTimer::singleShot(0, qApp, [&] {
                EditorDataChanged = false;
                if (editor && editor->isVisible()) editor->BtClose->click();
            });
        };
        // However the editor ended up, it closes in the end.
        QTimer watchdog;
        watchdog.setInterval(30000);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the editor was still open after 30 s";
            release();
            EditorDataChanged = false;
            if (auto* box = qobject_cast<FmMessage*>(QApplication::activeModalWidget())) box->BtCancel->click();
            if (editor) DlgUnload(editor, 0);
            watchdog.setInterval(1000);
        });
        watchdog.start();
        edListEditor(kind)->open(kind, QString());
        watchdog.stop();
        release();
        EXPECT_TRUE(typed) << "the typed value did not mark the list changed";
        EXPECT_EQ(boxes, 1);
        EXPECT_GE(escapesWhileHeld, 4) << "the X server's repeats did not reach the question";
        std::printf("%s: %d repeats of Esc reached the question, %d of them not marked as repeats\n", name,
                    escapesWhileHeld, unmarkedWhileHeld);
        EXPECT_TRUE(openWhileHeld) << "a repeat of the held key answered the question";
        EXPECT_TRUE(openAfterRelease) << "the release of the held key answered the question";
        EXPECT_TRUE(editorOpenAfterRelease);
        EXPECT_EQ(answerToNewPress, AnswerCancel) << "a new press of Esc did not answer the question";
        EXPECT_EQ(DialogCount, 0);
        EXPECT_EQ(MessageBoxState.Showing, 0);
    }
}

}  // namespace
